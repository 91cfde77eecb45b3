/*
 * Checks that a Result holds either a value or an error, with text or a custom type as the error,
 * and that a move-only value can be taken out of it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/base/Result.h"

namespace {

using engine::Result;

struct Detail {
    // A success reports a default-built error, so -1 there means that no offset was set.
    int offset = -1;
    std::string message;
};

TEST(ResultTest, CarriesAValueOrWhatIsWrong) {
    Result<int> ok = 5;
    EXPECT_TRUE(ok);
    EXPECT_EQ(*ok, 5);
    EXPECT_EQ(ok.error(), "");

    auto bad = Result<int>::failure("width: not a number");
    EXPECT_FALSE(bad);
    EXPECT_FALSE(bad.ok());
    EXPECT_EQ(bad.error(), "width: not a number");

    auto detailed = Result<std::string, Detail>::failure(Detail{7, "unexpected end"});
    EXPECT_FALSE(detailed);
    EXPECT_EQ(detailed.error().offset, 7);
    using Text = Result<std::string, Detail>;
    const Text text(std::string("text"));
    EXPECT_EQ(text.error().offset, -1);
    EXPECT_EQ(*text, "text");
}

TEST(ResultTest, HandsAMoveOnlyValueOver) {
    Result<std::unique_ptr<int>> made = std::make_unique<int>(3);
    ASSERT_TRUE(made);
    // value() is called on an rvalue so that the pointer is moved out; a unique_ptr cannot be
    // copied.
    std::unique_ptr<int> taken = std::move(made).value();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(*taken, 3);
}

}  // namespace
