// Cost of the guarded JSON reader (size cap, nesting limit, encoding check, iterative parse, no
// infinities or lone surrogates) beside the plain RapidJSON parse that replies and exports went
// through before, on the same texts made here: a 2 MB reply of the dress list's shape and a 2 MB
// armature export, in the same rounds (the shared ratio harness: the order alternates, the figure
// is the median of the per-round ratios guarded / plain). Goal: at most 1.10 on both texts.
#include <rapidjson/document.h>

#include <cstdlib>
#include <string>

#include "bench/support/RatioBench.h"
#include "engine/base/JsonReader.h"

namespace {

constexpr size_t kTextBytes = 2u << 20;

// Dresses as the list request answers them, until the text reaches 2 MB.
std::string reply() {
    std::string text = "{\"code\":0,\"data\":[";
    for (int i = 0; text.size() < kTextBytes; ++i) {
        if (i) text += ",";
        const std::string id = std::to_string(1000 + i);
        text += "{\"pid\":" + id + ",\"fid\":" + std::to_string(i % 12) + ",\"coin\":" + std::to_string(i * 7 % 500) +
                ",\"diamond\":" + std::to_string(i % 3) + ",\"discount\":0.85,\"forever\":" + std::to_string(i % 2) +
                ",\"vtime\":30,\"pname\":\"\\u7ea2\\u5e3d\\u5b50 " + id + "\",\"iconUrl\":\"/icon/" + id +
                ".png\",\"resUrl\":\"/res/" + id + ".zip\",\"md5\":\"0123456789abcdef0123456789abcdef\"}";
    }
    return text + "]}";
}

// One armature whose bones each have a track of eased keys, until the text reaches 2 MB.
std::string armatureExport() {
    std::string bones, tracks;
    for (int i = 0; bones.size() + tracks.size() < kTextBytes; ++i) {
        const std::string name = "b" + std::to_string(i);
        if (i) bones += ",", tracks += ",";
        bones += "{\"name\":\"" + name + "\",\"parent\":\"" + (i ? "b" + std::to_string((i - 1) / 2) : "") +
                 "\",\"x\":10.25,\"y\":-5.5,\"cX\":1.0,\"cY\":1.0,\"kX\":0.1,\"kY\":-0.1,\"z\":" + std::to_string(i) +
                 ",\"display_data\":[{\"name\":\"" + name +
                 ".png\",\"displayType\":0,\"skin_data\":[{\"x\":1.5,"
                 "\"y\":2.5,\"cX\":1,\"cY\":1,\"kX\":0,\"kY\":0}]}]}";
        tracks += "{\"name\":\"" + name + "\",\"dl\":0,\"frame_data\":[";
        for (int k = 0; k < 8; ++k) {
            if (k) tracks += ",";
            tracks += "{\"fi\":" + std::to_string(k * 3) + ",\"x\":" + std::to_string(k * 0.75) +
                      ",\"kX\":0.3141592,\"kY\":-0.3141592,\"cX\":1.125,\"twE\":3,\"color\":{\"a\":200,\"r\":255,"
                      "\"g\":128,\"b\":64}}";
        }
        tracks += "]}";
    }
    return "{\"content_scale\":1.0,\"armature_data\":[{\"name\":\"bench\",\"version\":1.6,\"bone_data\":[" + bones +
           "]}],\"animation_data\":[{\"name\":\"bench\",\"mov_data\":[{\"name\":\"run\",\"dr\":24,\"lp\":true,"
           "\"sc\":1,\"mov_bone_data\":[" +
           tracks + "]}]}]}";
}

// What the reply parse and the export reader did before the guarded reader.
void plainParse(const std::string& text) {
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    if (doc.HasParseError()) std::abort();
    benchsupport::keep(&doc);
}

void guardedParse(const std::string& text) {
    engine::JsonReader::Parsed parsed = engine::JsonReader::parse(text);
    if (!parsed) std::abort();
    benchsupport::keep(&parsed.value());
}

}  // namespace

int main() {
    const std::string replyText = reply(), exportText = armatureExport();
    benchsupport::note("json_reader", "reply " + std::to_string(replyText.size()) + " bytes, armature export " +
                                          std::to_string(exportText.size()) + " bytes");
    const auto a = benchsupport::compare(
        "json_reader_reply", 1.10, [&] { guardedParse(replyText); }, [&] { plainParse(replyText); });
    const auto b = benchsupport::compare(
        "json_reader_export", 1.10, [&] { guardedParse(exportText); }, [&] { plainParse(exportText); });
    return a.met && b.met ? 0 : 1;
}
