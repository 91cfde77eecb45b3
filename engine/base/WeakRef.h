#pragma once

#include <memory>
#include <type_traits>

#include "engine/base/Ref.h"

namespace engine {

// A reference that does not keep its target alive and reads null once the target is being
// destroyed (a partner avatar, a pop-up's owner, anything that may be released first). It shares
// a small flag with the target, so it never touches freed memory. Engine thread only.
template <typename T>
class WeakRef {
    static_assert(std::is_base_of<Ref, T>::value, "WeakRef needs a Ref type");

public:
    WeakRef() = default;
    // May be null.
    WeakRef(T* target) { reset(target); }  // NOLINT(google-explicit-constructor): reads like a pointer

    WeakRef& operator=(T* target) {
        reset(target);
        return *this;
    }

    void reset(T* target = nullptr) {
        _target = target;
        _flag = target ? static_cast<Ref*>(target)->getLifeFlag() : nullptr;
    }

    // The target, or null when none was set or it has been released for good. Retain it to
    // keep it past the current call.
    T* get() const { return _flag && _flag->alive ? _target : nullptr; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool expired() const { return get() == nullptr; }

private:
    T* _target = nullptr;
    std::shared_ptr<const RefLifeFlag> _flag;
};

}  // namespace engine
