/*
 * Keeps one reference to each texture under a string key, so that repeated requests for a picture
 * share one decoded copy. A file request tries the remembered relative names first, then the
 * resolved path, and decodes the PNG only when both miss. The name table is just a shortcut into
 * the texture map, so removals must clear entries from both. Returned pointers carry no extra
 * reference for the caller.
 */
#include "engine/render/TextureCache.h"

#include <iterator>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace engine {

namespace {
TextureCache* s_instance = nullptr;
}

TextureCache* TextureCache::getInstance() {
    if (!s_instance) s_instance = new TextureCache();
    return s_instance;
}

void TextureCache::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

TextureCache::~TextureCache() { removeAllTextures(); }

// Falls back to the path as given when the search finds nothing, so a key that names no file can
// still match an entry registered from an image.
std::string TextureCache::resolve(const std::string& path) const {
    if (path.empty()) return path;
    const std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    return full.empty() ? path : full;
}

Texture2D* TextureCache::findByName(const std::string& name) {
    FileUtils* files = FileUtils::getInstance();
    if (files->isAbsolutePath(name)) {
        auto it = _textures.find(name);
        return it == _textures.end() ? nullptr : it->second;
    }
    // A changed search path can make the same relative name mean another file, so all names are
    // dropped; the textures stay cached under their full paths.
    const uint64_t version = files->getSearchPathsVersion();
    if (version != _namesVersion) {
        _keysByName.clear();
        _namesVersion = version;
    }
    auto named = _keysByName.find(name);
    if (named == _keysByName.end()) return nullptr;
    auto it = _textures.find(named->second);
    return it == _textures.end() ? nullptr : it->second;
}

// Several names may have resolved to one key, hence the full scan instead of stopping at the first
// match.
void TextureCache::forgetNamesOf(const std::string& key) {
    for (auto it = _keysByName.begin(); it != _keysByName.end();) {
        it = it->second == key ? _keysByName.erase(it) : std::next(it);
    }
}

Texture2D* TextureCache::addImage(const std::string& path) {
    if (path.empty()) return nullptr;
    if (Texture2D* known = findByName(path)) return known;
    const std::string key = resolve(path);
    // A miss by name doesn't mean the file is unloaded: if "a.png" was first requested by its full
    // path, this lookup finds it and only the name is added below.
    auto it = _textures.find(key);
    Texture2D* texture = it == _textures.end() ? nullptr : it->second;
    if (!texture) {
        Image image;
        if (!image.loadPNG(key)) {
            log("TextureCache: cannot load image %s", path.c_str());
            return nullptr;
        }
        texture = new Texture2D();
        texture->initWithImage(image);
        _textures[key] = texture;  // the cache holds the creation reference
    }
    if (!FileUtils::getInstance()->isAbsolutePath(path)) _keysByName[path] = key;
    return texture;
}

// The key is stored unresolved, and an existing entry wins even when the image is empty.
Texture2D* TextureCache::addImage(const Image& image, const std::string& key) {
    auto it = _textures.find(key);
    if (it != _textures.end()) return it->second;
    if (image.empty()) return nullptr;
    auto* texture = new Texture2D();
    texture->initWithImage(image);
    _textures[key] = texture;
    return texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = _textures.find(key);
    if (it == _textures.end()) it = _textures.find(resolve(key));
    return it == _textures.end() ? nullptr : it->second;
}

std::string TextureCache::getTextureFilePath(Texture2D* texture) const {
    for (const auto& [key, t] : _textures) {
        if (t == texture) return key;
    }
    return "";
}

void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = _textures.begin(); it != _textures.end(); ++it) {
        if (it->second == texture) {
            it->second->release();
            // Must precede the erase, because the key passed here is a reference into the map
            // entry.
            forgetNamesOf(it->first);
            _textures.erase(it);
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    auto it = _textures.find(key);
    if (it == _textures.end()) it = _textures.find(resolve(key));
    if (it == _textures.end()) return;
    it->second->release();
    forgetNamesOf(it->first);
    _textures.erase(it);
}

void TextureCache::removeAllTextures() {
    for (auto& [key, texture] : _textures) texture->release();
    _textures.clear();
    _keysByName.clear();
}

void TextureCache::removeUnusedTextures() {
    for (auto it = _textures.begin(); it != _textures.end();) {
        // A count of 1 is the cache's own reference.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
    // One sweep after the removals drops the names whose key is gone, instead of scanning the
    // table once per texture.
    for (auto it = _keysByName.begin(); it != _keysByName.end();) {
        it = _textures.count(it->second) ? std::next(it) : _keysByName.erase(it);
    }
}

}  // namespace engine
