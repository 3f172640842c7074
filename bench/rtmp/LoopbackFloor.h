#pragma once

#include "CodecBench.h"

namespace brivo::bench {

/// The floor under a call round trip: the same number of bytes each way over loopback with no
/// protocol at all, an echo thread on one side and the caller's event loop on the other, through
/// Qt's sockets as the library uses them (`qt`) or blocking system calls on both sides.
RoundTrip measureLoopbackPingPong(int pings, int bytes, bool qt);

} // namespace brivo::bench
