/*
 * Tests the swatch, a colour box with an optional text field that opens a picker in a popup. Typed
 * text and picker edits both end up in the swatch's colour, and listeners hear an edit as
 * "started", colour values, then "ended". The main concern is that this bracket closes exactly
 * once, however the picker goes away. As popups close through the message loop, the fixture puts a
 * real parent on the desktop and the tests run the loop before checking.
 */
#include "GuiFixture.h"

#include "foundation/settings/ColourPalette.h"
#include "widgets/colour/Swatch.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace
{
// Writes the three callbacks into one list, so their order can be compared. A colour is stored as
// eight hex digits with the alpha first, for example "FF0FFABC".
struct SwatchLog : Swatch::Listener
{
    std::vector<juce::String> events;
    void colourChangeStarted(Swatch&) override { events.push_back("started"); }
    void colourChanged(Swatch&, juce::Colour c) override { events.push_back(c.toDisplayString(true)); }
    void colourChangeEnded(Swatch&) override { events.push_back("ended"); }

    int count(const juce::String& event) const
    {
        return (int)std::count(events.begin(), events.end(), event);
    }
};

struct SwatchFixture : WindowFixture
{
    void SetUp() override
    {
        WindowFixture::SetUp();
        parent.setSize(600, 500);
        parent.addAndMakeVisible(swatch);
        swatch.setBounds(200, 300, 140, 24);
        parent.addToDesktop(0);
        parent.setVisible(true);
        // Registered last, so nothing that happens during the set-up enters the log.
        swatch.addListener(&log);
    }

    void TearDown() override
    {
        // Members are destroyed in reverse order, the log before the swatch, so it must be off the
        // listener list by then.
        swatch.removeListener(&log);
        parent.removeFromDesktop();
    }

    ColourPicker& openPicker()
    {
        // Releasing the button over the colour box is what opens the picker.
        swatch.getPalette()->mouseUp(mouseEventAt(*swatch.getPalette(), {5, 5}));
        // EXPECT rather than ASSERT, because a fatal googletest assertion returns without a value
        // and cannot be used in a function that returns a reference.
        EXPECT_NE(swatch.getPicker(), nullptr);
        return *swatch.getPicker();
    }

    // Runs the message loop until the popup is gone, and gives false if that does not happen
    // within the limit.
    bool waitForClosed()
    {
        return loop.runUntil([this] { return swatch.getPopup() == nullptr; }, 3000);
    }

    // Declared before the swatch, which is given its address and must not outlive it.
    juce::Component parent;
    Swatch swatch{false, &parent};
    SwatchLog log;
};
} // namespace

using SwatchColours = GuiFixture;

TEST_F(SwatchColours, TypedTextsParseByTheShiftingRule)
{
    struct Case
    {
        const char* text;
        bool alpha;
        juce::uint32 argb;
        const char* shown;
    };

    // Each hex digit shifts the value four bits left and other characters are skipped. The start
    // value is 0xff without alpha and 0 with it, so "abc" becomes 0x000ffabc and, once alpha is
    // forced to ff, shows as 0FFABC. Digits beyond the width fall off the top, which keeps the
    // last six, or the last eight with alpha.
    const Case cases[] = {
        {"ff0000", false, 0xffff0000, "FF0000"},
        {"", false, 0xff0000ff, "0000FF"},
        {"abc", false, 0xff0ffabc, "0FFABC"},
        {"ff0000", true, 0x00ff0000, "00FF0000"},
        {"1122334455", true, 0x22334455, "22334455"},
        {"12345678901234567890", false, 0xff567890, "567890"},
        {"12345678901234567890", true, 0x34567890, "34567890"},
        {"xyz!-+ g", false, 0xff0000ff, "0000FF"},
        {"ghijk", true, 0x00000000, "00000000"},
    };

    for (const auto& c : cases)
    {
        const auto colour = Swatch::parseColourText(c.text, c.alpha);
        EXPECT_EQ(colour.getARGB(), c.argb) << c.text << " alpha " << c.alpha;
        EXPECT_EQ(colour.toDisplayString(c.alpha), c.shown) << c.text;
    }
}

using Swatches = SwatchFixture;

