#pragma once

#include "util/Singleton.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace brivo::media {
class Microphone;
}

namespace brivo {

/// The local user's microphone: which one (stored "micIndex", else the default), its volume
/// ("micLevel"), its codec from the site options, and turning it on, off and speaking in the room.
class MicrophoneManager : public QObject, public Singleton<MicrophoneManager> {
    Q_OBJECT
    Q_PROPERTY(
        QString micOpenImagePath READ micOpenImagePath WRITE setMicOpenImagePath NOTIFY imagePathsChanged)
    Q_PROPERTY(
        QString micCloseImagePath READ micCloseImagePath WRITE setMicCloseImagePath NOTIFY imagePathsChanged)
    Q_PROPERTY(
        QString micSpeakImagePath READ micSpeakImagePath WRITE setMicSpeakImagePath NOTIFY imagePathsChanged)
public:
    using ResultCallback = std::function<void(const QVariant& result)>;

    media::Microphone* microphone();
    media::Microphone* currentMicrophone() const { return m_microphone.get(); }
    void setMicrophone(int index);
    /// Codec and quality or rate from the site options (once they exist), silence level 0, no loop-back.
    static void configure(media::Microphone* microphone);

    QString micOpenImagePath() const { return m_open; }
    QString micCloseImagePath() const { return m_close; }
    QString micSpeakImagePath() const { return m_speak; }
    void setMicOpenImagePath(const QString& path);
    void setMicCloseImagePath(const QString& path);
    void setMicSpeakImagePath(const QString& path);

    void turnOnMic(ResultCallback callback = {});
    void turnOffMic(ResultCallback callback = {});
    void startSpeak();
    void stopSpeak(ResultCallback callback = {});

signals:
    void microphoneChanged();
    void microphoneLost(const QString& message);
    void imagePathsChanged();

private:
    friend class Singleton<MicrophoneManager>;
    MicrophoneManager();
    ~MicrophoneManager() override;
    void adopt(std::unique_ptr<media::Microphone> microphone);

    std::unique_ptr<media::Microphone> m_microphone;
    QString m_open, m_close, m_speak;
};

} // namespace brivo
