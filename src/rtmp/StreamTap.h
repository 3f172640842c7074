#pragma once

#include "Message.h"

#include <QString>

namespace brivo::rtmp {

/// Observer of one published stream (recording). Gets every audio, video and data message the
/// publisher sends, with the publisher's timestamps; data messages arrive as type 18 bodies.
class StreamTap {
public:
    virtual ~StreamTap() = default;
    virtual void onPublishStart(const QString& name) { Q_UNUSED(name); }
    virtual void onMedia(const QString& name, const Message& message) = 0;
    virtual void onPublishStop(const QString& name) { Q_UNUSED(name); }
};

} // namespace brivo::rtmp
