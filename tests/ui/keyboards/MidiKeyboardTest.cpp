/*
 * Tests the geometry, hit testing, pointer events, selection marks, labels and colours of
 * MidiKeyboard. Most tests use a size of 140 x 100, where the default range of 12 notes gives
 * seven white keys of 20 pixels, so expected positions can be worked out by hand. Pointer tests
 * compare the complete ordered event log, which also catches events that should not have been
 * sent. Drawing tests read single pixels from a snapshot.
 */
#include "support/WindowFixture.h"

#include "ui/keyboards/MidiKeyboard.h"

#include <stdexcept>
#include <string>
#include <vector>

using testsupport::GuiFixture;

namespace
{
/** Reaches the per-source pointer handling, since a test cannot make a second mouse input source. */
class TestKeyboard : public MidiKeyboard
{
public:
    using MidiKeyboard::pointerDragged;
    using MidiKeyboard::pointerPressed;
    using MidiKeyboard::pointerReleased;
};

// Turns each callback into a line such as "keyDown 0 2", that is the event, the source and the
// note, so that a whole gesture can be compared as one list.
struct EventLog : MidiKeyboard::Listener
{
    std::vector<std::string> events;

    void pointerDown(MidiKeyboard*, int source, int note) override { add("pointerDown", source, note); }
    void keyDown(MidiKeyboard*, int source, int note) override { add("keyDown", source, note); }
    void keyUp(MidiKeyboard*, int source, int note) override { add("keyUp", source, note); }
    void pointerUp(MidiKeyboard*, int source) override { add("pointerUp", source, -1); }

    void add(const char* what, int source, int note)
    {
        // A negative note is left out, which is how pointerUp, having no note, becomes "pointerUp
        // 0".
        events.push_back(std::string(what) + " " + std::to_string(source) +
                         (note >= 0 ? " " + std::to_string(note) : std::string()));
    }
};

struct CountingLabeller : MidiKeyboard::Labeller
{
    // A reference to the test's counter, because the keyboard takes ownership of the labeller and
    // the test keeps no pointer to it.
    int& calls;
    explicit CountingLabeller(int& callCount) : calls(callCount) {}

    bool wantsLabels(MidiKeyboard*, float) override { return true; }
    MidiKeyboard::Label getLabel(MidiKeyboard*, int note, juce::Rectangle<int> area) override
    {
        ++calls;
        return {true, juce::String(note), area, juce::Justification::centred};
    }
};

// Builds an event from the main mouse source with the press position equal to the current one, a
// click count of 1 and no drag flag.
juce::MouseEvent eventAt(juce::Component& c, juce::Point<int> at, juce::ModifierKeys mods)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(), mods,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, &c, &c, now, at.toFloat(), now, 1, false);
}

juce::Image snapshotOf(juce::Component& c)
{
    // The scale of 1 makes a pixel of the image match a pixel of the component, whatever the
    // display uses.
    return c.createComponentSnapshot(c.getLocalBounds(), true, 1.0f);
}
} // namespace

using MidiKeyboardTest = GuiFixture;

// White keys are 140 / 7 = 20 wide. Black keys are 12 wide and centred on the border between two
// white ones: note 1 sits around x = 20 and so starts at 14, and note 10 sits around 120 and
// starts at 114. Their length is 60 of 100.
TEST_F(MidiKeyboardTest, ANewKeyboardShowsOneOctaveHorizontally)
{
    MidiKeyboard keyboard;
    keyboard.setSize(140, 100);

    EXPECT_EQ(keyboard.getLowestKey(), 0);
    EXPECT_EQ(keyboard.getHighestKey(), 11);
    EXPECT_FLOAT_EQ(keyboard.whiteKeySize(), 20.0f);

    struct Case
    {
        int note;
        juce::Rectangle<float> area;
    };
    const Case cases[] = {
        {0, {0, 0, 20, 100}},  {1, {14, 0, 12, 60}},   {2, {20, 0, 20, 100}},  {3, {34, 0, 12, 60}},
        {4, {40, 0, 20, 100}}, {5, {60, 0, 20, 100}},  {6, {74, 0, 12, 60}},   {10, {114, 0, 12, 60}},
        {11, {120, 0, 20, 100}},
    };

    for (const auto& c : cases)
    {
        const auto area = keyboard.getKeyArea(c.note);
        EXPECT_NEAR(area.getX(), c.area.getX(), 1e-4) << c.note;
        EXPECT_NEAR(area.getWidth(), c.area.getWidth(), 1e-4) << c.note;
        EXPECT_EQ(area.getY(), c.area.getY()) << c.note;
        EXPECT_EQ(area.getHeight(), c.area.getHeight()) << c.note;
    }
}

