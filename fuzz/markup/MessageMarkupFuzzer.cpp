// Received message markup: whatever arrives, rendering, nickname insertion and history rebuild
// return without crashing, within the bounds, and the rendered text holds only the subset's tags.
// The one reading of a message with its nickname shows what reading the changed markup shows.
#include "util/MessageMarkup.h"
#include "util/MessageWithNickname.h"
#include "util/ParagraphBuilder.h"

#include <QRegularExpression>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString markup = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    static const QRegularExpression tag(QStringLiteral("<(/?)([a-zA-Z]+)"));
    static const QStringList allowed{"span", "b", "i", "u", "a", "br", "div"};
    if (const auto rich = brivo::MessageMarkup::toRichText(markup)) {
        for (const QString& p : *rich) {
            for (auto it = tag.globalMatch(p); it.hasNext();) {
                if (!allowed.contains(it.next().captured(2)))
                    std::abort();
            }
        }
    }
    const QString nick = QStringLiteral("n<:)");
    const brivo::MessageWithNickname once(nick, markup);
    if (const auto& withNick = once.markup()) {
        brivo::SmileyPictures smileys;
        smileys.pictures = {{":)", "http://s/1.gif"}, {"a", "http://s/2.gif"}};
        smileys.exemptAt = *once.nicknameOffset();
        smileys.exemptLength = nick.size() + 2;
        if (once.toRichText(smileys) !=
            brivo::MessageMarkup::toRichText(*withNick, smileys).value_or(QStringList()))
            std::abort();
    }
    brivo::MessageMarkup::historyToRichText(markup);
    brivo::MessageMarkup::compose(markup, {});
    return 0;
}
