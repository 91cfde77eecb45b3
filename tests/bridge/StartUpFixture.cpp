/*
 * Gives each test a known engine state and puts the borrowed parts back afterwards. SetUp clears
 * the singletons, notes how many engine objects are alive, keeps the director's view and interval,
 * and points file access at temporary folders. TearDown restores them and compares the object
 * count with the one noted, so a leaked object fails the test.
 */
#include "tests/bridge/StartUpFixture.h"

#include <sqlite3.h>

#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Ref.h"
#include "tests/support/SingletonReset.h"

std::string StartUpFixture::generatedApp() { return std::string(MOREKA_BINARY_DIR) + "/content/generated/app/"; }

void StartUpFixture::SetUp() {
    // Nothing may have opened a record database in the writable path before the test.
    testsupport::resetSingletons();
    engine::AutoreleasePool::getInstance()->clear();
    _liveAtStart = engine::Ref::liveCount();
    engine::Director* director = engine::Director::getInstance();
    _view = director->getOpenGLView();
    // Holds the view through resetEngine; TearDown releases it after handing it back to the
    // director.
    if (_view) _view->retain();
    _interval = director->getAnimationInterval();
    engine::FileUtils::getInstance()->setWritablePath(writable.path());
    engine::FileUtils::getInstance()->setSearchPaths({packaged.path()});
}

void StartUpFixture::TearDown() {
    testsupport::resetEngine();
    engine::Director* director = engine::Director::getInstance();
    director->setOpenGLView(_view);
    if (_view) _view->release();
    director->setAnimationInterval(_interval);
    director->setDisplayStats(false);
    testsupport::resetSingletons();
    engine::AutoreleasePool::getInstance()->clear();
    // Counted only after the singletons and the pool are emptied, since objects they still held
    // would look like leaks.
    EXPECT_EQ(engine::Ref::liveCount(), _liveAtStart) << "objects made by the test are still alive";
    engine::FileUtils::getInstance()->setSearchPaths({});
}

std::string StartUpFixture::sqliteBytes(const std::string& marker) {
    testsupport::TempDir scratch;
    const std::string path = scratch.path() + "seed.db";
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, so it is closed here too.
        sqlite3_close(db);
        return std::string();
    }
    const std::string sql = "CREATE TABLE XmlData (resKey TEXT PRIMARY KEY, md5 TEXT); INSERT INTO XmlData VALUES ('" +
                            marker + "', 'd41d8cd98f00b204e9800998ecf8427e');";
    const bool ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok ? bridgetest::readFile(path) : std::string();
}
