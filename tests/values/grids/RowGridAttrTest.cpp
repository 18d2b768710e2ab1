/*
 * Checks how the values of steps are stored, written as run-length text, read back and copied into
 * caches. The helpers pass text through an XML element, so most save and load tests compare plain
 * strings such as "4:100,64,11:100". Rows and grids carry a change counter that moves on an edit
 * or a completed load, and the caches rely on it to decide whether the next update has to copy. A
 * row keeps reading the range object it was given, so each test declares the range before the row
 * and lets it live longer.
 */
#include "values/grids/GridAttr.h"
#include "values/grids/GridCache.h"
#include "values/grids/RowAttr.h"
#include "values/grids/RowCache.h"
#include "values/grids/SubGridAttrWriter.h"
#include "values/grids/SubRowAttrWriter.h"
#include "values/attributes/TypedAttributes.h"

#include "AttributeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

juce::String savedText(const RowAttr& row, int steps)
{
    juce::XmlElement e("velocity");
    row.saveSteps(e, steps);
    return e.getAllSubText();
}

// Passes on the result of loadFromXml, so a test can tell refused text from accepted text. The
// element's own name plays no part in these tests.
bool loadText(PersistableAttribute& a, const juce::String& text)
{
    juce::XmlElement e("row");
    e.addTextElement(text);
    return a.loadFromXml(e);
}

// The order of the texts matters: the first Subrow child fills row 0 of a grid, the second row 1.
std::unique_ptr<juce::XmlElement> subrows(std::initializer_list<const char*> texts)
{
    auto e = std::make_unique<juce::XmlElement>("cells");
    for (auto* t : texts)
        e->createNewChildElement("Subrow")->addTextElement(t);
    return e;
}

} // namespace

TEST(StepValues, eachStorageKindConvertsAsItsWidthAllows)
{
    struct Case
    {
        int kind;
        double written;
        double read;
    };

    // Kind 0 holds one bit, so anything but zero, NaN included, reads as 1. Kinds 1 and 2 drop the
    // fraction and keep the low eight bits: 200 reads as 200 - 256 = -56 in the signed kind, while
    // 256 reads as 0 and -1 as 255 in the unsigned one. NaN and 1e300 have no integer to wrap and
    // read as 0. Kind 3 keeps the double unchanged.
    for (auto c : std::vector<Case>{{0, 0.0, 0.0},
                                    {0, 0.2, 1.0},
                                    {0, std::nan(""), 1.0},
                                    {7, -3.0, 1.0},
                                    {1, -5.7, -5.0},
                                    {1, 200.0, -56.0},
                                    {2, 255.9, 255.0},
                                    {2, 256.0, 0.0},
                                    {2, -1.0, 255.0},
                                    {2, std::nan(""), 0.0},
                                    {2, 1e300, 0.0},
                                    {3, 0.123456789, 0.123456789}})
    {
        StepValues v(c.kind, 0.0, 16);
        v.set(9, c.written);
        EXPECT_EQ(v.get(9), c.read) << "kind " << c.kind << " value " << c.written;
        // The neighbouring step must keep its fill value; for kind 0, steps 8 and 9 share a byte,
        // so a careless bit write would show here.
        EXPECT_EQ(v.get(8), 0.0);
    }
}

TEST(StepValues, buffersAreSizedByKindAndCopiesAreIndependent)
{
    // At one bit a step, 1024 steps take 1024 / 8 = 128 bytes, and 13 steps round up to 2. Kind 1
    // takes one byte a step and kind 3 takes eight.
    EXPECT_EQ(StepValues(0, 0, 1024).getBufferSize(), 128);
    EXPECT_EQ(StepValues(1, 0, 1024).getBufferSize(), 1024);
    EXPECT_EQ(StepValues(3, 0, 1024).getBufferSize(), 8192);
    EXPECT_EQ(StepValues(0, 0, 13).getBufferSize(), 2);

    StepValues a(3, 1.5, 8);
    auto b = a;
    b.set(2, 4.0);
    // The end of the range is exclusive: only step 2 differs, so steps 0 to 1 compare equal and
    // adding step 2 breaks the equality.
    EXPECT_TRUE(a.equalRange(b, 0, 2));
    EXPECT_FALSE(a.equalRange(b, 0, 3));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a.getData()) % 16, 0u);

    // NaN is unequal to itself, so a range holding one differs even when the object is compared
    // with itself. Code that skips work on equality will therefore redo it for such a range.
    a.set(5, std::nan(""));
    EXPECT_FALSE(a.equalRange(a, 5, 6));
}

