/*
 * Drives a table and a template operator through their inlets and compares the sent values and
 * console errors as one string. The table tests start from four known elements, then read, write
 * or highlight them through inlets, or change them through sinks made from a tag. A sink's change
 * is signalled only when the operator ticks. The template tests fill placeholder slots first and
 * then call, because the value is built from whatever the slots hold at that moment.
 */
#include "FlowRig.h"

#include "mappings/base/BooleanResponse.h"
#include "mappings/base/NumericResponse.h"
#include "mappings/base/Range.h"
#include "operators/panel/TableOperator.h"
#include "operators/panel/TemplateOperator.h"
#include "values/attributes/ArrayAttribute.h"
#include "values/attributes/TypedAttributes.h"

#include <gtest/gtest.h>

namespace
{

/** Elements 10, 20, 30, 40 in a numeric table of four. */
TableOperator& makeTableOfFour(optest::FlowRig& rig, int wrapping)
{
    auto& table = dynamic_cast<TableOperator&>(rig.make(TableOperator::numericTypeId));
    // Elements are changed in a snapshot, and commit() hands the finished array to the table.
    attr::ArrayAttribute::Snapshot elements(table.getBuffer());
    elements.resize(4);
    for (int k = 0; k < 4; ++k)
        elements.set(k, 10.0 * (k + 1));
    elements.commit();
    // 0 refuses an index outside the table, 1 wraps around, 2 mirrors at the ends and 3 stops at
    // the nearest end.
    table.getWrapping().setValue(wrapping);
    return table;
}

// Builds the address of one table element: the module's id, the element row and the step, which is
// an index given as text.
controller::Tag elementTag(int id, const juce::String& step)
{
    controller::Tag tag;
    tag.setString("OwnerId", "module-" + juce::String(id));
    tag.setString("Type", "rowStep");
    tag.setString("Row", "element");
    tag.setString("Step", step);
    return tag;
}

} // namespace

// With four elements, index 4 wraps to 0 in mode 1, mirrors to 3 in mode 2, where the end element
// repeats, and index 5 mirrors to 2. In mode 0 one bad index refuses a whole list, while mode 1
// turns 7 into 3. A "!" reads the entire table.
TEST(TableOperator, ReadsMapIndicesOutsideTheTableByItsWrappingMode)
{
    struct Case
    {
        int wrapping;
        const char* request;
        std::string expected;
    };
    const Case cases[] = {
        {0, "2", "0:30.0"},
        {0, "4", " ! invalid index"},
        {1, "4", "0:10.0"},
        {1, "-1", "0:40.0"},
        {2, "4", "0:40.0"},
        {2, "5", "0:30.0"},
        {3, "9", "0:40.0"},
        {3, "-2", "0:10.0"},
        {0, "[0, 7]", " ! invalid index"},
        {1, "[0, 7]", "0:[10.0, 40.0]"},
        {0, "!", "0:[10.0, 20.0, 30.0, 40.0]"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.wrapping) + " " + c.request);
        optest::FlowRig rig;
        auto& table = makeTableOfFour(rig, c.wrapping);
        rig.feed(table, 2, c.request);
        EXPECT_EQ(rig.outcome(), c.expected);
    }
}

TEST(TableOperator, AnEmptyTableOrOneWithoutCableRefusesOrIgnoresReads)
{
    optest::FlowRig rig;
    // Mode 3 normally clamps every index, but an empty table has no element to clamp to, so reads
    // must fail all the same.
    auto& empty = makeTableOfFour(rig, 3);
    {
        attr::ArrayAttribute::Snapshot elements(empty.getBuffer());
        elements.resize(0);
        elements.commit();
    }
    for (const char* request : {"0", "[1]"})
    {
        EXPECT_FALSE(rig.feed(empty, 2, request));
        EXPECT_EQ(rig.outcome(), " ! invalid index");
    }

    // With no cable attached the read is accepted and ends quietly: index 99 raises no error.
    auto& unwired = rig.makeBare(TableOperator::numericTypeId);
    EXPECT_TRUE(rig.feed(unwired, 2, "99"));
    EXPECT_EQ(rig.outcome(), "");
}

TEST(TableOperator, WritesSnapIntoTheRangeAndStopAtTheFirstIndexOutside)
{
    optest::FlowRig rig;
    auto& table = makeTableOfFour(rig, 0);
    // A pair is an index and a value. 55.55 is stored as 56 because the range works in whole
    // steps.
    EXPECT_TRUE(rig.feed(table, 0, "(2, 55.55)"));
    rig.feed(table, 2, "2");
    EXPECT_EQ(rig.outcome(), "0:56.0");

    // A list is written from index 0 on. The four values that fit stay written although the fifth
    // fails and the call returns false.
    EXPECT_FALSE(rig.feed(table, 0, "[1, 2, 3, 4, 5]"));
    rig.feed(table, 2, "!");
    EXPECT_EQ(rig.outcome(), "0:[1.0, 2.0, 3.0, 4.0] ! index out of range");
}

// The string 'x' is stored as true, and index 3, which was not written, reads as false.
TEST(TableOperator, ABooleanTableReadsElementsAboveZeroAsTrue)
{
    optest::FlowRig rig;
    auto& table = dynamic_cast<TableOperator&>(rig.make(TableOperator::booleanTypeId));
    EXPECT_EQ(table.getBuffer().getSize(), 16);
    EXPECT_EQ(table.getRange().getRange().maximum, 1.0);
    rig.feed(table, 0, "[true, false, 'x']");
    rig.feed(table, 2, "[0, 1, 2, 3]");
    EXPECT_EQ(rig.outcome(), "0:[true, false, true, false]");
}

