#pragma once

#include <string>

// What a finished transfer must be before its file takes its final name. A server may answer
// with a success status and still deliver the wrong thing: an empty body, an error page, fewer
// or more bytes than it announced: what the transfer tells is used here, for every file. Whether
// a picture decodes is for the caller that shows it (PictureCheck); archives are left to the
// unpack and their digest, which see more.
class DownloadCheck {
public:
    // Checks the bytes at `path` that arrive as `fileName`: `written` bytes were received and
    // `announced` were promised (the Content-Length; negative when none was sent). Answers ""
    // when the file may be kept, else why not ("empty", "an HTML page", ...).
    static std::string problem(const std::string& path, const std::string& fileName, long long written,
                               long long announced);
    // Whether the file begins like an HTML document (after white space and a byte-order mark).
    static bool looksLikeHtml(const std::string& path);
    // Whether `fileName` names an HTML document (".htm", ".html", ".xhtml", in any case).
    static bool hasHtmlName(const std::string& fileName);
    // Whether `fileName` names a zip archive (ends in ".zip", as the unpack decides).
    static bool hasArchiveName(const std::string& fileName);
};
