/*
 * Checks the edits that split, merge and duplicate pool rows. A test fills a pool, asks for a plan
 * by row index and either inspects the plan or turns it into an action that changes the pool.
 * Planning leaves the pool as it was, so a plan's rows refer to the pool at the time of the call
 * and it should be applied before other changes. Results are mostly read back as the list of
 * element names, which shows both naming and row order.
 */
#include "MidiFixtures.h"

#include "foundation/undo/AbstractAction.h"
#include "support/TempFolder.h"
#include "ui/browsers/views/MidiPoolEdits.h"
#include "ui/browsers/views/MidiPoolFiles.h"

#include <gtest/gtest.h>

using namespace midi;
using viewstest::addElement;
using viewstest::fileOf;
using viewstest::named;
using viewstest::notesTrack;

namespace
{
juce::StringArray namesOf(const Pool& pool)
{
    juce::StringArray names;
    for (int i = 0; i < pool.getNumElements(); ++i)
        names.add(pool.getElement(i)->getName());
    return names;
}

/** Performs the plan as the view does: one action. */
std::shared_ptr<AbstractAction> apply(Pool& pool, const edits::Plan& plan)
{
    // The action is returned so that a test can undo it. EXPECT is used because ASSERT cannot
    // stand in a function that returns a value.
    auto action = edits::makeAction(pool, plan);
    EXPECT_TRUE(action->perform());
    return action;
}

// One fixed time for all plans, so that no result depends on the clock.
const juce::Time now(1609495200000);
} // namespace

TEST(MidiPoolEdits, SplittingTracksNamesEachByItsTrackNameOrIndexAndUndoRestoresTheSource)
{
    Pool pool;
    // Takes row 0, so the split of row 1 also shows that the new files land at the source's row
    // and not at the top.
    addElement(pool, "before", fileOf(960, {notesTrack({{{1, 60, 0, 10}}})}));
    auto second = notesTrack({{{1, 62, 0, 10}}});
    // Only the middle track has a name; its neighbours must fall back to their index.
    second.addEvent(named("Lead"), 0);
    addElement(pool, "Song",
               fileOf(960, {notesTrack({{{1, 60, 0, 10}}}), second, notesTrack({{{1, 64, 0, 10}}})}),
               juce::Colour(0xff112233));

    auto action = apply(pool, edits::splitTracksIntoFiles(pool, {1}, now));

    // The index counts from 0 and includes named tracks: "Lead" uses up 1, so the last track is
    // "Track 2".
    EXPECT_EQ(namesOf(pool), juce::StringArray({"before", "Track 0-Song", "Lead-Song", "Track 2-Song"}));
    for (int i = 1; i < 4; ++i)
    {
        EXPECT_EQ(pool.getElement(i)->getNumTracks(), 1);
        EXPECT_EQ(pool.getElement(i)->getMidiFile()->getTimeFormat(), 960);
        EXPECT_EQ(pool.getElement(i)->getColour(), juce::Colour(0xff112233));
    }

    // Undo has to remove the three new files and put "Song" back at row 1.
    ASSERT_TRUE(action->undo());
    EXPECT_EQ(namesOf(pool), juce::StringArray({"before", "Song"}));
}

TEST(MidiPoolEdits, SplittingChannelsPutsMetaEventsFirstThenEachChannel)
{
    Pool pool;
    // One note on channel 1 and two on channel 10, so the parts can be told apart by their event
    // counts.
    auto track = notesTrack({{{1, 60, 0, 960}}, {{10, 36, 0, 480}}, {{10, 38, 480, 960}}});
    track.addEvent(juce::MidiMessage::tempoMetaEvent(500000), 0);
    track.updateMatchedPairs();
    addElement(pool, "Beat", fileOf(960, {track}));

    apply(pool, edits::splitChannelsIntoFiles(pool, {0}, now));

    ASSERT_EQ(namesOf(pool), juce::StringArray({"Meta-Beat", "Channel 1-Beat", "Channel 10-Beat"}));
    // The tempo event is the only one without a channel. Channel 10 holds two notes, which makes
    // two note-ons and two note-offs, 4 events.
    EXPECT_EQ(pool.getElement(0)->getMidiFile()->getTrack(0)->getNumEvents(), 1);
    EXPECT_EQ(pool.getElement(2)->getMidiFile()->getTrack(0)->getNumEvents(), 4);
    // noteOffObject points at an event in the same sequence, so a split-off track needs pairs of
    // its own.
    EXPECT_NE(pool.getElement(2)->getMidiFile()->getTrack(0)->getEventPointer(0)->noteOffObject, nullptr);
}

