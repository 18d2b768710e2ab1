/*
 * Tests the CPU meter and the MIDI lights on their own first, then a whole status bar built over a
 * real editor window, and last its scan indicator over a real plug-in scanner. The meter takes its
 * values from a shared AudioState when the per-frame listeners are called, so a test changes the
 * state, calls them and then looks at getters, requested repaints or snapshot pixels. The bar
 * tests drive the UI state, console, document, shortcuts and editor reports, and check what the
 * bar makes of each. The scan tests hold a scan at a gated plug-in, which keeps the state between
 * start and end steady enough to examine. The bar refers to objects in the rig and to the scanner,
 * so the fixtures destroy it before either.
 */
#include "ui/window/StatusBar.h"
#include "core/WrapperType.h"
#include "core/document/UiState.h"
#include "core/runtime/AudioState.h"
#include "foundation/logging/ConsoleEntries.h"
#include "foundation/settings/Shortcuts.h"
#include "hosting/mixer/PluginScanner.h"
#include "support/PngFile.h"
#include "support/WindowFixture.h"
#include "widgets/buttons/SvgToggleButton.h"
#include "widgets/popup/HoverBox.h"

#include "StatusBarRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <utility>

namespace
{

//==============================================================================
// The CPU meter and the MIDI lights, on their own.

/** Records the area of every paint, so that a test sees whether and what a change repainted. */
class RecordedMeter : public ui::CpuUsage
{
public:
    using CpuUsage::CpuUsage;

    void paint(juce::Graphics& g) override
    {
        painted.push_back(g.getClipBounds());
        CpuUsage::paint(g);
    }

    std::vector<juce::Rectangle<int>> painted;
};

/** Records what a component asks to repaint, in its own coordinates, without a display: JUCE hands every
    repaint of a visible component to its cached image first. */
class RepaintLog : public juce::CachedComponentImage
{
public:
    /** Installs itself in the component, which owns it from then on. */
    static RepaintLog& attach(juce::Component& component)
    {
        auto* log = new RepaintLog(component);
        // JUCE drops repaints of an invisible component before they reach the cached image, so the
        // component is made visible first or the log would stay empty.
        component.setVisible(true);
        // The component deletes the log when it is destroyed or given another cached image, so the
        // returned reference is good no longer than that.
        component.setCachedComponentImage(log);
        log->take(); // installing it repaints everything
        return *log;
    }

    // Hands over the areas and leaves the list empty, so each call reports just the repaints asked
    // for since the previous one.
    std::vector<juce::Rectangle<int>> take() { return std::exchange(areas, {}); }

    // Draws nothing, which does not disturb the pixel checks: createComponentSnapshot paints the
    // component itself and does not go through its cached image.
    void paint(juce::Graphics&) override {}
    bool invalidateAll() override
    {
        // A repaint of the whole component comes without an area, so the local bounds are stored
        // to make it comparable with partial ones: {0, 0, 90, 20} for a meter of 90 by 20.
        areas.push_back(owner.getLocalBounds());
        // False tells JUCE to go no further with this repaint, so it reaches neither a parent nor
        // a native window.
        return false;
    }
    bool invalidate(const juce::Rectangle<int>& area) override
    {
        areas.push_back(area);
        return false;
    }
    void releaseResources() override {}

private:
    explicit RepaintLog(juce::Component& component) : owner(component) {}

    juce::Component& owner;
    std::vector<juce::Rectangle<int>> areas;
};

// Holds the state a meter reads and the frame source that makes it read. Both are fixture members,
// so they outlive the meters, which the tests create as locals.
class CpuMeter : public testsupport::WindowFixture
{
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // A stopped engine makes the meter say suspended in place of a load, so the load tests
        // need it running from the start.
        status.running = true;
    }

    AudioState status;
    PerFrame perFrame;
};

juce::Colour pixel(const juce::Image& image, int x, int y)
{
    return image.getPixelAt(x, y);
}

struct LoadCase
{
    // In percent, not as a fraction: 0.9 is below one percent and is shown as 0.
    float load;
    int shown;
    const char* text;
};

