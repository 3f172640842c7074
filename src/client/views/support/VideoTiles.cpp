/*
 * Turns the registry's newVideo and removeVideoRequested signals into rows of a list model and
 * works out how large each tile is drawn. A title links a tile, its view in the registry and the
 * enlarged choice, so rows are looked up by title when needed. Changes to the rows, to floating or
 * to the enlarged tile end in rearranged(), which tells the views to read the roles and sizes
 * again. Sizes are not stored: tileSize() counts the docked tiles and runs layout() on each call.
 */
#include "views/support/VideoTiles.h"

#include "views/support/RemoteVideoManager.h"
#include "views/support/VideoView.h"

#include <algorithm>
#include <cmath>

namespace brivo {

// Signals raised before this object exists are not replayed, so it has to be created before the
// first view is registered.
VideoTiles::VideoTiles() {
    auto* videos = RemoteVideoManager::getInstance();
    connect(videos, &RemoteVideoManager::newVideo, this, &VideoTiles::onNewVideo);
    connect(videos, &RemoteVideoManager::removeVideoRequested, this, &VideoTiles::onRemoveVideo);
}

VideoTiles::Sizes VideoTiles::layout(qreal width, qreal height, int remote, bool own, bool enlarged) {
    Sizes s;
    if (width <= 0 || height <= 0)
        return s;
    const qreal usable = width - 2 * kGap;
    if (enlarged) {
        // The enlarged tile takes most of the area; the others wait beside it as thumbnails.
        s.enlarged = std::clamp(std::min(usable, (height * 0.7) / kAspect), qreal(kMinTile), usable);
        // A thumbnail gets a quarter of the usable width within its bounds: 400 usable gives 100,
        // and the own camera then gets 75.
        s.tile = std::clamp(usable / 4, qreal(kMinTile * 0.8), qreal(160));
        s.own = s.tile * 0.75;
        return s;
    }
    // Without remote tiles there is no grid to search: 400 usable gives the own camera 160, held
    // between 96 and 200.
    if (remote == 0) {
        s.own = std::clamp(usable * 0.4, qreal(kMinTile), qreal(200));
        return s;
    }
    // The own camera takes a cell of the grid, drawn smaller.
    const int cells = remote + (own ? 1 : 0);
    qreal best = 0;
    // Tries each column count and keeps the one allowing the widest tile. For 4 cells in 400 x
    // 300, one column allows about 93, two allow 192, three allow 128 and four allow 95, so 192
    // wins.
    for (int columns = 1; columns <= cells; ++columns) {
        // Rounds up so that a partly filled last row still gets its height: 5 cells in 2 columns
        // need 3 rows.
        const int rows = (cells + columns - 1) / columns;
        const qreal across = (width - (columns + 1) * kGap) / columns;
        // Dividing by the aspect turns the height of a row into the tile width it permits,
        // comparable with across.
        const qreal down = (height - (rows + 1) * kGap) / rows / kAspect;
        best = std::max(best, std::min({qreal(kMaxTile), across, down}));
    }
    s.tile = std::max(best, qreal(kMinTile));
    s.own = own ? std::max(s.tile * 0.6, qreal(kMinTile * 0.8)) : 0;
    return s;
}

int VideoTiles::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant VideoTiles::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count())
        return {};
    const Tile& t = m_tiles.at(index.row());
    switch (role) {
    case ViewRole:
        return QVariant::fromValue(t.view.data());
    case TitleRole:
        return t.title;
    case OwnCameraRole:
        // A tile whose view has been destroyed keeps its row but counts as remote.
        return t.view && t.view->isOwnCamera();
    case FloatingRole:
        return t.floating;
    case EnlargedRole:
        return !m_enlarged.isEmpty() && t.title == m_enlarged;
    default:
        return {};
    }
}

QHash<int, QByteArray> VideoTiles::roleNames() const {
    return {{ViewRole, "view"},
            {TitleRole, "title"},
            {OwnCameraRole, "ownCamera"},
            {FloatingRole, "floating"},
            {EnlargedRole, "enlarged"}};
}

