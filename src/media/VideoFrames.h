#pragma once

#include <QtGlobal>

class QVideoSink;

namespace brivo::media {

/// Hands a tightly packed I420 picture to a video sink as YUV (the scene graph converts it on the
/// GPU); the planes are copied, not converted.
void showI420(QVideoSink* sink, int width, int height, const uchar* data, qint64 startTimeUs = -1);

} // namespace brivo::media
