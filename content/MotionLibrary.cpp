/*
 * Describes the avatar's movements as key poses per bone and packs one of them into a movement for
 * export. A name selects a function from a table, that function returns keys grouped by bone name,
 * and the packing step walks the model's bones in their own order, taking the keys found for each
 * bone or a single neutral one. The key frames, the duration table and the function table have to
 * agree: the last key of each movement lies on its listed duration.
 */
#include "content/MotionLibrary.h"

#include <map>
#include <vector>

#include "content/AvatarModel.h"

namespace content {

namespace {

using Keys = std::map<std::string, std::vector<ExportKey>>;

// The defaults are the neutral pose, with no turn, no shift and scale 1, so at(36) on its own
// brings a bone back to neutral at frame 36.
ExportKey at(int fi, float rotation = 0, float x = 0, float y = 0, float scaleX = 1, float scaleY = 1) {
    ExportKey k;
    k.fi = fi;
    k.rotation = rotation;
    k.x = x;
    k.y = y;
    k.scaleX = scaleX;
    k.scaleY = scaleY;
    k.easing = 3;  // sine in-out: soft turns at every key
    return k;
}

ExportKey event(ExportKey k, const char* text) {
    k.event = text;
    return k;
}

// Rotations of a bone at evenly spaced keys from 0 to `duration`.
std::vector<ExportKey> swing(int duration, std::vector<float> angles) {
    std::vector<ExportKey> keys;
    const int steps = int(angles.size()) - 1;
    // Multiplying before dividing puts the last key exactly on the duration: 48 with five angles
    // gives 0, 12, 24, 36, 48. An uneven split rounds down, so 30 would give 0, 7, 15, 22, 30. A
    // single angle yields one key at 0, and an empty list yields no keys.
    for (int i = 0; i <= steps; ++i) keys.push_back(at(steps ? duration * i / steps : 0, angles[size_t(i)]));
    return keys;
}

// Starts and ends neutral, so the loop joins without a jump. Left and right arms turn by opposite
// angles, which mirrors them.
Keys standby() {
    Keys k;
    k["root"] = {event(at(0), "view-1"), at(48)};
    k["torso"] = {at(0), at(24, 0, 0, 0, 1, 1.02f), at(48)};
    k["head"] = swing(48, {0, -3, 0, 3, 0});
    k["arm_l"] = swing(48, {0, 4, 0});
    k["arm_r"] = swing(48, {0, -4, 0});
    k["forearm_l"] = swing(48, {0, 3, 0});
    k["forearm_r"] = swing(48, {0, -3, 0});
    return k;
}

Keys wave() {
    Keys k;
    k["root"] = {event(at(0), "view-1"), at(36)};
    k["arm_r"] = {at(0), at(6, -150), at(30, -150), at(36)};
    // The forearm is back at 0 by frame 30, the frame at which the raised arm starts down.
    k["forearm_r"] = {at(0), at(6, -10), at(11, 25), at(16, -20), at(21, 25), at(26, -20), at(30, 0), at(36)};
    k["head"] = {at(0), at(8, 6), at(30, 6), at(36)};
    k["arm_l"] = swing(36, {0, 6, 0});
    return k;
}

Keys jump() {
    Keys k;
    // Crouch at 6, top of the leap at 15 with y 110, landing at 24, a smaller squash at 27,
    // neutral at 30. The limb keys follow the first three of these frames.
    k["root"] = {event(at(0), "view-1"), at(6, 0, 0, -14, 1.04f, 0.94f), at(15, 0, 0, 110),
                 at(24, 0, 0, 0),        at(27, 0, 0, -8, 1.02f, 0.97f), at(30)};
    k["arm_l"] = {at(0), at(6, 20), at(15, 140), at(24, 10), at(30)};
    k["arm_r"] = {at(0), at(6, -20), at(15, -140), at(24, -10), at(30)};
    k["leg_l"] = {at(0), at(6, -8), at(15, 12), at(24, 0), at(30)};
    k["leg_r"] = {at(0), at(6, 8), at(15, -12), at(24, 0), at(30)};
    return k;
}

// Each arm swings against the leg on its own side: at frame 8 leg_l is at 22 and arm_l at -18. The
// root rises by 6 at frames 8 and 24, where the legs are furthest apart, so the body bobs twice
// per cycle.
Keys walk() {
    Keys k;
    k["root"] = {event(at(0), "view-1"), at(8, 0, 0, 6), at(16), at(24, 0, 0, 6), at(32)};
    k["leg_l"] = swing(32, {0, 22, 0, -22, 0});
    k["leg_r"] = swing(32, {0, -22, 0, 22, 0});
    k["arm_l"] = swing(32, {0, -18, 0, 18, 0});
    k["arm_r"] = swing(32, {0, 18, 0, -18, 0});
    k["forearm_l"] = swing(32, {0, -10, 0, -10, 0});
    k["forearm_r"] = swing(32, {0, 10, 0, 10, 0});
    k["head"] = swing(32, {0, 2, 0, -2, 0});
    return k;
}

// Two hops peak at frames 9 and 27, while the arms stay raised from 6 to 30 across both.
Keys cheer() {
    Keys k;
    k["root"] = {event(at(0), "view-1"), at(9, 0, 0, 40), at(18), at(27, 0, 0, 40), at(36)};
    k["arm_l"] = {at(0), at(6, 155), at(30, 155), at(36)};
    k["arm_r"] = {at(0), at(6, -155), at(30, -155), at(36)};
    k["forearm_l"] = {at(0), at(9, 25), at(18, -10), at(27, 25), at(36)};
    k["forearm_r"] = {at(0), at(9, -25), at(18, 10), at(27, -25), at(36)};
    k["leg_l"] = {at(0), at(9, -10), at(18), at(27, -10), at(36)};
    k["leg_r"] = {at(0), at(9, 10), at(18), at(27, 10), at(36)};
    k["head"] = swing(36, {0, -5, 5, -5, 0});
    return k;
}

// Does not return to neutral: the root and the limbs repeat at 40 their pose of frame 28, which
// holds the body still for the last 12 frames.
Keys fall() {
    Keys k;
    // Trips and topples to the right, the feet sliding back so the body lies where it stood,
    // and stays down (the movement does not loop).
    k["root"] = {event(at(0), "view-1"), at(8, -10, 0, 10), at(20, 80, -150, 40), at(28, 88, -190, 24),
                 at(40, 88, -190, 24)};
    k["arm_l"] = {at(0), at(8, 60), at(20, 120), at(28, 30), at(40, 30)};
    k["arm_r"] = {at(0), at(8, -60), at(20, -120), at(28, -30), at(40, -30)};
    k["leg_l"] = {at(0), at(8, -25), at(20, 20), at(28, 5), at(40, 5)};
    k["leg_r"] = {at(0), at(8, 25), at(20, -10), at(28, -5), at(40, -5)};
    k["head"] = {at(0), at(8, -10), at(20, 15), at(40, 15)};
    return k;
}

// Narrowing the root to 0.35 stands for the side view, and a scale of -1 mirrors the figure for
// the back. The event at 32 brings the front view back before the movement ends.
Keys turn() {
    Keys k;
    // A spin on the spot: front, side, back, side, front. The events switch the item variants.
    k["root"] = {event(at(0), "view-1"),
                 event(at(8, 0, 0, 0, 0.35f, 1), "view1"),
                 event(at(16, 0, 0, 0, -1, 1), "view0"),
                 event(at(24, 0, 0, 0, 0.35f, 1), "view1"),
                 event(at(32), "view-1"),
                 at(36)};
    k["arm_l"] = swing(36, {0, 30, 0, 30, 0});
    k["arm_r"] = swing(36, {0, -30, 0, -30, 0});
    return k;
}

// Keys of `animation`; `name` becomes the movement's name (standby for an unknown one).
Keys keysOf(const std::string& animation, std::string& name) {
    static const std::map<std::string, Keys (*)()> kTable = {
        {"standby", standby}, {"wave", wave}, {"jump", jump}, {"walk", walk},
        {"cheer", cheer},     {"fall", fall}, {"turn", turn},
    };
    auto it = kTable.find(animation);
    // movement() takes the duration and the loop flag from this name, so it has to be set here
    // first. An unknown "dance" becomes "standby" throughout, with 48 frames.
    name = it == kTable.end() ? "standby" : animation;
    return it == kTable.end() ? standby() : it->second();
}

}  // namespace

// Has to list the same names as the table in keysOf, each with the frame of its last key, such as
// 30 for jump. The 48 for an unknown name matches the standby fallback there.
int MotionLibrary::duration(const std::string& animation) {
    static const std::map<std::string, int> kFrames = {{"standby", 48}, {"wave", 36}, {"jump", 30}, {"walk", 32},
                                                       {"cheer", 36},   {"fall", 40}, {"turn", 36}};
    auto it = kFrames.find(animation);
    return it == kFrames.end() ? 48 : it->second;
}

ExportMovement MotionLibrary::movement(const std::string& animation) {
    ExportMovement m;
    const Keys keys = keysOf(animation, m.name);
    m.duration = duration(m.name);
    m.loop = m.name == "standby" || m.name == "walk";
    m.blendTicks = 4;
    // Keys filed under a name that is not among the model's bones are never looked up, so a
    // misspelled bone in a movement leaves the real one still.
    for (const AvatarBone& b : AvatarModel::bones()) {
        ExportTrack track;
        track.bone = b.name;
        auto it = keys.find(b.name);
        if (it != keys.end()) {
            track.keys = it->second;
        } else {
            // Gives a bone that the movement leaves alone a track of its own, as for the legs in
            // wave.
            track.keys = {at(0)};
        }
        m.tracks.push_back(track);
    }
    return m;
}

}  // namespace content
