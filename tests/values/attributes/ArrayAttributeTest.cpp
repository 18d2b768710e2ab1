/*
 * Checks an array attribute from three sides: its run-length text in XML, the objects that give
 * access to its buffer, and the undoable actions that resize it or set values. Small helpers move
 * plain vectors in and out through commit() and copyValues(), so the tests can compare whole
 * arrays. A new attribute holds sixteen zeros, and many expected sizes rest on that. The actions
 * reach their array through a shared slot, whose content a test can take away or replace while the
 * actions live on.
 */
#include "values/attributes/ArrayAttribute.h"
#include "values/actions/ArrayAttributeActions.h"

#include "AttributeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using attr::ArrayAttribute;

namespace
{

std::vector<double> valuesOf(const ArrayAttribute& a)
{
    auto copy = a.copyValues();
    return copy->values;
}

void setValues(ArrayAttribute& a, const std::vector<double>& values)
{
    ArrayAttribute::Buffer b;
    // Sizing the buffer first keeps its own size in step with the vector that replaces its values
    // on the next line.
    b.resize(static_cast<int>(values.size()));
    b.values = values;
    a.commit(b);
}

std::unique_ptr<juce::XmlElement> saved(const ArrayAttribute& a)
{
    auto e = std::make_unique<juce::XmlElement>("buffer");
    a.saveToXml(*e);
    return e;
}

// A null argument leaves its child out altogether, whereas an empty string still creates the
// child.
std::unique_ptr<juce::XmlElement> element(const char* size, const char* data)
{
    auto e = std::make_unique<juce::XmlElement>("buffer");
    if (size != nullptr)
        e->createNewChildElement("Size")->addTextElement(size);
    if (data != nullptr)
        e->createNewChildElement("Data")->addTextElement(data);
    return e;
}

// The outer pointer is shared with the accessor and the inner one owns the array, so a test can
// swap the array without the accessor noticing. The slot has to be declared before the accessor
// built from it.
struct ArrayActions : ::testing::Test
{
    std::shared_ptr<std::unique_ptr<ArrayAttribute>> slot =
        std::make_shared<std::unique_ptr<ArrayAttribute>>(std::make_unique<ArrayAttribute>());
    std::shared_ptr<Accessor<ArrayAttribute>> accessor = std::make_shared<SlotAccessor<ArrayAttribute>>(slot);
    // Dereferences the slot anew on each call, so it follows a replaced array, but it must not be
    // called while the slot is empty.
    ArrayAttribute& array() { return **slot; }
};

} // namespace

TEST(ArrayAttribute, aNewAttributeSavesSixteenZeros)
{
    ArrayAttribute a;
    auto e = saved(a);
    EXPECT_EQ(e->getChildByName("Size")->getAllSubText(), "16");
    EXPECT_EQ(e->getChildByName("Data")->getAllSubText(), "16:0");
}

TEST(ArrayAttribute, runLengthTextRoundTripsExactly)
{
    ArrayAttribute a;
    setValues(a, {0, 0, 0, 1, 2, 2});
    auto e = saved(a);
    // A run is written as count:value and a lone value without a count: three zeros, one 1, two
    // 2s.
    EXPECT_EQ(e->getChildByName("Data")->getAllSubText(), "3:0,1,2:2");

    ArrayAttribute b;
    ASSERT_TRUE(b.loadFromXml(*e));
    EXPECT_EQ(valuesOf(b), (std::vector<double>{0, 0, 0, 1, 2, 2}));
    EXPECT_EQ(saved(b)->getChildByName("Data")->getAllSubText(), "3:0,1,2:2");
}

TEST(ArrayAttribute, loadingFillsWhatTheTextReachesAndIgnoresWhatLiesBeyondTheSize)
{
    struct Case
    {
        const char* size;
        const char* data;
        std::vector<double> expected;
    };

    // The run of ten 3s is cut off at size 4. An empty token takes up a position and leaves 0
    // there, so 1,,2 puts the 2 at index 2. Runs with a count of zero or less take up no position,
    // so the 5 lands at index 0. Text that is no number, such as x, reads as 0.
    for (auto& c : std::vector<Case>{{"4", "1,2", {1, 2, 0, 0}},
                                     {"4", "10:3", {3, 3, 3, 3}},
                                     {"3", "1,,2", {1, 0, 2}},
                                     {"3", "0:9,-2:9,5", {5, 0, 0}},
                                     {"2", "", {0, 0}},
                                     {"0", "1,2", {}},
                                     {"3", "x,1e1, 2", {0, 10, 2}}})
    {
        ArrayAttribute a;
        ASSERT_TRUE(a.loadFromXml(*element(c.size, c.data))) << c.data;
        EXPECT_EQ(valuesOf(a), c.expected) << c.data;
        EXPECT_EQ(a.getSize(), static_cast<int>(c.expected.size()));
    }
}

