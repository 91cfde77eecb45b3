#pragma once

#include <map>
#include <string>

#include "content/AtlasPacker.h"
#include "content/FileTree.h"
#include "content/ZipWriter.h"

namespace content {

// The avatar's files: per gender and animation an armature export with its atlas, the default
// body and underclothes item folders, and the bone data listing each type's bones.
class AvatarMaker {
public:
    // "AnimatonData/exportjson/<G>_<N>/<G>_<N>.ExportJson" and its atlas "<G>_<N>0.png/.plist"
    // for the animations the application ships; the default skins; "AnimatonData/bone.xml".
    void writeApplication(FileTree& app);
    // A base action package: "<G>_<N>/<G>_<N>.ExportJson", "<G>_<N>/<G>_<N>0.png" and ".plist".
    ZipWriter baseActionPackage(const std::string& gender, const std::string& animation);
    static std::string boneXml();
    // The export of one gender and animation, naming the atlas "<G>_<N>0.plist"/".png".
    static std::string exportText(const std::string& gender, const std::string& animation);
    // The body pictures of a gender, drawn once per maker (every export of it carries them).
    const Atlas& bodyAtlas(const std::string& gender);
    // A skin.xml: root attributes and one part of bone displays (none when empty).
    static std::string skinXml(const std::string& id, const std::string& type, const std::string& png,
                               const std::string& plist, const std::map<std::string, std::string>& boneFrames);

private:
    std::map<std::string, Atlas> _bodyAtlases;
};

}  // namespace content