class CpuMeterLoads : public CpuMeter, public ::testing::WithParamInterface<LoadCase>
{
};

// At width 90 the track takes the 70 pixels from x = 20. A load of 12.8 is shown as 12 and gives a
// bar of 70 * 12 / 100 = 8 pixels, so column 27 is the last one filled and column 28 is bare
// track.
TEST_P(CpuMeterLoads, ShowsTheLoadTruncatedToAWholePercentAndABarAsLong)
{
    const auto [load, shown, text] = GetParam();
    ui::CpuUsage meter(status, perFrame);
    meter.setSize(90, 20);
    status.cpuLoad = load;
    perFrame.callListeners();

    EXPECT_EQ(meter.getShownLoad(), shown);
    EXPECT_EQ(ui::CpuUsage::barWidth(90, shown), (70 * shown) / 100);

    // The track (20, 13, 70, 4): filled as far as the bar reaches, near-black beyond.
    const auto image = meter.createComponentSnapshot(meter.getLocalBounds());
    const auto barEnd = 20 + ui::CpuUsage::barWidth(90, shown);
    // With a shown load of 0 the bar ends where it starts, so there is no filled column to look
    // at.
    if (barEnd > 20)
    {
        EXPECT_NE(pixel(image, barEnd - 1, 14), juce::Colour(0xff101010)) << text;
    }
    // At 100 the bar ends at 90, one past the last column of the image, so there is no bare track
    // to look at.
    if (barEnd < 90)
    {
        EXPECT_EQ(pixel(image, barEnd, 14), juce::Colour(0xff101010)) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Loads, CpuMeterLoads,
                         ::testing::Values(LoadCase{0.9f, 0, "0%"}, LoadCase{0.0f, 0, "0%"},
                                           LoadCase{12.8f, 12, "12%"}, LoadCase{50.0f, 50, "50%"},
                                           LoadCase{100.0f, 100, "100%"}));

TEST_F(CpuMeter, AFullLoadFillsTheWholeTrackFromBlueToRed)
{
    ui::CpuUsage meter(status, perFrame);
    meter.setSize(90, 20);
    status.cpuLoad = 100.0f;
    perFrame.callListeners();

    const auto image = meter.createComponentSnapshot(meter.getLocalBounds());
    testsupport::writePng(image.rescaled(360, 80, juce::Graphics::lowResamplingQuality),
                          juce::File("/tmp/e1-cpu-full.png"));
    // Row 14 lies inside the track, and columns 20 and 89 are its first and last, so the two
    // pixels are the ends of the gradient.
    const auto start = pixel(image, 20, 14), end = pixel(image, 89, 14);
    EXPECT_GT(start.getBlue(), start.getRed());
    EXPECT_GT(end.getRed(), end.getBlue());
    EXPECT_EQ(end, juce::Colour(0xffb83d3d));
}

TEST_F(CpuMeter, RepaintsTheLoadWhenItsWholePercentChangesAndEverythingWhenTheEngineStops)
{
    ui::CpuUsage meter(status, perFrame);
    meter.setSize(90, 20);
    // Attached after setSize, so the repaint caused by the sizing is not in the log.
    auto& repaints = RepaintLog::attach(meter);

    // Plays one frame with the given state and returns what that frame alone asked to repaint.
    const auto step = [&](float load, bool running)
    {
        status.cpuLoad = load;
        status.running = running;
        perFrame.callListeners();
        return repaints.take();
    };

    // The area starts at x = 20, right of the icon, and covers the meter's full height because the
    // text above the bar changes as well.
    EXPECT_EQ(step(12.2f, true), (std::vector<juce::Rectangle<int>>{{20, 0, 70, 20}}));
    EXPECT_TRUE(step(12.8f, true).empty()) << "the shown load is 12 either way";
    EXPECT_TRUE(step(12.8f, true).empty());
    EXPECT_EQ(step(13.1f, true), (std::vector<juce::Rectangle<int>>{{20, 0, 70, 20}})) << "the icon is left";
    // The load stays at 13 here, so the repaint comes from the engine stopping alone. It takes in
    // the icon too.
    EXPECT_EQ(step(13.1f, false), (std::vector<juce::Rectangle<int>>{{0, 0, 90, 20}}));
    EXPECT_FALSE(meter.isShownRunning());
    EXPECT_TRUE(step(13.1f, false).empty());
}

struct SuspendedCase
{
    int wrapperType;
    const char* tooltip;
};

class CpuMeterSuspended : public CpuMeter, public ::testing::WithParamInterface<SuspendedCase>
{
};

// The wrapper type decides the tooltip: with 7 it only says that events are discarded, with 1 it
// also asks to check the host application. The type is set before the meter is made, and the
// tooltip changes once a frame has seen the engine stopped.
TEST_P(CpuMeterSuspended, SaysSuspendedInRedWithoutABarAndTellsWhyInTheTooltip)
{
    const auto [type, tooltip] = GetParam();
    // The wrapper type is global to the process, so it is saved here and put back at the end, or
    // later tests would run under this case's type.
    const auto previousType = getProgramWrapperType();
    setProgramWrapperType(type);

    ui::CpuUsage meter(status, perFrame);
    meter.setSize(90, 20);
    EXPECT_EQ(meter.getTooltip(), "Indicates the current CPU load");

    status.cpuLoad = 60.0f;
    status.running = false;
    perFrame.callListeners();
    EXPECT_FALSE(meter.isShownRunning());
    EXPECT_EQ(meter.getTooltip(), tooltip);

    const auto image = meter.createComponentSnapshot(meter.getLocalBounds());
    // A load of 60 would fill 42 pixels, up to x = 62, so column 21 would be coloured if the bar
    // were still drawn.
    EXPECT_EQ(pixel(image, 21, 14), juce::Colour(0xff101010)) << "no load bar while suspended";
    bool red = false;
    // Searches the text area above the track, columns 26 to 89 and rows 1 to 7, and stops at the
    // first pixel that is clearly red. This way the test does not depend on the exact shapes of
    // the letters.
    for (int x = 26; x < 90 && !red; ++x)
        for (int y = 1; y < 8 && !red; ++y)
            red = pixel(image, x, y).getRed() > 200 && pixel(image, x, y).getGreen() < 140;
    EXPECT_TRUE(red) << "the text is drawn in red";
    if (type == 7)
        testsupport::writePng(image.rescaled(360, 80, juce::Graphics::lowResamplingQuality),
                              juce::File("/tmp/e1-cpu-suspended.png"));

    // The checks above are EXPECTs, which do not leave the test when they fail, so this line is
    // reached even then.
    setProgramWrapperType(previousType);
}

INSTANTIATE_TEST_SUITE_P(
    Wrappers, CpuMeterSuspended,
    ::testing::Values(
        SuspendedCase{
            7, "Audio engine is not running, and so all events (including MIDI input and output) will be "
               "discarded."},
        SuspendedCase{
            1, "Audio engine is not running, and so all events (including MIDI input and output) will be "
               "discarded. Please ensure that the host application is not suspending Tavrelion."}));

TEST_F(CpuMeter, AMidiLightStaysLitWithoutFlickerWhileActivityKeepsComingAndGoesDarkWhenItsHoldRunsOut)
{
    ui::MidiIo::Node node{juce::Colour(ui::MidiIo::inputColour)};
    node.setSize(5, 5);
    auto& repaints = RepaintLog::attach(node);

    node.light();
    EXPECT_TRUE(node.isLit());
    EXPECT_EQ(repaints.take().size(), 1u);

    // Activity every 100 ms: each report restarts the 300 ms hold, so the hold never runs out in between.
    for (int report = 0; report < 5; ++report)
    {
        // No message loop runs between these calls, so the timer cannot fire here. What is checked
        // is that it is running with the full hold as its interval.
        node.light();
        EXPECT_TRUE(node.isLit());
        EXPECT_TRUE(node.isTimerRunning());
        EXPECT_EQ(node.getTimerInterval(), ui::MidiIo::Node::holdMilliseconds);
    }
    EXPECT_TRUE(repaints.take().empty()) << "a lit light is not repainted";

    // Called by hand in place of waiting for the hold to run out. The callback has to stop the
    // timer as well, or it would keep firing on a dark light.
    node.timerCallback();
    EXPECT_FALSE(node.isLit());
    EXPECT_FALSE(node.isTimerRunning());
    EXPECT_EQ(repaints.take().size(), 1u);

    // Dark and lit in their colours.
    const auto dark = node.createComponentSnapshot(node.getLocalBounds());
    EXPECT_EQ(dark.getPixelAt(2, 2), juce::Colour(ui::MidiIo::Node::darkColour));
    node.light();
    const auto lit = node.createComponentSnapshot(node.getLocalBounds());
    EXPECT_EQ(lit.getPixelAt(2, 2), juce::Colour(ui::MidiIo::inputColour));
}

TEST_F(CpuMeter, AMidiLightGoesDarkOnlyOnceThreeHundredMillisecondsHavePassed)
{
    ui::MidiIo::Node node{juce::Colour(ui::MidiIo::outputColour)};
    // Read before light() starts the timer, so the measured time can only come out longer than the
    // hold, not shorter.
    const auto lit = juce::Time::getMillisecondCounterHiRes();
    node.light();

    // A timer may come late but never early, beyond the whole millisecond its clock counts in.
    loop.runUntil([] { return false; }, 200);
    EXPECT_TRUE(node.isLit());
    // The condition ends the wait as soon as the light goes dark. The 3000 ms are just the limit
    // after which the test fails.
    ASSERT_TRUE(loop.runUntil([&] { return !node.isLit(); }, 3000));
    EXPECT_GE(juce::Time::getMillisecondCounterHiRes() - lit, 299.0);
}

//==============================================================================
// The whole bar, in a real editor window.

class StatusBarTest : public testsupport::WindowFixture
{
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // The base fixture can skip the test, and then no window may be built. The rig stays null,
        // which TearDown copes with.
        if (IsSkipped())
            return;
        rig = std::make_unique<statusrig::Rig>();
    }

    void TearDown() override
    {
        // The bar holds references to the rig's window, UI state, console entries and document, so
        // it has to go first.
        bar.reset();
        rig.reset();
    }

    // Makes the bar without adding it to the window, so a test that needs it inside one adds it
    // itself. The returned reference is good until the next call or until the bar is reset.
    ui::StatusBar& makeBar(mixer::PluginScanner* scanner = nullptr, int width = 800)
    {
        bar = std::make_unique<ui::StatusBar>(rig->window(), rig->uiState(), rig->consoleEntries(),
                                              rig->document(), scanner);
        bar->setSize(width, 24);
        return *bar;
    }

    // The marker can be reached whether or not it is shown, so its parent tells: the dot is shown
    // while the marker is a child of the bar.
    bool dotShown() const { return bar->getAttentionMarker().getParentComponent() == bar.get(); }

    std::unique_ptr<statusrig::Rig> rig;
    std::unique_ptr<ui::StatusBar> bar;
};

