// The page's contents: the browser pane beside the body, its width and
// visibility kept in the page's settings, the splitter that hides it, and the
// properties source that shows one selected track or plug-in.

#include "MixerPageRig.h"

#include "foundation/settings/Dictionary.h"
#include "ui/pages/mixer/LanesToolbar.h"
#include "ui/sheets/mixer/PluginProperties.h"
#include "ui/sidebar/MixerPropertiesSource.h"
#include "ui/sidebar/PropertiesDisplayController.h"
#include "ui/sidebar/SheetLookup.h"
#include "widgets/buttons/SvgToggleButton.h"
#include "widgets/layout/SplitterBar.h"
#include "widgets/properties/PropertiesDisplay.h"

using mixerrig::MixerPage;

namespace
{
/** The splitter's drag, as its listeners hear of it. */
struct SplitterDrag : SplitterBar
{
    using SplitterBar::pointerDown;
    using SplitterBar::pointerDrag;
    using SplitterBar::pointerUp;
};

// Plays a whole drag with the left edge of the page as origin: press at one x, move to the other,
// release. The order matters, as a move means nothing to the bar before the press.
void dragSplitterTo(SplitterBar& bar, int from, int to)
{
    auto& drag = static_cast<SplitterDrag&>(bar);
    drag.pointerDown(0, {from, 10}, true);
    drag.pointerDrag(0, {to, 10}, true);
    drag.pointerUp(0, true);
}

} // namespace

TEST_F(MixerPage, TheBrowserPaneShowsOnlyWhenThereIsRoomForItAndTheBody)
{
    struct Case
    {
        // The pane needs its minimum of 240 plus 1 px for the splitter, so 240 is too narrow and
        // 241 just fits, leaving the body no width. At 400 the stored 300 is cut to 400 - 110 =
        // 290 and the body starts at 291. At 241 the cap would be 131, and the minimum wins.
        int width;
        bool shown;
        int browserWidth;
    };
    // 400 wide: the stored 300 is capped at width - 110.
    rig.closeEditor();
    // The width is stored while the editor is closed, so the page picks it up when it is built
    // again.
    rig.getCore().getEditorState().getLayout().getGroup("mixer").getGroup("browser").setInt("width", 300);
    rig.openEditor();
    for (const auto& c :
         {Case{200, false, 0}, Case{240, false, 0}, Case{400, true, 290}, Case{241, true, 240}})
    {
        layOut(c.width, 500);
        auto& contents = frame().getContents();
        // A hidden pane is taken out of its parent, so its parent tells whether it is shown. The
        // body then takes the whole area.
        const bool shown = contents.getBrowser().getParentComponent() == &contents;
        EXPECT_EQ(shown, c.shown) << c.width;
        if (c.shown)
        {
            EXPECT_EQ(contents.getBrowser().getWidth(), c.browserWidth) << c.width;
            EXPECT_EQ(contents.getBody().getX(), c.browserWidth + 1) << c.width;
            EXPECT_EQ(contents.getBody().getRight(), c.width) << c.width;
        }
        else
        {
            EXPECT_EQ(contents.getBody().getBounds(), contents.getLocalBounds()) << c.width;
        }
    }
}

TEST_F(MixerPage, AFirstStartShowsTheBrowserTwoHundredAndFortyWide)
{
    layOut(1200, 600);
    EXPECT_TRUE(configuration().browserVisible);
    EXPECT_EQ(frame().getContents().getBrowser().getWidth(), 240);
}

TEST_F(MixerPage, DraggingTheSplitterPastSixtyHidesTheBrowserUntilItIsDraggedBack)
{
    layOut(1200, 600);
    // 59 is one pixel below the limit, while the drag to 60 further down lands exactly on it.
    dragSplitterTo(frame().getContents().getSplitter(), 240, 59);
    EXPECT_FALSE(configuration().browserVisible);
    EXPECT_EQ(frame().getContents().getBrowser().getParentComponent(), nullptr);

    // Opening the editor again builds a new page, so the browser can stay hidden only if its state
    // was stored.
    rig.closeEditor();
    rig.openEditor();
    layOut(1200, 600);
    EXPECT_FALSE(configuration().browserVisible);
    EXPECT_FALSE(frame().getToolbar().getBrowserButton().getToggleState());

    configuration().setBrowserVisible(true); // the splitter is back only once the pane is
    dragSplitterTo(frame().getContents().getSplitter(), 240, 60);
    EXPECT_TRUE(configuration().browserVisible);
    // A drop at 60 keeps the pane visible, but its width does not follow the pointer down: it
    // stays at the minimum of 240.
    EXPECT_EQ(frame().getContents().getBrowser().getWidth(), 240);
}

