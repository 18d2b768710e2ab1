/*
 * Checks how the window's panes share its space: the size each opens with, when a drag or the
 * Escape key hides it, and what is stored once it closes. The pane tests build the containers with
 * open() over one layout and state, show and hide panes through the state, and read the resulting
 * bounds. Sizes go into the layout before open() and are read back only after details.reset(). The
 * last three tests turn to the body around the panes, the event lamp and a picture of the whole.
 */
#include "BarDrag.h"
#include "support/PatchRig.h"

#include "core/document/UiState.h"
#include "foundation/settings/DefaultCommands.h"
#include "foundation/settings/Dictionary.h"
#include "foundation/settings/Shortcuts.h"
#include "patch/operators/OpenModule.h"
#include "support/MessageLoop.h"
#include "support/PngFile.h"
#include "support/XErrors.h"
#include "ui/window/DetailsContainer.h"
#include "ui/window/PagesContainer.h"
#include "ui/window/UiBody.h"
#include "widgets/perframe/PerFrame.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace ui;

namespace
{

/** A pane stand-in that paints one colour, so a picture shows where each part went. */
class Swatch : public juce::Component
{
public:
    Swatch(const juce::String& name, juce::Colour c) : colour(c) { setName(name); }
    void paint(juce::Graphics& g) override
    {
        g.fillAll(colour);
        g.setColour(juce::Colours::white);
        g.drawText(getName(), getLocalBounds(), juce::Justification::centred);
    }

private:
    juce::Colour colour;
};

/** The details container with its parameters container over placeholder console, panel and pages. */
class PanesTest : public ::testing::Test, public testsupport::PatchRig
{
protected:
    PanesTest() { testsupport::ignoreXErrors(); }

    // Builds from the inside out, since the details container takes ownership of the parameters
    // container. setSize lays out the children at once, so bounds can be checked on the returned
    // reference, which holds until details is reset or open() runs again.
    DetailsContainer& open(int width = 1000, int height = 700)
    {
        auto params = std::make_unique<ParametersContainer>(
            layout, state, std::make_unique<Swatch>("parameters", juce::Colours::darkgreen),
            std::make_unique<Swatch>("pages", juce::Colours::darkblue));
        details = std::make_unique<DetailsContainer>(
            layout, state, std::make_unique<Swatch>("console", juce::Colours::darkred), std::move(params));
        details->setSize(width, height);
        return *details;
    }

    // The state is built from the layout and the open module, so it follows them. Destruction runs
    // in reverse: the container goes before the state and the layout, so the layout that receives
    // its sizes still exists.
    Dictionary layout;
    OpenModule openModule{*patch, *inspected};
    UiState state{layout, openModule};
    std::unique_ptr<DetailsContainer> details;
    testsupport::MessageLoop loop;
};

struct StoredSize
{
    const char* stored; // nullptr: none stored
    int expected;
};

} // namespace

// A missing, empty or non-numeric height gives 160, and numbers are clamped to 100 ... 570, the
// top being 700 - 130. The last value does not fit in an int and must still end at the top.
TEST_F(PanesTest, TheConsoleOpensAtItsStoredHeightWithinSaneLimits)
{
    // 700 high: the pages keep 130 pixels above the console.
    const StoredSize cases[] = {{nullptr, 160}, {"220", 220}, {"50", 100},         {"-5", 100},
                                {"x", 160},     {"", 160},    {"1000000000", 570}, {"99999999999999", 570}};
    state.setConsoleVisible(true);

    for (const auto& c : cases)
    {
        // The case with nothing stored comes first, before any container has closed on this
        // layout; later rounds overwrite the height they find.
        layout.createGroup("console");
        if (c.stored != nullptr)
            layout.getGroup("console").setText("height", c.stored);

        auto& container = open();
        EXPECT_EQ(container.getConsole().getHeight(), c.expected) << (c.stored ? c.stored : "none");
        EXPECT_EQ(container.getConsole().getBottom(), 700);
        // The divider takes one pixel: above a console of 160 there are 539 left.
        EXPECT_EQ(container.getParameters().getHeight(), 700 - c.expected - 1);
        // Closed before the next round, so that a size written on closing cannot replace the next
        // stored one.
        details.reset();
    }
}

TEST_F(PanesTest, TheParametersPanelOpensAtItsStoredWidthWithinSaneLimits)
{
    // The top width of 940 and the divider leave 1000 - 941 = 59 pixels for the pages, hence the
    // pagesRoom - 1 below.
    const StoredSize cases[] = {{nullptr, 240}, {"300", 300}, {"40", 90},
                                {"-5", 90},     {"x", 240},   {"1000000000", 940}};
    state.setParametersVisible(true);

    for (const auto& c : cases)
    {
        layout.createGroup("parameters");
        if (c.stored != nullptr)
            layout.getGroup("parameters").setText("width", c.stored);

        auto& params = open().getParameters();
        EXPECT_EQ(params.getPanel().getBounds(), juce::Rectangle<int>(0, 0, c.expected, 700))
            << (c.stored ? c.stored : "none");
        EXPECT_EQ(params.getPages().getX(), c.expected + 1);
        EXPECT_GE(params.getPages().getWidth(), ParametersContainer::pagesRoom - 1);
        details.reset();
    }
}

