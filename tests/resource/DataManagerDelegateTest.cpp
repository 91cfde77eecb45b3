// Who owns a job's delegate: the handlers create() wraps belong to the job; a delegate set later
// belongs to its caller, even when it replaces the handlers.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/base/RefPtr.h"
#include "src/resource/DataManager.h"
#include "src/resource/UpgradeManagerDelegate.h"
#include "tests/support/TestSupport.h"

namespace {

class WatchedDelegate : public UpgradeManagerDelegate {
public:
    // The flag belongs to the test and must outlive this object, because the destructor writes
    // through the pointer.
    explicit WatchedDelegate(bool* destroyed) : _destroyed(destroyed) {}
    ~WatchedDelegate() override { *_destroyed = true; }

private:
    bool* _destroyed;
};

TEST(DataManagerDelegateTest, ADelegateSetOverTheHandlersStaysTheCallersAfterTheJobGoes) {
    testsupport::TempDir dir;
    bool destroyed = false;
    auto mine = std::make_unique<WatchedDelegate>(&destroyed);
    {
        engine::RefPtr<DataManager> job(DataManager::create(
            "http://127.0.0.1:9/a.zip", dir.path(), [](int) {}, nullptr, [] {}));
        ASSERT_NE(job->getDelegate(), nullptr);
        job->setDelegate(mine.get());
        EXPECT_EQ(job->getDelegate(), mine.get());
        // Empties the pool while the RefPtr still holds the job, so that the end of the block
        // drops the last reference and the job is destroyed there, not at some later clear.
        engine::AutoreleasePool::getInstance()->clear();
    }
    EXPECT_FALSE(destroyed);
    // Deleting the delegate here flips the flag, which proves that the earlier false was a real
    // reading.
    mine.reset();
    EXPECT_TRUE(destroyed);
}

TEST(DataManagerDelegateTest, ADelegateSetOnAPlainJobIsNeverFreedByIt) {
    testsupport::TempDir dir;
    bool destroyed = false;
    WatchedDelegate mine(&destroyed);
    {
        // adopt() takes over the reference that new starts with, so the job dies with the block.
        auto job = engine::RefPtr<DataManager>::adopt(new DataManager("http://127.0.0.1:9/a.zip", dir.path()));
        EXPECT_EQ(job->getDelegate(), nullptr);
        job->setDelegate(&mine);
    }
    EXPECT_FALSE(destroyed);
}

}  // namespace
