/*
 * Helpers for splitting text, looking up language texts, handling files, capturing the screen and
 * building a price badge. The constructor makes the picture folder below the writable path and
 * tries to load the language table; getLanguage tries again while that has not succeeded. The
 * captures share one route: nodes are drawn into a window-sized texture, and save writes a texture
 * as PNG while keeping the nodes, then passes the full path to the callback registered at that
 * moment.
 */
#include "src/tools/ToolManager.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <vector>

#include "engine/app/Director.h"
#include "engine/base/FileUtils.h"
#include "engine/base/JsonReader.h"
#include "engine/base/Log.h"
#include "engine/node/Label.h"
#include "engine/node/RenderTexture.h"
#include "engine/node/Scene.h"
#include "engine/node/Sprite.h"
#include "src/common/MKSettings.h"

const char* const ToolManager::LANGUAGE_FILE = "language/languageCN.json";
const char* const ToolManager::PICTURE_FOLDER = "screen";

ToolManager::ToolManager() : _pictureFolder(PICTURE_FOLDER) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (!files->isDirectoryExist(files->getWritablePath() + _pictureFolder))
        createDir(files->getWritablePath() + _pictureFolder);
    initLanguageJson();
}

// Empty pieces are dropped: "a,,b," split at "," gives "a" and "b". An empty delimiter gives no
// pieces, since a search for it would never advance.
std::vector<std::string> ToolManager::split(std::string text, std::string delimiter) {
    std::vector<std::string> pieces;
    if (delimiter.empty()) return pieces;
    // The text's own end closes the last piece: a delimiter appended to the text could overlap
    // the text's tail ("[" + "[[") and swallow it.
    size_t at = 0;
    while (at < text.size()) {
        size_t next = text.find(delimiter, at);
        if (next == std::string::npos) next = text.size();
        if (next > at) pieces.push_back(text.substr(at, next - at));
        // After the last piece this lies beyond the end of the text, which ends the loop.
        at = next + delimiter.size();
    }
    return pieces;
}

bool ToolManager::initLanguageJson() {
    // A loaded table is an object, so later calls return here; after a failure the file is read
    // again on the next call.
    if (_languageDocument.IsObject()) return true;
    std::string text = engine::FileUtils::getInstance()->getStringFromFile(LANGUAGE_FILE);
    engine::JsonReader::Limits limits;
    long long cap = MKSettings::current().maxJsonBytes;
    // A negative setting would turn into a huge size_t, so it is passed as 0.
    limits.maxBytes = cap > 0 ? static_cast<size_t>(cap) : 0;
    engine::JsonReader::Parsed parsed = engine::JsonReader::parse(text, limits);
    // Kept as a local so that the check of the root below can fill it in, and both kinds of
    // failure share one log line.
    engine::JsonReader::Error error = parsed.error();
    if (parsed) _languageDocument = std::move(parsed).value();
    if (!error && !_languageDocument.IsObject()) {
        // Texts are looked up by key: any other root is no table.
        error.kind = engine::JsonReader::Error::Kind::Syntax;
        error.message = "The language table is not an object.";
        _languageDocument.SetNull();
    }
    if (error) {
        engine::log("GetParseError %s\n", error.message.c_str());
        return false;
    }
    return true;
}

// A table that does not load, an unknown key and a value that is not a string all answer "".
std::string ToolManager::getLanguage(std::string key) {
    if (!initLanguageJson()) return std::string();
    auto it = _languageDocument.FindMember(key.c_str());
    if (it == _languageDocument.MemberEnd() || !it->value.IsString()) return std::string();
    // The length is passed along so that a text with a zero character inside is not cut short.
    return std::string(it->value.GetString(), it->value.GetStringLength());
}

// Makes a single level, so the parent must exist. A folder that is already there counts as
// success.
bool ToolManager::createDir(std::string path) {
    // The mask would strip bits from the mode: with 022, 0777 would become 0755. It belongs to the
    // whole process, so it is put back right after the call.
    mode_t previous = ::umask(0);
    int made = ::mkdir(path.c_str(), 0777);
    // Saved at once, before a later call can overwrite errno.
    int failure = errno;
    ::umask(previous);
    if (made == 0) return true;
    struct stat existing;
    // EEXIST is also reported when a plain file has the name, so the kind of the entry is checked.
    return failure == EEXIST && ::stat(path.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode);
}

