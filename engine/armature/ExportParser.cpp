/*
 * Turns the text of an armature export into ExportData in one top-down walk: armatures with their
 * bones, then animations, then textures and atlas names. The order matters, because the content
 * scale and version found early decide how later values are read. Each record reader takes a JSON
 * value and its path, returns a record by value and reports trouble through one shared error
 * string. Once that is set, loops stop and the result is a failure, so half-filled records do not
 * reach the caller. Work that needs both bones and tracks waits until both are loaded.
 */
#include "engine/armature/ExportParser.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>

#include "engine/base/CheckedNumber.h"
#include "engine/base/JsonReader.h"

namespace engine {

namespace {

using Value = rapidjson::Value;

constexpr float kPi = 3.14159265358979f;

// Builds the path quoted in a fault, such as "armature_data[0].name". An empty path stands for the
// top level, so its members get no leading dot.
std::string at(const std::string& path, const char* key) { return path.empty() ? key : path + "." + key; }
// Callers pass size_t(0) for the first element because a bare literal 0 would match both overloads
// and not compile.
std::string at(const std::string& path, size_t index) { return path + "[" + std::to_string(index) + "]"; }

// `obj` must be a JSON object, as FindMember asserts on other types. The pointer refers into the
// parsed document. A member holding null is found too, so it counts as present and then fails the
// type check.
const Value* member(const Value& obj, const char* key) {
    auto it = obj.FindMember(key);
    return it == obj.MemberEnd() ? nullptr : &it->value;
}

// Stand-ins handed out after a fault, so that no reader touches a value of the wrong type.
const Value& emptyObject() {
    // Static, because readers hand out references to it that must stay valid after the call.
    static const Value value(rapidjson::kObjectType);
    return value;
}
const Value& emptyArray() {
    static const Value value(rapidjson::kArrayType);
    return value;
}

// Reads one export. The first fault found is kept as the error; every reader answers a safe
// default from then on and the loops stop, so a broken file ends the read without an exception.
class ExportReader {
public:
    Result<ExportData> read(const Value& root) {
        // After a fault this holds whatever was read up to then, so the error has to be checked
        // before the data is passed on.
        ExportData data = readExport(root);
        if (failed()) return Result<ExportData>::failure(_error);
        return Result<ExportData>(std::move(data));
    }

private:
    bool failed() const { return !_error.empty(); }
    void fail(const std::string& path, const std::string& problem) {
        if (!failed()) _error = path + ": " + problem;
    }

    const Value& requireMember(const Value& obj, const char* key, const std::string& path) {
        const Value* v = member(obj, key);
        if (v) return *v;
        fail(at(path, key), "missing");
        return emptyObject();
    }

    // Whether `v` is an object (a fault when not); readers of an object stop at false.
    bool expectObject(const Value& v, const std::string& path) {
        // A proper object also gives false while an earlier fault is pending, so record readers
        // return their defaults without looking further.
        if (v.IsObject()) return !failed();
        fail(path, "not an object");
        return false;
    }

    const Value& requireObject(const Value& v, const std::string& path) {
        return expectObject(v, path) ? v : emptyObject();
    }

    // Empty after a fault, so the loop over it ends at once.
    const Value::ConstArray requireArray(const Value& v, const std::string& path) {
        if (!v.IsArray()) fail(path, "not an array");
        // The view points into the document or into the static empty array, so it outlives this
        // call.
        return v.IsArray() && !failed() ? v.GetArray() : emptyArray().GetArray();
    }

    std::string stringValue(const Value& v, const std::string& path) {
        // Passing the length keeps text after an embedded zero character, which a plain C string
        // would cut off.
        if (v.IsString()) return std::string(v.GetString(), v.GetStringLength());
        fail(path, "not a string");
        return std::string();
    }

    std::string readString(const Value& obj, const char* key, const std::string& path) {
        return stringValue(requireMember(obj, key, path), at(path, key));
    }

    // The fallback covers an absent member only. One that is present with the wrong type is still
    // a fault, and the other readers with a fallback follow the same rule.
    std::string readString(const Value& obj, const char* key, const std::string& path, const std::string& fallback) {
        const Value* v = member(obj, key);
        return v ? stringValue(*v, at(path, key)) : fallback;
    }