// The buttons are 22 wide with 4 pixels before and between them, which puts them at 4 and 30. From
// the right come a margin of 12, the MIDI lights as wide as their text, a gap of 16 and the
// meter's 90.
TEST_F(StatusBarTest, ButtonsStandAtTheLeftTheMidiLightsRightmostAndTheMeterBesideThem)
{
    auto& statusBar = makeBar(nullptr, 800);
    const auto& midi = statusBar.getMidiIo();

    EXPECT_EQ(statusBar.getParametersButton().getBounds(), juce::Rectangle<int>(4, 1, 22, 22));
    EXPECT_EQ(statusBar.getConsoleButton().getBounds(), juce::Rectangle<int>(30, 1, 22, 22));
    EXPECT_EQ(midi.getRight(), 800 - 12);
    EXPECT_EQ(midi.getWidth(), midi.getTextWidth());
    EXPECT_EQ(statusBar.getCpuUsage().getBounds(), juce::Rectangle<int>(midi.getX() - 16 - 90, 2, 90, 20));

    // Too narrow for all: what does not fit is hidden, and with it the console's dot.
    rig->print("hidden console");
    ASSERT_TRUE(statusBar.hasAttention());
    EXPECT_TRUE(dotShown());
    // The first button ends at 26 and fits into 40, the second would end at 52 and does not. Only
    // the dot goes with it: hasAttention() stays true.
    statusBar.setSize(40, 24);
    EXPECT_TRUE(statusBar.getParametersButton().isVisible());
    EXPECT_FALSE(statusBar.getConsoleButton().isVisible());
    EXPECT_FALSE(statusBar.getMidiIo().isVisible());
    EXPECT_FALSE(dotShown());
    EXPECT_TRUE(statusBar.hasAttention());
}

