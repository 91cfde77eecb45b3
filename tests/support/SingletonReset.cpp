#include "tests/support/SingletonReset.h"

#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/Ref.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/LayoutLoader.h"
#include "src/common/IDSSingletonRegistry.h"

namespace testsupport {

void resetSingletons() {
    IDSSingletonRegistry::resetAllForTests();
    // Freed singletons may have autoreleased what they held; it goes before the caches it uses.
    engine::AutoreleasePool::getInstance()->clear();
    engine::ArmatureDataManager::destroyInstance();
    engine::SpriteFrameCache::destroyInstance();
    engine::TextureCache::destroyInstance();
    engine::LayoutLoader::destroyInstance();
    engine::AutoreleasePool::getInstance()->clear();
}

}  // namespace testsupport
