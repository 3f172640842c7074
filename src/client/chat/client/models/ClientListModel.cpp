/*
 * Holds every client in m_all, what is known of each in m_info, and the ones the filter accepts in
 * m_rows, sorted by the key stored in m_info. Adding and removing take effect at once, but a
 * change in a client only marks its entry, and refresh() later moves, shows or hides the row. Row
 * searches are binary and rely on the stored keys matching the row order, so a key is rewritten
 * only in refresh steps that put the row right as well. Changes are refused while the model's own
 * signals are being delivered.
 */
#include "chat/client/models/ClientListModel.h"

#include "chat/client/ChatGroup.h"
#include "chat/client/managers/GroupsManager.h"
#include "chat/client/models/ChatClient.h"
#include "chat/client/models/ChatClientChanges.h"

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

namespace brivo {

// Row signals are delivered with m_busy set: a slot that changes the list then is refused, the
// way a list changed underneath reports an index out of range, and its caller retries.
class ClientListModel::BusyScope {
public:
    explicit BusyScope(ClientListModel* m)
        : m_model(m)
        , m_was(m->m_busy) {
        // The earlier value is put back at the end instead of false, so an inner scope can't
        // unlock the list for an outer one.
        m->m_busy = true;
    }
    ~BusyScope() { m_model->m_busy = m_was; }

private:
    ClientListModel* m_model;
    bool m_was;
};

bool ClientListModel::SortKey::operator<(const SortKey& o) const {
    if (rankClass != o.rankClass)
        return rankClass < o.rankClass;
    if (negValue != o.negValue)
        return negValue < o.negValue;
    if (const int c = nick.compare(o.nick); c != 0)
        return c < 0;
    // Id and then address break ties, so two different clients never compare equal and each has
    // exactly one sorted place, even under the same nickname.
    return std::tie(id, object) < std::tie(o.id, o.object);
}

bool ClientListModel::SortKey::operator==(const SortKey& o) const {
    return rankClass == o.rankClass && negValue == o.negValue && id == o.id && object == o.object &&
           nick == o.nick;
}

ClientListModel::ClientListModel(QObject* parent)
    : QAbstractListModel(parent) {
    // The signal comes from one shared object and reports clients of any list; onEntryChanged()
    // drops those that are not entries here.
    connect(ChatClientChanges::instance(), &ChatClientChanges::sortKeyChanged, this,
            &ClientListModel::onEntryChanged);
}

ClientListModel::~ClientListModel() = default;

int ClientListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ClientListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    ChatClient* c = m_rows.at(index.row());
    switch (role) {
    case ChatClientRole:
        return QVariant::fromValue(static_cast<QObject*>(c));
    case ClientIdRole:
        return c->id();
    case NickNameRole:
    case Qt::DisplayRole:
        return c->nickName();
    default:
        return {};
    }
}

QHash<int, QByteArray> ClientListModel::roleNames() const {
    return {{ChatClientRole, "chatClient"}, {ClientIdRole, "clientId"}, {NickNameRole, "nickName"}};
}

QSharedPointer<ChatClient> ClientListModel::at(int row) const {
    if (row < 0 || row >= m_rows.size())
        return {};
    // Rows hold plain pointers; the owning one is kept in the entry.
    return m_info.value(m_rows.at(row)).ptr;
}

QList<QSharedPointer<ChatClient>> ClientListModel::shown() const {
    QList<QSharedPointer<ChatClient>> out;
    out.reserve(m_rows.size());
    for (ChatClient* c : m_rows)
        out.append(m_info.value(c).ptr);
    return out;
}

int ClientListModel::rowOf(const ChatClient* client) const {
    const auto it = m_info.constFind(client);
    if (it == m_info.constEnd() || !it->shown)
        return -1;
    // Searches with the stored key, not one made now, because the rows are ordered by the stored
    // ones. While fullRefresh() runs, the keys can be new and the rows still in their old order; a
    // slot asking then may miss here and gets the linear search.
    const int at = lowerBound(it->key);
    return (at < m_rows.size() && m_rows.at(at) == client) ? at : int(m_rows.indexOf(client));
}

