#pragma once

#include "util/MessageInputField.h"
#include "util/MessageMarkup.h"

namespace brivo {

/// The text of a message input; exports it as message markup in the local user's font.
class InputMessageTextArea : public MessageInputField {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
public:
    using MessageInputField::MessageInputField;

    QString text() const { return m_text; }
    void setText(const QString& text);
    void appendText(const QString& text) override { setText(m_text + text); }

    /// The markup of the current text in the local user's font settings.
    Q_INVOKABLE QString getHTMLMessage() const;
    /// The local user's font settings (defaults, at the default size, before login).
    static MessageFont localFont();

signals:
    void textChanged();

private:
    QString m_text;
};

} // namespace brivo
