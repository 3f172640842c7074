#pragma once

#include "util/Singleton.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace brivo {

/// Plays the notification sounds (SoundType names), fetched once from the web server's /sounds/
/// and kept. The decoding and the playing are supplied by the output set with setOutput (the app
/// uses the audio mixer); without an output every sound is silent.
class SoundsManager : public QObject, public Singleton<SoundsManager> {
    Q_OBJECT
public:
    /// A decoded sound, opaque here.
    using Clip = std::shared_ptr<const void>;
    /// Turns a fetched file into a clip; null when it cannot be decoded.
    using Prepare = std::function<Clip(const QByteArray& file)>;
    /// Starts a clip from its beginning, overlapping others; false when it cannot start.
    using Start = std::function<bool(const Clip& clip, const QString& fileName)>;

    void setOutput(Prepare prepare, Start start);
    /// Replaces the check of whether sounds play now (tests; the default reads the local
    /// user's enableSoundAlerts and needs a current room).
    void setEnabledCheck(std::function<bool()> check);

    /// Plays one notification sound once.
    void playSound(const QString& fileName);
    /// Plays a sound again every kLoopIntervalMs, at most `repeats` times (capped at kMaxLoops),
    /// under the same checks as playSound; the handle stops it, 0 when nothing plays.
    int playLooped(const QString& fileName, int repeats = kMaxLoops);
    /// Stops a looped sound's repetitions; unknown handles are ignored.
    void stopLooped(int handle);
    bool isLooping(int handle) const { return m_loops.contains(handle); }

    static constexpr int kMaxLoops = 9999;
    /// A ring and its pause.
    static constexpr int kLoopIntervalMs = 2000;

    /// Whether the table holds a sound under the name (loading, loaded or failed).
    bool hasSound(const QString& fileName) const { return m_sounds.contains(fileName); }
    /// Whether the sound under the name is still being fetched.
    bool isLoading(const QString& fileName) const;
    int soundCount() const { return int(m_sounds.size()); }
    QNetworkAccessManager* network() const { return m_network; }

signals:
    /// A sound was asked for while sounds are on (whether or not it can play).
    void playRequested(const QString& fileName);
    /// A sound was handed to the output and started.
    void soundStarted(const QString& fileName);

private:
    friend class Singleton<SoundsManager>;
    struct Sound {
        enum class State { Loading, Ready, Failed } state = State::Loading;
        Clip clip;
        int pendingPlays = 0; // plays asked for while loading
        QPointer<QNetworkReply> reply;
    };

    SoundsManager();
    bool enabled() const;
    std::shared_ptr<Sound> load(const QString& fileName);
    void loaded(const QString& fileName, const std::shared_ptr<Sound>& sound);
    bool start(const std::shared_ptr<Sound>& sound, const QString& fileName);

    QNetworkAccessManager* m_network;
    QHash<QString, std::shared_ptr<Sound>> m_sounds;
    Prepare m_prepare;
    Start m_start;
    std::function<bool()> m_enabledCheck;
    QHash<int, QObject*> m_loops; // handle to its timer
    int m_nextLoop = 0;
};

} // namespace brivo