// 60 % of 99 is 59.4, which becomes 59.
TEST_F(MidiKeyboardTest, BlackKeyLengthIsTruncatedToWholePixels)
{
    MidiKeyboard keyboard;
    keyboard.setSize(140, 99);
    EXPECT_EQ(keyboard.getKeyArea(1).getHeight(), 59.0f);
}

// Note 1 covers x 14 to 26 and y 0 to 60, with the far edges excluded. So (20, 30) hits it, while
// (20, 60), just below it, and (26, 30), just beside it, both give note 2. Points off the
// component give -1.
TEST_F(MidiKeyboardTest, BlackKeysAreHitFirst)
{
    MidiKeyboard keyboard;
    keyboard.setSize(140, 100);

    struct Case
    {
        juce::Point<int> at;
        int note;
    };
    const Case cases[] = {{{20, 30}, 1}, {{20, 60}, 2}, {{13, 30}, 0}, {{26, 30}, 2},
                          {{139, 99}, 11}, {{140, 50}, -1}, {{-1, 50}, -1}};

    for (const auto& c : cases)
        EXPECT_EQ(keyboard.keyAt(c.at), c.note) << c.at.toString();
}

// Note 0 is the bottom strip, y 120 to 140. Note 1 is centred on its upper border, y 114 to 126,
// and reaches 60 pixels in from the left, so at y = 120 the x position decides between the two.
TEST_F(MidiKeyboardTest, VerticalKeysRiseFromTheBottom)
{
    MidiKeyboard keyboard;
    keyboard.setOrientation(MidiKeyboard::vertical);
    keyboard.setSize(100, 140);

    EXPECT_EQ(keyboard.getKeyArea(0), juce::Rectangle<float>(0, 120, 100, 20));
    const auto black = keyboard.getKeyArea(1);
    EXPECT_NEAR(black.getY(), 114.0f, 1e-4);
    EXPECT_NEAR(black.getHeight(), 12.0f, 1e-4);
    EXPECT_NEAR(black.getWidth(), 60.0f, 1e-4);
    EXPECT_EQ(keyboard.keyAt({30, 120}), 1);
    EXPECT_EQ(keyboard.keyAt({70, 120}), 0);
}

TEST_F(MidiKeyboardTest, ADragAcrossThreeKeysReportsEachKey)
{
    MidiKeyboard keyboard;
    keyboard.setSize(140, 100);
    EventLog log;
    keyboard.addListener(&log);
    const auto left = juce::ModifierKeys::leftButtonModifier;
    // The index is asked for and not assumed, because the events come from the real main mouse
    // source.
    const auto source = juce::Desktop::getInstance().getMainMouseSource().getIndex();
    const auto s = std::to_string(source);

    keyboard.mouseDown(eventAt(keyboard, {10, 80}, left));
    // x = 15 is still on note 0 at this height, below the black keys, so this drag adds no event.
    keyboard.mouseDrag(eventAt(keyboard, {15, 80}, left));
    keyboard.mouseDrag(eventAt(keyboard, {30, 80}, left));
    keyboard.mouseDrag(eventAt(keyboard, {50, 80}, left));
    keyboard.mouseUp(eventAt(keyboard, {50, 80}, left));

    EXPECT_EQ(log.events, (std::vector<std::string>{"pointerDown " + s + " 0", "keyDown " + s + " 0",
                                                    "keyUp " + s + " 0", "keyDown " + s + " 2",
                                                    "keyUp " + s + " 2", "keyDown " + s + " 4",
                                                    "keyUp " + s + " 4", "pointerUp " + s}));
}

