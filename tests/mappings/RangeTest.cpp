/*
 * Checks the range attribute with its minimum, maximum and interval: its setters, its XML form,
 * its effect on the values of a row, and undoable edits of one member. Accessors find a range by
 * operator id and attribute name, so edits made through them still work after the operator has
 * been removed and created again. A counting notifier shows when a change is announced.
 */
#include "MappingsTestSupport.h"

#include "foundation/undo/MeldableAction.h"
#include "mappings/base/Range.h"
#include "values/attributes/OperatorAttributeAccessorFactory.h"
#include "values/attributes/PodAttrBase.h"
#include "values/grids/RowAttr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using controller::Range;
using namespace mappingstest;

namespace
{

// The comparison is exact, so a value that was rounded on its way through XML would fail.
void expectRange(const Range& range, double minimum, double maximum, double interval)
{
    auto values = range.getRange();
    EXPECT_EQ(values.minimum, minimum);
    EXPECT_EQ(values.maximum, maximum);
    EXPECT_EQ(values.interval, interval);
}

} // namespace

TEST(Range, ConstructorKeepsANegativeIntervalButTheSetterStoresZero)
{
    // The constructor takes the interval as given. Negative values and NaN become zero only in the
    // setter.
    Range range(0.0, 10.0, -2.0);
    expectRange(range, 0.0, 10.0, -2.0);

    range.setInterval(-2.0, true);
    EXPECT_EQ(range.getRange().interval, 0.0);

    // The interval is first set to 0.5, so the zero expected below must come from the NaN and not
    // from the call before.
    range.setInterval(0.5, true);
    range.setInterval(std::numeric_limits<double>::quiet_NaN(), true);
    EXPECT_EQ(range.getRange().interval, 0.0);
}

TEST(Range, SetMaximumNotifiesOnlyAnEffectiveChangeWhenAskedTo)
{
    Range range(0.0, 127.0, 1.0);
    int notified = 0;
    range.addNotifier(std::make_unique<CountingNotifier>(notified));

    // The value is already 127, so nothing is announced even though notification is asked for.
    range.setMaximum(127.0, true);
    EXPECT_EQ(notified, 0);

    // The value changes but the flag is false, so the count stays at 0. The next call moves it
    // from 64 to 100 and is the first to count.
    range.setMaximum(64.0, false);
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(range.getRange().maximum, 64.0);

    range.setMaximum(100.0, true);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(range.getRange().maximum, 100.0);
}

TEST(Range, MinimumAboveMaximumIsKeptAsADownwardRange)
{
    Range range(0.0, 1.0, 0.0);
    // For a moment the range is 10 to 1. Neither setter swaps or clamps the ends, so the result is
    // 10 down to 0.
    range.setMinimum(10.0, true);
    range.setMaximum(0.0, true);
    expectRange(range, 10.0, 0.0, 0.0);
}

TEST(Range, SavesMinimumMaximumAndIntervalAsChildrenInThatOrder)
{
    Range range(0.0, 127.0, 1.0);
    juce::XmlElement element("Range");
    range.saveToXml(element);

    // The children are read by position below, so the test must stop if one is missing.
    ASSERT_EQ(element.getNumChildElements(), 3);
    EXPECT_EQ(element.getChildElement(0)->getTagName(), "Minimum");
    EXPECT_EQ(element.getChildElement(1)->getTagName(), "Maximum");
    EXPECT_EQ(element.getChildElement(2)->getTagName(), "Interval");
    // Whole numbers are written without a decimal point.
    EXPECT_EQ(element.getChildElement(0)->getAllSubText(), "0");
    EXPECT_EQ(element.getChildElement(1)->getAllSubText(), "127");
    EXPECT_EQ(element.getChildElement(2)->getAllSubText(), "1");
}

TEST(Range, ReadsBackWhatItWrote)
{
    struct Case
    {
        double minimum, maximum, interval;
    };
    // Besides a plain range, the cases take in negative and fractional ends, a downward range, and
    // ends of very different size.
    const Case cases[] = {{0.0, 127.0, 1.0}, {-1.5, 2.25, 0.25}, {10.0, 0.0, 0.0}, {0.001, 123456.0, 0.5}};

    for (auto& c : cases)
    {
        Range written(c.minimum, c.maximum, c.interval);
        juce::XmlElement element("Range");
        written.saveToXml(element);

        // The starting values occur in none of the cases, so a member that was not loaded would
        // show.
        Range read(5.0, 6.0, 7.0);
        EXPECT_TRUE(read.loadFromXml(element));
        expectRange(read, c.minimum, c.maximum, c.interval);
    }
}

