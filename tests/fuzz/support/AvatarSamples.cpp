/*
 * Builds skin and bone XML texts as named samples, from ordinary files to shapes made by code, and
 * writes sample bytes into a folder. The ordinary ones come from parallel lists of names and
 * texts. The hostile ones carry ".accepted" or ".refused" in their names, from which
 * fuzz::expectedOutcome reads the result they must have.
 */
#include "tests/fuzz/support/AvatarSamples.h"

#include <sys/stat.h>

namespace fuzzsamples {

namespace {

// Pairs names and texts by index, so both lists must keep the same order. With fewer names than
// texts, at() throws instead of reading past the end.
std::vector<fuzz::Sample> named(const std::vector<const char*>& names, const std::vector<std::string>& texts) {
    std::vector<fuzz::Sample> out;
    for (size_t i = 0; i < texts.size(); ++i) out.push_back({names.at(i), texts[i]});
    return out;
}

}  // namespace

std::vector<fuzz::Sample> skinXmls() {
    // Adjacent literals join into one text and only commas separate samples; a lost comma would
    // merge two files and shift the names after it. The positions cover -3.5e2 (that is, -350), a
    // leading space and plus sign, a letter and an empty value.
    return named(
        {"hair", "right-hand-parts", "dress-without-parts", "no-type", "part-without-members", "comment-only",
         "entities-and-cdata"},
        {
            "<?xml version=\"1.0\"?><skin bigPng=\"item.png\" plist=\"item.plist\" id=\"101\" type=\"hair\">"
            "<part rootbone=\"\" exportjson=\"\" postionx=\"0\" postiony=\"0\"><display boneName=\"hair\" "
            "pngName=\"101/hair.png\"/><display boneName=\"hair\" pngName=\"again.png\"/></part></skin>",
            "<skin bigPng=\"\" plist=\"\" id=\"\" type=\"interface_righthand\"><p rootbone=\"z_interface_righthand\" "
            "exportjson=\"sword.ExportJson\" postionx=\"-3.5e2\" postiony=\" +4\"/><p "
            "rootbone=\"c_interface_righthand\" "
            "exportjson=\"\" postionx=\"x\" postiony=\"\"></p></skin>",
            "<skin bigPng=\"a\" plist=\"b\" id=\"c\" type=\"dress\"/>",
            "<skin bigPng=\"a\" plist=\"b\" id=\"c\"/>",
            "<skin bigPng=\"a\" plist=\"b\" id=\"c\" type=\"d\"><p rootbone=\"\"/></skin>",
            "<!-- only a comment -->",
            "<skin bigPng=\"&amp;&lt;\" plist=\"&#x41;\" id=\"1\" type=\"t\"><![CDATA[x]]><p rootbone=\"a\" "
            "exportjson=\"b\" postionx=\"1\" postiony=\"2\"><d boneName=\"\" pngName=\"\"/></p></skin>",
        });
}

// Element names differ between samples (bones, type, bone or b, t, x) while the attributes keep
// theirs. One sample lists the type "hair" twice with different members.
std::vector<fuzz::Sample> boneXmls() {
    return named(
        {"bones", "type-twice-and-empty", "type-without-name", "bone-without-name", "empty", "deeper-element"},
        {
            "<?xml version=\"1.0\"?><bones><type type=\"hair\"><bone name=\"hair\"/><bone name=\"hair_back\"/></type>"
            "<type type=\"interface_righthand\"><bone name=\"z_interface_righthand\"/></type></bones>",
            "<b><t type=\"hair\"><x name=\"a\"/></t><t type=\"hair\"><x name=\"b\"/></t><t type=\"\"/></b>",
            "<b><t><x name=\"a\"/></t></b>",
            "<b><t type=\"x\"><x/></t></b>",
            "<b/>",
            "<b><t type=\"x\"><x name=\"a\"><deeper name=\"ignored\"/></x></t></b>",
        });
}

std::vector<fuzz::Sample> hostileXml() {
    std::string deep;
    // Each round opens one element of 21 characters and closes none: 42,000 bytes, nested 2000
    // deep.
    for (int i = 0; i < 2000; ++i) deep += "<a type=\"t\" name=\"n\">";
    return {
        {"open-brackets-5000.refused", std::string(5000, '<')},
        {"nesting-2000-unclosed.refused", deep},
        {"empty-file.refused", ""},
    };
}

std::vector<fuzz::Sample> hostileSkinXml() {
    std::vector<fuzz::Sample> out = hostileXml();
    // Carries the same four attributes as the ordinary skins, so the length of one value is the
    // only unusual thing about it.
    out.push_back({"big-png-of-100000-bytes.accepted",
                   "<skin bigPng=\"" + std::string(100000, 'p') + "\" plist=\"\" id=\"\" type=\"t\"/>"});
    // Names that leave the item's folder.
    out.push_back(
        {"picture-up-one-folder.refused", "<skin bigPng=\"../x.png\" plist=\"i.plist\" id=\"\" type=\"t\"/>"});
    out.push_back({"absolute-frame-list.refused", "<skin bigPng=\"i.png\" plist=\"/etc/passwd\" id=\"\" type=\"t\"/>"});
    // The path enters "a", steps back out and then climbs one folder above the start. A check of
    // the first component alone would not notice it.
    out.push_back(
        {"export-up-through-a-folder.refused",
         "<skin bigPng=\"\" plist=\"\" id=\"\" type=\"t\"><p rootbone=\"\" exportjson=\"a/../../b.ExportJson\" "
         "postionx=\"0\" postiony=\"0\"/></skin>"});
    return out;
}

bool writeInto(const std::string& folder, const std::string& name, const uint8_t* data, size_t size) {
    // The result is ignored because the folder may already exist. Only the last component is made,
    // so its parent must be there; otherwise the write below fails and answers false.
    mkdir(folder.c_str(), 0755);
    return fuzz::writeBytes(folder + "/" + name, data, size);
}

}  // namespace fuzzsamples
