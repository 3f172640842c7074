#pragma once

#include "util/Singleton.h"

#include <QObject>

namespace brivo {

/// Public audio as the room screen sees it: opening and closing it, and speaking.
class MediaManager : public QObject, public Singleton<MediaManager> {
    Q_OBJECT
public:
    void openAudioPublic();
    void closeAudioPublic();
    void startSpeakPublic();
    void stopSpeakPublic();

signals:
    void publicAudioOpened();
    void publicAudioClosed();

private:
    friend class Singleton<MediaManager>;
    MediaManager() = default;
};

} // namespace brivo
