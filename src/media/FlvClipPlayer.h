#pragma once

#include "media/RemoteMediaPlayer.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>

namespace brivo::media {

/// Shows the pictures of a whole FLV clip over and over, without its sound (a video avatar).
/// The video tags go in real time to a RemoteMediaPlayer without a mixer, which decodes them
/// on its thread; each round's timestamps carry on from the last, so the player sees one
/// steady stream.
class FlvClipPlayer : public QObject {
    Q_OBJECT
public:
    /// How far ahead of the clock tags are handed to the decoder.
    static constexpr int kFeedAheadMs = 100;
    static constexpr int kFeedIntervalMs = 20;

    explicit FlvClipPlayer(QObject* parent = nullptr);
    ~FlvClipPlayer() override;

    /// The whole file. False with *error when it is not a readable FLV or holds no picture;
    /// nothing is played then.
    bool load(const QByteArray& file, QString* error = nullptr);
    bool isLoaded() const { return !m_tags.isEmpty(); }
    void start();
    void stop();
    bool isPlaying() const { return m_timer.isActive(); }

    RemoteMediaPlayer* player() { return &m_player; }
    /// Length of one round, in ms.
    qint64 roundMs() const { return m_roundMs; }
    /// Whole rounds handed to the decoder so far.
    int rounds() const { return m_round; }

private:
    void feed();

    RemoteMediaPlayer m_player{nullptr};
    struct Picture {
        quint32 offsetMs; ///< from the clip's first picture
        QByteArray body;
    };
    QList<Picture> m_tags;
    qint64 m_roundMs = 0;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_baseMs = 0; ///< clip time reached before the last start
    int m_next = 0;
    int m_round = 0;
};

} // namespace brivo::media
