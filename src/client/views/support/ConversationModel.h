#pragma once

#include "util/ParagraphBuilder.h"

#include <QAbstractListModel>
#include <optional>
#include <vector>

namespace brivo {

/// A rich-text area as a list of paragraphs, each drawn by its own Text item, so appending one
/// message lays out one paragraph and trimming from the start removes rows, not the whole text.
class ConversationModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { HtmlRole = Qt::UserRole + 1, IsNoticeRole };

    using QAbstractListModel::QAbstractListModel;

    int count() const { return int(m_rows.size()); }
    /// Appends rich-text paragraphs (already sanitised).
    void appendParagraphs(const QStringList& paragraphs);
    void appendNotice(const NoticeParagraph& notice);
    /// Removes paragraphs from the start until at most `max` remain.
    void trimTo(int max);
    void clear();
    /// The rich text of a row.
    QString html(int row) const;
    /// Every row's rich text, joined by newlines (tests, diagnostics).
    QStringList paragraphs() const;
    /// A link tapped in a row: nickname links of notices act here; false for others.
    bool activateNoticeLink(int row, const QString& href) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    struct Row {
        QString html;
        std::optional<NoticeParagraph> notice;
    };
    std::vector<Row> m_rows;
};

} // namespace brivo
