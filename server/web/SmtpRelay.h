#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

class QTcpSocket;

namespace brivo::server {

/// Hands one composed message to an SMTP relay: plain SMTP without authentication or TLS, meant for a
/// mail transfer agent on the server's own host or network. Asynchronous; finished() comes once, also
/// on a refusal, a broken connection or the time-out.
class SmtpRelay : public QObject {
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 30000;
    static constexpr int kMaxReplyBytes = 8192;

    SmtpRelay(const QString& host, quint16 port, QObject* parent = nullptr);
    ~SmtpRelay() override;

    /// Starts the transfer. Addresses may be bare or in "Name <address>" form.
    void send(const QString& envelopeFrom, const QString& envelopeTo, const QByteArray& text);
    /// The bare address inside a header form, or "" when it is not one plain address.
    static QString bareAddress(const QString& address);

signals:
    void finished(bool ok);

private:
    enum class Step { Greeting, Ehlo, MailFrom, RcptTo, Data, Body, Quit, Done };
    void onReadyRead();
    void onReply(int code);
    void finish(bool ok);

    QString m_host;
    quint16 m_port;
    QTcpSocket* m_socket = nullptr;
    QTimer m_timeout;
    QByteArray m_buffer;
    Step m_step = Step::Greeting;
    QString m_from;
    QString m_to;
    QByteArray m_text;
    bool m_done = false;
    bool m_accepted = false; // the relay took the message (250 after the body)
};

} // namespace brivo::server