TEST_F(StatusBarTest, TheTogglesFollowTheUiStateAndSetIt)
{
    // Set before the bar exists, so the toggle has to take its first state from the UI state and
    // not from a change report.
    rig->uiState().setConsoleVisible(true);
    auto& statusBar = makeBar();
    EXPECT_TRUE(statusBar.getConsoleButton().getToggleState());
    EXPECT_FALSE(statusBar.getParametersButton().getToggleState());

    rig->uiState().setParametersVisible(true);
    rig->uiState().setConsoleVisible(false);
    EXPECT_TRUE(statusBar.getParametersButton().getToggleState());
    EXPECT_FALSE(statusBar.getConsoleButton().getToggleState());

    statusBar.getConsoleButton().setToggleState(true, true);
    EXPECT_TRUE(rig->uiState().isConsoleVisible());
    statusBar.getParametersButton().setToggleState(false, true);
    EXPECT_FALSE(rig->uiState().isParametersVisible());
}

TEST_F(StatusBarTest, TheAttentionDotMarksLinesTheHiddenConsoleReceived)
{
    auto& statusBar = makeBar();

    // Lines while the console is visible set no dot.
    rig->uiState().setConsoleVisible(true);
    rig->print("seen");
    EXPECT_FALSE(statusBar.hasAttention());

    // Lines while it is hidden set it, once, on the console button's upper right.
    rig->uiState().setConsoleVisible(false);
    rig->print("missed");
    EXPECT_TRUE(statusBar.hasAttention());
    ASSERT_TRUE(dotShown());
    const auto& button = statusBar.getConsoleButton();
    // With the console button at (30, 1) the dot covers x from 42 to 51 and y from 3 to 12, inside
    // the button's 22 pixels.
    EXPECT_EQ(statusBar.getAttentionMarker().getBounds(),
              juce::Rectangle<int>(button.getX() + 12, button.getY() + 2, 9, 9));
    rig->print("missed again");
    EXPECT_TRUE(statusBar.hasAttention());
    // Missing a second line must not add a second marker, which this count of children would show.
    EXPECT_EQ(statusBar.getNumChildComponents(), 5);

    // Showing the console any other way leaves it; clicking the button clears it, whichever way it turns.
    rig->uiState().setConsoleVisible(true);
    EXPECT_TRUE(statusBar.hasAttention());
    // Turning the button off also hides the console again, so the line printed next counts as
    // missed.
    statusBar.getConsoleButton().setToggleState(false, true);
    EXPECT_FALSE(statusBar.hasAttention());
    EXPECT_FALSE(dotShown());

    // A change of the document clears it too.
    rig->print("missed once more");
    ASSERT_TRUE(statusBar.hasAttention());
    rig->document().broadcast();
    EXPECT_FALSE(statusBar.hasAttention());
    EXPECT_FALSE(dotShown());

    // Clearing the hidden console brings no line to be shown.
    rig->consoleEntries().clear();
    // Clearing reports a change of the entries as well, so the bar has to tell it from an arriving
    // line.
    EXPECT_FALSE(statusBar.hasAttention());
}

