#include "views/support/ConversationModel.h"

namespace brivo {

void ConversationModel::appendParagraphs(const QStringList& paragraphs) {
    if (paragraphs.isEmpty())
        return;
    const int first = count();
    beginInsertRows({}, first, first + int(paragraphs.size()) - 1);
    for (const QString& p : paragraphs)
        m_rows.push_back(Row{p, std::nullopt});
    endInsertRows();
    emit countChanged();
}

void ConversationModel::appendNotice(const NoticeParagraph& notice) {
    const int row = count();
    beginInsertRows({}, row, row);
    m_rows.push_back(Row{notice.toRichText(), notice});
    endInsertRows();
    emit countChanged();
}

void ConversationModel::trimTo(int max) {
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

QStringList ConversationModel::paragraphs() const {
    QStringList out;
    for (const Row& r : m_rows)
        out << r.html;
    return out;
}

bool ConversationModel::activateNoticeLink(int row, const QString& href) const {
    if (row < 0 || row >= count() || !m_rows[size_t(row)].notice)
        return false;
    return m_rows[size_t(row)].notice->activateLink(href);
}

int ConversationModel::rowCount(const QModelIndex& parent) const {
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
    default:
        return {};
    }
}

QHash<int, QByteArray> ConversationModel::roleNames() const {
    return {{HtmlRole, "html"}, {IsNoticeRole, "isNotice"}};
}

} // namespace brivo
