// The language table ("language/languageCN.json", found through the search paths) as the tool
// manager loads it: a table is an object, or refused and every text is ""; a loaded table
// answers each string member under its name (the first of two members of one name).
#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/JsonReader.h"
#include "src/tools/ToolManager.h"
#include "tests/fuzz/support/DataSamples.h"
#include "tests/fuzz/support/FuzzEnvironment.h"
#include "tests/fuzz/support/FuzzTarget.h"
#include "tests/fuzz/support/JsonSamples.h"

namespace {

const char* const kKeys[] = {"buy", "save", "shop_str_1", "shop_str_2", "shop_str_3", ""};

fuzz::Outcome run(const uint8_t* data, size_t size) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string& writable = fuzz::useScratchWritablePath();
    files->createDirectory(writable + "language");
    fuzz::require(fuzz::writeBytes(writable + ToolManager::LANGUAGE_FILE, data, size), "the table is written");
    const std::vector<std::string> saved = files->getSearchPaths();
    files->setSearchPaths({writable});
    ToolManager tools;
    const bool loaded = tools.initLanguageJson();
    std::vector<std::string> texts;
    for (const char* key : kKeys) texts.push_back(tools.getLanguage(key));
    files->setSearchPaths(saved);
    if (!loaded) {
        for (const std::string& t : texts) fuzz::require(t.empty(), "a refused table answers no text");
        return fuzz::Outcome::Refused;
    }
    // The same bytes as a plain document: what each key must answer.
    engine::JsonReader::Parsed parsed = engine::JsonReader::parse(reinterpret_cast<const char*>(data), size);
    fuzz::require(parsed && parsed->IsObject(), "a loaded table is an object");
    const rapidjson::Document& table = parsed.value();
    for (size_t i = 0; i < texts.size(); ++i) {
        auto it = table.FindMember(kKeys[i]);
        const std::string expected = it != table.MemberEnd() && it->value.IsString()
                                         ? std::string(it->value.GetString(), it->value.GetStringLength())
                                         : std::string();
        fuzz::require(texts[i] == expected, "each key answers its string member");
    }
    return fuzz::Outcome::Accepted;
}

std::vector<fuzz::Sample> seeds() { return fuzzsamples::languageTables(); }
std::vector<fuzz::Sample> regressions() { return fuzzsamples::hostileJson(); }

}  // namespace

MOREKA_FUZZ_TARGET(language_table, run, seeds, regressions);
