/*
 * Tests the MIDI file sheet without any widgets: buildRows() turns a pool element into rows of
 * text, and the name and colour controllers turn edits into undoable actions. SheetRig supplies a
 * pool with one element and a performer that runs each action and keeps those that succeed. The
 * tests then undo or repeat the kept actions directly and read the outcome through the controllers
 * or the pool.
 */
#include "foundation/undo/AbstractAction.h"
#include "timing/PoolTestSupport.h"
#include "timing/pools/MidiPool.h"
#include "timing/pools/MidiPoolActions.h"
#include "ui/sheets/pools/MidiFileSheet.h"

#include <gtest/gtest.h>

using namespace midi;

namespace
{
// Makes one track per name, each with a single note that ends at endTicks, which sets the file's
// length. No tempo event is written, so the MIDI default of 120 bpm holds and 960 ticks last half
// a second.
std::shared_ptr<const juce::MidiFile> fileOf(std::vector<juce::String> trackNames, int channel,
                                             double endTicks)
{
    auto file = std::make_shared<juce::MidiFile>();
    file->setTicksPerQuarterNote(960);

    for (auto& name : trackNames)
    {
        juce::MidiMessageSequence track;

        // An empty name writes no name event at all, which is the case the sheet shows as "-".
        // Meta event type 3 is the track name.
        if (name.isNotEmpty())
            track.addEvent(juce::MidiMessage::textMetaEvent(3, name), 0);

        track.addEvent(juce::MidiMessage::noteOn(channel, 60, static_cast<juce::uint8>(100)), 0);
        track.addEvent(juce::MidiMessage::noteOff(channel, 60), endTicks);
        file->addTrack(track);
    }

    return file;
}

/** A pool with one element and an undo list the controllers record into. */
struct SheetRig
{
    SheetRig(std::shared_ptr<const juce::MidiFile> file = fileOf({""}, 1, 960))
    {
        // juce::Time counts months from 0, so this is 1 January 2021, 10:00:05 local time.
        pool.addElement(std::make_shared<PoolElement>(pool, "Take", juce::Colours::red,
                                                      juce::Time(2021, 0, 1, 10, 0, 5, 0, true), file));
    }

    // The returned function captures this, so the rig must outlive the controllers it is given to.
    // An action that fails is reported as false and leaves no step.
    sheet::PerformAction performer()
    {
        return [this](std::shared_ptr<AbstractAction> action, bool)
        {
            if (!action->perform())
                return false;

            steps.push_back(std::move(action));
            return true;
        };
    }

    // Declared before steps, so the recorded actions are destroyed while the pool still exists.
    Pool pool;
    std::vector<std::shared_ptr<AbstractAction>> steps;
};

// Joins the rows into one text, so a single comparison covers order, labels, values and flags, and
// a failure prints the whole sheet.
juce::String describe(const std::vector<sheet::Row>& rows)
{
    juce::StringArray lines;

    for (auto& row : rows)
        lines.add(row.group + "/" + row.label + "=" + row.text + (row.readOnly ? "" : " (editable)") +
                  " flags " + juce::String(row.flags));

    return lines.joinIntoString("\n");
}
} // namespace

TEST(MidiFileSheet, RowsListGeneralThenOneRowPerTrackThenLengthAndTime)
{
    // 130 quarters at the default 120 bpm: 65 s.
    SheetRig rig(fileOf({"", "Drums", ""}, 10, 130 * 960));
    // The current time is passed in, eight hours after the file's, so "Today" does not depend on
    // the day the test runs.
    const auto rows = sheet::buildRows(*rig.pool.getElement(0), juce::Time(2021, 0, 1, 18, 0, 0, 0, true));

    // The name and colour rows carry no text, as their values come from the controllers. Length
    // and Modification Time belong to General yet come after the track rows.
    EXPECT_EQ(describe(rows), "General/Name= (editable) flags 1\n"
                              "General/Colour= (editable) flags 1\n"
                              "General/Event Channels=10 flags 1\n"
                              "General/Num Tracks=3 flags 1\n"
                              "Tracks/Track 0=- flags 19\n"
                              "Tracks/Track 1=Drums flags 19\n"
                              "Tracks/Track 2=- flags 19\n"
                              "General/Length=1m05s flags 1\n"
                              "General/Modification Time=Today, 10:00:05 flags 1");
    EXPECT_EQ(rows[1].kind, sheet::Row::Kind::colour);
}

