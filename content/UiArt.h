#pragma once

#include <map>
#include <string>

#include "content/Canvas.h"

namespace content {

// The application's own pictures: the ones the scenes name, the pictures of the layouts and
// of the animation scripts. Each is drawn from code on request.
class UiArt {
public:
    // Every picture path ("icon/rotate.png", ...) the generator writes into the application.
    static const std::map<std::string, Canvas (*)()>& pictures();
};

}  // namespace content
