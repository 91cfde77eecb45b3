#include <fstream>
#include <string>

#include "engine/base/FileUtils.h"
#include "src/tools/ToolManager.h"
#include "tests/fuzz/targets/DataFuzzTargets.h"

int fuzzLanguageTable(const uint8_t* data, size_t size) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string folder = files->getWritablePath() + "language";
    files->createDirectory(folder);
    {
        std::ofstream out(folder + "/languageCN.json", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // The table is found through the search paths, as in the application package.
    std::vector<std::string> saved = files->getSearchPaths();
    files->setSearchPaths({files->getWritablePath()});
    ToolManager tools;
    size_t seen = 0;
    for (const char* key : {"buy", "save", "shop_str_1", "shop_str_2", "shop_str_3", ""})
        seen += tools.getLanguage(key).size();
    files->setSearchPaths(saved);
    return seen == static_cast<size_t>(-1) ? 1 : 0;
}
