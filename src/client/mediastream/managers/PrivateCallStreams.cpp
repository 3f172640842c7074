/*
 * Holds the installed voice-call streams in one slot per thread, so an instance set on one thread
 * is unseen by others.
 */
#include "mediastream/managers/PrivateCallStreams.h"

namespace brivo {

namespace {
PrivateCallStreams*& slot() {
    thread_local PrivateCallStreams* streams = nullptr;
    return streams;
}
} // namespace

PrivateCallStreams* PrivateCallStreams::instance() {
    return slot();
}

void PrivateCallStreams::setInstance(PrivateCallStreams* streams) {
    slot() = streams;
}

} // namespace brivo