TEST(RowAttr, runLengthTextRoundTripsExactly)
{
    FixedRange range(0, 127, 1);
    RowAttr row(2, range, 100);
    row.setValue(4, 64);
    // Steps 0 to 3 form a run of four, step 4 stands alone without a length, and the remaining 16
    // - 5 = 11 steps form the last run.
    EXPECT_EQ(savedText(row, 16), "4:100,64,11:100");

    // Filled with 0 rather than 100, so matching text can only come from the load.
    RowAttr other(2, range, 0);
    ASSERT_TRUE(loadText(other, "4:100,64,11:100"));
    EXPECT_EQ(savedText(other, 16), "4:100,64,11:100");

    RowAttr flat(2, range, 100);
    EXPECT_EQ(savedText(flat, 16), "16:100");
    EXPECT_EQ(savedText(flat, 1024), "1024:100");
}

TEST(RowAttr, alternatingStepsWriteOneTokenEach)
{
    FixedRange range(0, 1, 0);
    RowAttr row(0, range, 0);
    for (int i = 0; i < 6; i += 2)
        row.setValue(i, 1);
    EXPECT_EQ(savedText(row, 6), "1,0,1,0,1,0");
}

TEST(RowAttr, valuesAreClampedAndSnappedToTheRangeWhenStoredAndWhenRead)
{
    struct Case
    {
        double min, max, interval, written, read;
    };

    // Values are clamped to the limits and snapped to the nearest multiple of the interval: 64.4
    // goes down to 64, 64.6 up to 65, and 0.3 becomes 0.5 at an interval of 0.5. An interval of 0
    // turns snapping off, so 0.3 stays.
    for (auto c : std::vector<Case>{{0, 127, 1, 300, 127},
                                    {0, 127, 1, -4, 0},
                                    {0, 127, 1, 64.4, 64},
                                    {0, 127, 1, 64.6, 65},
                                    {-1, 1, 0.5, 0.3, 0.5},
                                    {-1, 1, 0, 0.3, 0.3}})
    {
        FixedRange range(c.min, c.max, c.interval);
        RowAttr row(3, range, 0);
        row.setValue(7, c.written);
        EXPECT_DOUBLE_EQ(row.getValue(7), c.read) << c.written;
    }

    FixedRange range(0, 127, 1);
    RowAttr row(2, range, 100);
    // The row looks at the caller's range again on each read: the stored 100 now reads as 50
    // although nobody wrote to the row.
    range.values.maximum = 50;
    EXPECT_EQ(row.getValue(0), 50);
}

TEST(RowAttr, loadingReadsRunsWithinTheRowAndTheRange)
{
    struct Case
    {
        const char* text;
        int step;
        double value;
    };

    FixedRange range(0, 127, 1);
    // A run of length 0 writes nothing, so in "0:5,7" the 7 lands on step 0. Runs longer than the
    // row stop at its last step, 1023, and the largest int as a length must not overflow the
    // position or let the 5 after it land anywhere. Empty or non-numeric values read as 0, and
    // loaded values pass through the same clamping and snapping as set ones.
    for (auto c : std::vector<Case>{{"0:5,7", 0, 7},
                                    {"0:5,7", 1, 1},
                                    {"2000:3", 1023, 3},
                                    {"300", 0, 127},
                                    {"64.4", 0, 64},
                                    {",9", 0, 0},
                                    {"x", 0, 0},
                                    {"2147483647:2,5", 1023, 2}})
    {
        RowAttr row(2, range, 1);
        ASSERT_TRUE(loadText(row, c.text)) << c.text;
        EXPECT_EQ(row.getValue(c.step), c.value) << c.text;
    }
}

TEST(RowAttr, aTokenWithTwoColonsRefusesTheLoadWithoutMovingTheCounterOrNotifying)
{
    FixedRange range(0, 127, 1);
    RowAttr row(2, range, 1);
    int notified = 0;
    countNotifications(row, notified);
    auto counter = row.getChangeCount();

    // The 9 before the bad token has already been stored when the load is refused. The row is
    // changed in part, yet its counter stands still, so a caller can't take false to mean that
    // nothing was written.
    EXPECT_FALSE(loadText(row, "9,3:1:2"));
    EXPECT_EQ(row.getValue(0), 9);
    EXPECT_EQ(row.getChangeCount(), counter);
    EXPECT_EQ(notified, 0);

    EXPECT_TRUE(loadText(row, "5"));
    EXPECT_NE(row.getChangeCount(), counter);
    EXPECT_EQ(notified, 1);
}