TEST_F(StatusBarTest, TheToggleTooltipsCarryTheirKeysAndFollowARebinding)
{
    auto& statusBar = makeBar();
    EXPECT_EQ(statusBar.getConsoleButton().getTooltip(),
              "Show or hide the console\n\n%SMALL%CTRL + SHIFT + O");
    EXPECT_TRUE(statusBar.getParametersButton().getTooltip().startsWith(
        "Show or hide the performance parameters\n\n%SMALL%"));

    auto& shortcuts = rig->window().getShortcuts();
    shortcuts.clearKeys("windows--toggle-console");
    // The tooltips are rebuilt on this broadcast. Without a key the whole ending goes, the blank
    // line and the %SMALL% mark included.
    shortcuts.broadcast();
    EXPECT_EQ(statusBar.getConsoleButton().getTooltip(), "Show or hide the console");
}

TEST_F(StatusBarTest, TheMidiLightsFollowTheEditorsActivityReports)
{
    auto& midi = makeBar().getMidiIo();
    EXPECT_FALSE(midi.getInputNode().isLit());

    rig->window().notifyMidiInputActivity();
    EXPECT_TRUE(midi.getInputNode().isLit());
    EXPECT_FALSE(midi.getOutputNode().isLit());
    rig->window().notifyMidiOutputActivity();
    EXPECT_TRUE(midi.getOutputNode().isLit());

    EXPECT_EQ(
        midi.getTooltip(),
        "%BOLD%MIDI Input/Output\n\n%NORMAL%Indicates when Tavrelion sends or receives any MIDI messages.");

    // The two dots sit under the middle of the word, input on the left.
    midi.setSize(midi.getTextWidth(), 20);
    // Each dot is 5 wide: input covers 8 to 3 pixels left of the middle and output 3 to 8 right of
    // it, which leaves a gap of 6 centred under the word.
    EXPECT_EQ(midi.getInputNode().getBounds(), juce::Rectangle<int>(midi.getTextWidth() / 2 - 8, 12, 5, 5));
    EXPECT_EQ(midi.getOutputNode().getBounds(), juce::Rectangle<int>(midi.getTextWidth() / 2 + 3, 12, 5, 5));

    // Gone with the bar: the editor's later reports reach nothing.
    bar.reset();
    // There is nothing to expect here: the test passes by not calling into the destroyed lights,
    // so they must have ended their registration with the editor.
    rig->window().notifyMidiInputActivity();
}

