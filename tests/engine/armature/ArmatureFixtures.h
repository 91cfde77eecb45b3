/*
 * Supplies one small armature as plain text, an animation export and the atlas description that
 * goes with it, so tests can load it unchanged or with chosen edits. The texts are tied by name:
 * the displays refer to the atlas frames parts/arm.png and parts/body.png, and the export lists
 * demo0.plist and demo0.png as its atlas. Edited variants go from demoExport() through one or more
 * replaced() calls before they are registered. Expected positions, ticks and pixels in the tests
 * are worked out from these numbers, so changing a value here means working them out again.
 */
#pragma once

#include <string>

namespace armaturetest {

// A root bone "body" and its child "arm"; "wave" swings the arm and raises "hit" at key 10,
// "idle" is a static pose with the arm hidden. Pairs with demoAtlasPlist().
inline const std::string& demoExport() {
    // Built once and handed out by const reference, so edits are made on copies. Tests search for
    // exact pieces of this text, spacing and line breaks included, so its layout and order count
    // too: the first "lp": true belongs to "wave". The arm is listed before its parent, so a
    // loader cannot assume that parents come first. In the initial pose the arm stands at (100 +
    // 30, 40), turned by 0.5236 rad = 30°.
    static const std::string text = R"JSON({
  "content_scale": 1.0,
  "armature_data": [ {
    "name": "demo", "version": 1.6, "strVersion": "1.6.0.0",
    "bone_data": [
      { "name": "arm", "parent": "body", "x": 30.0, "y": 40.0, "z": 2,
        "cX": 1.0, "cY": 1.0, "kX": 0.5236, "kY": -0.5236,
        "display_data": [ { "name": "parts/arm.png", "displayType": 0,
          "skin_data": [ { "x": 0.0, "y": 0.0, "cX": 1.0, "cY": 1.0, "kX": 0.0, "kY": 0.0 } ] } ] },
      { "name": "body", "parent": "", "x": 100.0, "y": 0.0, "z": 1,
        "cX": 1.0, "cY": 1.0, "kX": 0.0, "kY": 0.0,
        "display_data": [ { "name": "parts/body.png", "displayType": 0,
          "skin_data": [ { "x": 0.0, "y": 0.0, "cX": 1.0, "cY": 1.0, "kX": 0.0, "kY": 0.0 } ] } ] }
    ] } ],
  "animation_data": [ {
    "name": "demo",
    "mov_data": [
      { "name": "wave", "dr": 20, "lp": true, "to": 6, "drTW": 0, "twE": 0, "sc": 0.5,
        "mov_bone_data": [
          { "name": "body", "dl": 0.0, "frame_data": [
            { "fi": 0, "dI": 0, "x": 0.0, "y": 0.0, "z": 0, "cX": 1.0, "cY": 1.0,
              "kX": 0.0, "kY": 0.0, "twE": 0, "tweenFrame": true } ] },
          { "name": "arm", "dl": 0.0, "frame_data": [
            { "fi": 0,  "dI": 0, "x": 0.0, "y": 0.0, "z": 0, "cX": 1.0, "cY": 1.0,
              "kX": 0.0, "kY": 0.0, "twE": 3, "tweenFrame": true },
            { "fi": 10, "dI": 0, "x": 5.0, "y": 0.0, "z": 0, "cX": 1.2, "cY": 1.0,
              "kX": 0.2618, "kY": -0.2618, "twE": 3, "tweenFrame": true, "evt": "hit",
              "color": { "a": 200, "r": 255, "g": 128, "b": 128 } },
            { "fi": 20, "dI": 0, "x": 0.0, "y": 0.0, "z": 0, "cX": 1.0, "cY": 1.0,
              "kX": 0.0, "kY": 0.0, "twE": 0, "tweenFrame": true } ] } ] },
      { "name": "idle", "dr": 0, "lp": false, "to": 0, "drTW": 0, "twE": 0, "sc": 1.0,
        "mov_bone_data": [
          { "name": "body", "dl": 0.0, "frame_data": [ { "fi": 0, "dI": 0, "x": 0.0, "y": 0.0,
              "z": 0, "cX": 1.0, "cY": 1.0, "kX": 0.0, "kY": 0.0, "twE": 0, "tweenFrame": true } ] },
          { "name": "arm", "dl": 0.0, "frame_data": [ { "fi": 0, "dI": -1, "x": 0.0, "y": 0.0,
              "z": 0, "cX": 1.0, "cY": 1.0, "kX": 0.0, "kY": 0.0, "twE": 0, "tweenFrame": true } ] } ] }
    ] } ],
  "texture_data": [
    { "name": "parts/arm",  "width": 20.0, "height": 40.0, "pX": 0.5, "pY": 0.1, "plistFile": "" },
    { "name": "parts/body", "width": 64.0, "height": 64.0, "pX": 0.5, "pY": 0.0, "plistFile": "" }
  ],
  "config_file_path": [ "demo0.plist" ],
  "config_png_path": [ "demo0.png" ]
})JSON";
    return text;
}

// The atlas of demoExport(): "parts/body.png" 64 x 64 trimmed to 60 x 50 at (2, 10), stored at
// (2, 2); "parts/arm.png" 20 x 40 trimmed to 16 x 36 at (2, 1), stored rotated at (70, 4).
inline const std::string& demoAtlasPlist() {
    // The offset runs from the centre of the full picture to that of the trimmed one, y up: 32 -
    // (10 + 25) = -3 for the body, 20 - (1 + 18) = 1 for the arm. It must therefore change
    // together with sourceColorRect. The arm's frame gives its size before rotation; in the atlas
    // it takes 36 x 16 pixels from (70, 4).
    static const std::string text = R"XML(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
  <key>frames</key>
  <dict>
    <key>parts/body.png</key>
    <dict>
      <key>frame</key><string>{{2,2},{60,50}}</string>
      <key>offset</key><string>{0,-3}</string>
      <key>rotated</key><false/>
      <key>sourceColorRect</key><string>{{2,10},{60,50}}</string>
      <key>sourceSize</key><string>{64,64}</string>
    </dict>
    <key>parts/arm.png</key>
    <dict>
      <key>frame</key><string>{{70,4},{16,36}}</string>
      <key>offset</key><string>{0,1}</string>
      <key>rotated</key><true/>
      <key>sourceColorRect</key><string>{{2,1},{16,36}}</string>
      <key>sourceSize</key><string>{20,40}</string>
    </dict>
  </dict>
  <key>metadata</key>
  <dict>
    <key>format</key><integer>2</integer>
    <key>textureFileName</key><string>demo0.png</string>
    <key>realTextureFileName</key><string>demo0.png</string>
    <key>size</key><string>{128,64}</string>
  </dict>
</dict>
</plist>
)XML";
    return text;
}

// Replaces the first occurrence of `from` (which must be present) in `text`.
inline std::string replaced(const std::string& text, const std::string& from, const std::string& to) {
    std::string out = text;
    const size_t at = out.find(from);
    // The marker is not JSON, so an export whose pattern no longer matches fails to load instead
    // of running unedited, and the text names the pattern.
    if (at == std::string::npos) return "<fixture edit not found: " + from + ">";
    out.replace(at, from.size(), to);
    return out;
}

}  // namespace armaturetest
