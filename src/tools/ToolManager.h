#pragma once

#include <rapidjson/document.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/node/Node.h"
#include "src/common/IDSSingleton.h"

namespace engine {
class RenderTexture;
}  // namespace engine

// The module's utility service: splitting texts, the language table, folder and file copies,
// pictures of parts of the scene saved as PNG under "screen/", and the three-currency price
// badge. Engine thread only.
class ToolManager : public IDSSingleton<ToolManager> {
public:
    // Creates "screen" under the writable path and loads the language table.
    ToolManager();
    ~ToolManager() = default;

    // The pieces between occurrences of `delimiter` (matched whole, left to right, each search
    // going on after the whole match), empty pieces dropped, the text after the last one the last
    // piece; an empty delimiter gives no piece.
    std::vector<std::string> split(std::string text, std::string delimiter);

    // The string member `key` of the language table; "" when the table cannot be loaded, has no
    // such member or it is not a string.
    std::string getLanguage(std::string key);
    // Loads "language/languageCN.json" through the search paths unless loaded; on failure logs
    // "GetParseError %s\n" and answers false (the next call tries again).
    bool initLanguageJson();

    // One folder, mode 0777 with the creation mask cleared for the call; true when it was made
    // or is a folder already.
    bool createDir(std::string path);
    // The bytes of `from` into `to` (created or truncated); false when either cannot be opened
    // or a write failed.
    bool copyFile(std::string from, std::string to);
    // The packaged file named like the last piece of `relativePath` copied to the writable path
    // + `relativePath`, through a temporary file, so a crash never leaves a part of it; never
    // replaces an existing copy. False, logging "copy file %s failed.", when nothing was copied.
    bool copyDataBase(const std::string& relativePath);

    // Capture. Pictures are drawn now and written after the drawing of the current frame; the
    // callback then hears the full path (also when the write failed). Every node handed in is
    // held until its picture is written, so a scene may end meanwhile. The result is whether the
    // save was accepted. An empty name takes a time-stamped one (screenGetFileName).

    // Appends `node` (held until the next list capture or clear); null is ignored.
    void screenCaptureNodeListAdd(engine::Node* node);
    void screenCaptureNodeListClear();
    // The list drawn in order into a window-sized picture, the list emptied, saved as
    // "screen/" + name.
    bool screenCaptureNodeList(std::string name);
    // The avatar thumbnail: `node` drawn window-sized, the part at (150, 620) of 0.4 times the
    // window (288 x 512 at 720 x 1280) saved as "screen/" + name; the list is emptied.
    bool screenCaptureAni(engine::Node* node, std::string name);
    // `nodes` drawn into a window-sized picture saved under "screen/" with a time-stamped name.
    bool screenCapture(std::vector<engine::Node*> nodes);
    // The running scene saved as `name` directly under the writable path.
    bool screenAllCapture(std::string name);
    // "/" + the wall clock's seconds with 16 fraction digits + "screenshot.png".
    std::string screenGetFileName();
    // Replaces the capture callback (kept until replaced; every later capture reports to it).
    void screenSetCallBackFunc(std::function<void(const std::string&)> callback);
    // Called when a picture has been written: the capture callback, when one is set.
    void screenCallBack(engine::RenderTexture* texture, const std::string& fullPath);
    // Nodes waiting in the capture list.
    size_t screenCaptureNodeCount() const { return _captureNodes.size(); }

    // The badge of an amount per currency (diamonds, lollipops, kubi coins), every amount shown,
    // 0 too; autoreleased.
    engine::Node* createPriceNode(int coins, int diamonds, int lollipops);

    static const char* const LANGUAGE_FILE;
    static const char* const PICTURE_FOLDER;
    // The thumbnail's cut, in points of the window-sized drawing.
    static constexpr float kThumbnailX = 150, kThumbnailY = 620, kThumbnailScale = 0.4f;

private:
    using NodeHold = engine::RefPtr<engine::Node>;
    // The relative name a capture saves under: "screen/" + name, or a time-stamped one.
    std::string capturePath(const std::string& name);
    // Draws the nodes into a new window-sized render texture (null when the window has no size).
    engine::RenderTexture* drawWindowSized(const std::vector<engine::Node*>& nodes);
    // Saves `texture` at `relativePath`, holding `keep` until it is written.
    bool save(engine::RenderTexture* texture, const std::string& relativePath, std::vector<NodeHold> keep);

    std::vector<NodeHold> _captureNodes;
    std::function<void(const std::string&)> _captureCallback;
    std::string _pictureFolder;
    rapidjson::Document _languageDocument;
};