TEST(MidiPoolEdits, OneChannelWithMetaIsNotSplitButWithSystemExclusiveItIs)
{
    Pool pool;
    // A single channel plus a name event: taking the meta event out is not reason enough to split.
    auto metaOnly = notesTrack({{{3, 60, 0, 10}}});
    metaOnly.addEvent(named("x"), 0);
    addElement(pool, "meta", fileOf(960, {metaOnly}));
    // The same single channel, but with a system exclusive message, which does count as something
    // to separate.
    auto sysex = notesTrack({{{3, 60, 0, 10}}});
    const juce::uint8 bytes[] = {0x7e, 0x01};
    sysex.addEvent(juce::MidiMessage::createSysExMessage(bytes, 2), 0);
    addElement(pool, "sysex", fileOf(960, {sysex}));

    // An empty plan is how an edit says that there is nothing to do.
    EXPECT_TRUE(edits::splitChannelsIntoFiles(pool, {0}, now).isEmpty());

    // With both rows chosen, row 0 is passed over and stays in place while row 1 is replaced by
    // its two parts.
    apply(pool, edits::splitChannelsIntoFiles(pool, {0, 1}, now));
    EXPECT_EQ(namesOf(pool), juce::StringArray({"meta", "Meta-sysex", "Channel 3-sysex"}));
}

TEST(MidiPoolEdits, MergingIntoOneFileKeepsEveryTrackInRowOrderAndNeedsTwoRows)
{
    Pool pool;
    // The notes run 60, 61 in "a" and 62, 63 in "b", so a merged track's index plus 60 gives its
    // expected note.
    addElement(pool, "a", fileOf(960, {notesTrack({{{1, 60, 0, 10}}}), notesTrack({{{1, 61, 0, 10}}})}));
    addElement(pool, "b", fileOf(960, {notesTrack({{{1, 62, 0, 10}}}), notesTrack({{{1, 63, 0, 10}}})}));

    // One row has nothing to merge with, so the plan is empty.
    EXPECT_TRUE(edits::mergeIntoOneFile(pool, {1}, now).isEmpty());

    apply(pool, edits::mergeIntoOneFile(pool, {0, 1}, now));

    ASSERT_EQ(namesOf(pool), juce::StringArray({"Merged MIDI file"}));
    const auto merged = pool.getElement(0)->getMidiFile();
    ASSERT_EQ(merged->getNumTracks(), 4);
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(merged->getTrack(t)->getEventPointer(0)->message.getNoteNumber(), 60 + t);
}

TEST(MidiPoolEdits, MergingAndSplittingKeepTheTimingOfASourceAtAnotherResolution)
{
    Pool pool;
    // At 480 ticks per quarter note these times must double to fit 960: 480 to 960 becomes 960 to
    // 1920, and 0 to 240 becomes 0 to 480.
    addElement(pool, "slow",
               fileOf(480, {notesTrack({{{1, 60, 480, 960}}}), notesTrack({{{2, 62, 0, 240}}})}));
    addElement(pool, "native", fileOf(960, {notesTrack({{{1, 64, 960, 1920}}})}));

    // Both plans are made from the same untouched pool, as neither is performed.
    const auto track = edits::mergeIntoOneTrack(pool, {0, 1}, now);
    const auto split = edits::splitTracksIntoFiles(pool, {0}, now);

    ASSERT_EQ(track.added.size(), 1u);
    EXPECT_EQ(track.added[0].file->getTimeFormat(), 960);
    // The doubled times are interleaved with the native note at 960 to 1920, giving one
    // time-ordered track. Both sources have an event at 960 and at 1920, hence the repeated
    // values.
    EXPECT_EQ(viewstest::timesOf(*track.added[0].file->getTrack(0)),
              (std::vector<double>{0.0, 480.0, 960.0, 960.0, 1920.0, 1920.0}));
    ASSERT_EQ(split.added.size(), 2u);
    EXPECT_EQ(viewstest::timesOf(*split.added[0].file->getTrack(0)), (std::vector<double>{960.0, 1920.0}));
}

