#include "util/Singleton.h"

#include <algorithm>
#include <vector>

namespace brivo {

namespace {
std::vector<Singletons::Reset>& alive() {
    thread_local std::vector<Singletons::Reset> list;
    return list;
}
} // namespace

void Singletons::resetAll() {
    // A destructor may touch another singleton and so make it again: go until none is left,
    // but never loop on an instance that keeps coming back.
    for (int rounds = 0; rounds < 4 && !alive().empty(); ++rounds) {
        const std::vector<Reset> snapshot = alive();
        for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it)
            (*it)();
    }
}

void Singletons::added(Reset reset) {
    alive().push_back(reset);
}

void Singletons::removed(Reset reset) {
    auto& list = alive();
    list.erase(std::remove(list.begin(), list.end(), reset), list.end());
}

} // namespace brivo
