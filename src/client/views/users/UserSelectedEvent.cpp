#include "views/users/UserSelectedEvent.h"

namespace brivo {

UserSelectedEvent* UserSelectedEvent::hub() {
    thread_local UserSelectedEvent* instance = new UserSelectedEvent(); // lives to the end of its thread
    return instance;
}

} // namespace brivo