TEST(MidiFileSheet, ALengthJustUnderAMinuteIsTruncatedToWholeSeconds)
{
    SheetRig rig(fileOf({""}, 1, 119.8 * 960)); // 59.9 s
    const auto rows = sheet::buildRows(*rig.pool.getElement(0));
    // Length is the last row but one. Rounding 59.9 s would give a full minute here instead of
    // 59s.
    EXPECT_EQ(rows[rows.size() - 2].text, "59s");
}

TEST(MidiFileSheet, TheNameRowRenamesAsOneStepAndFollowsUndo)
{
    SheetRig rig;
    sheet::NameController name(rig.pool.getSharedElement(0), rig.performer());
    pooltest::BroadcastCounter rowRefreshes(name);

    ASSERT_TRUE(name.setValue("Bass"));
    EXPECT_EQ(name.getValue(), "Bass");
    // One refresh for the edit and, below, one more for its undo, so the row follows changes it
    // did not make itself.
    EXPECT_EQ(rowRefreshes.count, 1);

    ASSERT_TRUE(rig.steps.back()->undo());
    EXPECT_EQ(name.getValue(), "Take");
    EXPECT_EQ(rowRefreshes.count, 2);

    ASSERT_TRUE(name.setValue("Take")); // the current name still records a step
    EXPECT_EQ(rig.steps.size(), 2u);
}

TEST(MidiFileSheet, AColourDragRecordsOneStepFromTheColourBeforeIt)
{
    SheetRig rig;
    sheet::ColourController colour(rig.pool.getSharedElement(0), rig.performer());
    EXPECT_FALSE(colour.hasAlpha());

    colour.beginColourChange();
    colour.setColour(juce::Colours::yellow);
    colour.setColour(juce::Colours::blue);
    ASSERT_TRUE(colour.endColourChange());
    EXPECT_EQ(colour.getColour(), juce::Colours::blue);
    ASSERT_EQ(rig.steps.size(), 1u);

    // Undo goes back to red, the colour before the drag, and not to yellow, which was merely
    // passed through.
    ASSERT_TRUE(rig.steps[0]->undo());
    EXPECT_EQ(colour.getColour(), juce::Colours::red);
    ASSERT_TRUE(rig.steps[0]->perform());
    EXPECT_EQ(colour.getColour(), juce::Colours::blue);
}

TEST(MidiFileSheet, ASheetWhoseElementLeftThePoolEditsNothing)
{
    SheetRig rig;
    // After the removal this element takes index 0, so an edit that went by position instead of by
    // element would be caught changing it.
    rig.pool.addElement(std::make_shared<PoolElement>(rig.pool, "Other", juce::Colours::green, juce::Time(),
                                                      fileOf({""}, 1, 960)));
    // Shared ownership keeps the element alive after it leaves the pool, so the controllers have a
    // valid object that must still refuse edits.
    auto shown = rig.pool.getSharedElement(0);
    sheet::NameController name(shown, rig.performer());
    sheet::ColourController colour(shown, rig.performer());

    auto remove = makeRemoveElementsFromPoolAction(rig.pool, {0});
    // Performed directly and not through the rig's performer, so steps stays empty unless one of
    // the controllers records something.
    ASSERT_TRUE(remove->perform());

    EXPECT_FALSE(name.setValue("Renamed"));
    colour.beginColourChange();
    colour.setColour(juce::Colours::blue);
    EXPECT_FALSE(colour.endColourChange());

    EXPECT_TRUE(rig.steps.empty());
    EXPECT_EQ(rig.pool.getElement(0)->getName(), "Other");
    EXPECT_EQ(rig.pool.getElement(0)->getColour(), juce::Colours::green);
}
