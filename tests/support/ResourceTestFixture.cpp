/*
 * Gives resource tests a content folder and a local server over it. Files are added to the content
 * first; starting the server writes them out and points both base URLs at it. Teardown waits for
 * the download workers before it drops the server they may still be talking to.
 */
#include "tests/support/ResourceTestFixture.h"

#include "engine/base/FileUtils.h"
#include "engine/render/Image.h"
#include "src/common/MKSettings.h"
#include "src/net/MD5.h"
#include "src/resource/DataManager.h"
#include "tests/support/ModuleQuiet.h"

void ResourceTestFixture::SetUp() {
    engineThread = std::this_thread::get_id();
    engine::FileUtils::getInstance()->setWritablePath(dir.path());
    content = std::make_unique<testsupport::DevContentFixture>(contentDir.path());
}

void ResourceTestFixture::TearDown() {
    // A non-fatal check, so the server is still dropped when the wait times out.
    EXPECT_TRUE(waitForWorkers());
    // Reports posted by the last workers run (and are dropped or delivered) before the next test.
    testsupport::stepFrames(2);
    server.reset();
}

void ResourceTestFixture::serve(const std::string& path, const std::string& bytes) { content->addFile(path, bytes); }

std::string ResourceTestFixture::serveZip(const std::string& path, const ZipBuilder& zip) {
    // The archive passes through one scratch file, and the digest is taken from the very bytes
    // that are served.
    std::string local = contentDir.path() + "build.zip";
    EXPECT_TRUE(zip.write(local));
    std::string bytes = readFile(local);
    std::remove(local.c_str());
    serve(path, bytes);
    return MD5(bytes).toString();
}

void ResourceTestFixture::startServer() {
    ASSERT_TRUE(content->write());
    server = std::make_unique<testsupport::DevServer>(content->folder());
    ASSERT_TRUE(server->running()) << server->error();
    MKSettings::current().downloadBaseUrl = server->baseUrl();
    MKSettings::current().apiBaseUrl = server->baseUrl();
}

size_t ResourceTestFixture::requestsFor(const std::string& path) {
    size_t count = 0;
    for (const auto& request : server->requests())
        if (request.path == "/comm" + path) ++count;
    return count;
}

bool ResourceTestFixture::waitForWorkers(double seconds) { return testsupport::waitUntilQuiet(seconds); }

std::string ResourceTestFixture::pngPicture(int width, int height, unsigned seed) {
    engine::Image image(width, height);
    std::string bytes = noise(static_cast<size_t>(width * height), seed);
    // Each noise byte becomes one opaque grey: 0x5a gives 0xff5a5a5a. The unsigned char cast keeps
    // bytes from 0x80 up from turning negative and spilling into the alpha bits.
    for (int i = 0; i < width * height; ++i)
        image.data()[i] = 0xff000000u | (static_cast<unsigned char>(bytes[static_cast<size_t>(i)]) * 0x010101u);
    std::string path = contentDir.path() + "picture.png";
    EXPECT_TRUE(image.savePNG(path));
    std::string png = readFile(path);
    std::remove(path.c_str());
    return png;
}
