#pragma once

#include "content/Canvas.h"
#include "content/DressCatalogue.h"

namespace content {

// Pictures of the download server that show dresses: a dress's icon (its pictures composed
// where the avatar wears them), the type icons and the sale badges.
class IconArt {
public:
    static Canvas dressIcon(const DressEntry& dress);
    // A type's button icon; `light` is the highlighted (chosen) one.
    static Canvas typeIcon(int fid, bool light);
    static Canvas saleIcon(int index);
    // A background picture (720 x 1280) of background dress number `index`, also used for the
    // application's default background with index -1.
    static Canvas background(int index);
};

}  // namespace content
