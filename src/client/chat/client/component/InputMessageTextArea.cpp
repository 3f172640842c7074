/*
 * Holds the typed text and turns it into markup on request, reading the font afresh each time so
 * that a changed setting applies to the next message.
 */
#include "chat/client/component/InputMessageTextArea.h"

#include "chat/client/ClientSettings.h"
#include "chat/client/Options.h"
#include "chat/client/models/ChatClient.h"

namespace brivo {

void InputMessageTextArea::setText(const QString& text) {
    // Keeps a binding that writes the same text back from looping through textChanged.
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
}

QString InputMessageTextArea::getHTMLMessage() const {
    return MessageMarkup::compose(m_text, localFont());
}

MessageFont InputMessageTextArea::localFont() {
    MessageFont font;
    font.color = QStringLiteral("000000");
    font.size = Options::getInstance()->defaultFontSize();
    if (const auto local = ChatClient::getLocalChatClient()) {
        if (const ClientSettings* s = local->settings()) {
            font.color = s->fontColor();
            // A size of 0 or less counts as unset and leaves the default in place.
            if (s->fontSize() > 0)
                font.size = s->fontSize();
            font.bold = s->fontBold();
            font.italic = s->fontItalic();
            font.underline = s->fontUnderScore();
        }
    }
    // Last resort: a default of 0 and no user size give 12.
    if (font.size <= 0)
        font.size = 12;
    return font;
}

} // namespace brivo
