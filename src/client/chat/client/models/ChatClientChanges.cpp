#include "chat/client/models/ChatClientChanges.h"

namespace brivo {

ChatClientChanges* ChatClientChanges::instance() {
    thread_local ChatClientChanges* changes = new ChatClientChanges(); // lives to the end of its thread
    return changes;
}

} // namespace brivo
