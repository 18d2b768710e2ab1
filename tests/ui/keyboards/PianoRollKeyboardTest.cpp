/*
 * Checks the geometry, view and mouse handling of a keyboard component against numbers worked out
 * by hand. The fixture sets up one vertical keyboard with 200 usable pixels and 80 keys, while the
 * two zoom limit tests make their own. Mouse handlers are called directly with built events, and
 * view changes are read back from the keyboard and from a listener. Listeners are locals that the
 * fixture's keyboard outlives, so a test must remove its listener before it ends.
 */
#include "support/WindowFixture.h"

#include "ui/keyboards/PianoRollKeyboard.h"

#include <stdexcept>
#include <vector>

using testsupport::GuiFixture;

namespace
{
struct ViewLog : PianoRollKeyboard::Listener
{
    std::vector<std::pair<double, double>> views;
    void viewChanged(PianoRollKeyboard*, double zoom, double offset) override
    {
        views.emplace_back(zoom, offset);
    }
};

struct CountingListener : Broadcaster::Listener
{
    int calls = 0;
    void broadcasterChanged(Broadcaster&) override { ++calls; }
};

// The point and time given also serve as the event's press position and time, so its distance from
// the drag start is zero. A drag has to be measured from the point seen in an earlier mouseDown,
// so the tests send that first.
juce::MouseEvent pressAt(juce::Component& c, juce::Point<int> at,
                         juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(), mods,
                            juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, &c, &c, now, at.toFloat(), now, 1, false);
}

/** A vertical keyboard of notes 0 to 127, 60 wide and 202 high, at zoom 10 from note 48. */
struct PianoRollKeyboardFixture : GuiFixture
{
    PianoRollKeyboard keyboard;

    void SetUp() override
    {
        keyboard.setOrientation(PianoRollKeyboard::vertical);
        keyboard.setSize(60, 202);
        keyboard.setLowestKey(48);
        // Comes last because the zoom limits and the furthest offset depend on size and key range:
        // 200 pixels for 80 keys allow zooms from 2.5 to 50.
        keyboard.setViewRange(10.0, 0.0);
    }

    // Asks getKeyBounds, so the answer follows the current zoom and offset; -1 means that no key
    // lies at that height.
    int noteAtY(int y) const
    {
        for (auto note = keyboard.getLowestKey(); note <= keyboard.getHighestKey(); ++note)
        {
            const auto key = keyboard.getKeyBounds(note);
            // Black keys lie over the white ones: ask them first.
            if (key.getWidth() < keyboard.getWidth() && key.contains(5.0f, (float)y))
                return note;
        }

        // Black keys are 36 pixels deep here and do not reach x 50, so only a white key can match.
        for (auto note = keyboard.getLowestKey(); note <= keyboard.getHighestKey(); ++note)
            if (keyboard.getKeyBounds(note).contains(50.0f, (float)y))
                return note;

        return -1;
    }
};
} // namespace

// The height less 2 pixels, shared by 128 keys, gives the lower limit: 100 / 128 = 0.78125.
// Requests outside the limits are held to the nearer one.
TEST_F(GuiFixture, PianoRollKeyboardCannotZoomOutBeyondShowingAllItsKeys)
{
    PianoRollKeyboard keyboard;
    keyboard.setOrientation(PianoRollKeyboard::vertical);
    keyboard.setSize(40, 102);

    EXPECT_DOUBLE_EQ(keyboard.getMinimumZoom(), 100.0 / 128.0);
    EXPECT_DOUBLE_EQ(keyboard.getMaximumZoom(), 50.0);

    keyboard.setViewRange(0.1, 0.0);
    EXPECT_DOUBLE_EQ(keyboard.getZoom(), 0.78125);
    keyboard.setViewRange(80.0, 0.0);
    EXPECT_DOUBLE_EQ(keyboard.getZoom(), 50.0);
}

// Two keys in 200 pixels need 100 pixels a semitone, above the usual limit of 50. The upper limit
// then rises to the lower one, and the keyboard takes that zoom without a call to setViewRange.
TEST_F(GuiFixture, PianoRollKeyboardNeedingMoreThanFiftyPixelsASemitoneStillShowsEveryKey)
{
    PianoRollKeyboard keyboard;
    keyboard.setLowestKey(60);
    keyboard.setHighestKey(61);
    keyboard.setSize(202, 40);

    EXPECT_DOUBLE_EQ(keyboard.getMinimumZoom(), 100.0);
    EXPECT_DOUBLE_EQ(keyboard.getMaximumZoom(), 100.0);
    EXPECT_DOUBLE_EQ(keyboard.getZoom(), 100.0);
}