    float numberValue(const Value& v, const std::string& path) {
        if (!v.IsNumber()) {
            fail(path, "not a number");
            return 0;
        }
        // Checked as a double before narrowing: 1e39 is finite here, yet above the float maximum
        // of about 3.4e38.
        const double d = v.GetDouble();
        // Past the float range the value would turn into an infinity on the way in.
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
            fail(path, "not a finite number");
            return 0;
        }
        return static_cast<float>(d);
    }

    float readNumber(const Value& obj, const char* key, const std::string& path, float fallback) {
        const Value* v = member(obj, key);
        return v ? numberValue(*v, at(path, key)) : fallback;
    }

    int intValue(const Value& v, const std::string& path) {
        // Writers sometimes emit whole numbers as reals ("fi": 5.0); accept those, reject fractions
        // and whatever does not fit an int.
        if (const std::optional<int> n = jsonInteger<int>(v, Fraction::Refuse)) return *n;
        fail(path, "not an integer");
        return 0;
    }

    int readInt(const Value& obj, const char* key, const std::string& path, int fallback) {
        const Value* v = member(obj, key);
        return v ? intValue(*v, at(path, key)) : fallback;
    }

    // The negative number is still returned after the fault is noted, so the range holds only
    // while failed() is false.
    int readNonNegativeInt(const Value& obj, const char* key, const std::string& path, int fallback) {
        const int n = readInt(obj, key, path, fallback);
        if (n < 0) fail(at(path, key), "negative");
        return n;
    }

    bool readBool(const Value& obj, const char* key, const std::string& path, bool fallback) {
        const Value* v = member(obj, key);
        if (!v) return fallback;
        if (v->IsBool()) return v->GetBool();
        // Numeric flags are accepted too: 0 is false, while 1 or 0.5 is true.
        if (v->IsNumber()) return v->GetDouble() != 0;
        fail(at(path, key), "not a boolean");
        return fallback;
    }

    // Strings or a single string (one third-party writer emits a plain string).
    std::vector<std::string> readStringList(const Value& obj, const char* key) {
        std::vector<std::string> out;
        // Serves top-level members, so the key alone is the whole path. An absent member gives an
        // empty list without a fault.
        const Value* v = member(obj, key);
        if (!v) return out;
        if (v->IsString()) {
            out.push_back(stringValue(*v, key));
            return out;
        }
        const auto items = requireArray(*v, key);
        for (size_t i = 0; i < items.Size() && !failed(); ++i) out.push_back(stringValue(items[i], at(key, i)));
        return out;
    }

    // Only the offsets are lengths and take the content scale: x = 10 with a scale of 2 becomes
    // 20. Scales and skews are ratios and angles and stay as written. A missing cX or cY reads as
    // 1, which keeps the size.
    TransformData readTransform(const Value& obj, const std::string& path, float contentScale) {
        TransformData t;
        t.x = readNumber(obj, "x", path, 0) * contentScale;
        t.y = readNumber(obj, "y", path, 0) * contentScale;
        t.cX = readNumber(obj, "cX", path, 1);
        t.cY = readNumber(obj, "cY", path, 1);
        t.kX = readNumber(obj, "kX", path, 0);
        t.kY = readNumber(obj, "kY", path, 0);
        return t;
    }

    uint8_t readChannel(const Value& obj, const char* key, const std::string& path) {
        const int n = readInt(obj, key, path, 255);
        // Clamped before the cast, which would otherwise wrap: 300 becomes 255 here rather than
        // 44, and -5 becomes 0. An absent channel is 255.
        return static_cast<uint8_t>(std::clamp(n, 0, 255));
    }

    // An object, or (before version 1.1) an array holding one.
    FrameColor readColor(const Value& v, const std::string& path) {
        const Value* obj = &v;
        std::string p = path;
        if (v.IsArray()) {
            if (v.Size() == 0) {
                fail(path, "empty colour array");
                return FrameColor();
            }
            // Further elements are ignored. The path gains the index so that a fault inside names
            // the right place.
            obj = &v[0];
            p = at(path, size_t(0));
        }
        FrameColor c;
        if (!expectObject(*obj, p)) return c;
        c.a = readChannel(*obj, "a", p);
        c.r = readChannel(*obj, "r", p);
        c.g = readChannel(*obj, "g", p);
        c.b = readChannel(*obj, "b", p);
        return c;
    }

