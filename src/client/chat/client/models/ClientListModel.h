#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QSharedPointer>
#include <QString>

namespace brivo {

class ChatClient;
class ChatGroup;

/// An observable list of shared ChatClients with a filter and a sort applied in C++. Rows are
/// the entries the filter shows, in sort order; every entry (shown or not) is kept. Changes go out
/// as row inserts and removals; an entry whose record changes is repositioned by refresh() alone,
/// so a room of thousands of members costs a binary search per change, not a re-sort.
///
/// The default sort (buddy and blocked lists): higher group permission value first, users without
/// a loaded group last, then nickname ignoring case.
class ClientListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Roles {
        ChatClientRole = Qt::UserRole + 1, ///< the ChatClient (QObject*, C++-owned)
        ClientIdRole,                      ///< its id
        NickNameRole,                      ///< its nickName (Qt::DisplayRole too)
    };
    Q_ENUM(Roles)

    /// Sort position of an entry; a total order (ties broken by id, then by object).
    struct SortKey {
        int rankClass = 0;
        qint64 negValue = 0;
        QString nick;
        qint32 id = 0;
        quintptr object = 0;
        bool operator<(const SortKey& o) const;
        bool operator==(const SortKey& o) const;
    };

    explicit ClientListModel(QObject* parent = nullptr);
    ~ClientListModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// Entries shown.
    int count() const { return int(m_rows.size()); }
    QSharedPointer<ChatClient> at(int row) const;
    /// Shown entries in row order.
    QList<QSharedPointer<ChatClient>> shown() const;
    /// Every entry, shown or not, in the order added.
    const QList<QSharedPointer<ChatClient>>& all() const { return m_all; }
    int rowOf(const ChatClient* client) const;
    bool containsObject(const ChatClient* client) const { return m_info.contains(client); }
    /// The first entry (in the order added) with this id or, when `nick` is not empty, this nickname.
    QSharedPointer<ChatClient> findByIdOrNick(qint32 id, const QString& nick) const;

    /// Replaces every entry (one model reset). Null and repeated objects are skipped.
    bool setClients(const QList<QSharedPointer<ChatClient>>& clients);
    /// Adds an entry (at its sorted row when shown); false when null, already held, or busy.
    bool add(const QSharedPointer<ChatClient>& client);
    /// Removes this very object; false when it is not held, or busy.
    bool remove(const ChatClient* client);
    /// Re-filters and re-sorts: only entries whose record changed move, unless a global input of
    /// the filter or sort changed (groups replaced, the local user's group), which re-checks all.
    bool refresh();
    /// Counts every change; a caller that sees it move under its feet retries later.
    quint64 revision() const { return m_revision; }
    /// True while row signals are being delivered; changes are refused then.
    bool isBusy() const { return m_busy; }
    /// Keeps the order without being asked: an entry whose record changed, or new groups, make
    /// the list refresh itself once the event loop turns (the buddy and blocked lists).
    void setAutoRefresh(bool on);

signals:
    void countChanged();

protected:
    virtual bool accepts(const ChatClient& client) const;
    virtual SortKey makeKey(const ChatClient& client) const;
    /// A fingerprint of what the filter and sort read besides the entries themselves.
    virtual quint64 globalState() const;
    /// Common key parts: group rank value, nickname folded, id.
    static SortKey baseKey(const ChatClient& client, const ChatGroup* group);
    static QSharedPointer<ChatGroup> groupOf(const ChatClient& client);
    static bool isVisible(const ChatClient& client);

private:
    struct Info {
        QSharedPointer<ChatClient> ptr;
        qint32 id = 0;
        QString nick;
        SortKey key;
        quint64 seq = 0; ///< order added
        bool shown = false;
    };
    class BusyScope;

    void indexAdd(ChatClient* client, qint32 id, const QString& nick);
    void indexRemove(ChatClient* client, qint32 id, const QString& nick);
    void onEntryChanged(ChatClient* client);
    void scheduleRefresh();
    void insertRowSorted(ChatClient* client);
    void removeRow(int row);
    void fullRefresh();
    int lowerBound(const SortKey& key) const;

    QList<QSharedPointer<ChatClient>> m_all;
    QHash<const ChatClient*, Info> m_info;
    QList<ChatClient*> m_rows;
    QHash<qint32, QList<ChatClient*>> m_byId;
    QHash<QString, QList<ChatClient*>> m_byNick;
    quint64 m_nextSeq = 0;
    QSet<ChatClient*> m_dirty;
    quint64 m_state = 0;
    quint64 m_revision = 0;
    bool m_busy = false;
    bool m_autoRefresh = false;
    bool m_refreshQueued = false;
};

} // namespace brivo