TEST(Range, LoadingMissingChildrenGivesZerosAndStillNotifies)
{
    // The range already holds zeros, so loading changes no value. The single notification below
    // therefore comes from the load itself, unlike the setters, which stay silent when nothing
    // changes.
    Range range(0.0, 0.0, 0.0);
    int notified = 0;
    range.addNotifier(std::make_unique<CountingNotifier>(notified));

    EXPECT_TRUE(range.loadFromXml(juce::XmlElement("Range")));
    expectRange(range, 0.0, 0.0, 0.0);
    EXPECT_EQ(notified, 1);
}

TEST(Range, LoadingANegativeIntervalStoresZero)
{
    Range range(0.0, 1.0, 0.1);
    // Loading follows the setter's rule for the interval, so -2 becomes 0, while 1 and 5 are kept.
    auto element = parse("<Range><Minimum>1</Minimum><Maximum>5</Maximum><Interval>-2</Interval></Range>");
    EXPECT_TRUE(range.loadFromXml(*element));
    expectRange(range, 1.0, 5.0, 0.0);
}

TEST(Range, UnreadableNumbersReadAsZero)
{
    Range range(3.0, 4.0, 1.0);
    // Reading stops at the first character that does not fit: "12x" gives 12, while "abc" and the
    // empty text give 0. None of this makes the load fail.
    auto element = parse("<Range><Minimum>abc</Minimum><Maximum>12x</Maximum><Interval></Interval></Range>");
    EXPECT_TRUE(range.loadFromXml(*element));
    expectRange(range, 0.0, 12.0, 0.0);
}

TEST(Range, RefusesNumbersThatAreNotFiniteAndStaysAsItWas)
{
    // These numbers are too large for a double and read as infinity. Each text spoils a different
    // member. The missing intervals are not the cause, since an absent child reads as zero.
    const char* texts[] = {
        "<Range><Minimum>1e999</Minimum><Maximum>5</Maximum></Range>",
        "<Range><Minimum>0</Minimum><Maximum>-1e999</Maximum></Range>",
        "<Range><Minimum>0</Minimum><Maximum>5</Maximum><Interval>1e400</Interval></Range>"};

    for (auto* text : texts)
    {
        Range range(0.0, 127.0, 1.0);
        int notified = 0;
        range.addNotifier(std::make_unique<CountingNotifier>(notified));

        // A refused load must leave nothing half done: in the second text the minimum is readable,
        // yet no member changes and nobody is notified.
        EXPECT_FALSE(range.loadFromXml(*parse(text))) << text;
        expectRange(range, 0.0, 127.0, 1.0);
        EXPECT_EQ(notified, 0);
    }
}

TEST(Range, ConstrainsTheValuesARowStoresAndReads)
{
    // The row refers to the range and does not copy it, so a later change of the range affects the
    // row.
    Range range(0.0, 127.0, 1.0);
    RowAttr row(2, range, 100.0);

    // With 0 to 127 in steps of 1, 300 is cut to 127, 64.4 snaps to 64, and -5 is raised to 0.
    row.setValue(0, 300.0, Attribute::Notification::dontSend);
    row.setValue(1, 64.4, Attribute::Notification::dontSend);
    row.setValue(2, -5.0, Attribute::Notification::dontSend);
    EXPECT_EQ(row.getValue(0), 127.0);
    EXPECT_EQ(row.getValue(1), 64.0);
    EXPECT_EQ(row.getValue(2), 0.0);

    // No value is set again, yet 127 now reads as 100, so the range is applied on reading too.
    range.setMaximum(100.0, true);
    EXPECT_EQ(row.getValue(0), 100.0);
}

TEST(Range, AFloatRowSnapsToTheInterval)
{
    Range range(0.0, 2.0, 0.5);
    RowAttr row(3, range, 0.0);

    // In steps of 0.5, 0.3 is 0.6 steps and rounds to one step, 0.5. 1.2 is 2.4 steps and rounds
    // to two, 1.0.
    row.setValue(0, 0.3, Attribute::Notification::dontSend);
    row.setValue(1, 1.2, Attribute::Notification::dontSend);
    EXPECT_EQ(row.getValue(0), 0.5);
    EXPECT_EQ(row.getValue(1), 1.0);

    // A zero interval turns snapping off, so the same 1.2 is now kept.
    range.setInterval(0.0, true);
    row.setValue(2, 1.2, Attribute::Notification::dontSend);
    EXPECT_DOUBLE_EQ(row.getValue(2), 1.2);
}

TEST(RangeAccessor, FindsTheRangeOfAReCreatedOperator)
{
    FakePatch patch;
    patch.create(7).add<Range>("range", 0.0, 127.0, 1.0);

    // The accessor holds the patch, the id and the name but no pointer to the range, and looks the
    // range up on each get().
    std::shared_ptr<Accessor<Range>> accessor =
        OperatorAttributeAccessorFactory(patch, 7).create<Range>("range");
    EXPECT_EQ(accessor->get()->getRange().maximum, 127.0);

    patch.remove(7);
    // A lookup that finds nothing throws and does not return null, so callers must be ready for
    // the exception.
    EXPECT_THROW(accessor->get(), std::bad_cast);

    // The addresses are compared, which shows that the accessor reaches the new range and not a
    // remnant of the old one.
    auto& recreated = patch.create(7).add<Range>("range", 0.0, 64.0, 1.0);
    EXPECT_EQ(accessor->get(), &recreated);
}