// Calls the drag callback by itself, so only its threshold acts: 29 hides the console, 30 shows
// it. The bar's own mouse handling takes no part, and the console returns at its earlier 160.
TEST_F(PanesTest, DraggingTheConsoleBelowThirtyHidesItAndBackShowsItInTheSameDrag)
{
    state.setConsoleVisible(true);
    auto& container = open();
    auto& bar = container.getBar();

    container.splitterDragged(&bar, 29);
    EXPECT_FALSE(state.isConsoleVisible());
    EXPECT_EQ(container.getConsole().getParentComponent(), nullptr);
    EXPECT_EQ(bar.getParentComponent(), nullptr);
    EXPECT_EQ(container.getParameters().getBounds(), container.getLocalBounds());

    container.splitterDragged(&bar, 30);
    EXPECT_TRUE(state.isConsoleVisible());
    EXPECT_EQ(container.getConsole().getParentComponent(), &container);
    EXPECT_EQ(container.getConsole().getHeight(), 160);

    details.reset();
    EXPECT_EQ(layout.getGroup("console").getInt("height", 0), 160) << "the dragged small value is not kept";
}

TEST_F(PanesTest, AMouseDragOfTheConsoleDividerHidesAndRestoresItAndKeepsTheClampedHeight)
{
    state.setConsoleVisible(true);
    auto& container = open();
    auto& bar = container.getBar();

    // Offsets count from the press point: 160 goes to 60, still shown, then to 20, under the
    // threshold of 30.
    barDrag::drag(bar, {{0, 100}, {0, 140}}); // to 20 pixels: hidden
    EXPECT_FALSE(state.isConsoleVisible());

    EXPECT_EQ(bar.getParentComponent(), nullptr);

    state.setConsoleVisible(true);
    EXPECT_EQ(container.getConsole().getHeight(), 100) << "the drag's wanted height, raised to the minimum";

    // Up 1000 from a height of 100 asks for 1100, which is cut to 570.
    barDrag::drag(bar, {{0, -1000}});
    EXPECT_EQ(container.getConsole().getHeight(), 700 - 130);
}

// The threshold here is 35, not the console's 30, and the panel returns at 240 rather than at the
// dragged width.
TEST_F(PanesTest, DraggingTheParametersBelowThirtyFiveHidesThem)
{
    state.setParametersVisible(true);
    auto& params = open().getParameters();

    params.splitterDragged(&params.getBar(), 34);
    EXPECT_FALSE(state.isParametersVisible());
    EXPECT_EQ(params.getPanel().getParentComponent(), nullptr);
    EXPECT_EQ(params.getPages().getBounds(), params.getLocalBounds());

    params.splitterDragged(&params.getBar(), 35);
    EXPECT_TRUE(state.isParametersVisible());
    EXPECT_EQ(params.getPanel().getWidth(), 240);
}

TEST_F(PanesTest, HidingAPaneThroughTheStateAndShowingItAgainKeepsItsSize)
{
    // Both values differ from the defaults, 160 and 240, and lie within the limits, so finding
    // them again shows they were kept, neither reset nor clamped.
    layout.getGroup("console").setInt("height", 250);
    layout.getGroup("parameters").setInt("width", 333);
    auto& container = open();
    EXPECT_EQ(container.getConsole().getParentComponent(), nullptr) << "hidden by default";

    state.setConsoleVisible(true);
    state.setParametersVisible(true);
    EXPECT_EQ(container.getConsole().getHeight(), 250);
    EXPECT_EQ(container.getParameters().getPanel().getWidth(), 333);

    state.setConsoleVisible(false);
    state.setParametersVisible(false);
    EXPECT_EQ(container.getConsole().getParentComponent(), nullptr);
    EXPECT_EQ(container.getParameters().getPanel().getParentComponent(), nullptr);

    state.setConsoleVisible(true);
    state.setParametersVisible(true);
    EXPECT_EQ(container.getConsole().getHeight(), 250);
    EXPECT_EQ(container.getParameters().getPanel().getWidth(), 333);

    details.reset();
    EXPECT_EQ(layout.getGroup("console").getInt("height", 0), 250);
    EXPECT_EQ(layout.getGroup("parameters").getInt("width", 0), 333);
}

TEST_F(PanesTest, EscapeHidesAShownPaneAndIsLeftAloneOtherwise)
{
    const juce::KeyPress escape(juce::KeyPress::escapeKey);
    auto& container = open();
    auto& params = container.getParameters();

    // With no pane to hide, the key is reported as unused, which leaves it to other handlers.
    EXPECT_FALSE(container.keyPressed(escape));
    EXPECT_FALSE(params.keyPressed(escape));

    state.setConsoleVisible(true);
    state.setParametersVisible(true);
    EXPECT_FALSE(container.keyPressed(juce::KeyPress('a')));
    // Each container answers for its own pane: the inner one hides the parameters and leaves the
    // console to the outer one.
    EXPECT_TRUE(params.keyPressed(escape));
    EXPECT_FALSE(state.isParametersVisible());
    EXPECT_TRUE(state.isConsoleVisible());
    EXPECT_TRUE(container.keyPressed(escape));
    EXPECT_FALSE(state.isConsoleVisible());
}

