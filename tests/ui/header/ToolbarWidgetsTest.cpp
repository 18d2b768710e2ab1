/*
 * Tests the toolbar widgets by driving them with synthetic pointer, key and wheel input and
 * comparing the commands, undo requests and tempi that reach the recording fakes. Widgets that
 * poll a state are built on a PerFrame, which the test advances by calling callListeners, so such
 * a test sets a value, runs a frame and then looks. The repaint tests need a real desktop window
 * and a running message loop, because paints arrive asynchronously; they take a settled paint
 * count first and compare later counts with it.
 */
#include "HeaderFakes.h"
#include "ToolbarFakes.h"

#include "ui/header/CPUMeterWidget.h"
#include "ui/header/MeterLayout.h"
#include "ui/header/MidiIndicator.h"
#include "ui/header/PartsetOpen.h"
#include "ui/header/PartsetSave.h"
#include "ui/header/PolyMeterWidget.h"
#include "ui/header/ProgramNameComponent.h"
#include "ui/header/SvgCommandButton.h"
#include "ui/header/TempoWidget.h"
#include "ui/header/UndoRedoButton.h"

using namespace headertest;

namespace
{
// Source indices for pressBy and releaseBy. They only have to differ, so that the button sees two
// separate pointers.
constexpr int mousePointer = 0;
constexpr int penPointer = 1;

/** Drives a command button's pointer handling per source index. */
template <typename Kind>
class Driven : public Kind
{
public:
    using Kind::Kind;
    // The explicit this-> is required: Kind is a template parameter, so its members are not found
    // by plain name lookup.
    void press(int source) { this->pressBy(source); }
    void release(int source, juce::Point<int> at) { this->releaseBy(source, at); }
};

/** A 30 x 20 button for instance 1001 with insets (5, 3, 5, 3). */
struct CommandButtons : testsupport::WindowFixture
{
    CommandButtons()
    {
        // The id doubles as the command number, so the tests expect the pair {1001, 0}.
        button.setId(1001);
        button.setUICommandHandler(&commands);
        button.setBounds(0, 0, 30, 20);
        button.setInsets(5, 3, 5, 3);
    }

    RecordingCommands commands;
    Driven<SvgCommandButton> button;
};

} // namespace

TEST_F(CommandButtons, AReleaseInsideTheContentRunsTheCommandAndOneInTheInsetDoesNot)
{
    // The insets run top, left, bottom, right: x = 3, y = 5, width 30 - 3 - 3 = 24, height 20 - 5
    // - 5 = 10.
    EXPECT_EQ(button.getContentBounds(), juce::Rectangle<int>(3, 5, 24, 10));

    button.press(mousePointer);
    EXPECT_TRUE(button.isPressed());
    // x = 1 lies in the left inset, which ends at 3. The release still ends the press, but no
    // command is sent.
    button.release(mousePointer, {1, 10});
    EXPECT_FALSE(button.isPressed());
    EXPECT_TRUE(commands.commands.empty());

    button.press(mousePointer);
    // The point (10, 10) is inside the content, which spans x 3 to 27 and y 5 to 15.
    button.release(mousePointer, {10, 10});
    EXPECT_EQ(commands.commands, (std::vector<std::pair<int, int>>{{1001, 0}}));
}

// The pointer that pressed first owns the press until it is released. The pen's release lands
// inside the content and would run the command if it were not ignored, so the single command at
// the end belongs to the mouse.
TEST_F(CommandButtons, ASecondPointerIsIgnoredPressAndRelease)
{
    button.press(mousePointer);
    button.press(penPointer);
    button.release(penPointer, {10, 10});
    EXPECT_TRUE(button.isPressed());
    EXPECT_TRUE(commands.commands.empty());
    button.release(mousePointer, {10, 10});
    EXPECT_EQ(commands.commands.size(), 1u);
}

