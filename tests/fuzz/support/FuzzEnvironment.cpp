/*
 * Points the engine at a scratch folder and clears up after each input through the engine's and
 * the record stores' singletons. The folder is made once, on the first call.
 */
#include "tests/fuzz/support/FuzzEnvironment.h"

#include "engine/app/Director.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Ref.h"
#include "engine/base/Scheduler.h"
#include "src/resource/DataBase.h"
#include "src/resource/PngDataBase.h"
#include "tests/fuzz/support/FuzzTarget.h"

namespace fuzz {

const std::string& useScratchWritablePath() {
    static const std::string path = [] {
        engine::FileUtils* files = engine::FileUtils::getInstance();
        const std::string folder = scratchFolder() + "/writable/";
        require(files->createDirectory(folder), "the writable folder can be made");
        files->setWritablePath(folder);
        // Read back from the engine, so later calls restore the path in the form FileUtils holds.
        return files->getWritablePath();
    }();
    // A test of the same process may have moved it since.
    engine::FileUtils::getInstance()->setWritablePath(path);
    return path;
}

void finishFrame() {
    DataBase::GetInstance()->commitPendingWrites();
    PngDataBase::GetInstance()->commitPendingWrites();
    engine::Director::getInstance()->getScheduler()->runFunctionsPosted();
    // Last, so that objects autoreleased by the posted functions go too.
    engine::AutoreleasePool::getInstance()->clear();
}

}  // namespace fuzz