TEST_F(StatusBarTest, TheMeterSaysSuspendedUntilTheCoreIsPreparedForPlaybackAndAgainOnceReleased)
{
    auto& statusBar = makeBar();
    auto& meter = statusBar.getCpuUsage();
    auto& frames = rig->window().getPerFrame();
    // The meter follows the core only in the frame callback, so a frame is played after each
    // change before the meter is asked.
    frames.callListeners();
    EXPECT_FALSE(meter.isShownRunning());

    rig->core().prepareToPlay(44100.0, 512);
    frames.callListeners();
    EXPECT_TRUE(meter.isShownRunning());

    // As the window shows it, busy: a load, MIDI coming in and a line the hidden console received.
    rig->core().getAudioState().cpuLoad = 37.0f;
    rig->window().notifyMidiInputActivity();
    rig->print("missed");
    frames.callListeners();
    testsupport::writePng(statusBar.createComponentSnapshot(statusBar.getLocalBounds(), true, 2.0f),
                          juce::File("/tmp/e1-statusbar.png"));

    rig->core().releaseResources();
    frames.callListeners();
    EXPECT_FALSE(meter.isShownRunning());
}

//==============================================================================
// The scan indicator over a real scanner.

class StatusBarScan : public StatusBarTest
{
protected:
    void SetUp() override
    {
        StatusBarTest::SetUp();
        if (IsSkipped())
            return;
        scanner = std::make_unique<mixer::PluginScanner>(known, services());
    }

    // A test can end, also by a failed ASSERT, while the scan still waits. Opening the gate first
    // lets the scan thread finish. The bar listens to the scanner and so goes before it, and the
    // rig goes last.
    void TearDown() override
    {
        format.open();
        bar.reset();
        scanner.reset();
        StatusBarTest::TearDown();
    }

    mixer::PluginScanner::Services services()
    {
        mixer::PluginScanner::Services s;
        // Returns an empty File, so a scan that depends on the server has nothing to launch.
        s.installServer = [](filesystem::FileSystem*, logging::InstanceLog*) { return juce::File(); };
        // Collects the warnings for the tests to count, so no dialog opens during a run.
        s.showWarning = [this](const juce::String& text) { warnings.add(text); };
        return s;
    }