TEST(RowAttr, settingAnUnchangedValueNeitherCountsNorNotifies)
{
    FixedRange range(0, 127, 1);
    RowAttr row(2, range, 100);
    int notified = 0;
    countNotifications(row, notified);
    auto counter = row.getChangeCount();

    row.setValue(3, 100);
    // 100.2 snaps to 100 before it is compared with the stored value, so this counts as no change.
    row.setValue(3, 100.2);
    EXPECT_EQ(row.getChangeCount(), counter);
    // Suppressing the notification still moves the counter; otherwise caches would miss silent
    // edits.
    row.setValue(3, 90, Attribute::Notification::dontSend);
    EXPECT_EQ(row.getChangeCount(), counter + 1);
    EXPECT_EQ(notified, 0);
    row.setValue(3, 91);
    EXPECT_EQ(notified, 1);
}

TEST(RowCache, copiesOnlyAfterTheChangeCounterMoves)
{
    FixedRange range(0, 127, 1);
    RowAttr row(2, range, 100);
    RowCache cache(2);

    EXPECT_TRUE(cache.update(row, 16));
    EXPECT_FALSE(cache.update(row, 16));
    // Sixteen steps are already held, so asking for fewer needs no copy and leaves the copied
    // count at 16.
    EXPECT_FALSE(cache.update(row, 8));
    EXPECT_EQ(cache.getNumStepsCopied(), 16);

    row.setValue(2, 5);
    // The cache holds its own copy, so an edit stays invisible until the next update.
    EXPECT_EQ(cache.getData()[2], 100);
    EXPECT_TRUE(cache.update(row, 16));
    EXPECT_EQ(cache.getData()[2], 5);

    // The counter has not moved here; asking for more steps than were copied is enough to force a
    // copy.
    EXPECT_TRUE(cache.update(row, 32));
    EXPECT_EQ(cache.getNumStepsCopied(), 32);
    EXPECT_EQ(StepValues::readStep(cache.getData(), 2, 31), 100);

    // Switching to another row copies again even though only 4 steps are wanted and 32 are held.
    RowAttr other(2, range, 7);
    EXPECT_TRUE(cache.update(other, 4));
    EXPECT_EQ(cache.getData()[0], 7);
}

TEST(RowCache, aBitRowOfThirtyTwoStepsIsWholeAfterOneUpdate)
{
    FixedRange range(0, 1, 0);
    RowAttr row(0, range, 0);
    row.setValue(0, 1);
    row.setValue(31, 1);
    RowCache cache(0);
    cache.update(row, 32);

    // The first and last bits are set and one between them is clear, so a copy that loses part of
    // the 32-bit span fails here.
    EXPECT_EQ(StepValues::readStep(cache.getData(), 0, 0), 1.0);
    EXPECT_EQ(StepValues::readStep(cache.getData(), 0, 30), 0.0);
    EXPECT_EQ(StepValues::readStep(cache.getData(), 0, 31), 1.0);
}

TEST(RowCache, aLoadMakesTheNextUpdateCopyEverythingAgain)
{
    FixedRange range(0, 127, 1);
    RowAttr row(1, range, 0);
    RowCache cache(1);
    cache.update(row, 1024);

    ASSERT_TRUE(loadText(row, "1024:-3"));
    // The range starts at 0, so -3 is clamped to the 0 the row already held. The load still moves
    // the counter, and the cache copies without comparing values.
    EXPECT_TRUE(cache.update(row, 1024));
    EXPECT_EQ(StepValues::readStep(cache.getData(), 1, 1023), 0.0);

    FixedRange negative(-64, 63, 1);
    RowAttr signedRow(1, negative, 0);
    ASSERT_TRUE(loadText(signedRow, "1024:-3"));
    cache.update(signedRow, 1024);
    EXPECT_EQ(StepValues::readStep(cache.getData(), 1, 1023), -3.0);
}

TEST(GridAttr, subrowsRoundTripAsRunsOfOnesAndZeros)
{
    GridAttr grid(nullptr, 2);
    for (int s = 0; s < 3; ++s)
        grid.setCell(0, s, true);
    grid.setCell(1, 15, true);

    juce::XmlElement e("cells");
    // The temporary step count lives until the end of this statement, which is why write is called
    // within it.
    SubGridAttrWriter(grid, AttrInt(16)).write(grid, e);
    ASSERT_EQ(e.getNumChildElements(), 2);
    EXPECT_EQ(e.getChildElement(0)->getAllSubText(), "3:1,13:0");
    EXPECT_EQ(e.getChildElement(1)->getAllSubText(), "15:0,1");

    GridAttr loaded(nullptr, 2);
    ASSERT_TRUE(loaded.loadFromXml(e));
    EXPECT_TRUE(loaded.copyBits(16).equalRange(grid.copyBits(16), 0, 16));
}

