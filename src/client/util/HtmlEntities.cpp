/*
 * Looks up the character for an HTML entity name in a fixed table. The name is turned into bytes,
 * found by binary search, and confirmed by an exact comparison. The table and the search must use
 * the same byte order, and nothing checks this at run time: an entry added out of place could make
 * itself or others impossible to find.
 */
#include "util/HtmlEntities.h"

#include <algorithm>
#include <iterator>

namespace brivo {

namespace {

// One table row. In byte order capitals come before small letters and digits before letters, so
// "Yuml" stands before "aacute" and "frac34" before "frasl".
struct Entity {
    // Without '&' and ';'. Case matters: "Dagger" is U+2021 and "dagger" is U+2020.
    const char* name;
    // A single UTF-16 unit, so a character above U+FFFF would not fit in this table.
    char16_t code;
};

// Sorted by name (byte order), for a binary search.
constexpr Entity kEntities[] = {
    {"AElig", 0x00C6},  {"Aacute", 0x00C1}, {"Acirc", 0x00C2},  {"Agrave", 0x00C0}, {"Aring", 0x00C5},
    {"Atilde", 0x00C3}, {"Auml", 0x00C4},   {"Ccedil", 0x00C7}, {"Dagger", 0x2021}, {"ETH", 0x00D0},
    {"Eacute", 0x00C9}, {"Ecirc", 0x00CA},  {"Egrave", 0x00C8}, {"Euml", 0x00CB},   {"Iacute", 0x00CD},
    {"Icirc", 0x00CE},  {"Igrave", 0x00CC}, {"Iuml", 0x00CF},   {"Ntilde", 0x00D1}, {"OElig", 0x0152},
    {"Oacute", 0x00D3}, {"Ocirc", 0x00D4},  {"Ograve", 0x00D2}, {"Oslash", 0x00D8}, {"Otilde", 0x00D5},
    {"Ouml", 0x00D6},   {"Prime", 0x2033},  {"Scaron", 0x0160}, {"THORN", 0x00DE},  {"Uacute", 0x00DA},
    {"Ucirc", 0x00DB},  {"Ugrave", 0x00D9}, {"Uuml", 0x00DC},   {"Yacute", 0x00DD}, {"Yuml", 0x0178},
    {"aacute", 0x00E1}, {"acirc", 0x00E2},  {"acute", 0x00B4},  {"aelig", 0x00E6},  {"agrave", 0x00E0},
    {"aring", 0x00E5},  {"asymp", 0x2248},  {"atilde", 0x00E3}, {"auml", 0x00E4},   {"bdquo", 0x201E},
    {"brvbar", 0x00A6}, {"bull", 0x2022},   {"ccedil", 0x00E7}, {"cedil", 0x00B8},  {"cent", 0x00A2},
    {"circ", 0x02C6},   {"clubs", 0x2663},  {"copy", 0x00A9},   {"curren", 0x00A4}, {"dagger", 0x2020},
    {"darr", 0x2193},   {"deg", 0x00B0},    {"diams", 0x2666},  {"divide", 0x00F7}, {"eacute", 0x00E9},
    {"ecirc", 0x00EA},  {"egrave", 0x00E8}, {"emsp", 0x2003},   {"ensp", 0x2002},   {"eth", 0x00F0},
    {"euml", 0x00EB},   {"euro", 0x20AC},   {"fnof", 0x0192},   {"frac12", 0x00BD}, {"frac14", 0x00BC},
    {"frac34", 0x00BE}, {"frasl", 0x2044},  {"ge", 0x2265},     {"harr", 0x2194},   {"hearts", 0x2665},
    {"hellip", 0x2026}, {"iacute", 0x00ED}, {"icirc", 0x00EE},  {"iexcl", 0x00A1},  {"igrave", 0x00EC},
    {"infin", 0x221E},  {"iquest", 0x00BF}, {"iuml", 0x00EF},   {"laquo", 0x00AB},  {"larr", 0x2190},
    {"ldquo", 0x201C},  {"le", 0x2264},     {"loz", 0x25CA},    {"lrm", 0x200E},    {"lsaquo", 0x2039},
    {"lsquo", 0x2018},  {"macr", 0x00AF},   {"mdash", 0x2014},  {"micro", 0x00B5},  {"middot", 0x00B7},
    {"minus", 0x2212},  {"nbsp", 0x00A0},   {"ndash", 0x2013},  {"ne", 0x2260},     {"not", 0x00AC},
    {"ntilde", 0x00F1}, {"oacute", 0x00F3}, {"ocirc", 0x00F4},  {"oelig", 0x0153},  {"ograve", 0x00F2},
    {"oline", 0x203E},  {"ordf", 0x00AA},   {"ordm", 0x00BA},   {"oslash", 0x00F8}, {"otilde", 0x00F5},
    {"ouml", 0x00F6},   {"para", 0x00B6},   {"permil", 0x2030}, {"plusmn", 0x00B1}, {"pound", 0x00A3},
    {"prime", 0x2032},  {"raquo", 0x00BB},  {"rarr", 0x2192},   {"rdquo", 0x201D},  {"reg", 0x00AE},
    {"rlm", 0x200F},    {"rsaquo", 0x203A}, {"rsquo", 0x2019},  {"sbquo", 0x201A},  {"scaron", 0x0161},
    {"sect", 0x00A7},   {"shy", 0x00AD},    {"spades", 0x2660}, {"sup1", 0x00B9},   {"sup2", 0x00B2},
    {"sup3", 0x00B3},   {"szlig", 0x00DF},  {"thinsp", 0x2009}, {"thorn", 0x00FE},  {"tilde", 0x02DC},
    {"times", 0x00D7},  {"trade", 0x2122},  {"uacute", 0x00FA}, {"uarr", 0x2191},   {"ucirc", 0x00FB},
    {"ugrave", 0x00F9}, {"uml", 0x00A8},    {"uuml", 0x00FC},   {"yacute", 0x00FD}, {"yen", 0x00A5},
    {"yuml", 0x00FF},   {"zwj", 0x200D},    {"zwnj", 0x200C},
};

} // namespace

QString HtmlEntities::character(QStringView name) {
    // The table names are plain ASCII, so the key is compared as bytes.
    const QByteArray key = name.toLatin1();
    const auto it =
        std::lower_bound(std::begin(kEntities), std::end(kEntities), key,
                         [](const Entity& e, const QByteArray& k) { return qstrcmp(e.name, k) < 0; });
    // The end must be tested before the entry is read. XML's own names, such as "amp", are not in
    // the table and come back null as well. Callers tell a miss by isNull(); the resolver in
    // MessageMarkup.cpp relies on that to keep an unknown name as text.
    if (it == std::end(kEntities) || qstrcmp(it->name, key) != 0 || name.size() != key.size())
        return {};
    // For "euro" this is the one-character string U+20AC.
    return QString(QChar(it->code));
}

} // namespace brivo
