/*
 * Judges a finished download by its byte count, then its name, then its first bytes, and answers
 * with the first objection found. The file is opened only for a non-empty body whose name is
 * neither an archive nor HTML. No state is kept between calls.
 */
#include "src/resource/DownloadCheck.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool endsWith(const std::string& text, const char* suffix) {
    const size_t n = std::strlen(suffix);
    // The size test comes first because the subtraction would wrap for a text shorter than the
    // suffix.
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

}  // namespace

std::string DownloadCheck::problem(const std::string& path, const std::string& fileName, long long written,
                                   long long announced) {
    // Runs before the archive exit, so a zip cut off at 500 of 1000 bytes is refused too.
    if (announced >= 0 && written != announced)
        return std::to_string(written) + " bytes where " + std::to_string(announced) + " were announced";
    if (hasArchiveName(fileName)) return std::string();
    if (written == 0) return "empty";
    if (!hasHtmlName(fileName) && looksLikeHtml(path)) return "an HTML page";
    return std::string();
}

bool DownloadCheck::looksLikeHtml(const std::string& path) {
    char head[512];
    FILE* file = std::fopen(path.c_str(), "rb");
    // An unreadable file counts as not HTML, so problem() raises no objection to it.
    if (!file) return false;
    const size_t n = std::fread(head, 1, sizeof(head), file);
    std::fclose(file);
    std::string text(head, n);
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    const size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos) return false;
    text = lowered(text.substr(start));
    for (const char* opening : {"<!doctype html", "<html", "<head", "<body", "<title"})
        if (text.compare(0, std::strlen(opening), opening) == 0) return true;
    return false;
}

bool DownloadCheck::hasHtmlName(const std::string& fileName) {
    const std::string name = lowered(fileName);
    return endsWith(name, ".htm") || endsWith(name, ".html") || endsWith(name, ".xhtml");
}

// Case matters here: "a.ZIP" is checked like an ordinary file and never unpacked.
bool DownloadCheck::hasArchiveName(const std::string& fileName) { return endsWith(fileName, ".zip"); }