    /** Starts an in-process scan that waits at the gated plug-in until the format is opened. */
    void startScan()
    {
        ASSERT_TRUE(scanner->start({{&format, {}}}, false, nullptr, nullptr));
        // The flag is set on the scan's side when it reaches the gate, while the loop keeps
        // delivering messages here. On return one of the two plug-ins has been found and the scan
        // stands still.
        ASSERT_TRUE(loop.runUntil([this] { return format.waiting.load(); }));
    }

    bool runToIdle()
    {
        // State 0 is idle. The result is false if the scanner has not got there when the loop's
        // time runs out.
        return loop.runUntil([this] { return scanner->getState() == 0; });
    }

    // Counts the bar's own children by their tooltip and does not ask getScanIndicator(), so an
    // indicator left behind beside the current one would be noticed. It needs a bar to exist.
    int indicators() const
    {
        int count = 0;
        for (auto* child : bar->getChildren())
            if (auto* tip = dynamic_cast<juce::SettableTooltipClient*>(child))
                count += tip->getTooltip() == "Plug-in scan progress" ? 1 : 0;
        return count;
    }

    juce::KnownPluginList known;
    // Scanned from the last identifier to the first: one plug-in is found before the scan waits.
    statusrig::GatedFormat format{{"/plugins/Gated.so", "/plugins/First.so"}, "/plugins/Gated.so"};
    std::unique_ptr<mixer::PluginScanner> scanner;
    juce::StringArray warnings;
};

TEST_F(StatusBarScan, NoScannerNoIndicator)
{
    auto& statusBar = makeBar(nullptr);
    statusBar.showScanner();
    EXPECT_EQ(statusBar.getScanIndicator(), nullptr);
}

TEST_F(StatusBarScan, AnIndicatorStandsRightOfTheConsoleButtonWhileAScanRunsAndGoesWhenItEnds)
{
    auto& statusBar = makeBar(scanner.get());
    EXPECT_EQ(statusBar.getScanIndicator(), nullptr);

    std::vector<std::pair<int, int>> seen; // state, indicators present when the bar had heard of it
    // Registered after the bar, so the bar has already reacted to a state when the callback counts
    // the indicators.
    statusrig::StateWatcher watcher(*scanner, [&](int state) { seen.emplace_back(state, indicators()); });

    startScan();
    ASSERT_EQ(indicators(), 1);
    auto* indicator = statusBar.getScanIndicator();
    ASSERT_NE(indicator, nullptr);
    EXPECT_TRUE(indicator->isVisible());
    // The console button ends at 52, so the indicator starts at x = 58.
    EXPECT_EQ(indicator->getBounds(),
              juce::Rectangle<int>(statusBar.getConsoleButton().getRight() + 6, 1, 90, 22));
    testsupport::writePng(statusBar.createComponentSnapshot(statusBar.getLocalBounds(), true, 2.0f),
                          juce::File("/tmp/e1-statusbar-scan.png"));

    format.open();
    ASSERT_TRUE(runToIdle());
    // States 1 and 2, starting and scanning, each find one indicator, and by the time state 0 is
    // passed on the bar has removed it.
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {0, 0}}));
    EXPECT_EQ(statusBar.getScanIndicator(), nullptr);
}

TEST_F(StatusBarScan, AScanThatCannotStartShowsTheIndicatorOnlyWhileStarting)
{
    auto& statusBar = makeBar(scanner.get());
    std::vector<std::pair<int, int>> seen;
    statusrig::StateWatcher watcher(*scanner, [&](int state) { seen.emplace_back(state, indicators()); });

    // The second argument is false in startScan() and true here. This kind of scan fails at once
    // with the services above, so start() returns false.
    EXPECT_FALSE(scanner->start({{&format, {}}}, true, nullptr, nullptr));
    // State 2 is missing: the scan goes from starting straight back to idle, and the indicator
    // follows.
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, 1}, {0, 0}}));
    EXPECT_EQ(statusBar.getScanIndicator(), nullptr);
    EXPECT_EQ(warnings.size(), 1);
}

