#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

#include "engine/base/Ref.h"

namespace engine {

// The one owner of an engine object kept past the current frame: it retains what it takes and
// releases it when dropped, reset or overwritten. Copies retain again (each copy is an owner);
// moves hand the reference over. A raw Ref pointer beside it means "not owned". Engine thread
// only, like the count it changes.
template <typename T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}  // NOLINT(google-explicit-constructor): reads like a pointer
    // Retains `object` (may be null).
    explicit RefPtr(T* object) : _object(object) { retainObject(); }
    RefPtr(const RefPtr& other) : RefPtr(other._object) {}
    RefPtr(RefPtr&& other) noexcept : _object(other._object) { other._object = nullptr; }
    template <typename U, typename = std::enable_if_t<std::is_convertible<U*, T*>::value>>
    RefPtr(const RefPtr<U>& other) : RefPtr(other.get()) {}  // NOLINT(google-explicit-constructor)
    template <typename U, typename = std::enable_if_t<std::is_convertible<U*, T*>::value>>
    RefPtr(RefPtr<U>&& other) noexcept : _object(other.detach()) {}  // NOLINT(google-explicit-constructor)
    // Checked here rather than on the class so a member may name a type declared ahead.
    ~RefPtr() {
        static_assert(std::is_base_of<Ref, T>::value, "RefPtr needs a Ref type");
        releaseObject();
    }

    RefPtr& operator=(const RefPtr& other) {
        reset(other._object);
        return *this;
    }
    RefPtr& operator=(RefPtr&& other) noexcept {
        if (this != &other) {
            T* old = _object;
            _object = other._object;
            other._object = nullptr;
            if (old) old->release();
        }
        return *this;
    }
    RefPtr& operator=(std::nullptr_t) {
        reset();
        return *this;
    }

    // Takes over a reference the caller already holds (a `new` object's first count) without
    // retaining again.
    static RefPtr adopt(T* object) {
        RefPtr pointer;
        pointer._object = object;
        return pointer;
    }

    // Retains `object` (may be null) and then releases the previous one, so resetting to what
    // is already held, or to something only the previous one keeps alive, is safe.
    void reset(T* object = nullptr) {
        if (object) object->retain();
        T* old = _object;
        _object = object;
        if (old) old->release();
    }

    // Gives up ownership without releasing: the caller now holds the reference.
    T* detach() {
        T* object = _object;
        _object = nullptr;
        return object;
    }

    // May be null; stays valid while this pointer holds it.
    T* get() const { return _object; }
    T* operator->() const { return _object; }
    T& operator*() const { return *_object; }
    explicit operator bool() const { return _object != nullptr; }

    void swap(RefPtr& other) noexcept { std::swap(_object, other._object); }

private:
    void retainObject() {
        if (_object) _object->retain();
    }
    void releaseObject() {
        T* object = _object;
        _object = nullptr;
        if (object) object->release();
    }

    T* _object = nullptr;
};

template <typename T, typename U>
bool operator==(const RefPtr<T>& a, const RefPtr<U>& b) {
    return a.get() == b.get();
}
template <typename T, typename U>
bool operator!=(const RefPtr<T>& a, const RefPtr<U>& b) {
    return a.get() != b.get();
}
template <typename T, typename U>
bool operator==(const RefPtr<T>& a, const U* b) {
    return a.get() == b;
}
template <typename T, typename U>
bool operator!=(const RefPtr<T>& a, const U* b) {
    return a.get() != b;
}
template <typename T>
bool operator==(const RefPtr<T>& a, std::nullptr_t) {
    return !a;
}
template <typename T>
bool operator!=(const RefPtr<T>& a, std::nullptr_t) {
    return static_cast<bool>(a);
}

}  // namespace engine