// Looked up anew each time because the enlarged tile is remembered by title, and its row shifts
// when an earlier tile goes.
int VideoTiles::enlargedRow() const {
    return m_enlarged.isEmpty() ? -1 : rowOf(m_enlarged);
}

VideoView* VideoTiles::view(int row) const {
    return row >= 0 && row < count() ? m_tiles.at(row).view.data() : nullptr;
}

bool VideoTiles::isFloating(int row) const {
    return row >= 0 && row < count() && m_tiles.at(row).floating;
}

QSizeF VideoTiles::tileSize(int row, qreal width, qreal height) const {
    if (row < 0 || row >= count())
        return {};
    int remote = 0;
    bool own = false;
    for (const Tile& t : m_tiles) {
        if (t.floating)
            continue;
        if (t.view && t.view->isOwnCamera())
            own = true;
        else
            ++remote;
    }
    const int enlarged = enlargedRow();
    const Sizes s = layout(width, height, remote, own, enlarged >= 0 && !isFloating(enlarged));
    const Tile& t = m_tiles.at(row);
    const qreal w = row == enlarged ? s.enlarged : (t.view && t.view->isOwnCamera()) ? s.own : s.tile;
    // Rounding down keeps a row of tiles from outgrowing the space computed for it: a width of
    // 115.2 becomes 115 x 86.
    return {std::floor(w), std::floor(w * kAspect)};
}

void VideoTiles::setFloating(int row, bool floating) {
    if (row < 0 || row >= count() || m_tiles[row].floating == floating)
        return;
    m_tiles[row].floating = floating;
    // A tile that is popped out gives up its enlargement, so the docked ones return to the grid.
    if (floating && m_tiles[row].title == m_enlarged) {
        m_enlarged.clear();
        emit enlargedRowChanged();
    }
    rearranged();
}

void VideoTiles::toggleEnlarged(int row) {
    if (row < 0 || row >= count())
        return;
    const QString title = m_tiles.at(row).title;
    m_enlarged = m_enlarged == title ? QString() : title;
    emit enlargedRowChanged();
    rearranged();
}

int VideoTiles::docked() const {
    return int(std::count_if(m_tiles.begin(), m_tiles.end(), [](const Tile& t) { return !t.floating; }));
}

void VideoTiles::rearranged() {
    ++m_arrangement;
    if (count() > 0)
        emit dataChanged(index(0), index(count() - 1), {FloatingRole, EnlargedRole, OwnCameraRole});
    emit arrangementChanged();
}

int VideoTiles::rowOf(const QString& title) const {
    for (int i = 0; i < count(); ++i)
        if (m_tiles.at(i).title == title)
            return i;
    return -1;
}

void VideoTiles::onNewVideo(const QString& title) {
    VideoView* view = RemoteVideoManager::getInstance()->getVideo(title);
    // A second tile under the same title would be unreachable, since rowOf() stops at the first
    // match.
    if (!view || rowOf(title) >= 0)
        return;
    beginInsertRows({}, count(), count());
    m_tiles.append({view, title, false});
    endInsertRows();
    emit countChanged();
    rearranged();
}

void VideoTiles::onRemoveVideo(const QString& title) {
    const int row = rowOf(title);
    if (row >= 0) {
        beginRemoveRows({}, row, row);
        m_tiles.removeAt(row);
        endRemoveRows();
        if (title == m_enlarged)
            m_enlarged.clear();
        emit countChanged();
        // Raised even when another tile is the enlarged one, as its row may have moved: removing
        // row 0 turns row 2 into row 1.
        emit enlargedRowChanged();
        rearranged();
    }
    // Runs without a matching row too, so the registry forgets the title whether or not a tile was
    // shown.
    RemoteVideoManager::getInstance()->removeVideo(title);
}

} // namespace brivo
