#pragma once

#include <QString>
#include <exception>

namespace brivo {

/// Error of the client model: a message text and a numeric id.
class ChatClientError : public std::exception {
public:
    explicit ChatClientError(const QString& message = {}, int id = 0)
        : m_message(message)
        , m_id(id)
        , m_utf8(message.toUtf8()) {}

    QString message() const { return m_message; }
    int errorID() const { return m_id; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    int m_id = 0;
    QByteArray m_utf8;
};

} // namespace brivo
