/*
 * Checks an action made of child actions: the order in which they run, the rollback when one
 * fails, and the rule for melding two compounds. The fixture puts three children, a, b and c, on
 * one document and keeps a pointer to each, so a test can make a chosen child fail. The document's
 * log shows the order of calls, and its values show whether the state was restored. The failure
 * tests run twice, once with a child returning false and once with one throwing.
 */
#include "foundation/undo/CompoundAction.h"

#include "TestActions.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using Log = std::vector<std::string>;
using Values = std::map<std::string, int>;

struct CompoundFixture : ::testing::Test
{
    // Declared before the children because their initialisers take the document.
    TestDocument document;
    std::shared_ptr<SetValue> a = std::make_shared<SetValue>(document, "a", 0, 1);
    std::shared_ptr<SetValue> b = std::make_shared<SetValue>(document, "b", 0, 2);
    std::shared_ptr<SetValue> c = std::make_shared<SetValue>(document, "c", 0, 3);
    CompoundAction compound;

    CompoundFixture()
    {
        // The keys exist from the start, so comparing the whole map also works when a child was
        // never performed.
        document.values = {{"a", 0}, {"b", 0}, {"c", 0}};
        compound.add(a);
        compound.add(b);
        compound.add(c);
    }

    // Brings the document to the performed state and empties the log, so an undo test lists only
    // the calls it causes.
    void performCleanly()
    {
        ASSERT_TRUE(compound.perform());
        document.log.clear();
    }
};

} // namespace

TEST(CompoundAction, AnEmptyCompoundPerformsUndoesAndMeldsWithAnotherEmptyOne)
{
    CompoundAction empty, later;

    EXPECT_TRUE(empty.perform());
    EXPECT_TRUE(empty.undo());
    // With no children there is no pair that could refuse.
    EXPECT_TRUE(empty.canMeldWith(&later));
    EXPECT_EQ(empty.size(), 0);
}

TEST_F(CompoundFixture, ChildrenArePerformedForwardAndUndoneBackward)
{
    EXPECT_TRUE(compound.perform());
    EXPECT_TRUE(compound.undo());

    // Undo runs backward because a later child may build on the state an earlier one left.
    EXPECT_EQ(document.log, (Log{"perform a", "perform b", "perform c", "undo c", "undo b", "undo a"}));
    EXPECT_EQ(document.values, (Values{{"a", 0}, {"b", 0}, {"c", 0}}));
}

TEST_F(CompoundFixture, InsertPlacesAChildBeforeTheIndex)
{
    auto first = std::make_shared<SetValue>(document, "first", 0, 9);
    auto last = std::make_shared<SetValue>(document, "last", 0, 9);
    compound.insert(first, 0);
    // An index equal to the size appends. The size is read after the first insert, so it is 4
    // here.
    compound.insert(last, compound.size());

    EXPECT_EQ(compound.size(), 5);
    compound.perform();
    EXPECT_EQ(document.log, (Log{"perform first", "perform a", "perform b", "perform c", "perform last"}));
}

// A child failing part-way, whether by false or by an exception, leaves the
// document as it was before the call.

namespace
{

struct PartwayCase
{
    const char* name;
    Outcome outcome;

    // Lets GoogleTest print the case by name when a test fails.
    friend std::ostream& operator<<(std::ostream& out, const PartwayCase& c) { return out << c.name; }
};

class CompoundPartway : public CompoundFixture, public ::testing::WithParamInterface<PartwayCase>
{
};

} // namespace

TEST_P(CompoundPartway, APerformThatFailsAtTheSecondChildUndoesTheFirstAndNeverReachesTheThird)
{
    b->onPerform = GetParam().outcome;

    if (GetParam().outcome == Outcome::throwError)
        EXPECT_THROW(compound.perform(), std::runtime_error);
    else
        EXPECT_FALSE(compound.perform());

    // The failed child b is not undone itself: only a, which had succeeded, is taken back.
    EXPECT_EQ(document.log, (Log{"perform a", "perform b", "undo a"}));
    EXPECT_EQ(document.values, (Values{{"a", 0}, {"b", 0}, {"c", 0}}));
}

