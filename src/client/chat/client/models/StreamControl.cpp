/*
 * Holds the installed stream manager in one unowned pointer per thread, null until setInstance().
 */
#include "chat/client/models/StreamControl.h"

namespace brivo {

namespace {
thread_local StreamControl* s_instance = nullptr;
}

StreamControl* StreamControl::instance() {
    return s_instance;
}

void StreamControl::setInstance(StreamControl* control) {
    s_instance = control;
}

} // namespace brivo