TEST_F(PanesTest, TheBodyKeepsTheStatusBarAlongItsBottomAndOnlyItWhenLow)
{
    struct Case
    {
        int height;
        juce::Rectangle<int> sidebar, status;
    };
    // The bar is 22 high with a pixel of gap above it: 400 - 22 - 1 = 377. At 22 the content stays
    // at 0 instead of -1, and below that the bar shrinks with the body.
    const Case cases[] = {{400, {0, 0, 500, 377}, {0, 378, 500, 22}},
                          {23, {0, 0, 500, 0}, {0, 1, 500, 22}},
                          {22, {0, 0, 500, 0}, {0, 0, 500, 22}},
                          {10, {0, 0, 500, 0}, {0, 0, 500, 10}},
                          {0, {0, 0, 500, 0}, {0, 0, 500, 0}}};

    UiBody body;
    EXPECT_TRUE(body.isOpaque());
    body.setContent(std::make_unique<juce::Component>(), std::make_unique<juce::Component>());

    for (const auto& c : cases)
    {
        body.setSize(500, c.height);
        EXPECT_EQ(body.getSidebarContainer()->getBounds(), c.sidebar) << c.height;
        EXPECT_EQ(body.getStatusBar()->getBounds(), c.status) << c.height;
    }
}

TEST_F(PanesTest, TheLampIsLitForEachFrameAfterAMappedEvent)
{
    std::atomic<bool> flag{true};
    // Reads and clears in one atomic step, so an event arriving meanwhile stays for the next
    // frame.
    auto take = [&flag] { return flag.exchange(false); };
    // Declared outside the block, so that the tick outlives the lamp and can run once more without
    // it.
    PerFrame tick;
    {
        IndicatorComp lamp(tick, take);
        EXPECT_FALSE(flag.load()) << "an event from before the lamp is dropped";
        EXPECT_FALSE(lamp.isLit());

        // Per frame: whether an event arrived since the frame before, and the lamp after the frame.
        const std::pair<bool, bool> frames[] = {{false, false}, {true, true}, {false, false},
                                                {true, true},   {true, true}, {false, false}};
        for (const auto& [event, lit] : frames)
        {
            if (event)
                flag.store(true);
            tick.callListeners();
            EXPECT_EQ(lamp.isLit(), lit);
        }

        lamp.setSize(5, 5);
        flag.store(true);
        tick.callListeners();
        auto image = lamp.createComponentSnapshot(lamp.getLocalBounds());
        EXPECT_EQ(image.getPixelAt(2, 2), juce::Colour(IndicatorComp::litColour));
    }

    flag.store(true);
    tick.callListeners(); // the lamp has gone from the tick
    // A lamp still listening would have called take and cleared the flag.
    EXPECT_TRUE(flag.load());
}

// Puts a real pages container in place of the placeholder. Only the split width is checked; the
// image goes to the temporary folder to be looked at.
TEST_F(PanesTest, ThePanesAndPagesTogetherInAPicture)
{
    keyboard::Shortcuts shortcuts;
    keyboard::addCoreCommands(shortcuts);
    keyboard::addProcessCommands(shortcuts);
    PageMakers makers;
    makers[graphPage].make = [] { return std::make_unique<Swatch>("graph page", juce::Colour(0xff203040)); };
    makers[playPage].make = [] { return std::make_unique<Swatch>("play page", juce::Colour(0xff403020)); };

    layout.getGroup("pages").setInt("vertSplitWidth", 400);
    state.setConsoleVisible(true);
    state.setParametersVisible(true);
    state.setPage(1, playPage);
    state.setSplitMode(splitVertically);

    auto pages = std::make_unique<PagesContainer>(layout, state, openModule, shortcuts, std::move(makers));
    // Kept for the check below, as ownership moves on to the parameters container, the details
    // container and finally the body.
    auto* pagesPtr = pages.get();
    auto params = std::make_unique<ParametersContainer>(
        layout, state, std::make_unique<Swatch>("parameters", juce::Colours::darkgreen), std::move(pages));
    auto detailsContainer = std::make_unique<DetailsContainer>(
        layout, state, std::make_unique<Swatch>("console", juce::Colours::darkred), std::move(params));

    UiBody body;
    body.setContent(std::move(detailsContainer),
                    std::make_unique<Swatch>("status bar", juce::Colours::darkgrey));
    body.setSize(1085, 627);

    EXPECT_EQ(pagesPtr->getSplitPane().getWidth(), 400);
    auto image = body.createComponentSnapshot(body.getLocalBounds());
    testsupport::writePng(
        image, juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("tav-panes.png"));
}
