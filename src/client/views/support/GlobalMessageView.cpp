/*
 * Formats the holder's current sender and message as one paragraph and appends it to the view's
 * own model, even when the holder has not changed since the last line.
 */
#include "views/support/GlobalMessageView.h"

#include "util/MessageMarkup.h"
#include "views/support/GlobalMessageHolder.h"

namespace brivo {

GlobalMessageView::GlobalMessageView(QObject* parent)
    : QObject(parent) {
    shown();
}

void GlobalMessageView::shown() {
    const auto* holder = GlobalMessageHolder::getInstance();
    m_text.appendParagraphs({line(holder->globalUser(), holder->globalMessage())});
}

void GlobalMessageView::back() {
    GlobalMessageHolder::getInstance()->goBack();
}

QString GlobalMessageView::line(const QString& user, const QString& message) {
    // Without a "<", or when toRichText yields no result, the message is escaped and shown
    // literally.
    const auto rich = message.contains('<') ? MessageMarkup::toRichText(message) : std::nullopt;
    const QString body = rich ? rich->join("<br/>") : MessageMarkup::escape(message);
    return MessageMarkup::escape(user) + QStringLiteral(": ") + body;
}

} // namespace brivo
