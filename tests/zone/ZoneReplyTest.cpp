// Reading a buy reply: only an object whose "code" is the integer 0 is a purchase.
#include <gtest/gtest.h>

#include "src/zone/ZoneReply.h"

// Each row gives a reply already decoded to text and what reading it must yield. A refusal carries
// the server's own code, such as -6, while a reply that can't be read as a purchase leaves the
// refusal at 0 and is told apart by its problem text alone.
TEST(ZoneReplyTest, OnlyAnIntegerCodeZeroIsAPurchase) {
    const struct {
        const char* reply;
        bool bought;
        int refusal;
        const char* problem;  // the start of it
    } cases[] = {
        {"{\"code\":0,\"userShows\":[]}", true, 0, ""},
        {"{\"code\":0}", true, 0, ""},
        {"{\"code\":-6,\"msg\":\"short\"}", false, -6, "refused (code -6)"},
        {"{\"code\":4}", false, 4, "refused (code 4)"},
        {"{\"code\":\"0\"}", false, 0, "a reply without an integer code"},
        {"{\"code\":0.0}", false, 0, "a reply without an integer code"},
        {"{\"code\":true}", false, 0, "a reply without an integer code"},
        {"{\"userShows\":[]}", false, 0, "a reply without an integer code"},
        {"[1,2]", false, 0, "a reply that is not a JSON object"},
        {"0", false, 0, "a reply that is not a JSON object"},
        {"{\"code\":0,\"userShows\":[{\"pid\":501,", false, 0, "a reply that is not JSON ("},
        {"<html><body>busy</body></html>", false, 0, "a reply that is not JSON ("},
        {"", false, 0, "an empty reply, or one not in the reply encoding"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        const ZoneReply::Purchase purchase = ZoneReply::readPurchase(c.reply);
        EXPECT_EQ(purchase.bought, c.bought);
        EXPECT_EQ(purchase.refusal, c.refusal);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test, and the parser's own detail after "not JSON (" may vary.
        EXPECT_EQ(purchase.problem.rfind(c.problem, 0), 0u) << purchase.problem;
        // An empty prefix matches any text, so this check is what proves that a purchase has no
        // problem text.
        EXPECT_EQ(purchase.problem.empty(), c.bought);
    }
}
