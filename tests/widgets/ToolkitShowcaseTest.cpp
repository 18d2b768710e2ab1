// The row and panel widgets in one window: a title bar over a row layout, a
// search field, a splitter between a capturing key field and a cell grid, an
// XY pad and a colour swatch whose picker is open in a hover box. The window
// is saved as toolkit-showcase.png in the temporary folder; set
// TAV_SHOWCASE_SECONDS to keep it up that long, to take a screenshot.

#include "GuiFixture.h"

#include "widgets/colour/Swatch.h"
#include "widgets/controls/GridComponent.h"
#include "widgets/controls/KeyMapDisplay.h"
#include "widgets/controls/SearchComponent.h"
#include "widgets/controls/XyPadComponent.h"
#include "widgets/layout/RowLayoutComp.h"
#include "widgets/layout/SplitterBar.h"
#include "widgets/layout/TitleContainerComp.h"
#include "widgets/lookandfeel/RYNLookAndFeel.h"

namespace
{
/** A coloured block with its name, standing in for a pane or a toolbar item. */
class ShowBlock : public juce::Component
{
public:
    ShowBlock(juce::String nameToShow, juce::Colour colourToUse)
        : name(std::move(nameToShow)), colour(colourToUse)
    {
    }

    void paint(juce::Graphics& g) override
    {
        g.fillAll(colour);
        g.setColour(juce::Colours::white);
        g.setFont(regularFont(-2));
        g.drawText(name, getLocalBounds(), juce::Justification::centred, true);
    }

private:
    juce::String name;
    juce::Colour colour;
};

struct NoPadListener : XyPadComponent::Listener
{
    void pointMoved(XyPadComponent*, int, double, double) override {}
};

// The panel listens to its own splitter bar: a drag ends in resized(), which lays out both sides
// again. The listener base is private, so only the panel itself can register as one.
class ToolkitPanel : public juce::Component, private SplitterBar::Listener
{
public:
    ToolkitPanel() : bar(splitter)
    {
        setLookAndFeel(RYNLookAndFeel::getInstance());
        titled = std::make_unique<TitleContainerComp>(new ShowBlock("content", juce::Colour(0xff303040)));
        titled->getTitle()->setTitle("Presets");
        titled->getTitle()->setSubtitle("factory and user");
        titled->getTitle()->addComponent(&titleButton, RowLayout::ItemSpec(22, 22).setFromEnd(true), 1);
        addAndMakeVisible(*titled);

        // An end item before the stretching one shares the row with it; the item after it finds no room.
        const std::vector<std::pair<const char*, RowLayout::ItemSpec>> rowSpecs{
            {"start", RowLayout::ItemSpec(60, 20)},
            {"second", RowLayout::ItemSpec(60, 20).setGapBefore(12)},
            {"end", RowLayout::ItemSpec(60, -1).setFromEnd(true)},
            {"stretch", RowLayout::ItemSpec(0, 20).setStretch(true)},
            {"hidden", RowLayout::ItemSpec(60, 20)},
        };

        for (const auto& [name, spec] : rowSpecs)
        {
            rowItems.push_back(std::make_unique<ShowBlock>(name, juce::Colour(0xff3949ab)));
            // The layout gets a plain pointer while rowItems owns the block. Each block is
            // allocated on its own, so it stays where it is when the vector grows.
            row.getLayout().add(rowItems.back().get(), spec);
            // addChildComponent() does not make the block visible, so showing it is left to the
            // row.
            row.addChildComponent(*rowItems.back());
        }
        addAndMakeVisible(row);

        search.setText("lead");
        addAndMakeVisible(search);

        keys.setKeyPress(
            juce::KeyPress('k', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0),
            false);
        // A child of the left pane, so its bounds count from there: (10, 10) in the pane is (20,
        // 230) in the panel.
        leftPane.addAndMakeVisible(keys);
        addAndMakeVisible(leftPane);
        grid.setGridSize(8, 16);
        // Each pass sets two cells that share their second number, the first number wrapping at 8.
        // For i = 5 these are 5 and 15 % 8 = 7; for i = 4 both are 4, so the two entries name the
        // same cell.
        for (int i = 0; i < 16; ++i)
            grid.setCells({{i % 8, i, true}, {(i * 3) % 8, i, true}}, false);
        addAndMakeVisible(grid);
        bar.addListener(this);
        addAndMakeVisible(bar);

        pad.setStyle(juce::Colour(0xff606060), juce::Colour(0xff1c1c24), juce::Colour(0xffffb300), 10.0f);
        pad.setPoint(0, 0.7, 0.3, false);
        addAndMakeVisible(pad);

        swatch.setTextVisible(true);
        // The alpha of 0xc0 makes the colour about three quarters opaque.
        swatch.setColour(juce::Colour(0xc0e53935));
        addAndMakeVisible(swatch);

        // Must follow the set-up above, since it runs resized() at once and that lays out the row,
        // the splitter and its panes.
        setSize(900, 560);
    }