TEST_F(Swatches, TypingADifferentColourIsOneShortEditAndTheSameOneTellsNothing)
{
    swatch.setTextVisible(true);
    swatch.setColour(juce::Colour(0xffff0000));
    log.events.clear();
    auto& field = *swatch.getTextField();
    EXPECT_EQ(field.getText(), "FF0000");

    // Set without a notification, so the commit comes from the explicit Return call. The text
    // parses to the colour already shown, hence no events and no rewriting to capitals.
    field.setText("ff0000", juce::dontSendNotification);
    swatch.textEditorReturnKeyPressed(field);
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(field.getText(), "ff0000") << "left as typed";

    // Parsed to 0FFABC, a new colour: a complete edit is reported, and the field is rewritten in
    // full with the caret behind its sixth character.
    field.setText("abc", juce::dontSendNotification);
    swatch.textEditorReturnKeyPressed(field);
    EXPECT_EQ(log.events, (std::vector<juce::String>{"started", "FF0FFABC", "ended"}));
    EXPECT_EQ(swatch.getColour(), juce::Colour(0xff0ffabc));
    EXPECT_EQ(field.getText(), "0FFABC");
    EXPECT_EQ(field.getCaretPosition(), 6);

    field.setText("0000ff", juce::dontSendNotification);
    swatch.textEditorFocusLost(field);
    EXPECT_EQ(swatch.getColour(), juce::Colour(0xff0000ff)) << "losing the focus commits too";
    // An empty range at 6: nothing is selected and the caret stands at the end.
    EXPECT_EQ(field.getHighlightedRegion(), juce::Range<int>(6, 6));
}

TEST_F(Swatches, SetColourTellsOnlyTheChange)
{
    swatch.setColour(swatch.getColour());
    EXPECT_TRUE(log.events.empty());
    // A colour set by code reports the value alone, without the "started" and "ended" that
    // surround a user's edit.
    swatch.setColour(juce::Colours::green);
    EXPECT_EQ(log.events, std::vector<juce::String>{juce::Colours::green.toDisplayString(true)});
}

TEST_F(Swatches, EveryWayOfClosingThePickerEndsTheEditOnce)
{
    // Each way receives both objects, since Return and double-click go to the picker while Escape
    // and the outside click go to the popup around it.
    const std::vector<std::pair<const char*, std::function<void(Swatch&, ColourPicker&)>>> ways{
        {"return", [](Swatch&, ColourPicker& p) { p.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)); }},
        {"double-click",
         [](Swatch&, ColourPicker& p) {
             p.getColourSpace().mouseDoubleClick(mouseEventAt(p.getColourSpace(), {5, 5}));
         }},
        {"escape", [](Swatch& s, ColourPicker&)
         { s.getPopup()->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)); }},
        {"outside click", [](Swatch& s, ColourPicker&) { s.getPopup()->inputAttemptWhenModal(); }},
    };

    for (const auto& [name, close] : ways)
    {
        log.events.clear();
        auto& picker = openPicker();
        picker.getModel().setHue(0.3f);
        close(swatch, picker);
        ASSERT_TRUE(waitForClosed()) << name;
        // Keeps the loop running after the popup has gone, so that a late second "ended" would
        // still be counted below.
        loop.runUntil([] { return false; }, 50);
        EXPECT_EQ(log.count("started"), 1) << name;
        EXPECT_EQ(log.count("ended"), 1) << name;
        EXPECT_EQ(log.events.back(), "ended") << name;
    }

    log.events.clear();
    // The second call comes while the first picker is open: the first edit has to end before the
    // next one starts, and the last stays open.
    openPicker();
    openPicker();
    EXPECT_EQ(log.events, (std::vector<juce::String>{"started", "ended", "started"})) << "another picker";
}

TEST_F(Swatches, TheSwatchsDestructionEndsAnOpenEditOnce)
{
    int ended = 0;
    // Lives outside the block below, so it is still there when the destructor of `doomed` reports
    // the end.
    struct Ended : Swatch::Listener
    {
        int& count;
        explicit Ended(int& c) : count(c) {}
        void colourChangeEnded(Swatch&) override { ++count; }
    } listener(ended);

    {
        Swatch doomed(true, &parent);
        parent.addAndMakeVisible(doomed);
        doomed.setBounds(10, 10, 54, 20);
        doomed.addListener(&listener);
        doomed.openPicker();
        ASSERT_NE(doomed.getPicker(), nullptr);
    }

    // The destructor itself must end the edit, before any message is handled. The count is checked
    // again after running the loop, in case closing the popup later reports it a second time.
    EXPECT_EQ(ended, 1);
    loop.runUntil([] { return false; }, 50);
    EXPECT_EQ(ended, 1);
}

