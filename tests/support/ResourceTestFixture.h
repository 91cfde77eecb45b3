#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/DevServer.h"
#include "tests/support/LogLines.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ZipBuilder.h"

namespace engine {
class Node;
}

// What one download job reported, and whether every report came on the engine thread.
struct JobOutcome {
    std::vector<int> errors;
    std::vector<int> progress;
    int successes = 0;
    bool offEngineThread = false;
    size_t finals() const { return errors.size() + static_cast<size_t>(successes); }
};

// A temporary writable path, a content folder served by a real moreka-devserver on loopback,
// and the captured log. Waits for every download worker at the end, so no thread outlives the
// server or the folders.
class ResourceTestFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Serves `bytes` at "/comm" + path; call before startServer().
    void serve(const std::string& path, const std::string& bytes);
    // Serves a zip archive built by `zip` and answers its MD5 digest.
    std::string serveZip(const std::string& path, const ZipBuilder& zip);
    void startServer();
    std::string url(const std::string& path) const { return server->baseUrl() + "/comm" + path; }
    // Requests the server received whose path is "/comm" + path.
    size_t requestsFor(const std::string& path);
    // Waits until every download worker of the process has ended.
    bool waitForWorkers(double seconds = 15.0);
    std::string writable() const { return dir.path(); }
    // The bytes of a real PNG picture of that size, written by the engine and read back.
    std::string pngPicture(int width, int height, unsigned seed);

    testsupport::TempDir dir;
    testsupport::TempDir contentDir;
    testsupport::LogCapture log;
    std::unique_ptr<testsupport::DevContentFixture> content;
    std::unique_ptr<testsupport::DevServer> server;
    std::thread::id engineThread;
};