// A white key takes its own 10 pixel row plus half the row of each black neighbour. D has the row
// y 170 to 180 and grows 5 pixels both ways, to 165 and 185; C and B have one black neighbour each
// and get 15.
TEST_F(PianoRollKeyboardFixture, EachSemitoneHasTheExtentOfOneRowAndWhiteKeysFillTheOctave)
{
    struct Case
    {
        int note;
        juce::Rectangle<float> bounds;
    };
    const Case cases[] = {
        {48, {0.0f, 185.0f, 60.0f, 15.0f}}, // C: from the bottom 2 pixels in
        {49, {0.0f, 180.0f, 36.0f, 10.0f}}, // C sharp: exactly its semitone, 0.6 deep
        {50, {0.0f, 165.0f, 60.0f, 20.0f}}, // D
        {59, {0.0f, 80.0f, 60.0f, 15.0f}},  // B
        {60, {0.0f, 65.0f, 60.0f, 15.0f}},  // the next C
    };

    for (const auto& c : cases)
        EXPECT_EQ(keyboard.getKeyBounds(c.note), c.bounds) << "note " << c.note;

    EXPECT_TRUE(keyboard.getKeyBounds(47).isEmpty());
    EXPECT_EQ(keyboard.getNumKeys(), 80);
    EXPECT_DOUBLE_EQ(keyboard.getOctaveSize(), 120.0);
    // Counted from note 0 and not from the lowest key shown: 48 x 10.
    EXPECT_DOUBLE_EQ(keyboard.getLowestKeyPosition(), 480.0);
}

TEST_F(PianoRollKeyboardFixture, AHorizontalKeyboardRunsItsKeysToTheRightFromOnePixelDown)
{
    keyboard.setOrientation(PianoRollKeyboard::horizontal);
    keyboard.setSize(400, 50);
    keyboard.setBlackKeyLength(0.5f);
    keyboard.setViewRange(10.0, 2.0);

    // The row of note 50 starts at 50 - 48 - 2 = 0, and its black neighbours widen it to -5 to 15,
    // so bounds can begin outside the component.
    EXPECT_EQ(keyboard.getKeyBounds(50), juce::Rectangle<float>(-5.0f, 1.0f, 20.0f, 50.0f));
    EXPECT_EQ(keyboard.getKeyBounds(51), juce::Rectangle<float>(10.0f, 1.0f, 10.0f, 25.0f));
}

TEST_F(PianoRollKeyboardFixture, SettingTheViewTakesOnlyAPositiveZoomAndTellsNoListener)
{
    ViewLog log;
    keyboard.addListener(&log);

    // The arguments are judged separately: a zoom of 0 is ignored, yet the offset is applied. Five
    // semitones push the lowest key 50 pixels past its bottom at 200.
    keyboard.setViewRange(0.0, 5.0);
    EXPECT_DOUBLE_EQ(keyboard.getZoom(), 10.0);
    EXPECT_DOUBLE_EQ(keyboard.getOffset(), 5.0);
    EXPECT_EQ(keyboard.getKeyBounds(48).getBottom(), 250.0f);

    // 80 keys in 200 pixels at zoom 10: at most 60 semitones scroll.
    keyboard.setViewRange(10.0, 90.0);
    EXPECT_DOUBLE_EQ(keyboard.getOffset(), 60.0);
    EXPECT_TRUE(log.views.empty());
    keyboard.removeListener(&log);
}

TEST_F(PianoRollKeyboardFixture, KeysAreLabelledOnlyWhenEveryKeyIsAsTallAsTheFontLessTwo)
{
    keyboard.setLowestKey(0);
    keyboard.setFont(juce::Font(14.0f));

    struct Case
    {
        int mode;
        double zoom;
        bool shown;
    };
    // A font of height 14 needs keys of at least 12 whole pixels, so zoom 8 is too small and 13 is
    // enough.
    const Case cases[] = {
        {PianoRollKeyboard::noteNames, 8.0, false}, // black keys 8 or 9 whole pixels
        {PianoRollKeyboard::noteNames, 13.0, true}, // black keys 13 or 14
        {PianoRollKeyboard::noteNumbers, 13.0, true},
        {PianoRollKeyboard::noLabels, 13.0, false},
    };

    for (const auto& c : cases)
    {
        keyboard.setLabelMode(c.mode);
        keyboard.setViewRange(c.zoom, 0.0);
        EXPECT_EQ(keyboard.areLabelsShown(), c.shown) << "mode " << c.mode << " zoom " << c.zoom;
    }
}

