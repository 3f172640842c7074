#pragma once

#include <utility>

namespace brivo {

/// The list of singletons alive, so tests can drop them all between cases with one call.
class Singletons {
public:
    using Reset = void (*)();
    /// Deletes every instance made so far, newest first; the next use makes a fresh one.
    static void resetAll();

private:
    template <typename T>
    friend class Singleton;
    static void added(Reset reset);
    static void removed(Reset reset);
};

/// The process-wide instance of T, made on first use. It is never deleted at exit: it holds Qt
/// objects that must not outlive the application object. A class derives from Singleton<Self>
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
        static T* instance = nullptr;
        return instance;
    }
};

} // namespace brivo
