#include <gtest/gtest.h>

#include "src/animation/ActionController.h"

TEST(ActionController, vocabularyHasThirtyTypes) { EXPECT_EQ(ActionController::vocabulary().size(), 30u); }