    ~ToolkitPanel() override
    {
        // Taken off while the bar still exists; the members are destroyed only after this body.
        bar.removeListener(this);
        setLookAndFeel(nullptr);
    }

    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xff181820)); }

    void resized() override
    {
        titled->setBounds(10, 10, 400, 120);
        row.setBounds(10, 140, 400, 30);
        search.setBounds(10, 180, 240, 24);
        // The area has to be set before layOut() divides it between the pane, the bar and the
        // grid.
        splitter.setBounds({10, 220, 560, 120});
        splitter.layOut(&leftPane, &bar, &grid);
        keys.setBounds(10, 10, 180, 24);
        pad.setBounds(600, 220, 120, 120);
        swatch.setBounds(430, 20, 140, 24);
    }

    void splitterDragStarted(SplitterBar*) override {}
    // Runs the whole layout again, but the other bounds are constants, so only the splitter's
    // parts can move.
    void splitterDragged(SplitterBar*, int) override { resized(); }
    void splitterDragEnded(SplitterBar*) override {}

    std::unique_ptr<TitleContainerComp> titled;
    ShowBlock titleButton{"+", juce::Colour(0xff43a047)};
    RowLayoutComp row;
    std::vector<std::unique_ptr<ShowBlock>> rowItems;
    SearchComponent search;
    // Declared before the bar, which is constructed from it.
    SplitterLayout splitter{1, 4, 220, 0, 50};
    ShowBlock leftPane{"", juce::Colour(0xff262630)};
    components::KeyMapDisplay keys;
    GridComponent grid;
    SplitterBar bar;
    XyPadComponent pad{1};
    Swatch swatch{true, this};
};
} // namespace

using ToolkitShowcase = WindowFixture;

TEST_F(ToolkitShowcase, TheRowAndPanelWidgetsPaintTogetherWithAnOpenPicker)
{
    ToolkitPanel panel;
    panel.addToDesktop(juce::ComponentPeer::windowHasTitleBar);
    panel.setVisible(true);
    loop.runUntil([] { return false; }, 200);

    EXPECT_TRUE(panel.titleButton.isVisible());
    // The area starts at x = 10 and is 560 wide. The left pane takes 220 and the bar 4, so the
    // grid starts at 234 and keeps 560 - 224 = 336.
    EXPECT_EQ(panel.grid.getBounds(), juce::Rectangle<int>(10 + 224, 220, 336, 120));

    panel.keys.grabKeyboardFocus();
    // Capturing may start only after the focus change has been handled, so the loop runs until it
    // does, for at most two seconds.
    EXPECT_TRUE(loop.runUntil([&] { return panel.keys.isCapturing(); }, 2000));
    // JUCE calls this on a modal component when the user clicks elsewhere, so the direct call
    // plays such a click.
    panel.keys.inputAttemptWhenModal();

    panel.swatch.openPicker();
    // An assertion that ends the test, because the closing step below needs the popup.
    ASSERT_NE(panel.swatch.getPopup(), nullptr);
    loop.runUntil([] { return false; }, 300);

    const auto image = panel.createComponentSnapshot(panel.getLocalBounds());
    const auto png =
        juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("toolkit-showcase.png");
    // The stream would otherwise add to the end of a picture from an earlier run.
    png.deleteFile();
    {
        juce::FileOutputStream out(png);
        ASSERT_TRUE(out.openedOk());
        EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out));
    }

    const auto seconds = juce::SystemStats::getEnvironmentVariable("TAV_SHOWCASE_SECONDS", "0").getIntValue();
    // Keeps the message loop running, so the window stays live while it is up; 100 ms is the
    // least.
    loop.runUntil([] { return false; }, juce::jmax(100, seconds * 1000));

    closeModalComponent(panel.swatch.getPopup());
    // The popup goes away through the message loop, so this waits for it before the panel that
    // holds the swatch is destroyed.
    EXPECT_TRUE(loop.runUntil([&] { return panel.swatch.getPopup() == nullptr; }, 3000));
    panel.removeFromDesktop();
}