TEST(ArrayAttribute, everyDigitSurvivesASaveAndLoad)
{
    ArrayAttribute a;
    // The comparison below is exact, so the text has to carry enough digits to give back the very
    // same double, even for a third, which has no finite decimal form.
    setValues(a, {0.1234567, 1.0 / 3.0, 0.1});
    ArrayAttribute b;
    ASSERT_TRUE(b.loadFromXml(*saved(a)));
    EXPECT_EQ(valuesOf(b), valuesOf(a));
}

TEST(ArrayAttribute, aTokenWithTwoColonsRefusesTheLoadKeepingTheValuesReadBeforeIt)
{
    ArrayAttribute a;
    // The size and the leading 7 are already in place when 2:1:5 stops the load, and the 9 is not
    // reached. A false result therefore does not mean that the array is unchanged.
    EXPECT_FALSE(a.loadFromXml(*element("4", "7,2:1:5,9")));
    EXPECT_EQ(valuesOf(a), (std::vector<double>{7, 0, 0, 0}));
}

TEST(ArrayAttribute, checkedAccessThrowsOutsideTheBuffer)
{
    ArrayAttribute a;
    ArrayAttribute::ScopedWrite write(a);
    EXPECT_EQ(write.getSize(), 16);
    write.set(15, 2.5);
    EXPECT_EQ(write.get(15), 2.5);
    // Valid indices run from 0 to 15. Both the first one past the end and a negative one must
    // throw, for reads as well as writes.
    EXPECT_THROW(write.get(16), std::out_of_range);
    EXPECT_THROW(write.set(-1, 0.0), std::out_of_range);
}

TEST(ArrayAttribute, aSnapshotChangesNothingUntilItCommits)
{
    ArrayAttribute a;
    ArrayAttribute::Snapshot snapshot(a);
    // The resize and the write go to the snapshot's own buffer, so the attribute keeps its size of
    // 16 until commit() puts the new buffer in place as a whole.
    snapshot.resize(3);
    snapshot.set(2, 4.0);
    EXPECT_EQ(a.getSize(), 16);

    snapshot.commit();
    EXPECT_EQ(a.getSize(), 3);
    EXPECT_EQ(valuesOf(a), (std::vector<double>{0, 0, 4}));
    EXPECT_EQ(ArrayAttribute::Reader(a).getSize(), 3);
}