TEST_F(StatusBarScan, ABarMadeDuringAScanShowsTheIndicatorAtOnceAndARepeatedStartReplacesIt)
{
    startScan();
    // The scan is under way before there is a bar to hear of it, so the bar has to ask the scanner
    // for its state when it is made.
    ASSERT_EQ(scanner->getState(), 2);

    auto& statusBar = makeBar(scanner.get());
    EXPECT_EQ(indicators(), 1);

    auto* first = statusBar.getScanIndicator();
    statusBar.showScanner();
    EXPECT_EQ(indicators(), 1);
    // The old pointer is only compared, because the indicator it pointed to has been replaced.
    EXPECT_NE(statusBar.getScanIndicator(), first);

    statusBar.hideScanner();
    // A second call finds no indicator and must do nothing.
    statusBar.hideScanner();
    EXPECT_EQ(indicators(), 0);
}

TEST_F(StatusBarScan, AClickOnTheIndicatorOpensTheScanPanelWhoseStopEndsTheScanAndClosesIt)
{
    auto& statusBar = makeBar(scanner.get());
    // The box opens in the window's main component, so the bar has to be a child of it here.
    // Adding it does not pass on ownership.
    rig->window().getMainComponent().addAndMakeVisible(statusBar);
    rig->window().getMainComponent().setBounds(0, 0, 800, 400);
    statusBar.setBounds(0, 376, 800, 24);
    startScan();
    rig->window().getPerFrame().callListeners();
    auto* indicator = statusBar.getScanIndicator();
    ASSERT_NE(indicator, nullptr);

    // A drag that started on the indicator opens nothing.
    indicator->mouseUp(statusrig::mouseUpOn(*indicator, true));
    EXPECT_EQ(statusrig::findHoverBox(rig->window().getMainComponent()), nullptr);

    indicator->mouseUp(statusrig::mouseUpOn(*indicator, false));
    auto* box = statusrig::findHoverBox(rig->window().getMainComponent());
    ASSERT_NE(box, nullptr);
    // Stopping the scan may delete the box, and this pointer then becomes null where a plain one
    // would dangle.
    juce::Component::SafePointer<HoverBox> boxWatch(box);
    auto* panel = box->getContent();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getWidth(), 260);
    EXPECT_EQ(panel->getHeight(), 104);
    // The panel's bottom left is 2 pixels above the indicator's top left; its box adds a pixel round it.
    const auto indicatorInMain =
        rig->window().getMainComponent().getLocalArea(indicator, indicator->getLocalBounds());
    // The indicator stands at (58, 377) in the main component, so the box is expected at (58,
    // 271).
    EXPECT_EQ(box->getPosition(), indicatorInMain.getPosition().translated(0, -2 - 104));

    const auto texts = statusrig::labelTexts(*panel);
    EXPECT_TRUE(texts.contains("Scanning Plug-ins"));
    EXPECT_TRUE(texts.contains("Found First.so")) << texts.joinIntoString("|");
    // One of the two identifiers is done while the other waits at the gate.
    EXPECT_TRUE(texts.contains("50%")) << texts.joinIntoString("|");
    EXPECT_TRUE(statusrig::labelTexts(*indicator).contains("50%"));
    testsupport::writePng(panel->createComponentSnapshot(panel->getLocalBounds(), true, 2.0f),
                          juce::File("/tmp/e1-scan-panel.png"));

    auto* stop = statusrig::findTextButton(*panel, "Stop");
    ASSERT_NE(stop, nullptr);
    // triggerClick() only posts the click, so nothing happens until the loop runs in runToIdle().
    // The gate stays closed: the scan leaves it because its thread is told to exit.
    stop->triggerClick();
    ASSERT_TRUE(runToIdle());
    EXPECT_TRUE(scanner->wasCancelled());
    EXPECT_EQ(statusBar.getScanIndicator(), nullptr);
    // Either outcome counts as closed, the box deleted or merely hidden, and it gets up to two
    // seconds for it.
    ASSERT_TRUE(loop.runUntil([&] { return boxWatch == nullptr || !boxWatch->isVisible(); }, 2000));
    rig->window().getMainComponent().removeChildComponent(&statusBar);
}

} // namespace
