/*
 * Checks how a MIDI file is reduced to thumbnail data and how that data is drawn. The tests build
 * short sequences, pass them to analyse, and look either at the note rectangles, row count and
 * bars it returns or at the pixels that render leaves different from the base colour. Comparing
 * with the base colour means that no test depends on the shade of a mark.
 */
#include "MidiFixtures.h"

#include "ui/browsers/views/MidiThumbnail.h"
#include "widgets/lookandfeel/Theme.h"

#include <gtest/gtest.h>

using midi::ThumbnailData;
using viewstest::fileOf;
using viewstest::notesTrack;

namespace
{
const juce::Colour base(0xff2060a0);

bool isBase(const juce::Image& image, int x, int y)
{
    return image.getPixelAt(x, y) == base;
}

int markedPixels(const juce::Image& image)
{
    int marked = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            marked += isBase(image, x, y) ? 0 : 1;
    return marked;
}
} // namespace

TEST(MidiThumbnail, AnEmptyElementIsItsPlainColour)
{
    for (auto& file : {fileOf(960, {}), fileOf(960, {juce::MidiMessageSequence()})})
    {
        const auto data = ThumbnailData::analyse(*file);
        EXPECT_EQ(markedPixels(data.render(50, 20, base)), 0);
    }
}

TEST(MidiThumbnail, ALoneNoteFillsTheWholeImage)
{
    // A single pitch gives one row instead of a whole octave, so the note covers the full height,
    // and 40 x 10 pixels are all marked.
    const auto data = ThumbnailData::analyse(*fileOf(960, {notesTrack({{{1, 60, 0, 960}}})}));

    EXPECT_EQ(data.rows, 1.0);
    const auto image = data.render(40, 10, base);
    EXPECT_EQ(markedPixels(image), 400);
}

TEST(MidiThumbnail, PitchRowsSpanWholeOctavesFromTheTop)
{
    // Pitches 60 and 64 take the octave from 60 to 72 with both ends, hence 13 rows. Row 0 is 72,
    // so 64 lands on 72 - 64 = 8 and 60 on row 12. The higher pitch comes first although it starts
    // later.
    const auto data =
        ThumbnailData::analyse(*fileOf(960, {notesTrack({{{1, 60, 0, 480}}, {{1, 64, 480, 960}}})}));

    EXPECT_EQ(data.rows, 13.0);
    ASSERT_EQ(data.notes.size(), 2u);
    EXPECT_EQ(data.notes[0], juce::Rectangle<float>(480.0f, 8.0f, 480.0f, 1.0f)); // 64: row 8 from the top
    EXPECT_EQ(data.notes[1], juce::Rectangle<float>(0.0f, 12.0f, 480.0f, 1.0f));
}

TEST(MidiThumbnail, OverlappingNotesOnARowAreHeldOnce)
{
    // Channel and track play no part in the merge: 0 to 500 and 400 to 960 become one rectangle of
    // width 960, while the note at 2000 stays apart.
    const auto data = ThumbnailData::analyse(*fileOf(
        960, {notesTrack({{{1, 60, 0, 500}}}), notesTrack({{{2, 60, 400, 960}}, {{2, 60, 2000, 2100}}})}));

    ASSERT_EQ(data.notes.size(), 2u);
    EXPECT_EQ(data.notes[0], juce::Rectangle<float>(0.0f, 0.0f, 960.0f, 1.0f));
}

TEST(MidiThumbnail, AControllerAtTickZeroAloneIsAFullBarAtTheLeftEdge)
{
    juce::MidiMessageSequence track;
    track.addEvent(juce::MidiMessage::controllerEvent(1, 7, 20), 0);
    track.addEvent(juce::MidiMessage::controllerEvent(1, 7, 127), 0);
    // Both events sit at tick 0, so the length is zero and positions can't be scaled by it. The
    // bar must still take column 0 at full height, as 127 is the highest controller value.
    const auto data = ThumbnailData::analyse(*fileOf(960, {track}));

    EXPECT_EQ(data.length, 0.0);
    EXPECT_EQ(data.bars.at(0), 1.0f);
    const auto image = data.render(30, 12, base);
    for (int y = 0; y < 12; ++y)
    {
        EXPECT_FALSE(isBase(image, 0, y)) << y;
        EXPECT_TRUE(isBase(image, 1, y)) << y;
    }
}

TEST(MidiThumbnail, MarksThatWouldOverlapAreDrawnOnce)
{
    auto drawnMarks = [](std::initializer_list<int> ticks)
    {
        juce::MidiMessageSequence track;
        for (auto t : ticks)
            track.addEvent(viewstest::named("m"), t);
        // Stretches the length to 10000 ticks, or 50 ticks a pixel at width 200. Ticks 0 and 1
        // then share a column while 5000 falls near column 100. Value 0 adds no run of its own.
        track.addEvent(juce::MidiMessage::controllerEvent(1, 1, 0), 10000);
        const auto image = ThumbnailData::analyse(*fileOf(960, {track})).render(200, 30, base);
        // Columns with marked pixels, counted as separate runs.
        int runs = 0;
        bool inRun = false;
        for (int x = 0; x < image.getWidth(); ++x)
        {
            bool marked = false;
            for (int y = 0; y < image.getHeight(); ++y)
                marked = marked || !isBase(image, x, y);
            // A run is counted at its first marked column, so a mark several pixels wide still
            // counts once.
            runs += marked && !inRun ? 1 : 0;
            inRun = marked;
        }
        return runs;
    };

    EXPECT_EQ(drawnMarks({0, 1}), 1);
    EXPECT_EQ(drawnMarks({0, 5000}), 2);
}

TEST(MidiThumbnail, NotesWithoutLengthOrNoteOffDrawNothing)
{
    juce::MidiMessageSequence track;
    track.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8)100), 0);
    track.addEvent(juce::MidiMessage::noteOff(1, 60), 0);
    track.addEvent(juce::MidiMessage::noteOn(1, 62, (juce::uint8)100), 100);
    // Links note-ons to their note-offs. Pitch 60 gets a pair of zero length and pitch 62 stays
    // without a partner, which are the two cases to be skipped.
    track.updateMatchedPairs();

    EXPECT_TRUE(ThumbnailData::analyse(*fileOf(960, {track})).notes.empty());
}
