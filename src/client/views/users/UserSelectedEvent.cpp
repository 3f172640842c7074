#include "views/users/UserSelectedEvent.h"

namespace brivo {

UserSelectedEvent* UserSelectedEvent::hub() {
    static UserSelectedEvent* instance = new UserSelectedEvent(); // lives to the end of the process
    return instance;
}

} // namespace brivo