// Of all matches by id or by nickname, the one added earliest wins: if the id fits a client with
// seq 12 and the nickname one with seq 5, the second is returned. The nickname must match exactly,
// case included, although sorting ignores case. An empty one matches nobody.
QSharedPointer<ChatClient> ClientListModel::findByIdOrNick(qint32 id, const QString& nick) const {
    const ChatClient* first = nullptr;
    quint64 firstSeq = 0;
    const auto consider = [&](const QList<ChatClient*>& candidates) {
        for (const ChatClient* c : candidates) {
            const quint64 seq = m_info[c].seq;
            if (!first || seq < firstSeq) {
                first = c;
                firstSeq = seq;
            }
        }
    };
    consider(m_byId.value(id));
    if (!nick.isEmpty())
        consider(m_byNick.value(nick));
    return first ? m_info[first].ptr : QSharedPointer<ChatClient>();
}

bool ClientListModel::accepts(const ChatClient&) const {
    return true;
}

QSharedPointer<ChatGroup> ClientListModel::groupOf(const ChatClient& c) {
    return c.group();
}

bool ClientListModel::isVisible(const ChatClient& c) {
    return c.visible();
}

ClientListModel::SortKey ClientListModel::baseKey(const ChatClient& client, const ChatGroup* group) {
    SortKey k;
    // Negated so that an ascending sort puts higher permissions first: 50 becomes -50 and comes
    // before 10 as -10.
    k.negValue = group ? -qint64(const_cast<ChatGroup*>(group)->permissions()->value()) : 0;
    k.nick = client.nickName().toCaseFolded();
    k.id = client.id();
    k.object = quintptr(&client);
    return k;
}

ClientListModel::SortKey ClientListModel::makeKey(const ChatClient& client) const {
    const auto group = groupOf(client);
    SortKey k = baseKey(client, group.data());
    k.rankClass = group ? 0 : 1;
    return k;
}

quint64 ClientListModel::globalState() const {
    return GroupsManager::rankEpoch();
}

// Gives the first row whose key is not smaller, or the number of rows when all are smaller, which
// is the place to insert at. The rows must be in order of their stored keys.
int ClientListModel::lowerBound(const SortKey& key) const {
    const auto it = std::lower_bound(m_rows.begin(), m_rows.end(), key,
                                     [this](ChatClient* c, const SortKey& k) { return m_info[c].key < k; });
    return int(it - m_rows.begin());
}

// Several entries may share an id or a nickname, so each index value is a list.
void ClientListModel::indexAdd(ChatClient* client, qint32 id, const QString& nick) {
    m_byId[id].append(client);
    if (!nick.isEmpty())
        m_byNick[nick].append(client);
}

// Needs the id and nickname the entry was indexed under, not the client's present ones, or the old
// index entries would stay behind. Emptied lists are erased so that the indexes don't grow with
// every renaming.
void ClientListModel::indexRemove(ChatClient* client, qint32 id, const QString& nick) {
    if (auto it = m_byId.find(id); it != m_byId.end()) {
        it->removeOne(client);
        if (it->isEmpty())
            m_byId.erase(it);
    }
    if (nick.isEmpty())
        return;
    if (auto it = m_byNick.find(nick); it != m_byNick.end()) {
        it->removeOne(client);
        if (it->isEmpty())
            m_byNick.erase(it);
    }
}

void ClientListModel::onEntryChanged(ChatClient* client) {
    auto it = m_info.find(client);
    if (it == m_info.end())
        return;
    // The look-ups must follow at once; the position waits for refresh().
    const QString nick = client->nickName();
    if (it->id != client->id() || it->nick != nick) {
        indexRemove(client, it->id, it->nick);
        it->id = client->id();
        it->nick = nick;
        indexAdd(client, it->id, it->nick);
    }
    // The stored key stays as it is: changing it without moving the row would break the order that
    // the binary searches rely on.
    m_dirty.insert(client);
    if (m_autoRefresh)
        scheduleRefresh();
}

void ClientListModel::setAutoRefresh(bool on) {
    if (on == m_autoRefresh)
        return;
    // Switching on refreshes nothing by itself; the next changed entry or change of groups does.
    m_autoRefresh = on;
    if (on)
        connect(GroupsManager::getInstance(), &GroupsManager::groupsChanged, this,
                &ClientListModel::scheduleRefresh);
    else
        disconnect(GroupsManager::getInstance(), &GroupsManager::groupsChanged, this, nullptr);
}