    DisplayData readDisplay(const Value& v, const std::string& path, float contentScale, bool legacy,
                            const TransformData& boneRest) {
        DisplayData d;
        if (!expectObject(v, path)) return d;
        const int type = readInt(v, "displayType", path, 0);
        // An unknown type still yields an entry, because keys choose displays by index and
        // dropping one would shift those after it.
        switch (type) {
            case 0: d.type = DisplayType::Image; break;
            case 1: d.type = DisplayType::Armature; break;
            case 2: d.type = DisplayType::Particle; break;
            default: d.type = DisplayType::Unsupported; break;
        }
        // Each type demands just the member it needs: images and armatures a name, particles a
        // plist, and unsupported displays neither.
        if (d.type == DisplayType::Image || d.type == DisplayType::Armature) d.name = readString(v, "name", path);
        if (d.type == DisplayType::Particle) d.plist = readString(v, "plist", path);
        if (legacy) {
            // Legacy files place the display with the bone's own rest transform.
            d.skin = boneRest;
        } else if (const Value* skins = member(v, "skin_data")) {
            const std::string sp = at(path, "skin_data");
            // The first entry alone is used. An empty list, like an absent member, leaves the
            // default placement.
            const auto items = requireArray(*skins, sp);
            // Missing skin skews read as 0: a skew of 1 rad by default would shear every image.
            if (items.Size() > 0)
                d.skin = readTransform(requireObject(items[0], at(sp, size_t(0))), at(sp, size_t(0)), contentScale);
        }
        return d;
    }

    BoneData readBone(const Value& v, const std::string& path, float contentScale, bool legacy) {
        BoneData b;
        if (!expectObject(v, path)) return b;
        b.name = readString(v, "name", path);
        b.parent = readString(v, "parent", path, "");
        // Has to come before the displays: legacy ones copy this rest transform, content scale
        // already applied, as their own placement.
        b.rest = readTransform(v, path, contentScale);
        b.z = readInt(v, "z", path, 0);
        if (const Value* displays = member(v, "display_data")) {
            const std::string dp = at(path, "display_data");
            const auto items = requireArray(*displays, dp);
            for (size_t i = 0; i < items.Size() && !failed(); ++i)
                b.displays.push_back(readDisplay(items[i], at(dp, i), contentScale, legacy, b.rest));
        }
        return b;
    }

    // Unknown parents become roots; duplicate names and cycles of parents are errors.
    void checkBones(ArmatureData& a, const std::string& path) {
        // Maps each bone name to its index. The parent checks below rely on it, so a duplicate
        // name ends the method at once.
        std::map<std::string, size_t> index;
        for (size_t i = 0; i < a.bones.size(); ++i) {
            if (!index.emplace(a.bones[i].name, i).second) {
                fail(at(at(at(path, "bone_data"), i), "name"), "duplicate bone name '" + a.bones[i].name + "'");
                return;
            }
        }
        // Waits until all names are indexed, since a parent may be listed after its child.
        for (BoneData& b : a.bones)
            if (!b.parent.empty() && index.find(b.parent) == index.end()) b.parent.clear();
        for (size_t i = 0; i < a.bones.size(); ++i) {
            // Walks from each bone up to its root and remembers the bones passed. With A under B
            // and B under A, the walk from A reaches B, then meets A again and reports the cycle.
            // Without the set this loop would not end.
            std::set<size_t> seen{i};
            size_t cur = i;
            while (!a.bones[cur].parent.empty()) {
                // The lookup cannot add an entry here, because parents missing from the index were
                // cleared above.
                cur = index[a.bones[cur].parent];
                if (!seen.insert(cur).second) {
                    fail(at(at(at(path, "bone_data"), i), "parent"),
                         "cycle of parents through '" + a.bones[i].name + "'");
                    return;
                }
            }
        }
    }

