// A room message on its way to the screen, as the room view shows it: the markup with the
// sender's nickname, its offset for the smilies and the paragraphs with the smiley pictures.
// "one reading" is MessageWithNickname; "four readings" is the earlier path, rebuilt from the
// public steps (the markup with the nickname twice, the offset, the rendering of the changed
// markup), each of which reads the message. Rounds alternate between the two; prints the median
// time per message of each and their ratio.
//   bench_message_reading [--rounds N]
#include "util/MessageMarkup.h"
#include "util/MessageWithNickname.h"
#include "util/ParagraphBuilder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace brivo;

namespace {

constexpr int kMessagesPerRound = 2000;

QStringList fourReadings(const QString& nickname, const QString& message, const SmileyPictures& pictures) {
    const auto markup = ParagraphBuilder::getHtmlWithNickname(nickname, message);
    if (!markup)
        return {};
    const auto again = ParagraphBuilder::getHtmlWithNickname(nickname, message);
    SmileyPictures smileys = pictures;
    smileys.exemptAt = ParagraphBuilder::nicknameOffset(message).value_or(-1);
    smileys.exemptLength = nickname.size() + 2;
    return MessageMarkup::toRichText(*again, smileys).value_or(QStringList());
}

QStringList oneReading(const QString& nickname, const QString& message, const SmileyPictures& pictures) {
    const MessageWithNickname read(nickname, message);
    if (!read.markup())
        return {};
    return read.toRichText(pictures);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int rounds = 21;
    const QStringList args = app.arguments();
    if (const qsizetype i = args.indexOf("--rounds"); i >= 0 && i + 1 < args.size())
        rounds = std::max(1, args[i + 1].toInt());

    // Messages as the client composes them, of a few lengths, and a site's smilies.
    SmileyPictures smileys;
    for (int i = 0; i < 40; ++i)
        smileys.pictures.append(
            {QStringLiteral(":s%1:").arg(i), QStringLiteral("http://site/s/%1.gif").arg(i)});
    smileys.pictures.append(std::pair<QString, QString>(":)", "http://site/s/smile.gif"));
    QStringList messages;
    for (const char* typed :
         {"hi :)", "is anyone here from the north? :) we are three in the car",
          "a longer line of a chat message that someone wrote in a hurry, with two smilies "
          ":s3: and :) and some more words to make it as long as a typical paragraph"}) {
        MessageFont font;
        font.color = "0a00ff";
        font.bold = true;
        messages << MessageMarkup::compose(QString::fromLatin1(typed), font);
    }
    const QString nickname = QStringLiteral("walker_42");

    if (oneReading(nickname, messages[1], smileys) != fourReadings(nickname, messages[1], smileys)) {
        std::fprintf(stderr, "the two paths show different paragraphs\n");
        return 1;
    }

    qsizetype sink = 0;
    const auto measure = [&](const char* title, const SmileyPictures& pictures) {
        std::vector<double> one, four;
        for (int r = 0; r < rounds; ++r) {
            for (const bool single : {r % 2 == 0, r % 2 != 0}) {
                QElapsedTimer t;
                t.start();
                for (int i = 0; i < kMessagesPerRound; ++i) {
                    const QString& m = messages[i % messages.size()];
                    sink += (single ? oneReading(nickname, m, pictures) : fourReadings(nickname, m, pictures))
                                .size();
                }
                (single ? one : four).push_back(double(t.nsecsElapsed()) / kMessagesPerRound / 1000.0);
            }
        }
        const double a = median(one), b = median(four);
        std::printf("room message to paragraphs, %s (%d rounds of %d messages, interleaved)\n", title, rounds,
                    kMessagesPerRound);
        std::printf("  one reading     %8.2f us per message\n", a);
        std::printf("  four readings   %8.2f us per message\n", b);
        std::printf("  ratio four/one  %8.2f\n", b / a);
    };
    measure("41 smilies", smileys);
    measure("no smilies", SmileyPictures{});
    return sink > 0 ? 0 : 2;
}
