/*
 * Checks the path between disk and pool: recognising, reading, rescaling, writing and naming MIDI
 * files. Reading gives one of three outcomes, imported, failed or skipped, and an imported file
 * comes back at 960 ticks per quarter note. The disk tests work in a temporary folder of their
 * own, so they can count or compare what is left there.
 */
#include "MidiFixtures.h"
#include "support/TempFolder.h"

#include "ui/browsers/views/MidiPoolFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace midi::poolfiles;
using viewstest::fileOf;
using viewstest::notesTrack;

TEST(MidiPoolFiles, ImportRescalesEveryEventTo960TicksPerQuarterNote)
{
    const struct
    {
        int ticksPerQuarter;
        int tick;
        // The expected tick is tick * 960 / ticksPerQuarter as a whole number: 333 at 480 gives
        // 666, while 1 at 7 gives 137.14, which becomes 137.
        double expected;
    } cases[] = {{480, 1, 2.0}, {480, 333, 666.0}, {96, 1, 10.0}, {7, 1, 137.0}, {960, 5, 5.0}};

    for (auto& c : cases)
    {
        const auto source = fileOf(c.ticksPerQuarter, {notesTrack({{{1, 60, c.tick, c.tick * 2}}})});
        const auto rescaled = rescaleToPool(*source);

        EXPECT_EQ(rescaled->getTimeFormat(), 960);
        ASSERT_EQ(rescaled->getNumTracks(), 1);
        EXPECT_EQ(rescaled->getTrack(0)->getEventTime(0), c.expected) << c.ticksPerQuarter;
        // The note pairs must still be linked after the times have changed.
        EXPECT_NE(rescaled->getTrack(0)->getEventPointer(0)->noteOffObject, nullptr);
    }
}

TEST(MidiPoolFiles, ReadingSkipsWhatIsNoFileAndRefusesWhatIsNoPlainMidiFile)
{
    testsupport::TempFolder temp;
    const auto good = temp / "good.mid";
    ASSERT_TRUE(viewstest::writeSmf(*fileOf(480, {notesTrack({{{1, 60, 0, 480}}})}), good));
    const auto text = temp / "text.mid";
    // Starts with the right four letters, so checking only those would let it through.
    ASSERT_TRUE(text.replaceWithText("MThd but not really"));
    const auto smpte = temp / "smpte.mid";
    // Written byte by byte: the toolkit's own setter shifts the negative frame rate, which the
    // undefined-behaviour checks stop at. Division 0xE7 0x28 is -25 frames a second, 40 ticks a frame.
    const unsigned char smpteBytes[] = {'M',  'T',  'h', 'd',  0,   0,   0, 6,    0,    0,  0, 1,
                                        0xE7, 0x28, 'M', 'T',  'r', 'k', 0, 0,    0,    12, 0, 0x90,
                                        60,   100,  10,  0x80, 60,  0,   0, 0xFF, 0x2F, 0};
    ASSERT_TRUE(smpte.replaceWithData(smpteBytes, sizeof(smpteBytes)));

    using Status = ReadResult::Status;
    EXPECT_EQ(readForPool(good).status, Status::imported);
    // Event 1 is the note-off, written at tick 480 of 480 per quarter note, so it is read back at
    // 960.
    EXPECT_EQ(readForPool(good).file->getTrack(0)->getEventTime(1), 960.0);
    EXPECT_EQ(readForPool(text).status, Status::failed);
    EXPECT_EQ(readForPool(smpte).status, Status::failed);
    // A missing path or a folder is skipped, whereas a file that exists but cannot be used has
    // failed.
    EXPECT_EQ(readForPool(temp / "missing.mid").status, Status::skipped);
    EXPECT_EQ(readForPool(temp.get()).status, Status::skipped);
}

TEST(MidiPoolFiles, AFileAboveTheCapIsRefusedUnread)
{
    testsupport::TempFolder temp;
    const auto huge = temp / "huge.mid";
    // resize_file works only on an existing file, so one is created first.
    ASSERT_TRUE(huge.replaceWithText(""));
    // Sparse: a gigabyte that takes no room, and reading any of it would take seconds.
    std::filesystem::resize_file(huge.getFullPathName().toStdString(), 1024ll * 1024 * 1024);

    EXPECT_EQ(readForPool(huge).status, ReadResult::Status::failed);
}

TEST(MidiPoolFiles, TheMidExtensionIsRecognisedInAnyCase)
{
    for (auto* yes : {"a.mid", "/x/B.MID", "c.Mid", "d.e.mid"})
        EXPECT_TRUE(hasMidiExtension(yes)) << yes;
    // Only an ending of the last path part counts: a folder named "x.mid" does not make "y" a MIDI
    // file, and "mid" without a dot has no extension.
    for (auto* no : {"a.midi", "mid", "a.txt", "a.mid.txt", "/x.mid/y"})
        EXPECT_FALSE(hasMidiExtension(no)) << no;
}

TEST(MidiPoolFiles, WritingOverALongerFileLeavesExactlyTheNewFile)
{
    testsupport::TempFolder temp;
    const auto target = temp / "out.mid";
    // Far longer than the new content, so any old bytes left behind it would show in the
    // comparison.
    ASSERT_TRUE(target.replaceWithText(juce::String::repeatedString("x", 100000)));
    const auto file = fileOf(960, {notesTrack({{{1, 60, 0, 960}}}), notesTrack({{{2, 62, 0, 10}}})});

    ASSERT_TRUE(writeType1(*file, target));

    juce::MemoryOutputStream expected;
    // The same file written to memory gives the exact bytes to expect on disk.
    ASSERT_TRUE(file->writeTo(expected, 1));
    juce::MemoryBlock written;
    ASSERT_TRUE(target.loadFileAsData(written));
    EXPECT_EQ(written, expected.getMemoryBlock());
    // The target must be alone in the folder, with no helper file left beside it.
    EXPECT_EQ(temp.get().getNumberOfChildFiles(juce::File::findFiles), 1);
}

TEST(MidiPoolFiles, DragOutNamesAreLegalAndNumberedWithinOneDrag)
{
    // The slash is dropped because it cannot be in a file name. Repeats count up even with other
    // names between them, and "bass" gets no number because names are compared by case.
    EXPECT_EQ(dragOutFileNames({"Bass", "Bass", "a/b", "Bass", "bass"}),
              juce::StringArray({"Bass.mid", "Bass (2).mid", "ab.mid", "Bass (3).mid", "bass.mid"}));
}
