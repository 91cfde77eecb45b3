/*
 * Writes small files and checks the verdict DownloadCheck gives on each: an empty string to keep
 * it, or the text of the problem. The verdict draws on the byte count, the announced length, the
 * first content and the file name's extension.
 */
#include <gtest/gtest.h>

#include "src/resource/DownloadCheck.h"
#include "tests/support/ResourceTestFixture.h"

namespace {

class DownloadCheckTest : public ResourceTestFixture {};

TEST_F(DownloadCheckTest, KeepsWhatTheTransferAndTheNameAgreeOn) {
    const std::string png = pngPicture(8, 6, 3);
    const std::string page = "<html><body>Service unavailable</body></html>";
    struct Case {
        const char* name;
        std::string fileName;
        std::string bytes;
        long long announced;  // negative: no Content-Length
        std::string problem;  // "" when the file may be kept
    };
    // A known length is compared for every kind of file, archives included: two bytes with 10
    // announced is a problem even for p.zip. The empty and HTML checks pass archives over, and a
    // name ending in .HTML may hold a page.
    const Case cases[] = {
        {"plain text as announced", "notes.txt", "plain text\n", 11, ""},
        {"plain text without a length", "notes.txt", "plain text\n", -1, ""},
        {"fewer bytes than announced", "notes.txt", "plain", 11, "5 bytes where 11 were announced"},
        {"more bytes than announced", "notes.txt", "plain text\n", 4, "11 bytes where 4 were announced"},
        {"empty", "notes.txt", "", 0, "empty"},
        {"an HTML page for a text file", "notes.txt", page, -1, "an HTML page"},
        {"an HTML page after a byte-order mark", "data.json", "\xEF\xBB\xBF\n <!DOCTYPE HTML><html></html>", -1,
         "an HTML page"},
        {"an HTML page named so", "help.HTML", page, -1, ""},
        {"text that mentions html later", "notes.txt", "see <html> below", -1, ""},
        {"a picture", "a.png", png, static_cast<long long>(png.size()), ""},
        {"an HTML page for a picture", "a.png", page, -1, "an HTML page"},
        {"an empty picture", "a.jpg", "", -1, "empty"},
        // The unpack and the recorded digest judge archives.
        {"an HTML page for an archive", "p.zip", page, -1, ""},
        {"an empty archive", "p.zip", "", -1, ""},
        {"a short archive", "p.zip", "PK", 10, "2 bytes where 10 were announced"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same .part path serves every row, so the kind of file can only come from fileName.
        const std::string path = writable() + "check.part";
        ASSERT_TRUE(writeFile(path, c.bytes));
        EXPECT_EQ(DownloadCheck::problem(path, c.fileName, static_cast<long long>(c.bytes.size()), c.announced),
                  c.problem);
    }
    // A file that cannot be read counts as not HTML.
    EXPECT_FALSE(DownloadCheck::looksLikeHtml(writable() + "missing"));
}

}  // namespace
