// The check a finished download passes before its file takes its name: any body, under any
// name, gets one of the stated answers, and the name's own kind is respected.
#include <string>
#include <vector>

#include "src/resource/DownloadCheck.h"
#include "tests/fuzz/support/FuzzTarget.h"

namespace {

// The length answer is recognised by a fragment, so the wording around it may vary; the other
// answers must match exactly, and the empty string means no problem.
bool isStated(const std::string& problem) {
    return problem.empty() || problem == "empty" || problem == "an HTML page" ||
           problem.find(" were announced") != std::string::npos;
}

fuzz::Outcome run(const uint8_t* data, size_t size) {
    // Each input overwrites the same file, and every check below reads it from there, so the write
    // has to succeed first.
    const std::string path = fuzz::scratchFolder() + "/body.part";
    fuzz::require(fuzz::writeBytes(path, data, size), "the body is written");
    const long long bytes = static_cast<long long>(size);
    // No body has a size of -1, so this call gives no real length to compare with; its answer also
    // decides the outcome returned at the end.
    const std::string text = DownloadCheck::problem(path, "file.txt", bytes, -1);
    fuzz::require(isStated(text), "a stated answer");
    // The size test keeps an empty body from counting as a page, whatever looksLikeHtml answers
    // for an empty file.
    fuzz::require((text == "an HTML page") == (size > 0 && DownloadCheck::looksLikeHtml(path)),
                  "a plain file is refused as a page exactly when it looks like one");
    fuzz::require(DownloadCheck::problem(path, "page.html", bytes, bytes) != "an HTML page", "a page may be a page");
    fuzz::require(DownloadCheck::problem(path, "p.zip", bytes, bytes).empty(), "archives are judged by the unpack");
    // Announcing one byte more than was written makes any body short, even the empty one, with 0
    // bytes of 1.
    fuzz::require(!DownloadCheck::problem(path, "file.txt", bytes, bytes + 1).empty(), "a short body is refused");
    return text.empty() ? fuzz::Outcome::Accepted : fuzz::Outcome::Refused;
}

std::vector<fuzz::Sample> seeds() {
    return {
        {"plain-text", "plain text file\n"},
        {"empty", ""},
        {"html-page", "<html><body>Service unavailable</body></html>"},
        {"doctype-after-bom-and-space", "\xEF\xBB\xBF \r\n<!DOCTYPE html><title>502</title>"},
        {"json", "{\"code\":0}"},
        {"angle-bracket-text", "<not a page>"},
    };
}

}  // namespace

MOREKA_FUZZ_TARGET(download_check, run, seeds, nullptr);