// -1 stands for no highlighted step, and undefined on the inlet brings it back.
TEST(TableOperator, TheHighlightFollowsTheHighlightedStepInlet)
{
    optest::FlowRig rig;
    auto& table = makeTableOfFour(rig, 0);
    EXPECT_EQ(table.getHighlightedStep(), -1);
    rig.feed(table, 1, "3");
    EXPECT_EQ(table.getHighlightedStep(), 3);
    rig.feed(table, 1, "undefined");
    EXPECT_EQ(table.getHighlightedStep(), -1);
}

TEST(TableOperator, ElementSinksWriteInsideTheArrayOnlyAndSignalAChange)
{
    optest::FlowRig rig;
    auto& table = makeTableOfFour(rig, 0);
    auto inside = table.getSinkProvider()->createSink(elementTag(table.getId(), "1"));
    // An index past the end still gets a sink, whereas a negative one gets none.
    auto beyond = table.getSinkProvider()->createSink(elementTag(table.getId(), "9"));
    ASSERT_NE(inside, nullptr);
    ASSERT_NE(beyond, nullptr);
    EXPECT_EQ(table.getSinkProvider()->createSink(elementTag(table.getId(), "-1")), nullptr);
    EXPECT_TRUE(inside->supportsResponse(controller::ResponseType::numeric));
    EXPECT_FALSE(inside->supportsResponse(controller::ResponseType::boolean));

    auto& far = dynamic_cast<controller::NumericResponse&>(*beyond);
    // Beyond the end the sink reads 0, and its write is dropped without a signal at the next tick.
    EXPECT_EQ(far.getValue(), 0.0);
    far.setValue(77.0, rig.state);
    table.runTick(rig.state);
    EXPECT_EQ(rig.outcome(), "");

    // 62.4 snaps to 62, and the tick reports the change on outlet 1 before the read sends the
    // elements on outlet 0.
    dynamic_cast<controller::NumericResponse&>(*inside).setValue(62.4, rig.state);
    table.runTick(rig.state);
    rig.feed(table, 2, "!");
    EXPECT_EQ(rig.outcome(), "1:signal | 0:[10.0, 62.0, 30.0, 40.0]");

    optest::FlowRig booleans;
    auto& onOff = dynamic_cast<TableOperator&>(booleans.make(TableOperator::booleanTypeId));
    // The boolean table has 16 elements, so step 20 lies outside: the state stays false after it
    // is set to true.
    auto step = onOff.getSinkProvider()->createSink(elementTag(onOff.getId(), "20"));
    auto& state = dynamic_cast<controller::BooleanResponse&>(*step);
    EXPECT_FALSE(state.getState());
    state.setState(true, booleans.state);
    EXPECT_FALSE(state.getState());
}

// The call inlet is listed last but receives as index 0, so placeholder $k is fed at index k + 1:
// here 60 fills $0 and 100 fills $1. A slot not yet fed gives undefined, and a call does not use
// up the slots.
TEST(TemplateOperator, BuildsItsValueFromThePlaceholdersOnCall)
{
    optest::FlowRig rig;
    auto& op = dynamic_cast<TemplateOperator&>(rig.make(TemplateOperator::typeId));
    op.getNumInlets().setValue(2);
    ASSERT_EQ(op.getInlets()->size(), 3);
    EXPECT_EQ(op.getInlets()->getName(0), "$0");
    EXPECT_EQ(op.getInlets()->getName(1), "$1");
    EXPECT_EQ(op.getInlets()->getName(2), "call");

    op.getValueText().setValue("('noteon', $0, $1)");
    rig.feed(op, 0, "!");
    rig.feed(op, 1, "60");
    rig.feed(op, 2, "100");
    rig.feed(op, 0, "!");
    rig.feed(op, 0, "!");
    EXPECT_EQ(rig.outcome(),
              "0:('noteon', undefined, undefined) | 0:('noteon', 60, 100) | 0:('noteon', 60, 100)");

    // An empty text leaves nothing to build, so the call fails with an error and sends nothing.
    op.getValueText().setValue("");
    EXPECT_FALSE(rig.feed(op, 0, "!"));
    EXPECT_EQ(rig.outcome(), " ! template has no value");
}

// The 5 fed to $2 outlives the drop from three placeholders to one, so the first call still finds
// it. Only the reset forgets it.
TEST(TemplateOperator, LoweringTheInletCountKeepsTheSlotsUntilTheRunStateIsReset)
{
    optest::FlowRig rig;
    auto& op = dynamic_cast<TemplateOperator&>(rig.make(TemplateOperator::typeId));
    op.getNumInlets().setValue(3);
    op.getValueText().setValue("[$2]");
    rig.feed(op, 3, "5");
    op.getNumInlets().setValue(1);
    EXPECT_EQ(op.getInlets()->size(), 2);
    rig.feed(op, 0, "!");
    op.resetRunState();
    rig.feed(op, 0, "!");
    EXPECT_EQ(rig.outcome(), "0:[5] | 0:[undefined]");
}
