#pragma once

// Base of every long-lived service of the module: `class X : public IDSSingleton<X>`.
// The instance is made with X's default constructor on first use and lives until the process
// ends. There is no lock: every service is used from the engine thread only.
template <typename T>
class IDSSingleton {
public:
    // Never null; the object must not be deleted by the caller.
    static T* GetInstance() {
        if (m_instance == nullptr) {
            m_instance = new T();
        }
        return m_instance;
    }

    // Test-only: deletes the instance, so that the next GetInstance() starts from fresh state.
    // The process never calls it; a test calls it between tests, when nothing holds the old
    // instance (no pending request or download reports into it).
    static void ResetForTests() {
        delete m_instance;
        m_instance = nullptr;
    }

protected:
    IDSSingleton() = default;
    ~IDSSingleton() = default;
    IDSSingleton(const IDSSingleton&) = delete;
    IDSSingleton& operator=(const IDSSingleton&) = delete;

private:
    static T* m_instance;
};

template <typename T>
T* IDSSingleton<T>::m_instance = nullptr;
