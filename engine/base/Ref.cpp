#include "engine/base/Ref.h"

#include <algorithm>
#include <vector>

namespace engine {

std::atomic<long> Ref::s_live{0};

Ref::Ref() { s_live.fetch_add(1, std::memory_order_relaxed); }

Ref::~Ref() {
    markDead();
    s_live.fetch_sub(1, std::memory_order_relaxed);
}

void Ref::retain() { ++_referenceCount; }

void Ref::release() {
    if (_referenceCount == 0) return;  // already being destroyed; never delete twice
    if (--_referenceCount > 0) return;
    // Weak references read null from here on, also from the destructors about to run.
    markDead();
    delete this;
}

void Ref::markDead() {
    if (_lifeFlag) _lifeFlag->alive = false;
}

std::shared_ptr<const RefLifeFlag> Ref::getLifeFlag() {
    if (!_lifeFlag) _lifeFlag = std::make_shared<RefLifeFlag>();
    return _lifeFlag;
}

Ref* Ref::autorelease() {
    AutoreleasePool::getInstance()->addObject(this);
    return this;
}

long Ref::liveCount() { return s_live.load(std::memory_order_relaxed); }

struct AutoreleasePool::Impl {
    std::vector<Ref*> objects;
};

AutoreleasePool* AutoreleasePool::getInstance() {
    static AutoreleasePool pool;
    return &pool;
}

AutoreleasePool::Impl* AutoreleasePool::impl() {
    // The pool is a singleton, so its state lives with it for the whole process.
    static Impl state;
    return &state;
}

void AutoreleasePool::addObject(Ref* object) {
    if (object) impl()->objects.push_back(object);
}

void AutoreleasePool::clear() {
    // Releasing may delete objects whose destructors autorelease others; those wait for the
    // next drain instead of growing the list being walked.
    std::vector<Ref*> pending;
    pending.swap(impl()->objects);
    for (Ref* object : pending) object->release();
}

bool AutoreleasePool::contains(const Ref* object) const {
    auto& objects = const_cast<AutoreleasePool*>(this)->impl()->objects;
    return std::find(objects.begin(), objects.end(), object) != objects.end();
}

size_t AutoreleasePool::size() const { return const_cast<AutoreleasePool*>(this)->impl()->objects.size(); }

}  // namespace engine