    ArmatureData readArmature(const Value& v, const std::string& path, float contentScale) {
        ArmatureData a;
        if (!expectObject(v, path)) return a;
        a.name = readString(v, "name", path);
        a.version = readNumber(v, "version", path, 0.1f);
        // The small margin absorbs rounding, so a version written as 0.29995 still counts as 0.3
        // and not as legacy.
        const bool legacy = a.version < 0.3f - 1e-4f;
        const std::string bp = at(path, "bone_data");
        const auto bones = requireArray(requireMember(v, "bone_data", path), bp);
        for (size_t i = 0; i < bones.Size() && !failed(); ++i)
            a.bones.push_back(readBone(bones[i], at(bp, i), contentScale, legacy));
        // Skipped after a fault, when the bone list may be incomplete.
        if (!failed()) checkBones(a, path);
        return a;
    }

    FrameData readFrame(const Value& v, const std::string& path, float contentScale, bool legacy, int& legacyPosition) {
        FrameData f;
        if (!expectObject(v, path)) return f;
        if (legacy) {
            // Legacy keys store lengths, not positions. Keys with "dr" 5, 3 and 2 land on 0, 5 and
            // 8, and the counter ends at 10.
            f.position = legacyPosition;
            const int duration = readNonNegativeInt(v, "dr", path, 1);
            // Compared by subtraction, because the sum itself could overflow an int, which is
            // undefined behaviour.
            if (duration > std::numeric_limits<int>::max() - legacyPosition) {
                fail(at(path, "dr"), "track too long");
                return f;
            }
            legacyPosition += duration;
        } else {
            const Value& fi = requireMember(v, "fi", path);
            f.position = intValue(fi, at(path, "fi"));
            if (f.position < 0) fail(at(path, "fi"), "negative");
        }
        f.displayIndex = readInt(v, "dI", path, 0);
        f.delta = readTransform(v, path, contentScale);
        f.z = readInt(v, "z", path, 0);
        // With 0 the sampler falls back to the movement's own easing.
        f.easing = readInt(v, "twE", path, 0);
        if (const Value* params = member(v, "twEP")) {
            const std::string pp = at(path, "twEP");
            const auto items = requireArray(*params, pp);
            for (size_t i = 0; i < items.Size() && !failed(); ++i)
                f.easingParams.push_back(numberValue(items[i], at(pp, i)));
        }
        f.tween = readBool(v, "tweenFrame", path, true);
        f.event = readString(v, "evt", path, "");
        if (const Value* c = member(v, "color")) {
            // Stays true even if all channels default to 255, as the sampler treats a key with a
            // colour differently from one without.
            f.hasColor = true;
            f.color = readColor(*c, at(path, "color"));
        }
        f.blendSrc = readInt(v, "bd_src", path, 1);
        f.blendDst = readInt(v, "bd_dst", path, 771);
        return f;
    }

    // Before version 1.0 consecutive key skews may jump by more than π; move the earlier key by 2π,
    // working back from the last key so every pair ends up continuous.
    void unwrapSkews(std::vector<FrameData>& frames) {
        // Whole turns by rounding rather than stepping, so absurd magnitudes cannot stall the load.
        auto unwrap = [](float& a, float b) {
            // With a = -3 and b = 3 the gap is -6, which rounds to -1 turn, so a becomes about
            // 3.28 and the gap shrinks to 0.28.
            if (std::fabs(a - b) > kPi) a -= 2 * kPi * std::round((a - b) / (2 * kPi));
        };
        // Needs keys in position order. Each key is compared with a successor that is already
        // settled: three keys give the pairs (1, 2) and then (0, 1), while none or one gives no
        // pass.
        for (size_t i = frames.size(); i-- > 1;) {
            unwrap(frames[i - 1].delta.kX, frames[i].delta.kX);
            unwrap(frames[i - 1].delta.kY, frames[i].delta.kY);
        }
    }

