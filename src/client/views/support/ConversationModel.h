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
    enum Role { HtmlRole = Qt::UserRole + 1, IsNoticeRole, KindRole, TimeRole, StatusRole };
    /// What a row is, for its look: a new message, one replayed from the room's history, a
    /// notice, or an own message waiting for the connection or refused.
    enum class Kind { Message, History, Notice, Pending, Failed };
    Q_ENUM(Kind)

    using QAbstractListModel::QAbstractListModel;

    int count() const { return int(m_rows.size()); }
    /// Appends rich-text paragraphs (already sanitised); the first carries the time, every one
    /// the tag (non-zero tags name an own message whose state may change).
    void appendParagraphs(const QStringList& paragraphs, Kind kind = Kind::Message, const QString& time = {},
                          int tag = 0);
    /// Sets the kind and status words of the rows of a tagged message; false when none is left.
    bool setTagged(int tag, Kind kind, const QString& status);
    /// The tag of a row (0 for untagged rows).
    int tagAt(int row) const;
    Kind kindAt(int row) const;
    void appendNotice(const NoticeParagraph& notice);
    /// Removes paragraphs from the start until at most `max` remain.
    void trimTo(int max);
    void clear();
    /// The rich text of a row.
    QString html(int row) const;
    /// The last notice's words as plain text (empty when there is none).
    QString lastNoticeText() const;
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
        Kind kind = Kind::Message;
        QString time;
        int tag = 0;
        QString status;
    };
    std::vector<Row> m_rows;
};

} // namespace brivo