bool ToolManager::copyFile(std::string from, std::string to) {
    std::ifstream in(from, std::ios::binary);
    if (!in) return false;
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    std::vector<char> buffer(64 * 1024);
    // The last, shorter block makes read fail but still has bytes to write. For 100 KiB the first
    // read gives 64 KiB, the second fails with 36 KiB in gcount, and the third gives 0 and ends
    // the loop.
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
        if (!out.write(buffer.data(), in.gcount())) return false;
    }
    if (in.bad()) return false;
    // Closing writes out what is still buffered, so a full disk may show up just here.
    out.close();
    return !out.fail();
}

bool ToolManager::copyDataBase(const std::string& relativePath) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    size_t slash = relativePath.rfind('/');
    std::string name = slash == std::string::npos ? relativePath : relativePath.substr(slash + 1);
    // The source is looked up by its bare file name, while the copy keeps the folders:
    // "database/a.db" is searched as "a.db" and written to "database/a.db" below the writable
    // path.
    std::string source = files->fullPathForFilename(name);
    std::string bytes = source.empty() ? std::string() : files->getStringFromFile(source);
    std::string destination = files->getWritablePath() + relativePath;
    // A partial copy would pass for the seed database forever after, and a copy over an existing
    // one would lose its records: the whole file appears at once, and only where none is.
    if (bytes.empty() || !engine::FileUtils::getInstance()->createFileAtomically(bytes, destination)) {
        engine::log("copy file %s failed.", relativePath.c_str());
        return false;
    }
    return true;
}

// ---- capture

void ToolManager::screenCaptureNodeListAdd(engine::Node* node) {
    if (node) _captureNodes.emplace_back(node);
}

void ToolManager::screenCaptureNodeListClear() { _captureNodes.clear(); }

// The result is relative: with the folder "screen", the name "a.png" gives "screen/a.png".
std::string ToolManager::capturePath(const std::string& name) {
    // The folder once: a time-stamped name starts with "/" already.
    return name.empty() ? _pictureFolder + screenGetFileName() : _pictureFolder + "/" + name;
}

engine::RenderTexture* ToolManager::drawWindowSized(const std::vector<engine::Node*>& nodes) {
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    engine::RenderTexture* texture =
        engine::RenderTexture::create(static_cast<int>(window.width), static_cast<int>(window.height));
    if (!texture) return nullptr;
    texture->begin();
    // Drawn in list order, so a later node covers an earlier one where they overlap.
    for (engine::Node* node : nodes) texture->visitNode(node);
    texture->end();
    return texture;
}

bool ToolManager::save(engine::RenderTexture* texture, const std::string& relativePath, std::vector<NodeHold> keep) {
    // The callback is not called in this case; the false answer is the one sign of the failure.
    if (!texture) return false;
    // Shared, so that every copy of the lambda refers to one list and a single clear lets go of
    // the nodes for all of them.
    auto held = std::make_shared<std::vector<NodeHold>>(std::move(keep));
    return texture->saveToFile(relativePath, engine::Image::Format::PNG, true,
                               [held](engine::RenderTexture* saved, const std::string& fullPath) {
                                   // Emptied before the callback runs, so this capture no longer
                                   // keeps the nodes when the caller's code takes over.
                                   held->clear();
                                   // The service of the moment (tests may renew it in between).
                                   IDSSingleton<ToolManager>::GetInstance()->screenCallBack(saved, fullPath);
                               });
}

bool ToolManager::screenCaptureNodeList(std::string name) {
    std::vector<NodeHold> nodes;
    // Taking the list over empties it whatever the outcome, so the next capture starts with a new
    // one.
    nodes.swap(_captureNodes);
    std::vector<engine::Node*> drawn;
    // Plain pointers of their own, because the holds may be moved into the argument of save before
    // the drawing is done; the nodes stay held either way.
    for (const NodeHold& node : nodes) drawn.push_back(node.get());
    return save(drawWindowSized(drawn), capturePath(name), std::move(nodes));
}

