#pragma once

#include "src/common/IDSSingletonRegistry.h"

// Base of every long-lived service of the module: `class X : public IDSSingleton<X>`.
// The instance is made with X's default constructor on first use and lives until the process
// ends. There is no lock: every service is used from the engine thread only. A service that is an
// engine object (a layer) holds its first reference through the instance pointer; it is never
// dropped in the process.
template <typename T>
class IDSSingleton {
public:
    // Never null; the object must not be deleted or released by the caller.
    static T* GetInstance() {
        if (m_instance == nullptr) {
            m_instance = new T();
            IDSSingletonRegistry::add(&IDSSingleton::ResetForTests);
        }
        return m_instance;
    }

    // Test-only: frees the instance, so that the next GetInstance() starts from fresh state. An
    // engine node first leaves its parent and then drops the singleton's reference. The process
    // never calls it; a test calls it between tests, when nothing holds the old instance (no
    // pending request or download reports into it).
    static void ResetForTests() {
        if (m_instance == nullptr) return;
        IDSSingletonRegistry::remove(&IDSSingleton::ResetForTests);
        dispose(m_instance, 0);
        m_instance = nullptr;
    }

protected:
    IDSSingleton() = default;
    ~IDSSingleton() = default;
    IDSSingleton(const IDSSingleton&) = delete;
    IDSSingleton& operator=(const IDSSingleton&) = delete;

private:
    // Reference-counted: leave the tree (when a node), then release.
    template <typename U>
    static auto dispose(U* object, int) -> decltype(object->release(), void()) {
        leaveParent(object, 0);
        object->release();
    }
    template <typename U>
    static void dispose(U* object, long) {
        delete object;
    }
    template <typename U>
    static auto leaveParent(U* object, int) -> decltype(object->removeFromParent(), void()) {
        object->removeFromParent();
    }
    template <typename U>
    static void leaveParent(U*, long) {}

    static T* m_instance;
};

template <typename T>
T* IDSSingleton<T>::m_instance = nullptr;
