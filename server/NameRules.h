#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace brivo::server {

/// What a nickname or login may be. Names are shown in lists, in message lines and inside the
/// client's markup, so they take no control, format or separator characters (line and paragraph
/// separators, bidirectional overrides, zero-width characters), no letters that draw as nothing
/// (Hangul fillers, the blank Braille pattern), no markup characters < > & ", and no leading or
/// trailing blanks; 1 to 20 characters, at least one of them more than a combining mark.
class NameRules {
public:
    static constexpr int kMaxLength = 20;

    /// True when name keeps the rules above.
    static bool isAllowed(const QString& name);
    /// The form under which names that look alike are equal (Unicode's confusable skeleton,
    /// case-folded: Cyrillic "а" and Latin "a", full-width and plain letters). Empty when ICU
    /// cannot make one.
    static QString skeleton(const QString& name);
    /// The keys under which two names count as look-alikes when they share one, all taken after
    /// compatibility folding (full-width, circled and styled letters, small capitals): the skeleton
    /// of the case-folded name (letter case aside), that of the name as typed ("I" for "l"), and the
    /// first with digits and letters that stand in for each other merged ("adm1n", "admln").
    static QStringList lookAlikeKeys(const QString& name);
};

} // namespace brivo::server