TEST_F(ArrayActions, shrinkingGrowingAndShrinkingInOneMeldUndoesToTheValuesBeforeTheFirstResize)
{
    setValues(array(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    int notified = 0;
    countNotifications(array(), notified);

    auto first = attr::makeSetArraySizeAction(accessor, 5);
    ASSERT_TRUE(first->perform());
    auto second = attr::makeSetArraySizeAction(accessor, 8);
    ASSERT_TRUE(second->perform());
    auto third = attr::makeSetArraySizeAction(accessor, 6);
    ASSERT_TRUE(third->perform());

    ASSERT_TRUE(first->canMeldWith(second.get()));
    first->meldWith(second.get());
    first->meldWith(third.get());
    // Shrinking to 5 drops 6 to 10, growing to 8 adds three zeros, and shrinking to 6 keeps one of
    // them.
    EXPECT_EQ(valuesOf(array()), (std::vector<double>{1, 2, 3, 4, 5, 0}));

    ASSERT_TRUE(first->undo());
    EXPECT_EQ(valuesOf(array()), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));

    ASSERT_TRUE(first->perform());
    // Resizing the ten original values straight to 6 would end in 6, not 0. The melded action must
    // therefore remember that the array was down to 5 in between, not just its final size.
    EXPECT_EQ(valuesOf(array()), (std::vector<double>{1, 2, 3, 4, 5, 0}));
    // Three performs, one undo and one repeated perform notify once each. Melding does not notify,
    // and setValues() ran before the counting began.
    EXPECT_EQ(notified, 5);
}

TEST_F(ArrayActions, growingByOneAndShrinkingBackInOneMeldUndoesToTheOriginalSize)
{
    auto grow = attr::makeSetArraySizeAction(accessor, 17);
    grow->perform();
    auto shrink = attr::makeSetArraySizeAction(accessor, 16);
    shrink->perform();
    // The melded action starts and ends at 16, so its undo has no net size change to make, and the
    // number of values must still agree with the size.
    grow->meldWith(shrink.get());

    grow->undo();
    EXPECT_EQ(array().getSize(), 16);
    EXPECT_EQ(valuesOf(array()).size(), 16u);
}

TEST_F(ArrayActions, valueActionsOnOneIndexMeldIntoOneEntry)
{
    auto first = attr::makeSetArrayValueAction(accessor, {{3, 1.0}});
    first->perform();
    // Index 3 appears in both actions and index 4 only here. After melding, index 3 goes from 0 to
    // 2, so undo gives 0 and not the 1.0 in between, while index 4 joins as a new entry.
    auto second = attr::makeSetArrayValueAction(accessor, {{3, 2.0}, {4, 5.0}});
    second->perform();

    ASSERT_TRUE(first->canMeldWith(second.get()));
    first->meldWith(second.get());

    first->undo();
    EXPECT_EQ(valuesOf(array()), std::vector<double>(16, 0.0));
    first->perform();
    EXPECT_EQ(valuesOf(array())[3], 2.0);
    EXPECT_EQ(valuesOf(array())[4], 5.0);
}

TEST_F(ArrayActions, aValueActionThatChangesNothingStillNotifies)
{
    int notified = 0;
    countNotifications(array(), notified);

    // Writing zeros over zeros still counts as an edit: perform and undo each return true and
    // notify once, which makes two.
    auto action = attr::makeSetArrayValueAction(accessor, {{0, 0.0}, {1, 0.0}});
    EXPECT_TRUE(action->perform());
    EXPECT_TRUE(action->undo());
    EXPECT_EQ(valuesOf(array()), std::vector<double>(16, 0.0));
    EXPECT_EQ(notified, 2);
}

TEST_F(ArrayActions, actionsReachTheAttributeOfARecreatedOwnerAndThrowWhileItIsGone)
{
    auto action = attr::makeSetArrayValueAction(accessor, {{0, 9.0}});
    action->perform();

    // The old array stays alive in this local, so the exception comes from the accessor finding an
    // empty slot, not from a destroyed array.
    auto gone = std::move(*slot);
    EXPECT_THROW(action->undo(), std::bad_cast);

    *slot = std::make_unique<ArrayAttribute>();
    // Filling the new array with 9.0 makes the 0.0 at index 0 proof that undo wrote to this
    // object.
    setValues(array(), std::vector<double>(16, 9.0));
    EXPECT_TRUE(action->undo());
    EXPECT_EQ(valuesOf(array())[0], 0.0);
}

TEST_F(ArrayActions, actionsOnDifferentArraysOrOfDifferentKindsDoNotMeld)
{
    auto otherSlot = std::make_shared<std::unique_ptr<ArrayAttribute>>(std::make_unique<ArrayAttribute>());
    auto otherAccessor = std::make_shared<SlotAccessor<ArrayAttribute>>(otherSlot);

    // These two actions carry the same index and value, so only the slots behind their accessors
    // tell them apart.
    auto here = attr::makeSetArrayValueAction(accessor, {{0, 1.0}});
    auto there = attr::makeSetArrayValueAction(otherAccessor, {{0, 1.0}});
    auto resize = attr::makeSetArraySizeAction(accessor, 4);

    EXPECT_FALSE(here->canMeldWith(there.get()));
    EXPECT_FALSE(here->canMeldWith(resize.get()));
    EXPECT_FALSE(here->canMeldWith(nullptr));
}

TEST_F(ArrayActions, sizesAreHeldInsideTheRangeADocumentMayHold)
{
    struct Case
    {
        int requested, stored;
    };

    for (auto c :
         std::vector<Case>{{-5, 0}, {0, 0}, {3, 3}, {ArrayAttribute::maxSize + 1, ArrayAttribute::maxSize}})
    {
        auto action = attr::makeSetArraySizeAction(accessor, c.requested);
        action->perform();
        EXPECT_EQ(array().getSize(), c.stored) << c.requested;
        // The cases share one array, so this undo also brings it back to 16 for the next one. A
        // request of -5 is stored as 0, and one above maxSize as maxSize.
        action->undo();
        EXPECT_EQ(array().getSize(), 16) << c.requested;
    }
}
