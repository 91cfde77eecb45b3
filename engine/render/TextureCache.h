#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

#include "engine/render/Texture2D.h"

namespace engine {

// Textures by key. The key is the full path the file resolved to through FileUtils; lookups by
// the name as given resolve it the same way, so "a.png" and its full path find one texture.
// A relative name already seen finds its texture without searching again until the search paths
// change (a layout asks for the same few pictures thousands of times). Engine thread only.
class TextureCache {
public:
    static TextureCache* getInstance();
    // Drops every texture (tests call it between cases).
    static void destroyInstance();

    // Loads (once) and answers the texture of a picture file; null when it cannot be read.
    // The cache retains it; the caller retains it to keep it past a remove.
    Texture2D* addImage(const std::string& path);
    // Registers an image under `key`, replacing nothing that is already cached under it.
    Texture2D* addImage(const Image& image, const std::string& key);
    // The cached texture of `key` (a path as given or resolved); null when absent. Never loads.
    Texture2D* getTextureForKey(const std::string& key) const;
    // The key a texture is cached under; empty when it is not cached.
    std::string getTextureFilePath(Texture2D* texture) const;
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    void removeAllTextures();
    // Drops textures nobody else retains.
    void removeUnusedTextures();
    size_t size() const { return _textures.size(); }
    // Pixel bytes of every live texture (cached or not: render textures and textures made from
    // images count too), mipmaps and tinted copies included, and of their copies on the drawing
    // device (GL textures and their mipmaps). For memory reports and benchmarks.
    size_t getLiveTextureBytes() const { return Texture2D::getLiveBytes() + DeviceTexture::getLiveBytes(); }

private:
    TextureCache() = default;
    ~TextureCache();
    std::string resolve(const std::string& path) const;
    Texture2D* findByName(const std::string& name);
    void forgetNamesOf(const std::string& key);

    std::map<std::string, Texture2D*> _textures;
    // Relative names of cached textures and the keys they resolved to, for one version of the
    // search paths. Every key named here is in _textures.
    std::unordered_map<std::string, std::string> _keysByName;
    uint64_t _namesVersion = 0;
};

}  // namespace engine
