#pragma once

#include <QString>

namespace brivo::test {

/// Writes an FLV clip the way the avatar recorder keeps one: the app's own Sorenson pictures of the
/// test pattern (counter 0 to frames-1, 15 per second) with a sound tag beside each. False when
/// the file or the encoder fails.
bool writeTestPatternClip(const QString& path, int frames, int width = 160, int height = 120);

} // namespace brivo::test
