#pragma once

#include "util/Singleton.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QSizeF>

namespace brivo {

class VideoView;

/// Where the video views are on screen: tiles of the room screen's webcam area, in the order
/// they were opened, or a floating window for a tile the user has popped out. It is the shell's
/// side of the video view registry: "newVideo" adds a tile, "removeVideo" takes it off and drops
/// the view from the registry.
class VideoTiles : public QAbstractListModel, public Singleton<VideoTiles> {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int enlargedRow READ enlargedRow NOTIFY enlargedRowChanged)
    /// Tiles in the area (not floating).
    Q_PROPERTY(int docked READ docked NOTIFY arrangementChanged)
    /// Changes whenever any tile's size may change, for bindings that ask tileSize.
    Q_PROPERTY(int arrangement READ arrangement NOTIFY arrangementChanged)
    Q_PROPERTY(qreal gap READ gap CONSTANT)
public:
    enum Role { ViewRole = Qt::UserRole + 1, TitleRole, OwnCameraRole, FloatingRole, EnlargedRole };

    /// Tile sizes for an area: remote webcams, the own camera (smaller) and an enlarged tile.
    struct Sizes {
        qreal tile = 0;
        qreal own = 0;
        qreal enlarged = 0;
    };
    static constexpr qreal kGap = 4;
    static constexpr qreal kMinTile = 96;
    static constexpr qreal kMaxTile = 480;
    /// Webcams are 4:3: a tile's height is its width times this.
    static constexpr qreal kAspect = 0.75;

    /// The largest tiles with which every tile fits into an area of at most width x height;
    /// the smallest size when even those do not fit (the area then scrolls).
    static Sizes layout(qreal width, qreal height, int remote, bool own, bool enlarged);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_tiles.size()); }
    int enlargedRow() const;
    int docked() const;
    int arrangement() const { return m_arrangement; }
    static qreal gap() { return kGap; }
    VideoView* view(int row) const;
    bool isFloating(int row) const;
    /// Sizes for the tiles now shown in an area of at most width x height.
    Q_INVOKABLE QSizeF tileSize(int row, qreal width, qreal height) const;
    /// Pops a tile out into a floating window, or back into the area.
    Q_INVOKABLE void setFloating(int row, bool floating);
    /// Enlarges a tile over the others; again, back to the grid.
    Q_INVOKABLE void toggleEnlarged(int row);

signals:
    void countChanged();
    void enlargedRowChanged();
    void arrangementChanged();

private:
    friend class Singleton<VideoTiles>;
    VideoTiles();
    void onNewVideo(const QString& title);
    void onRemoveVideo(const QString& title);
    int rowOf(const QString& title) const;
    void rearranged();

    struct Tile {
        QPointer<VideoView> view;
        QString title;
        bool floating = false;
    };
    QList<Tile> m_tiles;
    QString m_enlarged;
    int m_arrangement = 0;
};

} // namespace brivo
