#pragma once

#include <typeinfo>
#include <utility>

namespace brivo {

/// The list of the calling thread's singletons alive, so tests (and a session thread that ends)
/// can drop them all with one call.
class Singletons {
public:
    using Reset = void (*)();
    /// Deletes every instance this thread made so far, newest first; the next use makes a fresh one.
    static void resetAll();
    /// Marks the calling thread as running a whole client of its own (a brivo-bot session). The
    /// application's main thread is one without this call.
    static void registerClientThread();

private:
    template <typename T>
    friend class Singleton;
    /// In debug builds, aborts with the type's name when an instance is made on a thread that
    /// runs no client (a codec or I/O thread): there it would be a fresh, empty copy that nobody
    /// else sees, not the client's.
    static void checkClientThread(const char* type);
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
            Singletons::checkClientThread(typeid(T).name());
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