TEST_F(PianoRollKeyboardFixture, LabelsNameNotesWithSharpsFromOctaveMinusTwoOrGiveTheirNumbers)
{
    // The octave is the note number divided by 12, less 2: 60 / 12 - 2 = 3. Note 0 is below the
    // lowest key 48 and still gets a label.
    EXPECT_EQ(keyboard.getKeyLabel(60), "C3");
    EXPECT_EQ(keyboard.getKeyLabel(0), "C-2");
    EXPECT_EQ(keyboard.getKeyLabel(61), "C#3");

    keyboard.setLabelMode(PianoRollKeyboard::noteNumbers);
    EXPECT_EQ(keyboard.getKeyLabel(61), "61");

    keyboard.setLabelMode(PianoRollKeyboard::noLabels);
    EXPECT_EQ(keyboard.getKeyLabel(61), "");
}

TEST_F(PianoRollKeyboardFixture, FiftyPixelsDraggedAcrossZoomByOneAndAHalfKeepingTheNoteUnderThePointer)
{
    ViewLog log;
    keyboard.addListener(&log);
    const juce::Point<int> start(10, 125); // inside G, clear of every key edge
    const auto noteBefore = noteAtY(start.y);
    ASSERT_NE(noteBefore, -1);

    keyboard.mouseDown(pressAt(keyboard, start));
    keyboard.mouseDrag(pressAt(keyboard, start + juce::Point<int>(50, 0)));

    EXPECT_DOUBLE_EQ(keyboard.getZoom(), 15.0);
    ASSERT_EQ(log.views.size(), 1u);
    EXPECT_DOUBLE_EQ(log.views[0].first, 15.0);
    EXPECT_DOUBLE_EQ(log.views[0].second, keyboard.getOffset());
    // The pointer was 75 / 10 = 7.5 semitones above the low end and is 75 / 15 = 5 at the new
    // zoom, so the offset must grow by about 2.5 to keep the note there.
    EXPECT_GT(keyboard.getOffset(), 0.0);
    EXPECT_EQ(noteAtY(start.y), noteBefore);

    keyboard.mouseUp(pressAt(keyboard, start + juce::Point<int>(50, 0)));
    keyboard.removeListener(&log);
}

TEST_F(PianoRollKeyboardFixture, DraggingAlongTheKeysScrollsThemWithThePointer)
{
    ViewLog log;
    keyboard.addListener(&log);
    // The listener is already attached, but setViewRange does not report, so the count below is 1.
    keyboard.setViewRange(10.0, 20.0);

    keyboard.mouseDown(pressAt(keyboard, {10, 150}));
    keyboard.mouseDrag(pressAt(keyboard, {10, 200}));

    // 50 pixels down at 10 pixels a semitone: the keys follow, showing 5 semitones more.
    EXPECT_NEAR(keyboard.getOffset(), 25.0, 1e-9);
    EXPECT_EQ(log.views.size(), 1u);
    keyboard.mouseUp(pressAt(keyboard, {10, 200}));
    keyboard.removeListener(&log);
}

TEST_F(PianoRollKeyboardFixture, ARightPressNeitherZoomsNorScrolls)
{
    ViewLog log;
    keyboard.addListener(&log);

    keyboard.mouseDown(pressAt(keyboard, {10, 120}, juce::ModifierKeys::rightButtonModifier));
    keyboard.mouseDrag(pressAt(keyboard, {60, 170}, juce::ModifierKeys::rightButtonModifier));
    keyboard.mouseUp(pressAt(keyboard, {60, 170}, {}));

    EXPECT_DOUBLE_EQ(keyboard.getZoom(), 10.0);
    EXPECT_TRUE(log.views.empty());
    keyboard.removeListener(&log);
}

