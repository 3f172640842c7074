#include "server/NameRules.h"

#include <memory>
#include <unicode/uspoof.h>

namespace brivo::server {

bool NameRules::isAllowed(const QString& name) {
    const auto codePoints = name.toUcs4();
    if (codePoints.isEmpty() || codePoints.size() > kMaxLength || name.trimmed() != name)
        return false;
    for (char32_t c : codePoints) {
        if (c == U' ')
            continue;
        if (c == U'<' || c == U'>' || c == U'&' || c == U'"' || c == 0xFFFD) // markup, undecodable input
            return false;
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
    return true;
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
    QStringList keys{skeleton(name.toCaseFolded()), skeleton(name)};
    keys.removeAll(QString());
    keys.removeDuplicates();
    return keys;
}

} // namespace brivo::server