// Works in two passes: the node is drawn at window size, then the thumbnail's rectangle of that
// picture is drawn into a smaller texture, which is the one saved.
bool ToolManager::screenCaptureAni(engine::Node* node, std::string name) {
    std::vector<NodeHold> keep;
    if (node) keep.emplace_back(node);
    engine::RenderTexture* whole = drawWindowSized({node});
    // The collected list is dropped here too, although its nodes are not drawn.
    _captureNodes.clear();
    if (!whole) return false;
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    const float w = kThumbnailScale * window.width, h = kThumbnailScale * window.height;
    engine::Sprite* picture = whole->getSprite();
    // With the corner as anchor and the position (0, 0), the chosen rectangle starts at the small
    // texture's origin and fills it.
    picture->setAnchorPoint(engine::Vec2(0, 0));
    picture->setPosition(0, 0);
    picture->setTextureRect(engine::Rect(kThumbnailX, kThumbnailY, w, h));
    engine::RenderTexture* cut = engine::RenderTexture::create(static_cast<int>(w), static_cast<int>(h));
    if (!cut) return false;
    cut->begin();
    cut->visitNode(picture);
    cut->end();
    return save(cut, capturePath(name), std::move(keep));
}

// Uses a time-stamped name each time and leaves the collected node list as it is.
bool ToolManager::screenCapture(std::vector<engine::Node*> nodes) {
    std::vector<NodeHold> keep;
    for (engine::Node* node : nodes)
        if (node) keep.emplace_back(node);
    return save(drawWindowSized(nodes), _pictureFolder + screenGetFileName(), std::move(keep));
}

// A given name is the whole relative path here; the picture folder is not put in front as in the
// other captures.
bool ToolManager::screenAllCapture(std::string name) {
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    std::vector<NodeHold> keep;
    if (running) keep.emplace_back(running);
    return save(drawWindowSized({running}), name.empty() ? screenGetFileName() : name, std::move(keep));
}

// The leading "/" lets the result follow a folder directly: a clock reading of 12.5 gives
// "/12.5000000000000000screenshot.png".
std::string ToolManager::screenGetFileName() {
    char seconds[64];
    std::snprintf(seconds, sizeof seconds, "%.16f", engine::Director::getInstance()->getWallClock().now());
    return "/" + std::string(seconds) + "screenshot.png";
}

// One callback serves all captures. A save that ends later calls the one set by then, not the one
// set when the capture began.
void ToolManager::screenSetCallBackFunc(std::function<void(const std::string&)> callback) {
    _captureCallback = std::move(callback);
}

void ToolManager::screenCallBack(engine::RenderTexture*, const std::string& fullPath) {
    if (!_captureCallback) return;
    // The callback may replace itself.
    std::function<void(const std::string&)> callback = _captureCallback;
    callback(fullPath);
}

// ---- price badge

engine::Node* ToolManager::createPriceNode(int coins, int diamonds, int lollipops) {
    // The array's order is the order on the badge from left to right, which differs from that of
    // the parameters.
    const struct {
        int amount;
        const char* icon;
    } currencies[] = {
        {diamonds, "icon/diamond_icon.png"}, {lollipops, "icon/lolipop_icon.png"}, {coins, "icon/kubi_icon.png"}};
    engine::Node* badge = engine::Node::create();
    for (const auto& c : currencies) {
        engine::Sprite* icon = engine::Sprite::create(c.icon);
        engine::Label* label =
            engine::Label::createWithSystemFont(std::to_string(c.amount), "", 28, engine::Size::ZERO,
                                                engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP);
        // Labels and icons are anchored at the middle of their left edge, so they line up along y
        // = 0 whatever their heights.
        label->setAnchorPoint(engine::Vec2(0, 0.5f));
        label->setTextColor(engine::Color4B(255, 102, 0, 255));
        // The badge's width so far is where the next amount starts.
        const float W = badge->getContentSize().width;
        const engine::Size L = label->getContentSize();
        const float iconWidth = icon ? icon->getContentSize().width : 0;
        label->setPosition(W, 0);
        // A missing picture leaves its place empty; the amount still shows.
        if (icon) {
            icon->setAnchorPoint(engine::Vec2(0, 0.5f));
            icon->setPosition(W + L.width + 5, 0);
            badge->addChild(icon);
        }
        badge->addChild(label);
        // For a first label 40 wide with an icon 30 wide, the icon covers 45 to 75 and the width
        // becomes 40 + 30 + 15 = 85, so the next amount starts 10 after the icon. Without a
        // picture the width is 70. The height is that of the last label.
        badge->setContentSize(engine::Size(W + L.width + 30 + iconWidth / 2, L.height));
    }
    return badge;
}