// Leaving the keys sends keyUp once, and the second position outside adds nothing. Coming back
// sends keyDown again but no new pointerDown. Since the key is already up at the release, only
// pointerUp follows.
TEST_F(MidiKeyboardTest, OffTheKeysAndBack)
{
    TestKeyboard keyboard;
    keyboard.setSize(140, 100);
    EventLog log;
    keyboard.addListener(&log);

    keyboard.pointerPressed(0, {30, 80});
    keyboard.pointerDragged(0, {30, 120});
    keyboard.pointerDragged(0, {30, 130});
    keyboard.pointerDragged(0, {30, 80});
    keyboard.pointerDragged(0, {30, 120});
    keyboard.pointerReleased(0);

    EXPECT_EQ(log.events, (std::vector<std::string>{"pointerDown 0 2", "keyDown 0 2", "keyUp 0 2",
                                                    "keyDown 0 2", "keyUp 0 2", "pointerUp 0"}));
}

TEST_F(MidiKeyboardTest, APressBesideTheKeysReportsNothingUntilRelease)
{
    TestKeyboard keyboard;
    keyboard.setSize(140, 100);
    EventLog log;
    keyboard.addListener(&log);

    // x = 150 is beyond the width of 140. A gesture that starts there stays silent, even when it
    // is dragged onto note 2 afterwards.
    keyboard.pointerPressed(0, {150, 50});
    keyboard.pointerDragged(0, {30, 80});
    keyboard.pointerReleased(0);

    EXPECT_TRUE(log.events.empty());
}

// Each source keeps its own held key. Releasing source 0 ends only note 0, and source 1 then moves
// from note 4 to note 5, which spans x 60 to 80.
TEST_F(MidiKeyboardTest, TwoPointersHoldKeysIndependently)
{
    TestKeyboard keyboard;
    keyboard.setSize(140, 100);
    EventLog log;
    keyboard.addListener(&log);

    keyboard.pointerPressed(0, {10, 80});
    keyboard.pointerPressed(1, {50, 80});
    keyboard.pointerReleased(0);
    keyboard.pointerDragged(1, {70, 80});
    keyboard.pointerReleased(1);

    EXPECT_EQ(log.events,
              (std::vector<std::string>{"pointerDown 0 0", "keyDown 0 0", "pointerDown 1 4", "keyDown 1 4",
                                        "keyUp 0 0", "pointerUp 0", "keyUp 1 4", "keyDown 1 5", "keyUp 1 5",
                                        "pointerUp 1"}));
}

TEST_F(MidiKeyboardTest, ARightPressSendsNothing)
{
    MidiKeyboard keyboard;
    keyboard.setSize(140, 100);
    EventLog log;
    keyboard.addListener(&log);
    // The button is checked for the whole gesture: neither the drag nor the release of a right
    // press may reach the listeners.
    const auto right = juce::ModifierKeys::rightButtonModifier;

    keyboard.mouseDown(eventAt(keyboard, {10, 80}, right));
    keyboard.mouseDrag(eventAt(keyboard, {50, 80}, right));
    keyboard.mouseUp(eventAt(keyboard, {50, 80}, right));

    EXPECT_TRUE(log.events.empty());
}

// Valid notes are 0 to 127 and valid colour indices 0 to 6, so each loop tries the nearest value
// on either side. The checks at the end confirm that the failed calls selected no note and left
// colour 6 at its default.
TEST_F(MidiKeyboardTest, OutOfRangeNotesAndColoursThrowAndChangeNothing)
{
    MidiKeyboard keyboard;

    for (const auto note : {-1, 128})
    {
        EXPECT_THROW(keyboard.setKeySelected(note, true), std::out_of_range) << note;
        EXPECT_THROW((void)keyboard.isKeySelected(note), std::out_of_range) << note;
    }

    for (const auto index : {-1, 7})
    {
        EXPECT_THROW(keyboard.setColour(index, juce::Colours::red), std::out_of_range) << index;
        EXPECT_THROW((void)keyboard.getColour(index), std::out_of_range) << index;
    }

    for (auto note = 0; note < 128; ++note)
        EXPECT_FALSE(keyboard.isKeySelected(note));
    EXPECT_EQ(keyboard.getColour(6), juce::Colour(0xfff4f4f2));
}

