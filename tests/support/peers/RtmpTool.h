#pragma once

#include "PeerProcess.h"

#include <QString>

namespace brivo::interop {

/// The brivo-rtmp tool built with the tests, empty when this build has none.
inline QString rtmpToolPath() {
#ifdef BRIVO_RTMP_TOOL
    return findProgram(QStringLiteral(BRIVO_RTMP_TOOL));
#else
    return {};
#endif
}

} // namespace brivo::interop
