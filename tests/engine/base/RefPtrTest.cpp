/*
 * Checks who holds a reference count when RefPtr takes, copies, moves, resets and gives up
 * objects. A new Ref starts with a count of 1, and the tests follow that number and a destruction
 * counter through each operation. Counted shows when an object dies, while Node and Sprite bring
 * in the autorelease pool and the conversion from derived to base. The static assertions cover
 * conversions that must or must not compile.
 */
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/node/Sprite.h"
#include "tests/support/CoreFixture.h"

using namespace engine;

namespace {

// A bare Ref that counts its destructions and may keep another one alive.
class Counted : public Ref {
public:
    // The counter belongs to the test and has to outlive the object, so the tests declare it
    // before any owner.
    explicit Counted(int* destroyed) : _destroyed(destroyed) {}
    RefPtr<Counted> next;

protected:
    // Being protected, it keeps outside code from using delete or a local variable; the object
    // goes through release().
    ~Counted() override { ++*_destroyed; }

private:
    int* _destroyed;
};

static_assert(!std::is_convertible<RefPtr<Counted>, bool>::value, "bool conversion stays explicit");
static_assert(!std::is_convertible<Counted*, RefPtr<Counted>>::value, "taking a raw pointer is explicit");
static_assert(std::is_convertible<RefPtr<Sprite>, RefPtr<Node>>::value, "a derived pointer converts to its base");
static_assert(!std::is_convertible<RefPtr<Node>, RefPtr<Sprite>>::value, "no implicit downcast");

using RefPtrTest = CoreFixture;

TEST_F(RefPtrTest, RetainsOnTakeAndReleasesOnDrop) {
    int destroyed = 0;
    auto* object = new Counted(&destroyed);
    {
        RefPtr<Counted> owner(object);
        // One count comes from new and one from the owner. When the owner goes, the first is left
        // for the caller to release.
        EXPECT_EQ(object->getReferenceCount(), 2u);
        EXPECT_EQ(owner.get(), object);
        EXPECT_TRUE(owner);
    }
    EXPECT_EQ(object->getReferenceCount(), 1u);
    EXPECT_EQ(destroyed, 0);
    object->release();
    EXPECT_EQ(destroyed, 1);
}

TEST_F(RefPtrTest, AdoptTakesTheFirstCountAndFreesOnDrop) {
    int destroyed = 0;
    // The later checks are relative to this number, so objects that are already alive do not
    // disturb them.
    const long before = Ref::liveCount();
    {
        auto owner = RefPtr<Counted>::adopt(new Counted(&destroyed));
        EXPECT_EQ(owner->getReferenceCount(), 1u);
        EXPECT_EQ(Ref::liveCount(), before + 1);
    }
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(Ref::liveCount(), before);
}

TEST_F(RefPtrTest, KeepsAnAutoreleasedObjectPastTheFrame) {
    // The pool still holds the first count and drops it later; the owner adds a second, so 1 is
    // left after the frames.
    RefPtr<Node> kept(Node::create());
    Node* raw = kept.get();
    testsupport::stepFrames(2);  // the pool's release has run
    ASSERT_EQ(kept.get(), raw);
    EXPECT_EQ(raw->getReferenceCount(), 1u);
    kept.reset();
    EXPECT_FALSE(kept);
    EXPECT_EQ(kept.get(), nullptr);
}

TEST_F(RefPtrTest, CopiesRetainAndMovesHandOver) {
    int destroyed = 0;
    auto first = RefPtr<Counted>::adopt(new Counted(&destroyed));
    Counted* object = first.get();

    RefPtr<Counted> copy = first;
    EXPECT_EQ(object->getReferenceCount(), 2u);
    RefPtr<Counted> assigned;
    assigned = copy;
    EXPECT_EQ(object->getReferenceCount(), 3u);

    // A move hands the count over, so it stays at 3 and the source ends up empty.
    RefPtr<Counted> moved = std::move(copy);
    EXPECT_EQ(object->getReferenceCount(), 3u);
    EXPECT_EQ(copy.get(), nullptr);  // NOLINT(bugprone-use-after-move): the moved-from state is the point
    EXPECT_EQ(moved, first);

    RefPtr<Counted> moveAssigned;
    moveAssigned = std::move(assigned);
    EXPECT_EQ(object->getReferenceCount(), 3u);
    EXPECT_FALSE(assigned);  // NOLINT(bugprone-use-after-move)

    // Three owners are left: first, moved and moveAssigned. Two let go here, taking the count from
    // 3 to 1.
    first = nullptr;
    moved.reset();
    EXPECT_EQ(destroyed, 0);
    moveAssigned = RefPtr<Counted>();  // the last owner overwritten
    EXPECT_EQ(destroyed, 1);
}

TEST_F(RefPtrTest, SelfAssignmentAndResetToTheSameObjectKeepIt) {
    int destroyed = 0;
    auto owner = RefPtr<Counted>::adopt(new Counted(&destroyed));
    Counted* object = owner.get();
    RefPtr<Counted>& alias = owner;
    // With a count of 1, releasing the old object before retaining the new one would destroy it,
    // as both are the same.
    owner = alias;
    owner = std::move(alias);
    owner.reset(object);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(owner.get(), object);
    EXPECT_EQ(object->getReferenceCount(), 1u);
}

TEST_F(RefPtrTest, ResetToAnObjectOnlyThePreviousOneKeepsAlive) {
    int destroyed = 0;
    auto head = RefPtr<Counted>::adopt(new Counted(&destroyed));
    head->next = RefPtr<Counted>::adopt(new Counted(&destroyed));
    Counted* tail = head->next.get();

    // Releasing the head first would free the tail before it is retained.
    head.reset(tail);
    EXPECT_EQ(destroyed, 1);
    ASSERT_EQ(head.get(), tail);
    // The tail was retained to 2, then the dying head dropped its next and brought it back to 1.
    EXPECT_EQ(tail->getReferenceCount(), 1u);
    head.reset();
    EXPECT_EQ(destroyed, 2);
}

TEST_F(RefPtrTest, DetachHandsTheReferenceToTheCaller) {
    int destroyed = 0;
    auto owner = RefPtr<Counted>::adopt(new Counted(&destroyed));
    // detach() empties the owner without releasing, so the caller now has to release.
    Counted* object = owner.detach();
    EXPECT_FALSE(owner);
    EXPECT_EQ(object->getReferenceCount(), 1u);
    EXPECT_EQ(destroyed, 0);
    object->release();
    EXPECT_EQ(destroyed, 1);
}

TEST_F(RefPtrTest, ConvertsToItsBaseAndComparesByObject) {
    RefPtr<Sprite> sprite(Sprite::create());
    RefPtr<Node> asNode = sprite;
    EXPECT_EQ(sprite->getReferenceCount(), 3u);  // the pool's, and two owners
    EXPECT_TRUE(asNode == sprite.get());
    EXPECT_TRUE(asNode == sprite);
    RefPtr<Node> movedBase = std::move(sprite);
    EXPECT_EQ(movedBase->getReferenceCount(), 3u);
    EXPECT_FALSE(sprite);  // NOLINT(bugprone-use-after-move)
    EXPECT_TRUE(movedBase != nullptr);
    EXPECT_TRUE(RefPtr<Node>() == nullptr);
}

TEST_F(RefPtrTest, OwnersInAGrowingContainerKeepOneCountEach) {
    int destroyed = 0;
    std::vector<RefPtr<Counted>> owners;
    auto* shared = new Counted(&destroyed);
    for (int i = 0; i < 40; ++i) owners.emplace_back(shared);  // reallocates several times
    EXPECT_EQ(shared->getReferenceCount(), 41u);
    // The 20 owners behind the erased range shift down over it, and each count given up must be
    // released exactly once: 41 - 20 = 21.
    owners.erase(owners.begin(), owners.begin() + 20);
    EXPECT_EQ(shared->getReferenceCount(), 21u);
    // Gives up the count from new; the remaining 20 belong to the container, and clear() takes
    // them to 0.
    shared->release();
    owners.clear();
    EXPECT_EQ(destroyed, 1);
}

}  // namespace