TEST_F(PianoRollKeyboardFixture, TheWheelScrolls420OverTheZoomSemitonesPerUnit)
{
    ViewLog log;
    keyboard.addListener(&log);

    juce::MouseWheelDetails wheel{};
    wheel.deltaY = 0.0f;
    keyboard.mouseWheelMove(pressAt(keyboard, {10, 10}, {}), wheel);
    EXPECT_TRUE(log.views.empty());

    // At zoom 10 one unit scrolls 420 / 10 = 42 semitones, so 0.25 gives 10.5. That moves the
    // lowest key down 105 pixels, from 200 to 305.
    wheel.deltaY = 0.25f;
    keyboard.mouseWheelMove(pressAt(keyboard, {10, 10}, {}), wheel);
    EXPECT_DOUBLE_EQ(keyboard.getOffset(), 10.5);
    ASSERT_EQ(log.views.size(), 1u);
    EXPECT_DOUBLE_EQ(log.views[0].second, 10.5);
    EXPECT_EQ(keyboard.getKeyBounds(48).getBottom(), 305.0f);
    keyboard.removeListener(&log);
}

TEST_F(PianoRollKeyboardFixture, ColoursBroadcastOnlyWhenTheyChangeAndIndexFiveThrows)
{
    CountingListener counter;
    keyboard.getColourBroadcaster().addListener(&counter);

    EXPECT_EQ(keyboard.getColour(PianoRollKeyboard::whiteMarkColour), juce::Colour(0xff2eb356));
    // The key has this colour by default, so setting it is no change.
    keyboard.setColour(PianoRollKeyboard::whiteKeyColour, juce::Colour(0xfff0f0f0));
    EXPECT_EQ(counter.calls, 0);
    keyboard.setColour(PianoRollKeyboard::whiteKeyColour, juce::Colours::ivory);
    EXPECT_EQ(counter.calls, 1);

    // The count of 1 afterwards shows that a refused colour is not broadcast.
    EXPECT_THROW(keyboard.getColour(5), std::out_of_range);
    EXPECT_THROW(keyboard.setColour(5, juce::Colours::red), std::out_of_range);
    EXPECT_THROW(keyboard.getColour(-1), std::out_of_range);
    EXPECT_EQ(counter.calls, 1);
    keyboard.getColourBroadcaster().removeListener(&counter);
}

TEST_F(PianoRollKeyboardFixture, HighlightsAreASetOfNotesInOrOutOfTheRange)
{
    // Setting a note twice counts once, so a single false clears it. Note 3 is kept although it
    // lies below the lowest key.
    keyboard.setKeyHighlighted(50, true);
    keyboard.setKeyHighlighted(50, true);
    keyboard.setKeyHighlighted(3, true);
    EXPECT_TRUE(keyboard.isHighlighted(50));
    EXPECT_TRUE(keyboard.isHighlighted(3));

    keyboard.setKeyHighlighted(50, false);
    EXPECT_FALSE(keyboard.isHighlighted(50));
    keyboard.clearHighlights();
    EXPECT_FALSE(keyboard.isHighlighted(3));
}

TEST_F(PianoRollKeyboardFixture, PaintingMarksHighlightedKeysAtTheirRightEnd)
{
    keyboard.setKeyHighlighted(48, true);
    keyboard.setKeyHighlighted(49, true);
    const auto image = keyboard.createComponentSnapshot(keyboard.getLocalBounds());

    // Note 48 spans y 185 to 200: a mark of 5 pixels left of its last column.
    EXPECT_EQ(image.getPixelAt(56, 192), keyboard.getColour(PianoRollKeyboard::whiteMarkColour));
    // Column 40 is left of the mark, and row 192 is below note 49, which ends at y 190, so the
    // plain white key shows.
    EXPECT_EQ(image.getPixelAt(40, 192), keyboard.getColour(PianoRollKeyboard::whiteKeyColour));
    // Note 49, 36 wide: the mark inside its 1-pixel inset, the key's own colour left of it.
    EXPECT_EQ(image.getPixelAt(32, 185), keyboard.getColour(PianoRollKeyboard::blackMarkColour));
    EXPECT_EQ(image.getPixelAt(20, 185), keyboard.getColour(PianoRollKeyboard::blackKeyColour));
    // The separator under note 48 and the frame.
    EXPECT_EQ(image.getPixelAt(40, 200), keyboard.getColour(PianoRollKeyboard::lineColour));
    EXPECT_EQ(image.getPixelAt(59, 100), juce::Colour(0xff101010));
}
