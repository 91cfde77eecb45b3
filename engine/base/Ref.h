#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

namespace engine {

// Shared by a Ref and the weak references to it; `alive` turns false as the Ref is destroyed.
struct RefLifeFlag {
    bool alive = true;
};

// Intrusive reference count. Objects start with a count of 1; create() factories hand them
// to the autorelease pool, which releases them at the end of the frame.
class Ref {
public:
    void retain();
    // Deletes the object when the count reaches 0.
    void release();
    // Queues one release for the end of the current frame; returns this.
    Ref* autorelease();
    unsigned int getReferenceCount() const { return _referenceCount; }

    // Number of Ref objects alive in the process; tests compare it before and after a scene.
    static long liveCount();

    // The flag weak references to this object hold (made on first use). It turns false when the
    // last release begins, before any destructor runs. Engine thread only, like the count.
    std::shared_ptr<const RefLifeFlag> getLifeFlag();

protected:
    Ref();
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

private:
    void markDead();

    unsigned int _referenceCount = 1;
    std::shared_ptr<RefLifeFlag> _lifeFlag;  // null until a weak reference asks for it
    static std::atomic<long> s_live;
};

// Engine-thread pool of pending releases, drained by the director at the end of every frame.
class AutoreleasePool {
public:
    static AutoreleasePool* getInstance();
    void addObject(Ref* object);
    // Releases every queued object once (objects queued while draining wait for the next drain).
    void clear();
    bool contains(const Ref* object) const;
    size_t size() const;

private:
    AutoreleasePool() = default;
    struct Impl;
    Impl* impl();
};

// The end of every create() factory: `auto* x = new X(); return created(x, x->init());`.
// Answers `object` autoreleased when it initialised, else releases it (freeing it) and answers
// null.
template <typename T>
T* created(T* object, bool initialised) {
    if (!initialised) {
        object->release();
        return nullptr;
    }
    object->autorelease();
    return object;
}

}  // namespace engine