TEST(GridAttr, anyCellTextOtherThanZeroIsOnAndOtherChildrenArePassedOver)
{
    GridAttr grid(nullptr, 3);
    // A cell is off only for the text "0". In the second row, "true" and the empty part between
    // the commas both switch their cells on.
    auto e = subrows({"2:1,x", "0,true,,0"});
    // Placed in front, this child would push both rows down by one if children were counted
    // without looking at their names.
    e->insertChildElement(new juce::XmlElement("Other"), 0);

    ASSERT_TRUE(grid.loadFromXml(*e));
    EXPECT_TRUE(grid.getCell(0, 0) && grid.getCell(0, 1) && grid.getCell(0, 2));
    EXPECT_FALSE(grid.getCell(0, 3));
    EXPECT_FALSE(grid.getCell(1, 0));
    EXPECT_TRUE(grid.getCell(1, 1) && grid.getCell(1, 2));
    EXPECT_FALSE(grid.getCell(1, 3));
}

TEST(GridAttr, aTokenWithTwoColonsRefusesTheLoad)
{
    GridAttr grid(nullptr, 2);
    EXPECT_FALSE(grid.loadFromXml(*subrows({"1", "2:1:0"})));
    EXPECT_THROW(GridAttr(nullptr, 0), std::invalid_argument);
}

TEST(GridAttr, clearingAStepCountsOnlyWhenACellWasSet)
{
    GridAttr grid(nullptr, 8);
    int notified = 0;
    countNotifications(grid, notified);
    auto counter = grid.getChangeCount();

    // Clearing an empty step changes nothing, and neither does the repeated setCell below. That
    // leaves one set and one clear, hence counter + 2 and two notifications.
    grid.clearStep(5);
    EXPECT_EQ(grid.getChangeCount(), counter);
    grid.setCell(3, 5, true);
    grid.setCell(3, 5, true);
    grid.clearStep(5);
    EXPECT_FALSE(grid.getCell(3, 5));
    EXPECT_EQ(grid.getChangeCount(), counter + 2);
    EXPECT_EQ(notified, 2);
}

TEST(GridCache, copiesOnlyAfterTheChangeCounterMoves)
{
    GridAttr grid(nullptr, 8);
    GridCache cache(8);
    EXPECT_TRUE(cache.update(grid, 16));
    EXPECT_FALSE(cache.update(grid, 16));

    grid.setCell(7, 15, true);
    EXPECT_FALSE(GridBits::readCell(cache.getData(), 8, 7, 15));
    EXPECT_TRUE(cache.update(grid, 16));
    EXPECT_TRUE(GridBits::readCell(cache.getData(), 8, 7, 15));

    // The second argument of update is a count, so reaching step 40 takes 41.
    grid.setCell(0, 40, true);
    EXPECT_TRUE(cache.update(grid, 41));
    EXPECT_TRUE(GridBits::readCell(cache.getData(), 8, 0, 40));
}

TEST(SubRowAttrWriter, writesAsManyStepsAsTheStepCountHoldsAtSaveTime)
{
    FixedRange range(0, 127, 1);
    RowAttr row(2, range, 100);
    CnAttrInt steps(16, 1, 1024);
    SubRowAttrWriter writer(row, steps);
    EXPECT_TRUE(writer.isActive(row));

    juce::XmlElement e("velocity");
    writer.write(row, e);
    EXPECT_EQ(e.getAllSubText(), "16:100");

    // The writer reads the step count at each write, so the same writer now produces a shorter
    // run.
    steps.setValue(4);
    juce::XmlElement f("velocity");
    writer.write(row, f);
    EXPECT_EQ(f.getAllSubText(), "4:100");
}

TEST(RowCache, aNewRowAtTheAddressOfAFreedOneIsCopiedAgain)
{
    FixedRange range(0, 127, 1);
    // Raw storage lets the test build two rows at one address for certain. Placement new does not
    // arrange destruction, so each destructor is called by hand.
    alignas(RowAttr) unsigned char storage[sizeof(RowAttr)];
    RowCache cache(2);

    auto* first = new (storage) RowAttr(2, range, 10);
    cache.update(*first, 16);
    first->~RowAttr();

    auto* second = new (storage) RowAttr(2, range, 20);
    // The second row has the first one's address and, being equally fresh, the same counter value.
    // A cache that recognised rows by those two alone would keep the stale 10.
    EXPECT_EQ(second->getChangeCount(), 1);
    EXPECT_TRUE(cache.update(*second, 16));
    EXPECT_EQ(cache.getData()[0], 20);
    second->~RowAttr();
}
