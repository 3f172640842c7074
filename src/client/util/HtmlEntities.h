#pragma once

#include <QString>
#include <QStringView>

namespace brivo {

/// The HTML named character references a message may carry that XML does not declare: all of
/// Latin-1 and the common typographic ones ("&nbsp;", "&eacute;", "&mdash;", "&euro;", ...).
class HtmlEntities {
public:
    /// The character of a name (without '&' and ';'), case as written; a null QString when the
    /// name is not one of them.
    static QString character(QStringView name);
};

} // namespace brivo
