#pragma once

#include <QString>

namespace brivo::server {

/// Outgoing mail as files: each message is one complete RFC 5322 text (headers and body) written
/// atomically into the spool folder (DATA_DIR/mail), for a mail transfer agent or a person to pick up.
class MailSpool {
public:
    struct Message {
        QString from;
        QString to;
        QString subject;
        QString body;
    };

    explicit MailSpool(const QString& folder)
        : m_folder(folder) {}
    QString folder() const { return m_folder; }
    /// The complete message text (CRLF line ends), or empty when a header value holds a line break.
    static QByteArray compose(const Message& message);
    /// Writes a composed text into the spool; returns the file's path or "".
    QString writeText(const QByteArray& text);
    /// Writes the message; returns the file's path, or "" when a header value holds a line break or
    /// the file cannot be written.
    QString write(const Message& message);

private:
    QString m_folder;
};

} // namespace brivo::server