TEST_F(CommandButtons, AnyMouseButtonPressesIt)
{
    button.mouseDown(mouseAt(button, {10, 10}, juce::ModifierKeys::rightButtonModifier));
    button.mouseUp(mouseAt(button, {10, 10}, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ(commands.commands.size(), 1u);
}

TEST_F(CommandButtons, ReturnRunsTheCommandOnlyWhileEnabled)
{
    // False tells the caller that the key was not consumed, so it can travel on to another
    // component.
    EXPECT_FALSE(button.keyPressed(juce::KeyPress('a')));
    EXPECT_TRUE(button.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_EQ(commands.commands.size(), 1u);

    button.setEnabled(false);
    EXPECT_FALSE(button.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_EQ(commands.commands.size(), 1u);
}

// Keyboard focus needs a component that is showing on the desktop, hence the window here. The
// focus arrives asynchronously, so the test waits up to two seconds for it before judging how it
// is drawn.
TEST_F(CommandButtons, TheFocusIsDrawnOnlyAfterItCameByTab)
{
    juce::Component window;
    window.setBounds(20, 20, 100, 40);
    window.addAndMakeVisible(button);
    window.addToDesktop(0);
    window.setVisible(true);

    button.grabKeyboardFocus();
    ASSERT_TRUE(loop.runUntil([&] { return button.hasKeyboardFocus(false); }, 2000));
    EXPECT_FALSE(button.shouldDrawFocus()) << "focus by a click or directly";

    // Calls the focus callback by hand with the Tab cause; the button already has the focus, and
    // only the reported cause differs.
    button.focusGained(juce::Component::focusChangedByTabKey);
    EXPECT_TRUE(button.shouldDrawFocus());
    window.removeFromDesktop();
}

TEST_F(CommandButtons, TheShownImageFollowsPressAndHover)
{
    auto normal = std::make_unique<juce::DrawableRectangle>();
    auto over = std::make_unique<juce::DrawableRectangle>();
    // The button takes ownership in setImages. Moving a unique_ptr keeps the address of its
    // object, so these raw pointers still identify the images afterwards.
    auto* normalPtr = normal.get();
    auto* overPtr = over.get();
    button.setImages(std::move(normal), nullptr, std::move(over));

    EXPECT_EQ(button.getShownImage(), normalPtr);
    button.mouseEnter(mouseAt(button, {10, 10}));
    EXPECT_EQ(button.getShownImage(), overPtr);
    button.press(mousePointer);
    EXPECT_EQ(button.getShownImage(), overPtr) << "no pressed image: the hover one";
}

// Each button sends its own command number with its slot as the argument: slot 2 gives {1024, 2}
// for opening, slot 3 gives {1025, 3} for saving.
TEST(PartsetButtons, RunTheirSlotCommands)
{
    const testsupport::MessageLoop loop;
    RecordingCommands commands;
    PartsetOpen open;
    PartsetSave save;
    open.setUICommandHandler(&commands);
    save.setUICommandHandler(&commands);
    open.setSlot(2).setInsets(0, 0, 0, 0);
    save.setSlot(3);
    open.execute();
    save.execute();
    EXPECT_EQ(commands.commands, (std::vector<std::pair<int, int>>{{1024, 2}, {1025, 3}}));
}

namespace
{
/** Counts the paints a widget really receives on screen. */
template <typename Kind>
class PaintCounting : public Kind
{
public:
    using Kind::Kind;
    int paints = 0;
    void paint(juce::Graphics& g) override
    {
        ++paints;
        Kind::paint(g);
    }
};

// Puts one widget into a real window so that paints are delivered. The widget is a local of the
// test body and is destroyed before the window and the frames it was built on.
struct OnScreen : testsupport::WindowFixture
{
    void show(juce::Component& widget)
    {
        window.setBounds(30, 30, 200, 60);
        widget.setBounds(0, 0, 80, 24);
        window.addAndMakeVisible(widget);
        window.addToDesktop(0);
        window.setVisible(true);
        // The condition is never true, so this simply runs the message loop for the full 150 ms
        // and lets the first paints arrive.
        loop.runUntil([] { return false; }, 150);
    }

    void settle() { loop.runUntil([] { return false; }, 120); }

    /** The count once no paint has come for a while: on a loaded machine the
        window's first exposures can arrive well after it is shown. */
    int settledPaints(const int& paints)
    {
        // Gives up after 25 rounds of 120 ms, about three seconds, and then returns the latest
        // count even if paints are still coming.
        for (int tries = 0; tries < 25; ++tries)
        {
            const auto seen = paints;
            settle();
            if (paints == seen)
                break;
        }
        return paints;
    }

    ~OnScreen() override { window.removeFromDesktop(); }

    juce::Component window;
    PerFrame frames;
};
} // namespace

TEST_F(OnScreen, TheUndoButtonRepaintsOnlyWhenAvailabilityChanges)
{
    FakeUndo undo;
    PaintCounting<UndoRedoButton> button(frames, undo);
    show(button);
    // Runs one frame before the baseline is taken, so that a repaint caused by the first poll is
    // not counted as a later change.
    frames.callListeners();
    const auto before = settledPaints(button.paints);

    // Five frames with unchanged answers must add no paint. The settle afterwards matters, since a
    // wrongly requested repaint would only arrive through the message loop.
    for (int i = 0; i < 5; ++i)
        frames.callListeners();
    settle();
    EXPECT_EQ(button.paints, before);

    undo.undoable = true;
    frames.callListeners();
    EXPECT_TRUE(loop.runUntil([&] { return button.paints > before; }, 3000));
    EXPECT_TRUE(button.isAvailable());

    // No frame runs after this change, and execute still reaches undo.
    undo.undoable = false;
    button.execute();
    EXPECT_EQ(undo.undos, 1) << "a click asks even when there is nothing to undo";
    // Mode 1 turns the same button into redo, and redoable is still false here, so redo is asked
    // for unconditionally too.
    button.setMode(1);
    button.execute();
    EXPECT_EQ(undo.redos, 1);
}

TEST_F(OnScreen, TheLoadMeterShowsWholePercentAndRepaintsOnlyWhenThatChanges)
{
    AudioState audio;
    PaintCounting<CPUMeterWidget> meter(frames, audio);
    show(meter);

    audio.cpuLoad = 99.9f;
    frames.callListeners();
    // The load is cut to whole percent and not rounded: 99.9 shows as 99%. That is why 99.2 below
    // leaves the text as it is and must not cause a paint.
    EXPECT_EQ(meter.getText(), "99%");
    const auto before = settledPaints(meter.paints);

    audio.cpuLoad = 99.2f;
    frames.callListeners();
    settle();
    EXPECT_EQ(meter.paints, before);
}

// At 60 x 24 the icon keeps 3 pixels free on each side vertically, 24 - 6 = 18, and is 16 wide;
// the text takes the rest from x = 24, 60 - 24 = 36. At width 21 the icon shrinks to 21 - 6 = 15
// and no room is left for text.
TEST(MeterLayout, NarrowMetersShowOnlyTheSqueezedIcon)
{
    EXPECT_EQ(meterlayout::iconArea({0, 0, 60, 24}), juce::Rectangle<int>(3, 3, 16, 18));
    EXPECT_EQ(meterlayout::textArea({0, 0, 60, 24}), juce::Rectangle<int>(24, 0, 36, 24));
    EXPECT_EQ(meterlayout::iconArea({0, 0, 21, 24}), juce::Rectangle<int>(3, 3, 15, 18));
    EXPECT_EQ(meterlayout::textArea({0, 0, 21, 24}).getWidth(), 0);
}

TEST(PolyMeter, ShowsTheVoicesOfTheInjectedCore)
{
    const testsupport::MessageLoop loop;
    PerFrame frames;
    FakeCore core;
    PolyMeterWidget meter(frames);
    // A frame before any core is set checks that the meter copes without one. The voices show up
    // only with the frame after the core is handed over.
    frames.callListeners();
    core.voices = 12;
    meter.setProcessCoreCallback(&core);
    frames.callListeners();
    EXPECT_EQ(meter.getShownVoices(), 12);
}

// A trigger lights its side for six frames. In is triggered before frame 1 and lit through frame
// 6; out is triggered before frame 4 and lit through frame 9. They overlap in frames 4 to 6, and
// frame 10 is idle.
TEST(MidiIndicator, GoesFromInToBothToOutToIdleOverTheFrames)
{
    const testsupport::MessageLoop loop;
    PerFrame frames;
    MidiIndicator indicator(frames);

    indicator.triggerIn();
    std::vector<std::string> shown;
    for (int frame = 1; frame <= 10; ++frame)
    {
        if (frame == 4)
            indicator.triggerOut();
        frames.callListeners();
        shown.push_back(indicator.isInLit() ? (indicator.isOutLit() ? "both" : "in")
                                            : (indicator.isOutLit() ? "out" : "idle"));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"in", "in", "in", "both", "both", "both", "out", "out", "out",
                                               "idle"}));
}

// Twenty frames are well past the six that a single trigger lasts, so the light can only stay on
// if each new trigger restarts the count.
TEST(MidiIndicator, TriggersOnEveryFrameKeepTheSideLit)
{
    const testsupport::MessageLoop loop;
    PerFrame frames;
    MidiIndicator indicator(frames);
    for (int frame = 0; frame < 20; ++frame)
    {
        indicator.triggerOut();
        frames.callListeners();
        EXPECT_TRUE(indicator.isOutLit());
    }
}

namespace
{
struct TempoWidgetFixture : testsupport::GuiFixture
{
    TempoWidgetFixture() { widget.setBounds(0, 0, 80, 24); }

    PerFrame frames;
    RecordingPlayer player;
    // Declared last because it is built from the frames and the player, and so it is also
    // destroyed before them.
    TempoWidget widget{frames, player};
};

const auto tempoShift = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
} // namespace

// One pixel upwards adds 0.2: with shift, 120.5 becomes 120.7. Without shift the result is cut to
// a whole number, so 50 pixels give 130.5 and then 130, and no vertical movement gives 120. The
// two extreme drags end at the limits 999 and 1.
TEST_F(TempoWidgetFixture, DragsSetWholeTempiWithinOneTo999AndShiftKeepsTheFraction)
{
    player.tempo = 120.5;
    const juce::Point<int> press{10, 100};

    struct Case
    {
        int y;
        juce::ModifierKeys mods;
        double expected;
    };
    for (const auto c : {Case{100, juce::ModifierKeys::leftButtonModifier, 120.0}, Case{99, tempoShift, 120.7},
                         Case{50, juce::ModifierKeys::leftButtonModifier, 130.0},
                         Case{-10000, juce::ModifierKeys::leftButtonModifier, 999.0},
                         Case{10000, juce::ModifierKeys::leftButtonModifier, 1.0}})
    {
        widget.mouseDown(mouseAt(widget, press, c.mods));
        // The x position also moves, from 10 to 30, so the case with an unchanged y still counts
        // as a drag and not as a click.
        widget.mouseDrag(mouseAt(widget, {30, c.y}, press, c.mods));
        ASSERT_FALSE(player.tempos.empty());
        EXPECT_NEAR(player.tempos.back(), c.expected, 1e-9) << c.y;
        widget.mouseUp(mouseAt(widget, {30, c.y}, press, c.mods));
    }
    // A click without movement opens the inline editor, as the next test uses; a drag must not.
    EXPECT_EQ(widget.getInlineEditor().getTextEditor(), nullptr) << "every one of them moved";
}

// Typed values have a narrower range than dragged ones: 300 becomes 255 and 12 becomes 30. Text
// that is no number ends at the lower limit, and a fraction such as 98.25 is kept.
TEST_F(TempoWidgetFixture, TypedTempiStayWithin30To255)
{
    struct Case
    {
        const char* typed;
        double expected;
    };
    for (const auto c : {Case{"300", 255.0}, Case{"12", 30.0}, Case{"andante", 30.0}, Case{"98.25", 98.25}})
    {
        widget.mouseDown(mouseAt(widget, {10, 10}));
        widget.mouseUp(mouseAt(widget, {10, 10}));
        auto* editor = widget.getInlineEditor().getTextEditor();
        ASSERT_NE(editor, nullptr);
        editor->setText(c.typed, false);
        widget.getInlineEditor().commit();
        EXPECT_EQ(player.tempos.back(), c.expected) << c.typed;
        EXPECT_EQ(widget.getShownTempo(), c.expected);
    }
}

TEST_F(TempoWidgetFixture, FollowsThePlayerEachFrameAndDoesNothingWithoutOne)
{
    player.tempo = 97.0;
    frames.callListeners();
    EXPECT_EQ(widget.getShownTempo(), 97.0);
    // An empty tempo means there is nothing to follow, so the widget keeps showing the last value,
    // 97.
    player.tempo.reset();
    frames.callListeners();
    EXPECT_EQ(widget.getShownTempo(), 97.0);
}

// The sign of the wheel movement picks the command: 0.5 and 0 send 1001, and -0.5 sends 1002. With
// shift held the horizontal delta decides, so the last event sends 1002 although its deltaY is
// positive.
TEST(ProgramName, TheWheelUpOrStillSelectsThePreviousPresetAndDownTheNext)
{
    const testsupport::MessageLoop loop;
    RecordingCommands commands;
    ProgramNameComponent name(commands);
    name.setBounds(0, 0, 100, 20);

    juce::MouseWheelDetails wheel{};
    for (const float delta : {0.5f, 0.0f, -0.5f})
    {
        wheel.deltaY = delta;
        name.mouseWheelMove(mouseAt(name, {5, 5}, juce::ModifierKeys()), wheel);
    }
    wheel.deltaY = 0.5f;
    wheel.deltaX = -0.5f;
    name.mouseWheelMove(mouseAt(name, {5, 5}, juce::ModifierKeys::shiftModifier), wheel);
    EXPECT_EQ(commands.commands, (std::vector<std::pair<int, int>>{{1001, 0}, {1001, 0}, {1002, 0}, {1002, 0}}));
}

TEST(ProgramName, ALeftClickOrReturnOpensThePresetManagerAndARightClickNothing)
{
    const testsupport::MessageLoop loop;
    RecordingCommands commands;
    ProgramNameComponent name(commands);
    name.setBounds(0, 0, 100, 20);
    name.mouseUp(mouseAt(name, {5, 5}, juce::ModifierKeys::rightButtonModifier));
    EXPECT_TRUE(commands.commands.empty());
    name.mouseUp(mouseAt(name, {5, 5}));
    EXPECT_TRUE(name.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_FALSE(name.keyPressed(juce::KeyPress('x')));
    EXPECT_EQ(commands.commands, (std::vector<std::pair<int, int>>{{1020, 0}, {1020, 0}}));
}
