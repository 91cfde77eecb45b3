/*
 * Takes pictures of the avatar and passes them on once the capture has finished. Sharing lists the
 * nodes, sets a callback and starts the capture, and the callback opens the share window. The
 * thumbnail path starts with a question to the server, and only the answer kNoThumbnail leads on
 * to a capture, which is read back from disk and uploaded. Replies and captures arrive later, so
 * their callbacks hold the zone weakly and test it before they use anything else.
 */
#include "src/zone/ZoneCapture.h"

#include <rapidjson/document.h>

#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/WeakRef.h"
#include "engine/node/Node.h"
#include "src/net/MKHttpProtocl.h"
#include "src/popup/ShareWindow.h"
#include "src/tools/ToolManager.h"

// The capture is given the bare name, while the upload opens the path below under the writable
// folder. Both must mean the same picture, so change them together.
const char* const ZoneCapture::kThumbnailName = "screen.png";
const char* const ZoneCapture::kThumbnailFile = "screen/screen.png";

namespace {

constexpr int kShareZ = 10;

}  // namespace

ZoneCapture::ZoneCapture(engine::Node* host, int userId, Outfit outfit)
    : host(host), userId(userId), outfit(std::move(outfit)) {}

void ZoneCapture::share(engine::Node* background, engine::Node* avatar) {
    ToolManager* tools = ToolManager::GetInstance();
    if (background) tools->screenCaptureNodeListAdd(background);
    if (avatar) tools->screenCaptureNodeListAdd(avatar);
    engine::WeakRef<engine::Node> zone(host);
    // Set before the capture is started, so that it is in place whenever the picture is done.
    tools->screenSetCallBackFunc([zone](const std::string& path) {
        if (!zone) return;
        if (ShareWindow* window = ShareWindow::createScene(path)) zone->addChild(window, kShareZ);
    });
    tools->screenCaptureNodeList("");
}

void ZoneCapture::checkThumbnail(std::function<engine::Node*()> avatar) {
    engine::WeakRef<engine::Node> zone(host);
    // The capture belongs to the zone: while the zone lives, so does this object.
    MKHttpProtocl::GetInstance()->requestDownLoad(
        [this, zone, avatar](std::string& reply) {
            // Must stay ahead of every use of a member: `this` is a plain pointer and is valid
            // only as long as the zone is.
            if (!zone) return;
            engine::log("%s", reply.c_str());
            rapidjson::Document document;
            const bool parsed = MKHttpProtocl::GetInstance()->jsonParse(reply, document);
            engine::log("%s", reply.c_str());
            // The type tests come before the reads because rapidjson asserts when a value is read
            // as a type it does not have. An unreadable reply, a missing code or a code other than
            // -2 uploads nothing.
            if (parsed && document.IsObject() && document.HasMember("code") && document["code"].IsInt() &&
                document["code"].GetInt() == kNoThumbnail) {
                // The avatar is fetched only now, since a node remembered from the time of the
                // request could be gone; without one, uploadThumbnail returns at once.
                uploadThumbnail(avatar ? avatar() : nullptr);
            }
        },
        userId, 0, outfit ? outfit() : std::vector<int>());
}

void ZoneCapture::uploadThumbnail(engine::Node* avatar) {
    if (!avatar) return;
    ToolManager* tools = ToolManager::GetInstance();
    tools->screenCaptureNodeListAdd(avatar);
    engine::WeakRef<engine::Node> zone(host);
    tools->screenSetCallBackFunc([this, zone](const std::string&) {
        if (!zone) return;
        const std::string path = engine::FileUtils::getInstance()->getWritablePath() + kThumbnailFile;
        // Opened at its end, so that tellg gives the length; seekg(0) has to go back to the start
        // before the read.
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        if (!in) return;
        const std::streamoff length = in.tellg();
        if (length < 0) return;
        engine::log("count the file content len = %d", static_cast<int>(length));
        // The nothrow form answers null instead of throwing, which is what the test below relies
        // on.
        std::unique_ptr<char[]> buffer(new (std::nothrow) char[static_cast<size_t>(length) + 1]);
        if (!buffer) {
            engine::log("malloc space is not enough.");
            return;
        }
        in.seekg(0);
        in.read(buffer.get(), length);
        engine::log("has read Length = %d", static_cast<int>(in.gcount()));
        in.close();
        // The outfit is asked for at this point, after the capture, not when the capture was
        // started; without a rule an empty list is sent.
        MKHttpProtocl::GetInstance()->requestUploadPng(nullptr, userId, 0, path,
                                                       outfit ? outfit() : std::vector<int>());
    });
    tools->screenCaptureAni(avatar, kThumbnailName);
}