TEST(RangeAccessor, AnAttributeOfAnotherTypeOrNameIsNotFound)
{
    FakePatch patch;
    auto& op = patch.create(3);
    op.add<AttrDouble>("value", 0.0);
    op.add<Range>("range", 0.0, 1.0, 0.0);

    OperatorAttributeAccessorFactory factory(patch, 3);
    // An attribute of another type, an unknown name and an unknown operator all end in the same
    // exception, so a caller cannot tell them apart.
    EXPECT_THROW(factory.create<Range>("value")->get(), std::bad_cast);
    EXPECT_THROW(factory.create<Range>("missing")->get(), std::bad_cast);
    EXPECT_THROW(OperatorAttributeAccessorFactory(patch, 4).create<Range>("range")->get(), std::bad_cast);
}

TEST(RangeMemberEdit, PerformsUndoesAndReachesAReCreatedOperator)
{
    FakePatch patch;
    patch.create(7).add<Range>("range", 0.0, 127.0, 1.0);
    std::shared_ptr<Accessor<Range>> accessor =
        OperatorAttributeAccessorFactory(patch, 7).create<Range>("range");

    // The action keeps the accessor and the member to set, so it looks the range up again whenever
    // it is performed or undone.
    auto action = controller::makeSetMemberAction(accessor, Range::maximum, 100.0);
    EXPECT_TRUE(action->perform());
    EXPECT_EQ(accessor->get()->getRange().maximum, 100.0);

    patch.remove(7);
    // The failed undo does not use the action up: the same action is undone with success below.
    EXPECT_THROW(action->undo(), std::bad_cast);

    // The new range starts at 100, as the edit had left the old one. Undo then writes the
    // remembered 127, which is a real change and so notifies once.
    auto& recreated = patch.create(7).add<Range>("range", 0.0, 100.0, 1.0);
    int notified = 0;
    recreated.addNotifier(std::make_unique<CountingNotifier>(notified));
    EXPECT_TRUE(action->undo());
    EXPECT_EQ(recreated.getRange().maximum, 127.0);
    EXPECT_EQ(notified, 1);
}

TEST(RangeMemberEdit, AnIntervalEditStoresZeroForANegativeValue)
{
    FakePatch patch;
    auto& range = patch.create(1).add<Range>("range", 0.0, 10.0, 1.0);
    // The setter turns -3 into 0, and undo brings back the 1 from before the edit, not a value
    // derived from -3.
    auto action = controller::makeSetMemberAction(
        OperatorAttributeAccessorFactory(patch, 1).create<Range>("range"), Range::interval, -3.0);
    action->perform();
    EXPECT_EQ(range.getRange().interval, 0.0);
    action->undo();
    EXPECT_EQ(range.getRange().interval, 1.0);
}

TEST(RangeMemberEdit, MeldsOnlyEditsOfTheSameMemberOfTheSameRange)
{
    FakePatch patch;
    auto& op = patch.create(1);
    auto& range = op.add<Range>("range", 0.0, 10.0, 1.0);
    // This range holds the same numbers as the first, so only its name can keep the two apart when
    // melding.
    op.add<Range>("other", 0.0, 10.0, 1.0);
    OperatorAttributeAccessorFactory factory(patch, 1);

    auto first = controller::makeSetMemberAction(factory.create<Range>("range"), Range::maximum, 20.0);
    auto sameMember = controller::makeSetMemberAction(factory.create<Range>("range"), Range::maximum, 30.0);
    auto otherMember = controller::makeSetMemberAction(factory.create<Range>("range"), Range::minimum, 1.0);
    auto otherRange = controller::makeSetMemberAction(factory.create<Range>("other"), Range::maximum, 30.0);

    auto* meldable = first->asMeldable();
    ASSERT_NE(meldable, nullptr);
    // A different new value, 30 against 20, does not stop melding. A different member or a
    // different range does.
    EXPECT_TRUE(meldable->canMeldWith(sameMember->asMeldable()));
    EXPECT_FALSE(meldable->canMeldWith(otherMember->asMeldable()));
    EXPECT_FALSE(meldable->canMeldWith(otherRange->asMeldable()));

    // The maximum goes from 10 to 20 to 30. After melding, the first action spans both edits: its
    // undo returns straight to 10, and performing it again gives 30, so 20 is never seen as a step
    // of its own.
    first->perform();
    sameMember->perform();
    meldable->meldWith(sameMember->asMeldable());
    first->undo();
    EXPECT_EQ(range.getRange().maximum, 10.0);
    first->perform();
    EXPECT_EQ(range.getRange().maximum, 30.0);
}