TEST_F(MixerPage, StoredBrowserSettingsOutsideTheirRangeReadClamped)
{
    struct Case
    {
        const char* width;
        const char* visible;
        int expectedWidth;
        bool expectedVisible;
    };
    // Text that is no number, or a negative width, reads as 240, and a visibility that is neither
    // true nor false reads as shown. At 400 px the huge width is capped at 290.
    for (const auto& c : {Case{"-5", "zz", 240, true}, Case{"1000000000", "false", 290, false},
                          Case{"junk", "true", 240, true}})
    {
        rig.closeEditor();
        auto& group = rig.getCore().getEditorState().getLayout().getGroup("mixer").getGroup("browser");
        group.setText("width", c.width);
        group.setText("visible", c.visible);
        rig.openEditor();
        layOut(400, 500);
        EXPECT_EQ(configuration().browserVisible, c.expectedVisible) << c.width;
        if (c.expectedVisible)
        {
            EXPECT_EQ(frame().getContents().getBrowser().getWidth(), c.expectedWidth) << c.width;
        }
        // A hidden pane has no width to compare, so the splitter's stored position is checked in
        // every case, whether the pane shows or not.
        EXPECT_GE(frame().getContents().getLayout().getPosition(), 240) << c.width;
    }
}

TEST_F(MixerPage, TheSidebarShowsOneTrackOrOnePluginAndNothingForMore)
{
    auto& a = addTracks(1);
    auto& b = addTracks(1);
    const int plugin = addMissingPlugin(a, "Solo", 300);
    auto& source = frame().getPropertiesSource();
    frame().showProperties();

    selection().selectTrack(&a, true, true);
    EXPECT_NE(source.getProvider(), nullptr);
    EXPECT_EQ(source.getTrack(), &a);

    // Passing false adds b to a, and with two tracks selected there is no single thing to show.
    selection().selectTrack(&b, false, true);
    EXPECT_EQ(source.getProvider(), nullptr);

    selection().selectTrack(&a, true, true);
    selection().selectNode(&a, plugin);
    EXPECT_EQ(source.getPlugin(), mixer().findPluginConfig(plugin));

    // The plug-in belongs to a, so with b selected as well the selection covers more than the
    // plug-in and its own track, and the sidebar shows nothing.
    selection().selectTrack(&b, true, true);
    selection().selectTrack(&a, false, true);
    selection().addNode(plugin);
    EXPECT_EQ(source.getProvider(), nullptr) << "a plug-in beside another track";

    selection().selectTrack(&b, true, true);
    selection().addNode(9999);
    EXPECT_EQ(source.getProvider(), nullptr) << "a node without a plug-in";
}

TEST_F(MixerPage, APluginSelectedInTheMixerGetsItsOwnSheetFromTheWindow)
{
    auto& track = addTracks(1);
    const int plugin = addMissingPlugin(track, "Sheeted", 300);
    // Declared before the sheet, which is given the display to fill, so the display outlives it.
    // The sheet is also released by hand before the groups are cleared.
    PropertiesDisplay display;
    auto sheet =
        window().getSheets().makePluginSheet(track, *mixer().findPluginConfig(plugin), display, window());
    ASSERT_NE(sheet, nullptr);
    EXPECT_NE(dynamic_cast<mixer::PluginProperties*>(sheet.get()), nullptr) << "not the title alone";
    sheet->showProperties();
    EXPECT_GT(display.getNumGroups(), 0);
    sheet.reset();
    display.clear(PropertiesDisplay::PendingInput::drop);
}
