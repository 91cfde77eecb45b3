/*
 * Checks that resourceExists logs exactly the bare name for the types 0 to 3, and nothing for
 * other values.
 */
#include <gtest/gtest.h>

#include "src/resource/MKResourceExists.h"
#include "tests/support/LogLines.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(MKResourceExistsTest, LogsTheNameForKnownKindsAndNothingOtherwise) {
    struct Case {
        int type;
        bool logged;
    } cases[] = {{0, true}, {1, true}, {2, true}, {3, true}, {4, false}, {-1, false}, {100, false}};
    for (const Case& c : cases) {
        // A fresh capture for each case, so lines of an earlier case are not counted again.
        testsupport::LogCapture log;
        std::string name = "AnimatonData/config/missing" + std::to_string(c.type) + ".xml";
        // The cast also lets values outside the known kinds through, such as -1 and 100.
        IDSSingleton<MKResourceExists>::GetInstance()->resourceExists(static_cast<MKResourceExists::ExistsType>(c.type),
                                                                      name);
        std::vector<std::string> expected;
        if (c.logged) expected.push_back(name);
        // The bare name, in the engine log.
        EXPECT_EQ(shownLines(log), expected) << c.type;
    }
}

}  // namespace
