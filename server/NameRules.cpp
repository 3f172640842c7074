#include "server/NameRules.h"

#include <QHash>

#include <memory>
#include <unicode/uspoof.h>

namespace brivo::server {

namespace {

// Letters that draw as nothing at all, though Unicode counts them as letters or symbols.
bool isBlankLooking(char32_t c) {
    switch (c) {
    case 0x115F: // Hangul choseong filler
    case 0x1160: // Hangul jungseong filler
    case 0x3164: // Hangul filler
    case 0xFFA0: // half-width Hangul filler
    case 0x2800: // Braille pattern blank
    case 0x17B4: // Khmer vowels inherent, shown as nothing
    case 0x17B5:
    case 0x034F: // combining grapheme joiner
        return true;
    default:
        return false;
    }
}

bool isMark(char32_t c) {
    const QChar::Category k = QChar::category(c);
    return k == QChar::Mark_NonSpacing || k == QChar::Mark_SpacingCombining || k == QChar::Mark_Enclosing;
}

// Small capitals, which neither compatibility folding nor the confusable skeleton takes to letters.
char32_t fromSmallCapital(char32_t c) {
    static const QHash<char32_t, char32_t> map = {
        {0x1D00, U'a'}, {0x0299, U'b'}, {0x1D04, U'c'}, {0x1D05, U'd'}, {0x1D07, U'e'},
        {0xA730, U'f'}, {0x0262, U'g'}, {0x029C, U'h'}, {0x026A, U'i'}, {0x1D0A, U'j'},
        {0x1D0B, U'k'}, {0x029F, U'l'}, {0x1D0D, U'm'}, {0x0274, U'n'}, {0x1D0F, U'o'},
        {0x1D18, U'p'}, {0xA7AF, U'q'}, {0x0280, U'r'}, {0xA731, U's'}, {0x1D1B, U't'},
        {0x1D1C, U'u'}, {0x1D20, U'v'}, {0x1D21, U'w'}, {0x028F, U'y'}, {0x1D22, U'z'}};
    return map.value(c, c);
}

// Compatibility forms (full width, circled, styled letters) as their plain letters, small
// capitals too.
QString compatibilityFolded(const QString& name) {
    QList<uint> codePoints = name.normalized(QString::NormalizationForm_KC).toUcs4();
    for (uint& c : codePoints)
        c = fromSmallCapital(c);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(codePoints.constData()), codePoints.size());
}

// Digits and letters that stand in for one another in names: "adm1n", "admln" and "admin" meet.
QString withDigitSwapsFolded(QString skeleton) {
    for (QChar& c : skeleton) {
        switch (c.unicode()) {
        case 'l':
        case '1':
        case '|':
            c = QLatin1Char('i');
            break;
        case '0':
            c = QLatin1Char('o');
            break;
        case '3':
            c = QLatin1Char('e');
            break;
        case '4':
            c = QLatin1Char('a');
            break;
        case '5':
            c = QLatin1Char('s');
            break;
        case '7':
            c = QLatin1Char('t');
            break;
        case '8':
            c = QLatin1Char('b');
            break;
        default:
            break;
        }
    }
    return skeleton;
}

} // namespace

bool NameRules::isAllowed(const QString& name) {
    const auto codePoints = name.toUcs4();
    if (codePoints.isEmpty() || codePoints.size() > kMaxLength || name.trimmed() != name)
        return false;
    bool visible = false;
    for (char32_t c : codePoints) {
        if (c == U' ')
            continue;
        if (c == U'<' || c == U'>' || c == U'&' || c == U'"' || c == 0xFFFD) // markup, undecodable input
            return false;
        if (isBlankLooking(c))
            return false;
        visible = visible || !isMark(c);
        switch (QChar::category(c)) {
        case QChar::Separator_Space: // only the plain blank: others look like it or like nothing
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
        case QChar::Other_Format: // zero-width characters, bidirectional overrides and isolates
            return false;
        default:
            if (!QChar::isPrint(c)) // controls, unassigned, private use, surrogates
                return false;
        }
    }
    return visible; // marks alone show nothing to click on
}

QString NameRules::skeleton(const QString& name) {
    struct Closer {
        void operator()(USpoofChecker* c) const { uspoof_close(c); }
    };
    // One checker per thread: ICU checkers are not to be shared while in use.
    thread_local std::unique_ptr<USpoofChecker, Closer> checker = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<USpoofChecker, Closer> c(uspoof_open(&status));
        return U_SUCCESS(status) ? std::move(c) : nullptr;
    }();
    if (!checker)
        return {};
    const auto* in = reinterpret_cast<const UChar*>(name.utf16());
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        uspoof_getSkeleton(checker.get(), 0, in, int32_t(name.size()), nullptr, 0, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return {};
    QString out(length, Qt::Uninitialized);
    status = U_ZERO_ERROR;
    uspoof_getSkeleton(checker.get(), 0, in, int32_t(name.size()), reinterpret_cast<UChar*>(out.data()),
                       length, &status);
    // Folded again: the skeleton of an upper-case letter may be another upper-case letter.
    return U_SUCCESS(status) ? out.toCaseFolded() : QString();
}

QStringList NameRules::lookAlikeKeys(const QString& name) {
    const QString plain = compatibilityFolded(name);
    const QString folded = compatibilityFolded(plain.toCaseFolded());
    QStringList keys{skeleton(folded), skeleton(plain), withDigitSwapsFolded(skeleton(folded))};
    keys.removeAll(QString());
    keys.removeDuplicates();
    return keys;
}

} // namespace brivo::server
