#include "src/tools/ToolManager.h"

#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <vector>

#include "engine/base/FileUtils.h"
#include "engine/base/JsonReader.h"
#include "engine/base/Log.h"
#include "src/common/MKSettings.h"

const char* const ToolManager::LANGUAGE_FILE = "language/languageCN.json";

ToolManager::ToolManager() {
    createDir(engine::FileUtils::getInstance()->getWritablePath() + "screen");
    initLanguageJson();
}

std::vector<std::string> ToolManager::split(std::string text, std::string delimiter) {
    std::vector<std::string> pieces;
    if (delimiter.empty()) return pieces;
    text += delimiter;
    size_t at = 0;
    while (at < text.size()) {
        size_t next = text.find(delimiter, at);
        if (next == std::string::npos) break;
        if (next > at) pieces.push_back(text.substr(at, next - at));
        at = next + delimiter.size();
    }
    return pieces;
}

bool ToolManager::initLanguageJson() {
    if (m_languageDocument.IsObject()) return true;
    std::string text = engine::FileUtils::getInstance()->getStringFromFile(LANGUAGE_FILE);
    engine::JsonReader::Limits limits;
    long long cap = MKSettings::current().maxJsonBytes;
    limits.maxBytes = cap > 0 ? static_cast<size_t>(cap) : 0;
    engine::JsonReader::Parsed parsed = engine::JsonReader::parse(text, limits);
    engine::JsonReader::Error error = parsed.error();
    if (parsed) m_languageDocument = std::move(parsed).value();
    if (!error && !m_languageDocument.IsObject()) {
        // Texts are looked up by key: any other root is no table.
        error.kind = engine::JsonReader::Error::Kind::Syntax;
        error.message = "The language table is not an object.";
        m_languageDocument.SetNull();
    }
    if (error) {
        engine::log("GetParseError %s\n", error.message.c_str());
        return false;
    }
    return true;
}

std::string ToolManager::getLanguage(std::string key) {
    if (!initLanguageJson()) return std::string();
    auto it = m_languageDocument.FindMember(key.c_str());
    if (it == m_languageDocument.MemberEnd() || !it->value.IsString()) return std::string();
    return std::string(it->value.GetString(), it->value.GetStringLength());
}

bool ToolManager::createDir(std::string path) {
    mode_t previous = ::umask(0);
    int made = ::mkdir(path.c_str(), 0777);
    int failure = errno;
    ::umask(previous);
    if (made == 0) return true;
    struct stat existing;
    return failure == EEXIST && ::stat(path.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode);
}

bool ToolManager::copyFile(std::string from, std::string to) {
    std::ifstream in(from, std::ios::binary);
    if (!in) return false;
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    std::vector<char> buffer(64 * 1024);
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
        if (!out.write(buffer.data(), in.gcount())) return false;
    }
    if (in.bad()) return false;
    out.close();
    return !out.fail();
}

bool ToolManager::copyDataBase(const std::string& relativePath) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    size_t slash = relativePath.rfind('/');
    std::string name = slash == std::string::npos ? relativePath : relativePath.substr(slash + 1);
    std::string source = files->fullPathForFilename(name);
    std::string bytes = source.empty() ? std::string() : files->getStringFromFile(source);
    std::string destination = files->getWritablePath() + relativePath;
    // A partial copy would pass for the seed database forever after, and a copy over an existing
    // one would lose its records: the whole file appears at once, and only where none is.
    if (bytes.empty() || !engine::FileUtils::getInstance()->createFileAtomically(bytes, destination)) {
        engine::log("copy file %s failed.", relativePath.c_str());
        return false;
    }
    return true;
}
