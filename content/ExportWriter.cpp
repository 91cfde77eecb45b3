/*
 * Serialises an ExportContents into the JSON text of a skeleton export: one armature with its
 * bones, one animation with its movements, the picture list and the names of the atlas files.
 * write() lays down the outer structure and hands bones, movements and keys to the helpers, which
 * all append to the same Writer. Output follows the order of calls, so each Start needs its End
 * and each key its value. Bones, tracks and keys are written in the order given, without sorting
 * or checking.
 */
#include "content/ExportWriter.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <cmath>

namespace content {

namespace {

using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

// Reals rounded to four decimals so the text stays short and every run writes the same digits.
void real(Writer& w, const char* key, double value) {
    w.Key(key);
    // Also removes the tail of floats widened to double: 1.12f arrives as about 1.12000000477 and
    // leaves as 1.12.
    double r = std::round(value * 10000.0) / 10000.0;
    // Negative zero compares equal to 0, so this assignment replaces it with the positive one. It
    // is needed for keys without rotation, where key() passes -radians.
    if (r == 0) r = 0;  // no "-0.0"
    w.Double(r);
}

void integer(Writer& w, const char* key, int value) {
    w.Key(key);
    w.Int(value);
}

void text(Writer& w, const char* key, const std::string& value) {
    w.Key(key);
    w.String(value.c_str(), rapidjson::SizeType(value.size()));
}

// Zero offset, unit scale and no skew: the picture sits on its bone as it is.
void identitySkin(Writer& w) {
    w.Key("skin_data");
    w.StartArray();
    w.StartObject();
    real(w, "x", 0);
    real(w, "y", 0);
    real(w, "cX", 1);
    real(w, "cY", 1);
    real(w, "kX", 0);
    real(w, "kY", 0);
    w.EndObject();
    w.EndArray();
}

void bone(Writer& w, const ExportBone& b) {
    w.StartObject();
    text(w, "name", b.name);
    text(w, "parent", b.parent);
    real(w, "x", b.x);
    real(w, "y", b.y);
    integer(w, "z", b.z);
    real(w, "cX", 1);
    real(w, "cY", 1);
    real(w, "kX", 0);
    real(w, "kY", 0);
    w.Key("color");
    w.StartObject();
    integer(w, "a", 255);
    integer(w, "r", 255);
    integer(w, "g", 255);
    integer(w, "b", 255);
    w.EndObject();
    w.Key("display_data");
    w.StartArray();
    // A bone without a picture, such as a root, still gets its "display_data" array, but an empty
    // one.
    if (!b.display.empty()) {
        w.StartObject();
        text(w, "name", b.display);
        integer(w, "displayType", 0);
        identitySkin(w);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
}

void key(Writer& w, const ExportKey& k) {
    // Rotation comes in degrees and is written in radians: 6 degrees gives kX 0.1047 and kY
    // -0.1047 after rounding.
    const double radians = k.rotation * M_PI / 180.0;
    w.StartObject();
    integer(w, "fi", k.fi);
    integer(w, "dI", k.displayIndex);
    real(w, "x", k.x);
    real(w, "y", k.y);
    integer(w, "z", 0);
    real(w, "cX", k.scaleX);
    real(w, "cY", k.scaleY);
    // Clockwise turns are kX = θ, kY = −θ.
    real(w, "kX", radians);
    real(w, "kY", -radians);
    integer(w, "twE", k.easing);
    w.Key("tweenFrame");
    w.Bool(true);
    // Left out altogether when the key has no event, so no empty event name is written.
    if (!k.event.empty()) text(w, "evt", k.event);
    w.EndObject();
}

// The duration is written twice, as "dr" and as "drTW", so a movement plays at its own length. It
// should cover the last key's frame index, since nothing here compares the two.
void movement(Writer& w, const ExportMovement& m) {
    w.StartObject();
    text(w, "name", m.name);
    integer(w, "dr", m.duration);
    w.Key("lp");
    w.Bool(m.loop);
    integer(w, "to", m.blendTicks);
    integer(w, "drTW", m.duration);
    integer(w, "twE", 0);
    real(w, "sc", 0.4);
    w.Key("mov_bone_data");
    w.StartArray();
    for (const ExportTrack& t : m.tracks) {
        w.StartObject();
        text(w, "name", t.bone);
        real(w, "dl", 0);
        w.Key("frame_data");
        w.StartArray();
        for (const ExportKey& k : t.keys) key(w, k);
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
}

}  // namespace

std::string ExportWriter::write(const ExportContents& contents) {
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    // One space per level instead of RapidJSON's default four, which keeps deeply nested key lists
    // much smaller.
    w.SetIndent(' ', 1);
    w.StartObject();
    real(w, "content_scale", 1);
    w.Key("armature_data");
    w.StartArray();
    w.StartObject();
    text(w, "name", contents.name);
    real(w, "version", 1.6);
    text(w, "strVersion", "1.6.0.0");
    w.Key("bone_data");
    w.StartArray();
    for (const ExportBone& b : contents.bones) bone(w, b);
    w.EndArray();
    w.EndObject();
    w.EndArray();

    w.Key("animation_data");
    w.StartArray();
    w.StartObject();
    // The same name as in "armature_data" above; it is what ties the movements to their armature.
    text(w, "name", contents.name);
    w.Key("mov_data");
    w.StartArray();
    for (const ExportMovement& m : contents.movements) movement(w, m);
    w.EndArray();
    w.EndObject();
    w.EndArray();

    w.Key("texture_data");
    w.StartArray();
    for (const ExportPicture& p : contents.pictures) {
        w.StartObject();
        text(w, "name", p.name);
        real(w, "width", p.width);
        real(w, "height", p.height);
        // The pivot is the middle of each picture, so a bone's position is where its picture's
        // centre lies.
        real(w, "pX", 0.5);
        real(w, "pY", 0.5);
        text(w, "plistFile", "");
        w.EndObject();
    }
    w.EndArray();
    w.Key("config_file_path");
    w.StartArray();
    // The plist and png arrays run in parallel, entry by entry; with one atlas per export, each
    // holds a single name.
    w.String(contents.atlasPlist.c_str());
    w.EndArray();
    w.Key("config_png_path");
    w.StartArray();
    w.String(contents.atlasPng.c_str());
    w.EndArray();
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

}  // namespace content
