#pragma once

#include <string>

#include "content/ExportWriter.h"

namespace content {

// The avatar's movements. Every bone gets a track in every movement (a bone without one is
// hidden), and the root's keys carry the frame events that name the view: "view-1" front,
// "view1" side, "view0" back (the variant is read from the event text's fifth character on).
class MotionLibrary {
public:
    // A movement of AvatarModel::animations(); an unknown name gives the standby movement.
    static ExportMovement movement(const std::string& animation);
    // Frames of the movement (its `dr`).
    static int duration(const std::string& animation);
};

}  // namespace content
