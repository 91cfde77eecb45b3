/*
 * Checks the life of the singletons and of the leak check that runs around tests. The small
 * classes here write their names into one shared list when destroyed, so a test can compare the
 * exact order in which a reset frees them. SetUp first resets the singletons and then empties the
 * list, because the reset itself may add names.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/WeakRef.h"
#include "engine/node/Node.h"
#include "src/common/IDSSingleton.h"
#include "src/common/IDSSingletonRegistry.h"
#include "tests/support/SingletonReset.h"
#include "tests/support/TestReset.h"

namespace {

std::vector<std::string>& freed() {
    static std::vector<std::string> order;
    return order;
}

class First : public IDSSingleton<First> {
public:
    ~First() { freed().push_back("first"); }
    int value = 0;
};

class Second : public IDSSingleton<Second> {
public:
    ~Second() { freed().push_back("second"); }
};

// Its destructor uses First, which must then still be there or be made again and freed too.
class UsesFirst : public IDSSingleton<UsesFirst> {
public:
    ~UsesFirst() {
        First::GetInstance()->value = 7;
        freed().push_back("usesFirst");
    }
};

class StageNode : public engine::Node, public IDSSingleton<StageNode> {
protected:
    // The constructor and destructor are protected, so the singleton base needs friendship to make
    // and free the node.
    friend class IDSSingleton<StageNode>;
    StageNode() = default;
    ~StageNode() override = default;
};

class IDSSingletonTest : public testing::Test {
protected:
    void SetUp() override {
        testsupport::resetSingletons();
        freed().clear();
    }
};

TEST_F(IDSSingletonTest, OneInstanceUntilTheResetMakesAFreshOne) {
    First* first = First::GetInstance();
    first->value = 3;
    // Asking through the base gives the same object as asking through the class, and it is
    // registered once.
    EXPECT_EQ(IDSSingleton<First>::GetInstance(), first);
    EXPECT_EQ(IDSSingletonRegistry::liveCount(), 1u);
    First::ResetForTests();
    EXPECT_EQ(freed(), std::vector<std::string>{"first"});
    EXPECT_EQ(IDSSingletonRegistry::liveCount(), 0u);
    EXPECT_EQ(First::GetInstance()->value, 0);
    First::ResetForTests();  // frees the fresh one
    First::ResetForTests();  // nothing left: nothing happens
    // Two entries for three resets: the object with value 3, the fresh one with value 0, and
    // nothing for the last call.
    EXPECT_EQ(freed().size(), 2u);
}

TEST_F(IDSSingletonTest, ResetOfAllFreesNewestFirstAndWhatADestructorMadeAgain) {
    First::GetInstance();
    Second::GetInstance();
    UsesFirst::GetInstance();
    IDSSingletonRegistry::resetAllForTests();
    // UsesFirst goes first and still finds First; Second and First follow.
    EXPECT_EQ(freed(), (std::vector<std::string>{"usesFirst", "second", "first"}));
    EXPECT_EQ(IDSSingletonRegistry::liveCount(), 0u);

    // First reset before UsesFirst: UsesFirst's destructor makes First again, and it is freed.
    freed().clear();
    // First is now the newest and goes first. The destructor of UsesFirst then makes a second
    // First while the reset is under way, so the registry must go on until it is empty and not
    // walk a list taken at the start.
    UsesFirst::GetInstance();
    First::GetInstance();
    IDSSingletonRegistry::resetAllForTests();
    EXPECT_EQ(freed(), (std::vector<std::string>{"first", "usesFirst", "first"}));
    EXPECT_EQ(IDSSingletonRegistry::liveCount(), 0u);
}

TEST_F(IDSSingletonTest, ANodeSingletonLeavesItsParentAndIsReleased) {
    const long before = engine::Ref::liveCount();
    engine::Node* parent = engine::Node::create();
    parent->retain();
    StageNode* stage = StageNode::GetInstance();
    parent->addChild(stage);
    // A weak reference does not keep the node alive, so the count below stays at 2.
    engine::WeakRef<StageNode> weak(stage);
    EXPECT_EQ(stage->getReferenceCount(), 2u);  // the singleton's and the parent's

    StageNode::ResetForTests();
    EXPECT_FALSE(weak);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    parent->release();
    // Drains the pool before counting, so objects waiting there are not taken for leaks.
    engine::AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(engine::Ref::liveCount(), before);
}

TEST(TestResetTest, FailsATestWhoseEngineObjectOutlivesIt) {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    testsupport::TestReset reset;
    engine::Node* kept = nullptr;
    reset.OnTestStart(*info);
    kept = engine::Node::create();
    // The extra reference keeps the node alive when the pool is drained, which makes it the one
    // leaked object.
    kept->retain();
    // Expects the failure and catches it, so the check can be seen to fail without failing this
    // test.
    EXPECT_NONFATAL_FAILURE(reset.OnTestEnd(*info), "1 engine objects made by the test are still alive");
    kept->release();

    // Released in time: no failure.
    reset.OnTestStart(*info);
    // Held by the pool alone, so OnTestEnd passes only if the pool is drained before the objects
    // are counted.
    engine::Node::create();
    reset.OnTestEnd(*info);
}

}  // namespace
