#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/base/Result.h"
#include "src/avatar/ItemSkinData.h"

// Readers of the two wardrobe files. Element names do not matter, only nesting and
// attributes; every attribute the format lists is required. A text that is not well-formed
// or lacks an attribute is refused whole: a failure whose error says what and where.
class ItemXmlReader {
public:
    // skin.xml: the root's "bigPng", "plist", "id", "type"; each child a part with "rootbone",
    // "exportjson", "postionx", "postiony"; each grandchild a display with "boneName" and
    // "pngName". A picture, atlas or export name ("bigPng", "plist", "exportjson") that is
    // absolute or has a ".." part refuses the file: an item's files stay inside its folder.
    static engine::Result<ItemSkinData> readSkin(const std::string& text);

    // bone.xml: each child of the root has "type", each grandchild "name". Type name -> bone
    // names in document order; a type listed again keeps its first list.
    using TypeBones = std::map<std::string, std::vector<std::string>>;
    static engine::Result<TypeBones> readBones(const std::string& text);
};