TEST_P(CompoundPartway, AnUndoThatFailsAtTheFirstChildPerformsAgainTheChildrenAlreadyUndone)
{
    performCleanly();
    a->onUndo = GetParam().outcome;

    if (GetParam().outcome == Outcome::throwError)
        EXPECT_THROW(compound.undo(), std::runtime_error);
    else
        EXPECT_FALSE(compound.undo());

    // The children already undone, c and b, are performed again in forward order, b before c. The
    // child a still holds its value because its undo did not happen.
    EXPECT_EQ(document.log, (Log{"undo c", "undo b", "undo a", "perform b", "perform c"}));
    EXPECT_EQ(document.values, (Values{{"a", 1}, {"b", 2}, {"c", 3}}));
}

TEST_P(CompoundPartway, AFailingRollbackStepDoesNotHideTheOriginalFailure)
{
    // Two failures in one call: c fails to perform, and then a throws while the rollback undoes
    // it.
    a->onUndo = Outcome::throwError;
    c->onPerform = GetParam().outcome;

    if (GetParam().outcome == Outcome::throwError)
        EXPECT_THROW(
            {
                try
                {
                    compound.perform();
                }
                catch (const std::runtime_error& e)
                {
                    // Both failures have the same exception type, so only the message tells which
                    // one came out. The rethrow lets the surrounding EXPECT_THROW see the
                    // exception as well.
                    EXPECT_STREQ(e.what(), "perform c failed");
                    throw;
                }
            },
            std::runtime_error);
    else
        EXPECT_FALSE(compound.perform());

    EXPECT_EQ(document.log, (Log{"perform a", "perform b", "perform c", "undo b", "undo a"}));
}

// The case name becomes the end of the test name, so a failure shows which way the child failed.
INSTANTIATE_TEST_SUITE_P(FalseAndThrow, CompoundPartway,
                         ::testing::Values(PartwayCase{"ReturnsFalse", Outcome::fail},
                                           PartwayCase{"Throws", Outcome::throwError}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CompoundFixture, CompoundsMeldOnlyWithCompoundsOfTheSameLengthWhoseChildrenAllMeld)
{
    auto makeCompound = [](std::vector<std::shared_ptr<AbstractAction>> children)
    {
        auto result = std::make_shared<CompoundAction>();

        for (auto& child : children)
            result->add(child);

        return result;
    };

    auto set = [this](const char* key) { return std::make_shared<SetValue>(document, key, 0, 7); };
    // Writes the same value as set, but through an action that cannot meld.
    auto plain = [this](const char* key) { return std::make_shared<PlainSetValue>(document, key, 0, 7); };

    struct Case
    {
        const char* description;
        std::shared_ptr<CompoundAction> later;
        bool melds;
    };

    // Children are compared pair by pair at the same position. One refusing pair is enough to
    // refuse the whole, even with matching neighbours on both sides.
    const std::vector<Case> cases = {
        {"same keys", makeCompound({set("a"), set("b"), set("c")}), true},
        {"shorter", makeCompound({set("a"), set("b")}), false},
        {"longer", makeCompound({set("a"), set("b"), set("c"), set("d")}), false},
        {"one pair differs", makeCompound({set("a"), set("x"), set("c")}), false},
        {"a later child cannot meld", makeCompound({set("a"), plain("b"), set("c")}), false},
    };

    for (const auto& testCase : cases)
        EXPECT_EQ(compound.canMeldWith(testCase.later.get()), testCase.melds) << testCase.description;

    EXPECT_FALSE(compound.canMeldWith(nullptr));
    EXPECT_FALSE(compound.canMeldWith(set("a").get()));

    // The unmeldable child now sits on the receiving side, which must refuse as well.
    auto withPlainChild = makeCompound({set("a"), plain("b"), set("c")});
    EXPECT_FALSE(withPlainChild->canMeldWith(makeCompound({set("a"), set("b"), set("c")}).get()));
}

TEST_F(CompoundFixture, MeldingMeldsChildByChild)
{
    auto later = std::make_shared<CompoundAction>();
    // Each step starts where the fixture's child ended, for example 0 -> 1 and then 1 -> 10, which
    // merge into 0 -> 10.
    later->add(std::make_shared<SetValue>(document, "a", 1, 10));
    later->add(std::make_shared<SetValue>(document, "b", 2, 20));
    later->add(std::make_shared<SetValue>(document, "c", 3, 30));

    performCleanly();
    // Melding goes ahead only after canMeldWith has agreed.
    ASSERT_TRUE(compound.canMeldWith(later.get()));
    compound.meldWith(later.get());

    compound.undo();
    EXPECT_EQ(document.values, (Values{{"a", 0}, {"b", 0}, {"c", 0}}));
    compound.perform();
    EXPECT_EQ(document.values, (Values{{"a", 10}, {"b", 20}, {"c", 30}}));
}