void ClientListModel::scheduleRefresh() {
    if (m_refreshQueued)
        return;
    // However many changes arrive before the event loop gets to it, one refresh is queued. The
    // flag is cleared before refresh() runs, so a change made during it can queue the next.
    m_refreshQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_refreshQueued = false;
            if (!refresh())
                scheduleRefresh();
        },
        Qt::QueuedConnection);
}

// The caller must have stored the current key, and the client must not be shown yet. The reference
// into m_info holds through the signals, since no entry can be added or removed while the list is
// busy.
void ClientListModel::insertRowSorted(ChatClient* client) {
    Info& info = m_info[client];
    const int at = lowerBound(info.key);
    BusyScope busy(this);
    beginInsertRows({}, at, at);
    m_rows.insert(at, client);
    // Set before endInsertRows(), whose slots may already ask for the row.
    info.shown = true;
    endInsertRows();
}

// Only hides the client: the entry stays in m_info and m_all, still found by id and nickname.
void ClientListModel::removeRow(int row) {
    BusyScope busy(this);
    beginRemoveRows({}, row, row);
    ChatClient* c = m_rows.takeAt(row);
    m_info[c].shown = false;
    endRemoveRows();
}

bool ClientListModel::setClients(const QList<QSharedPointer<ChatClient>>& clients) {
    if (m_busy)
        return false;
    const int before = count();
    BusyScope busy(this);
    beginResetModel();
    QHash<const ChatClient*, Info> old;
    old.swap(m_info);
    // Keeps the former members alive until the function returns, so nothing reacting to the reset
    // meets a destroyed client. Locals go in reverse order, so they are released while the list is
    // still busy.
    const QList<QSharedPointer<ChatClient>> oldAll = std::exchange(m_all, {});
    m_rows.clear();
    m_byId.clear();
    m_byNick.clear();
    m_dirty.clear();
    // The keys below are made under this state; storing it spares the next refresh() a needless
    // full pass.
    m_state = globalState();
    m_all.reserve(clients.size());
    m_info.reserve(clients.size());
    struct Row {
        SortKey key;
        ChatClient* client;
    };
    std::vector<Row> rows;
    rows.reserve(size_t(clients.size()));
    for (const auto& c : clients) {
        // Nulls and repeated objects are skipped, but two objects with the same id both become
        // entries.
        if (!c || m_info.contains(c.data()))
            continue;
        m_all.append(c);
        Info& info = m_info[c.data()];
        info.ptr = c;
        info.id = c->id();
        info.nick = c->nickName();
        info.key = makeKey(*c);
        info.seq = m_nextSeq++;
        indexAdd(c.data(), info.id, info.nick);
        if (accepts(*c)) {
            info.shown = true;
            rows.push_back({info.key, c.data()});
        }
    }
    // Sorted apart from m_rows with the keys alongside, so a comparison needs no look-up in
    // m_info.
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.key < b.key; });
    m_rows.reserve(qsizetype(rows.size()));
    for (const Row& r : rows)
        m_rows.append(r.client);
    ++m_revision;
    endResetModel();
    if (count() != before)
        emit countChanged();
    // Last: this may drop the last references to clients that left.
    old.clear();
    return true;
}

bool ClientListModel::add(const QSharedPointer<ChatClient>& client) {
    // False has three causes: no client, a busy list, or a client already listed. A client the
    // filter hides is still added and gives true, without a row or countChanged.
    if (!client || m_busy || m_info.contains(client.data()))
        return false;
    m_all.append(client);
    Info& info = m_info[client.data()];
    info.ptr = client;
    info.id = client->id();
    info.nick = client->nickName();
    info.key = makeKey(*client);
    info.seq = m_nextSeq++;
    indexAdd(client.data(), info.id, info.nick);
    // Raised before the row signals, so their slots already see the new revision.
    ++m_revision;
    if (accepts(*client)) {
        insertRowSorted(client.data());
        emit countChanged();
    }
    return true;
}

