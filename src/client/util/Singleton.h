#pragma once

#include <utility>

namespace brivo {

/// The list of the calling thread's singletons alive, so tests (and a session thread that ends)
/// can drop them all with one call.
class Singletons {
public:
    using Reset = void (*)();
    /// Deletes every instance this thread made so far, newest first; the next use makes a fresh one.
    static void resetAll();

private:
    template <typename T>
    friend class Singleton;
    static void added(Reset reset);
    static void removed(Reset reset);
};

/// The instance of T of the calling thread, made on first use there: the model runs on one
/// thread, and each thread of a many-session process (brivo-bot) has a whole client of its
/// own. It is never deleted at exit: it holds Qt objects that must not outlive the
/// application object or their thread's event loop. A class derives from Singleton<Self>
/// and befriends it when its constructor is private.
template <typename T>
class Singleton {
public:
    static T* getInstance() {
        if (!slot()) {
            slot() = new T();
            Singletons::added(&Singleton::resetInstance);
        }
        return slot();
    }
    static bool hasInstance() { return slot() != nullptr; }
    /// Deletes the instance (tests); the next getInstance() makes a fresh one.
    static void resetInstance() {
        if (T* old = std::exchange(slot(), nullptr)) {
            Singletons::removed(&Singleton::resetInstance);
            delete old;
        }
    }

protected:
    Singleton() = default;

private:
    static T*& slot() {
        thread_local T* instance = nullptr;
        return instance;
    }
};

} // namespace brivo
