#pragma once

#include <QObject>
#include <QString>

namespace brivo {

/// A message input that text can be appended to (nickname links of notices do that).
class MessageInputField : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    /// Appends text at the end of what the input holds; nothing is sent.
    virtual void appendText(const QString& text) = 0;
};

} // namespace brivo