    // Legacy keys hold absolute local values; keep one rule for the player by turning them into
    // deltas from the rest pose.
    void absoluteToDelta(std::vector<FrameData>& frames, const BoneData& bone) {
        for (FrameData& f : frames) {
            TransformData& d = f.delta;
            // Key and rest offsets both carry the content scale already, so they can be subtracted
            // directly.
            d.x -= bone.rest.x;
            d.y -= bone.rest.y;
            // A scale delta is neutral at 1, not 0: a key of 2 over a rest of 1.5 gives 1.5, and a
            // key equal to the rest gives 1.
            d.cX = d.cX - bone.rest.cX + 1;
            d.cY = d.cY - bone.rest.cY + 1;
            d.kX -= bone.rest.kX;
            d.kY -= bone.rest.kY;
            // Both are ints from the file; their difference may not be.
            const long long z = static_cast<long long>(f.z) - bone.z;
            f.z = static_cast<int>(
                std::clamp<long long>(z, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
        }
    }

    TrackData readTrack(const Value& v, const std::string& path, float contentScale, float version) {
        TrackData t;
        if (!expectObject(v, path)) return t;
        t.bone = readString(v, "name", path);
        t.delay = readNumber(v, "dl", path, 0);
        t.scale = readNumber(v, "sc", path, 1);
        const bool legacy = version < 0.3f - 1e-4f;
        if (const Value* frames = member(v, "frame_data")) {
            const std::string fp = at(path, "frame_data");
            const auto items = requireArray(*frames, fp);
            // Running total for this track alone. readFrame takes a key's position from it and
            // then adds that key's length.
            int legacyPosition = 0;
            for (size_t i = 0; i < items.Size() && !failed(); ++i)
                t.frames.push_back(readFrame(items[i], at(fp, i), contentScale, legacy, legacyPosition));
            if (legacy && !t.frames.empty()) {
                // Adds a closing key so the last key's length is not lost: lengths 5, 3 and 2 give
                // keys at 0, 5, 8 and 10. The copy drops the event, which would otherwise be
                // present on both keys.
                FrameData last = t.frames.back();
                last.position = legacyPosition;
                last.event.clear();
                t.frames.push_back(last);
            }
        }
        // Equal positions keep their order, since the sampler lets the later one win. This also
        // keeps the legacy closing key last when the final length is 0. Sorting must precede the
        // unwrapping, which compares neighbours.
        std::stable_sort(t.frames.begin(), t.frames.end(),
                         [](const FrameData& a, const FrameData& b) { return a.position < b.position; });
        // A separate limit from the legacy one: version 0.2 gets both treatments, 0.5 only this
        // one, and 1.0 neither.
        if (version < 1.0f - 1e-4f) unwrapSkews(t.frames);
        return t;
    }

    MovementData readMovement(const Value& v, const std::string& path, float contentScale, float version) {
        MovementData m;
        if (!expectObject(v, path)) return m;
        m.name = readString(v, "name", path);
        // The length is required, though 0 is accepted and means a static pose.
        const Value& dr = requireMember(v, "dr", path);
        m.duration = intValue(dr, at(path, "dr"));
        if (m.duration < 0) fail(at(path, "dr"), "negative");
        m.loop = readBool(v, "lp", path, true);
        m.blendTicks = readNonNegativeInt(v, "to", path, 0);
        m.passTicks = readNonNegativeInt(v, "drTW", path, 0);
        m.easing = readInt(v, "twE", path, 0);
        m.speed = readNumber(v, "sc", path, 1);
        // Zero is refused along with negative speeds, while exactly 100 passes the next check.
        if (!(m.speed > 0)) fail(at(path, "sc"), "not positive");
        if (m.speed > MovementData::MAX_SPEED) fail(at(path, "sc"), "above 100");
        const std::string tp = at(path, "mov_bone_data");
        const auto tracks = requireArray(requireMember(v, "mov_bone_data", path), tp);
        for (size_t i = 0; i < tracks.Size() && !failed(); ++i)
            m.tracks.push_back(readTrack(tracks[i], at(tp, i), contentScale, version));
        return m;
    }

    // `version` is handed down from the armatures, as none is read from the animation entry
    // itself.
    AnimationData readAnimation(const Value& v, const std::string& path, float contentScale, float version) {
        AnimationData a;
        if (!expectObject(v, path)) return a;
        a.name = readString(v, "name", path);
        const std::string mp = at(path, "mov_data");
        const auto movements = requireArray(requireMember(v, "mov_data", path), mp);
        for (size_t i = 0; i < movements.Size() && !failed(); ++i)
            a.movements.push_back(readMovement(movements[i], at(mp, i), contentScale, version));
        return a;
    }

    TextureData readTexture(const Value& v, const std::string& path) {
        TextureData t;
        if (!expectObject(v, path)) return t;
        t.name = readString(v, "name", path);
        // An entry without a pivot member reads 0 for it, as exporters expect.
        t.pivotX = readNumber(v, "pX", path, 0);
        t.pivotY = readNumber(v, "pY", path, 0);
        // Sizes stay as exported, since the content scale is not applied to textures here.
        t.width = readNumber(v, "width", path, 0);
        t.height = readNumber(v, "height", path, 0);
        return t;
    }

    ExportData readExport(const Value& root) {
        ExportData out;
        if (!expectObject(root, "(top level)")) return out;
        // Read before everything else, because bone, skin and key offsets are multiplied by it as
        // they are read.
        out.contentScale = readNumber(root, "content_scale", "", 1);

        const auto armatures = requireArray(requireMember(root, "armature_data", ""), "armature_data");
        for (size_t i = 0; i < armatures.Size() && !failed(); ++i) {
            // The new armature is compared with those before it, so a fault points at the later
            // duplicate. Names must be unique because animations are matched to armatures by name
            // alone.
            out.armatures.push_back(readArmature(armatures[i], at("armature_data", i), out.contentScale));
            for (size_t j = 0; j < i; ++j)
                if (out.armatures[j].name == out.armatures[i].name)
                    fail(at(at("armature_data", i), "name"), "duplicate armature name '" + out.armatures[i].name + "'");
            if (failed()) return out;
        }
        // One version per file: the last armature's rules apply to every animation entry.
        const float version = out.armatures.empty() ? 0.1f : out.armatures.back().version;

        // Held apart from the result, since the entries may come in another order than the
        // armatures. Entries that no armature claims are dropped, but a fault inside one still
        // fails the whole read.
        std::vector<AnimationData> animations;
        const auto anims = requireArray(requireMember(root, "animation_data", ""), "animation_data");
        for (size_t i = 0; i < anims.Size() && !failed(); ++i)
            animations.push_back(readAnimation(anims[i], at("animation_data", i), out.contentScale, version));

        // Pair each armature with the first animation entry of its name.
        for (size_t i = 0; i < out.armatures.size(); ++i) {
            const ArmatureData& arm = out.armatures[i];
            auto it = std::find_if(animations.begin(), animations.end(),
                                   [&](const AnimationData& a) { return a.name == arm.name; });
            if (it == animations.end()) {
                // Also reached when an earlier fault cut the animation list short; fail() then
                // keeps the earlier message.
                fail(at(at("armature_data", i), "name"), "no animation_data entry named '" + arm.name + "'");
                return out;
            }
            // One copy is pushed per armature, which keeps out.animations[i] in step with
            // out.armatures[i].
            AnimationData anim = *it;
            // Legacy keys are converted here because this is where tracks and rest poses meet.
            // Taking one rest skew from all keys of a track leaves the steps between them
            // unchanged, so the earlier unwrapping still holds. A track whose bone is not found
            // keeps its values.
            if (version < 0.3f - 1e-4f)
                for (MovementData& m : anim.movements)
                    for (TrackData& t : m.tracks)
                        if (const BoneData* b = arm.findBone(t.bone)) absoluteToDelta(t.frames, *b);
            out.animations.push_back(std::move(anim));
        }

        // Optional, unlike the armature and animation lists: without it the textures stay empty.
        if (const Value* textures = member(root, "texture_data")) {
            const auto items = requireArray(*textures, "texture_data");
            for (size_t i = 0; i < items.Size() && !failed(); ++i)
                out.textures.push_back(readTexture(items[i], at("texture_data", i)));
        }
        // The two lists are read independently, and their lengths are not compared.
        out.atlasFiles = readStringList(root, "config_file_path");
        out.atlasImages = readStringList(root, "config_png_path");
        return out;
    }

    // Empty means no fault so far. Each message contains ": ", so recording one cannot leave it
    // empty.
    std::string _error;
};

}  // namespace

Result<ExportData> ExportParser::parse(const std::string& text) {
    // Must stay alive until read() returns, as the readers hold references into it. The records
    // own copies of their strings and do not depend on it afterwards.
    JsonReader::Parsed parsed = JsonReader::parse(text);
    if (!parsed) return Result<ExportData>::failure("not JSON (" + parsed.error().describe() + ")");
    // A new reader for each call, so no error carries over from an earlier parse.
    return ExportReader().read(parsed.value());
}

}  // namespace engine
