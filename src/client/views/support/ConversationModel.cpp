/*
 * Holds the conversation as one row per paragraph and brackets each insertion and removal in the
 * model's begin and end calls, so attached views update just those rows. Messages enter through
 * appendParagraphs and notices through appendNotice. A non-zero tag ties the rows of one message
 * together, so setTagged can change their look later. trimTo shifts row numbers, so a row number
 * kept across a trim may name another paragraph, while tags stay with their rows.
 */
#include "views/support/ConversationModel.h"

#include <QMetaEnum>
#include <QRegularExpression>

namespace brivo {

void ConversationModel::appendParagraphs(const QStringList& paragraphs, Kind kind, const QString& time,
                                         int tag) {
    // An empty list would announce a last row before the first one, which beginInsertRows does not
    // allow.
    if (paragraphs.isEmpty())
        return;
    // The first new row also decides who gets the time: with 5 rows and 3 paragraphs, rows 5 to 7
    // are announced, and only the push made while the size is still 5 carries it.
    const int first = count();
    beginInsertRows({}, first, first + int(paragraphs.size()) - 1);
    for (const QString& p : paragraphs)
        m_rows.push_back(
            Row{p, std::nullopt, kind, m_rows.size() == size_t(first) ? time : QString(), tag, {}});
    endInsertRows();
    emit countChanged();
}

bool ConversationModel::setTagged(int tag, Kind kind, const QString& status) {
    bool found = false;
    // The scan does not stop at the first match, since a message may span several rows. Tag 0
    // matches nothing, so untagged rows are never changed and the result is false.
    for (size_t i = 0; i < m_rows.size(); ++i) {
        Row& r = m_rows[i];
        if (tag == 0 || r.tag != tag)
            continue;
        found = true;
        r.kind = kind;
        // The status is shown once, under the message's last paragraph.
        const bool last = i + 1 == m_rows.size() || m_rows[i + 1].tag != tag;
        r.status = last ? status : QString();
        const QModelIndex at = index(int(i));
        emit dataChanged(at, at, {KindRole, StatusRole});
    }
    return found;
}

int ConversationModel::tagAt(int row) const {
    return row >= 0 && row < count() ? m_rows[size_t(row)].tag : 0;
}

ConversationModel::Kind ConversationModel::kindAt(int row) const {
    // A row out of range reads as Message, so the result alone does not prove that the row exists.
    return row >= 0 && row < count() ? m_rows[size_t(row)].kind : Kind::Message;
}

void ConversationModel::appendNotice(const NoticeParagraph& notice) {
    const int row = count();
    beginInsertRows({}, row, row);
    // The notice is stored beside its rich text because activateNoticeLink needs the object
    // itself. Its tag 0 keeps setTagged away from it.
    m_rows.push_back(Row{notice.toRichText(), notice, Kind::Notice, {}, 0, {}});
    endInsertRows();
    emit countChanged();
}

void ConversationModel::trimTo(int max) {
    // A negative max means no trimming, and 0 removes every row. With 120 rows and a max of 100,
    // rows 0 to 19 go.
    if (max < 0 || count() <= max)
        return;
    const int remove = count() - max;
    beginRemoveRows({}, 0, remove - 1);
    m_rows.erase(m_rows.begin(), m_rows.begin() + remove);
    endRemoveRows();
    emit countChanged();
}

void ConversationModel::clear() {
    if (m_rows.empty())
        return;
    beginRemoveRows({}, 0, count() - 1);
    m_rows.clear();
    endRemoveRows();
    emit countChanged();
}

QString ConversationModel::html(int row) const {
    return row >= 0 && row < count() ? m_rows[size_t(row)].html : QString();
}

QString ConversationModel::lastNoticeText() const {
    // Searches from the end, so the newest notice wins.
    for (auto it = m_rows.rbegin(); it != m_rows.rend(); ++it) {
        if (it->kind != Kind::Notice)
            continue;
        static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
        QString text = it->html;
        // Tags go before the entities are decoded, or an escaped "<" in the words would be taken
        // for the start of a tag. "&amp;" is decoded last, so "&amp;lt;" ends as "&lt;" and not as
        // "<".
        text.remove(tag);
        return text.replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
    }
    return {};
}

QStringList ConversationModel::paragraphs() const {
    QStringList out;
    for (const Row& r : m_rows)
        out << r.html;
    return out;
}

bool ConversationModel::activateNoticeLink(int row, const QString& href) const {
    // The optional is tested before it is used, as message rows hold no notice.
    if (row < 0 || row >= count() || !m_rows[size_t(row)].notice)
        return false;
    return m_rows[size_t(row)].notice->activateLink(href);
}

int ConversationModel::rowCount(const QModelIndex& parent) const {
    // A flat list: rows exist only under the invalid root index.
    return parent.isValid() ? 0 : count();
}

QVariant ConversationModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& r = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case HtmlRole:
        return r.html;
    case IsNoticeRole:
        return r.notice.has_value();
    case KindRole:
        // The enumerator's own name is the value, so Kind::Pending reads as "pending"; renaming
        // one changes what the role delivers.
        return QString::fromLatin1(QMetaEnum::fromType<Kind>().valueToKey(int(r.kind))).toLower();
    case TimeRole:
        return r.time;
    case StatusRole:
        return r.status;
    default:
        return {};
    }
}

QHash<int, QByteArray> ConversationModel::roleNames() const {
    return {{HtmlRole, "html"},
            {IsNoticeRole, "isNotice"},
            {KindRole, "kind"},
            {TimeRole, "time"},
            {StatusRole, "status"}};
}

} // namespace brivo