TEST_F(Swatches, ThePickerEditsLiveAndOpensNextToTheSwatch)
{
    swatch.setColour(juce::Colour(0xffff0000));
    log.events.clear();
    auto& picker = openPicker();

    EXPECT_EQ(picker.getColour(), juce::Colour(0xffff0000));
    // The height the picker has with swatches but no opacity strip, matching the swatch's first
    // constructor argument, false.
    EXPECT_EQ(picker.getHeight(), 278) << "the 42 palette colours, no alpha";
    EXPECT_EQ(swatch.getPopup()->getBounds(),
              HoverBox::placeNear(&parent, swatch.getBounds(), picker.getWidth(), picker.getHeight()));
    EXPECT_EQ(log.events, std::vector<juce::String>{"started"});

    // A press on the first palette colour travels from the picker's model to the swatch and on to
    // its box, without waiting for the picker to close. The log then holds "started" and at least
    // one colour.
    picker.getSwatchGrid()->mouseDown(mouseEventAt(*picker.getSwatchGrid(), {5, 5}));
    EXPECT_EQ(swatch.getColour(), picker.getModel().getColour());
    EXPECT_EQ(swatch.getPalette()->getColour(), swatch.getColour());
    EXPECT_GE(log.events.size(), 2u);
    // Closes the popup and waits for it, so that no picker is left open when the fixture is torn
    // down.
    closeModalComponent(swatch.getPopup());
    ASSERT_TRUE(waitForClosed());
}

TEST_F(Swatches, ARightReleaseOpensNothingAndHidingTheBoxMovesTheField)
{
    swatch.getPalette()->mouseUp(
        mouseEventAt(*swatch.getPalette(), {5, 5}, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ(swatch.getPopup(), nullptr);
    EXPECT_TRUE(log.events.empty());

    swatch.setTextVisible(true);
    // With the box shown, the field starts at x = 58. Hiding the box removes it, so getPalette
    // gives null and the field moves to x = 0.
    EXPECT_EQ(swatch.getTextField()->getBounds(), juce::Rectangle<int>(58, 1, 68, 22));
    swatch.setSwatchVisible(false);
    EXPECT_EQ(swatch.getPalette(), nullptr);
    EXPECT_EQ(swatch.getTextField()->getX(), 0);
}

using SwatchBoxes = GuiFixture;

TEST_F(SwatchBoxes, ATranslucentColourShowsTheCheckerboardOnlyInTheBottomRightTriangle)
{
    // The box is used alone, with no swatch or window, and painted straight into an image.
    Swatch::Palette box;
    box.setSize(54, 24);
    const auto colour = juce::Colour(0x80ff0000);
    box.setColour(colour);

    juce::Image image(juce::Image::ARGB, 54, 24, true);
    {
        // The inner block ends the Graphics before the pixels are read, so drawing is complete by
        // then.
        juce::Graphics g(image);
        box.paint(g);
    }

    EXPECT_EQ(image.getPixelAt(0, 0), juce::Colour(0xff101010)) << "the dark frame";
    EXPECT_EQ(image.getPixelAt(3, 3), colour.withAlpha((juce::uint8)255)) << "opaque away from the corner";
    EXPECT_EQ(image.getPixelAt(40, 3), colour.withAlpha((juce::uint8)255));
    // Compared by inequality, because the exact mix with the checkerboard is not fixed here. The
    // point (51, 21) lies inside the frame, close to the corner of the 54 by 24 box.
    EXPECT_NE(image.getPixelAt(51, 21), colour.withAlpha((juce::uint8)255)) << "the translucent triangle";

    box.setColour(juce::Colours::blue);
    juce::Image opaque(juce::Image::ARGB, 54, 24, true);
    {
        juce::Graphics g(opaque);
        box.paint(g);
    }
    // An opaque colour fills the same triangle with itself, and the frame at the very corner stays
    // dark.
    EXPECT_EQ(opaque.getPixelAt(51, 21), juce::Colours::blue);
    EXPECT_EQ(opaque.getPixelAt(53, 23), juce::Colour(0xff101010));
}