// Selection is kept for notes outside the shown range, here 0 to 11, and is drawn as soon as the
// range includes them.
TEST_F(MidiKeyboardTest, ASelectionOutsideTheRangeShowsWhenTheRangeReachesIt)
{
    MidiKeyboard keyboard;
    keyboard.setSize(140, 100);
    keyboard.setKeySelected(14, true);
    EXPECT_TRUE(keyboard.isKeySelected(14));

    keyboard.setKeyRange(12, 23);
    const auto image = snapshotOf(keyboard);
    // Note 14 is the second white key of the octave.
    EXPECT_EQ(image.getPixelAt(30, 80), keyboard.getColour(MidiKeyboard::whiteMarkColour));
    EXPECT_EQ(image.getPixelAt(10, 80), keyboard.getColour(MidiKeyboard::whiteKeyColour));
}

// At height 100 the strip takes rows 94 to 98 and leaves the last row, 99, free. At height 6 five
// rows do not fit, so it takes 6 - 2 = 4, rows 1 to 4. The rows just outside are checked as well,
// and x = 5 stays clear of the first black key at 14.
TEST_F(MidiKeyboardTest, AStripMarkCoversFiveRowsOrTheHeightLessTwo)
{
    struct Case
    {
        int height, firstMarkedRow, lastMarkedRow;
    };
    const Case cases[] = {{100, 94, 98}, {6, 1, 4}};

    for (const auto& c : cases)
    {
        MidiKeyboard keyboard;
        keyboard.setSize(140, c.height);
        keyboard.setMarkStyle(MidiKeyboard::markStrip);
        keyboard.setKeySelected(0, true);

        const auto image = snapshotOf(keyboard);
        const auto mark = keyboard.getColour(MidiKeyboard::whiteMarkColour);
        EXPECT_NE(image.getPixelAt(5, c.firstMarkedRow - 1), mark) << c.height;
        EXPECT_EQ(image.getPixelAt(5, c.firstMarkedRow), mark) << c.height;
        EXPECT_EQ(image.getPixelAt(5, c.lastMarkedRow), mark) << c.height;
        EXPECT_NE(image.getPixelAt(5, c.lastMarkedRow + 1), mark) << c.height;
    }
}

TEST_F(MidiKeyboardTest, ASelectedBlackKeyIsMarkedInsideItsFrame)
{
    MidiKeyboard keyboard;
    keyboard.setSize(140, 100);
    keyboard.setKeySelected(1, true);

    const auto image = snapshotOf(keyboard);
    EXPECT_EQ(image.getPixelAt(20, 30), keyboard.getColour(MidiKeyboard::blackMarkColour));
    // The black key covers rows 0 to 59, so this is its last row, and it keeps the key colour even
    // when selected.
    EXPECT_EQ(image.getPixelAt(20, 59), keyboard.getColour(MidiKeyboard::blackKeyColour));
}

// The heights 22 and 21 lie on either side of the limit; the black keys come to 13 and 12 whole
// pixels there. One snapshot asks for a label once per key, hence 12 calls for the default range
// of 0 to 11, or none at all.
TEST_F(MidiKeyboardTest, LabelsOnlyWhenNoKeyIsThinnerThanTheFont)
{
    struct Case
    {
        int height;
        bool labelled;
    };
    // The black keys are 60 % of the height; the font is 15 px high.
    const Case cases[] = {{100, true}, {22, true}, {21, false}, {10, false}};

    for (const auto& c : cases)
    {
        MidiKeyboard keyboard;
        keyboard.setSize(140, c.height);
        keyboard.setFont(juce::Font(15.0f));
        auto calls = 0;
        keyboard.setLabeller(std::make_unique<CountingLabeller>(calls));

        (void)snapshotOf(keyboard);
        EXPECT_EQ(calls, c.labelled ? 12 : 0) << c.height;
    }
}

TEST_F(MidiKeyboardTest, ColourChangesAreBroadcastOnce)
{
    struct Counter : Broadcaster::Listener
    {
        int count = 0;
        void broadcasterChanged(Broadcaster&) override { ++count; }
    } counter;

    MidiKeyboard keyboard;
    keyboard.getColourBroadcaster().addListener(&counter);
    keyboard.setColour(3, juce::Colours::red);
    // Setting the colour that is already there is no change, so the count stays at 1.
    keyboard.setColour(3, juce::Colours::red);
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(keyboard.getColour(3), juce::Colours::red);
    // The counter is a local of this test, so it is taken off the list again before the end.
    keyboard.getColourBroadcaster().removeListener(&counter);
}