TEST(MidiPoolEdits, DuplicatesOfOneNameAreNumberedAndKeepTheirSource)
{
    Pool pool;
    addElement(pool, "Riff", fileOf(480, {notesTrack({{{1, 60, 0, 10}}})}));
    addElement(pool, "Riff", fileOf(480, {notesTrack({{{1, 62, 0, 10}}})}));

    apply(pool, edits::duplicate(pool, {0, 1}, now));

    // Numbering must see the pool's names and those given earlier in the same plan: the first copy
    // takes (2), which leaves (3) for the second.
    EXPECT_EQ(namesOf(pool), juce::StringArray({"Riff", "Riff", "Riff (2)", "Riff (3)"}));
    // Unlike merging and splitting, duplicating does not rescale to 960.
    EXPECT_EQ(pool.getElement(2)->getMidiFile()->getTimeFormat(), 480);
    // Compares the pointers: the copy must have a MidiFile object of its own.
    EXPECT_NE(pool.getElement(2)->getMidiFile(), pool.getElement(0)->getMidiFile());
}

namespace
{
/** A type 1 file declaring `declared` tracks and holding `held` one-note track chunks. */
juce::MemoryBlock wideFile(int declared, int held)
{
    juce::MemoryOutputStream bytes;
    bytes.write("MThd", 4);
    bytes.writeIntBigEndian(6);
    bytes.writeShortBigEndian(1);
    // The header's track count is a 16-bit field, and 32767 is the largest value that a signed
    // short can carry.
    bytes.writeShortBigEndian(static_cast<short>(declared));
    bytes.writeShortBigEndian(960);
    for (int i = 0; i < held; ++i)
    {
        bytes.write("MTrk", 4);
        // The chunk length must equal the size of the array below, or a reader would look for the
        // next chunk in the wrong place.
        bytes.writeIntBigEndian(8);
        const unsigned char track[] = {0x00, 0x90, 0x3c, 0x64, 0x00, 0xff, 0x2f, 0x00};
        bytes.write(track, sizeof(track));
    }
    return bytes.getMemoryBlock();
}
} // namespace

TEST(MidiPoolEdits, AHundredThousandTracksAreRefusedAndTheMostTheReaderTakesSplitWithinBounds)
{
    testsupport::TempFolder temp;
    const auto tooWide = temp / "wide.mid";
    const auto widest = temp / "widest.mid";
    // The header declares 32767 tracks but 100000 chunks follow, so the count that is declared
    // cannot be relied on to limit the work.
    ASSERT_TRUE(
        tooWide.replaceWithData(wideFile(32767, 100000).getData(), wideFile(32767, 100000).getSize()));
    const auto block = wideFile(32767, 32767);
    ASSERT_TRUE(widest.replaceWithData(block.getData(), block.getSize()));

    EXPECT_EQ(poolfiles::readForPool(tooWide).status, poolfiles::ReadResult::Status::failed);
    auto read = poolfiles::readForPool(widest);
    ASSERT_EQ(read.status, poolfiles::ReadResult::Status::imported);
    // Checked before the file is moved into the pool, after which read.file is empty.
    ASSERT_EQ(read.file->getNumTracks(), 32767);

    Pool pool;
    addElement(pool, "Wide", std::move(read.file));
    const auto plan = edits::splitTracksIntoFiles(pool, {0}, now);

    ASSERT_EQ(plan.added.size(), 32767u);
    // Track indices start at 0, so the last of 32767 tracks is 32766.
    EXPECT_EQ(plan.added.back().name, "Track 32766-Wide");
}
