#pragma once

#include <string>

#include "content/DressCatalogue.h"
#include "content/ZipWriter.h"

namespace content {

// The package of one dress: a zip archive whose entries all lie under "<pid>/".
//   types 1-6: skin.xml, item.png, item.plist (pictures on the type's bones);
//   types 7, 8: the same plus "item<pid>.ExportJson", an item armature anchored on each of the
//               type's interface bones (its bone "rootbone" follows the avatar's bone);
//   type 9:     skin.xml of type "package" without parts (its members are dresses of their own);
//   type 10:    bg.png.
class DressPackager {
public:
    static ZipWriter package(const DressEntry& dress);
    // The item armature's name: its export's file name without extension.
    static std::string itemArmature(int pid) { return "item" + std::to_string(pid); }
};

}  // namespace content