bool ClientListModel::remove(const ChatClient* client) {
    if (m_busy)
        return false;
    const auto it = m_info.constFind(client);
    if (it == m_info.constEnd())
        return false;
    const bool wasShown = it->shown;
    // Must come before the entry is taken, because finding the row and marking it hidden both use
    // it.
    if (wasShown)
        removeRow(rowOf(client));
    // The copy owns a shared pointer too, so the client stays valid for the clean-up below.
    const Info info = m_info.take(client);
    indexRemove(const_cast<ChatClient*>(client), info.id, info.nick);
    m_dirty.remove(const_cast<ChatClient*>(client));
    // Last: this may drop the last reference to the client.
    m_all.removeIf([client](const QSharedPointer<ChatClient>& c) { return c.data() == client; });
    ++m_revision;
    if (wasShown)
        emit countChanged();
    return true;
}

bool ClientListModel::refresh() {
    if (m_busy)
        return false;
    const int before = count();
    const quint64 state = globalState();
    // Past a few changed entries one pass over all is cheaper than one search each.
    if (state != m_state || m_dirty.size() > 32) {
        m_state = state;
        m_dirty.clear();
        fullRefresh();
    } else if (!m_dirty.isEmpty()) {
        // Copied and cleared before any row signal, so an entry that a slot changes meanwhile is
        // marked again and waits for the next refresh().
        const QList<ChatClient*> dirty = m_dirty.values();
        m_dirty.clear();
        for (ChatClient* c : dirty) {
            auto it = m_info.find(c);
            if (it == m_info.end())
                continue;
            const bool want = accepts(*c);
            const SortKey key = makeKey(*c);
            // The row goes while its old key is still stored, and only then is the new key
            // written. Entries are handled one at a time, so the remaining rows stay sorted under
            // their stored keys. An entry with the same key that is still accepted raises no
            // signal.
            if (it->shown && (!want || !(key == it->key)))
                removeRow(rowOf(c));
            m_info[c].key = key;
            if (want && !m_info[c].shown)
                insertRowSorted(c);
        }
    }
    // Moves on even when nothing changed, so a caller comparing revisions takes any refresh in
    // between for a change.
    ++m_revision;
    if (count() != before)
        emit countChanged();
    return true;
}

void ClientListModel::fullRefresh() {
    for (const auto& c : std::as_const(m_all)) {
        // Keys of hidden entries are renewed too, since they may be inserted by them at the end.
        Info& info = m_info[c.data()];
        info.key = makeKey(*c);
    }
    // Rows the filter drops now.
    for (int row = int(m_rows.size()) - 1; row >= 0; --row)
        if (!accepts(*m_rows.at(row)))
            removeRow(row);
    // Rows out of order under the new keys: keep a longest increasing run in place, take the rest
    // out and put them back at their sorted rows.
    const int n = int(m_rows.size());
    QList<int> tails; // tails[k]: row ending the best run of length k + 1
    std::vector<int> prev(size_t(n), -1);
    // For rows with new keys 3, 1, 2, 4, tails ends as rows 1, 2, 3 and row 0 is the only one to
    // move, so views see one removal and one insertion.
    for (int i = 0; i < n; ++i) {
        const SortKey& k = m_info[m_rows.at(i)].key;
        const auto pos = std::lower_bound(tails.begin(), tails.end(), k, [this](int row, const SortKey& key) {
            return m_info[m_rows.at(row)].key < key;
        });
        // Counts the runs whose last key is smaller; this row extends the longest of them, and
        // prev links to that run's last row. If a run of the new length exists already, this row
        // replaces its end, since a smaller key is easier to extend.
        const int len = int(pos - tails.begin());
        prev[size_t(i)] = len > 0 ? tails.at(len - 1) : -1;
        if (pos == tails.end())
            tails.append(i);
        else
            *pos = i;
    }
    std::vector<char> keep(size_t(n), 0);
    for (int i = tails.isEmpty() ? -1 : tails.last(); i >= 0; i = prev[size_t(i)])
        keep[size_t(i)] = 1;
    QList<ChatClient*> moved;
    // From the bottom up, so the rows above keep the numbers that keep[] was filled with.
    for (int row = n - 1; row >= 0; --row) {
        if (!keep[size_t(row)]) {
            moved.append(m_rows.at(row));
            removeRow(row);
        }
    }
    // With every misplaced row out, the rest is in order again, which insertRowSorted() needs for
    // its search.
    for (ChatClient* c : std::as_const(moved))
        insertRowSorted(c);
    // Entries the filter shows now.
    for (const auto& c : std::as_const(m_all))
        if (!m_info[c.data()].shown && accepts(*c))
            insertRowSorted(c.data());
}

} // namespace brivo
