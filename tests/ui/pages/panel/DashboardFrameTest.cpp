/*
 * Tests the page around the panel canvas: its toolbar, key commands, zoom, quick-add box, fragment
 * import, palette and link to the properties sidebar. The fixture builds a DashboardFrame on
 * services that refer to its own patch, history, selection and dashboard settings, and replaces
 * the alert and hover-box callbacks with recorders. Tests press keys or click and then read those
 * shared objects. Edit mode 1 means editing and 0 means locked. A second fixture puts the frame in
 * a real window next to a sidebar.
 */
#include "DashboardRig.h"

#include "core/document/UiState.h"
#include "foundation/files/ClipboardText.h"
#include "foundation/settings/DefaultCommands.h"
#include "foundation/settings/Dictionary.h"
#include "library/Library.h"
#include "operators/panel/RotaryOperators.h"
#include "patch/operators/OpenModule.h"
#include "support/BroadcastCounter.h"
#include "support/RecordingEditor.h"
#include "support/TempFolder.h"
#include "ui/library/QuickDialog.h"
#include "ui/pages/panel/DashboardFrame.h"
#include "ui/sidebar/PropertiesDisplayController.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/buttons/SvgToggleButton.h"
#include "widgets/controls/FlatSlider.h"
#include "widgets/layout/TitleComp.h"
#include "widgets/properties/PropertiesDisplay.h"
#include "widgets/properties/PropertiesProvider.h"
#include "widgets/properties/PropertiesSource.h"
#include "widgets/properties/PropertiesSourceList.h"

using namespace panelrig;

namespace
{

class DashboardFrameTest : public DashboardFixture
{
protected:
    DashboardFrameTest()
    {
        // The commands have to be registered first, because press() and the tooltips look up their
        // keys in these shortcuts.
        keyboard::addCoreCommands(shortcuts);
        keyboard::addProcessCommands(shortcuts);
        frame = std::make_unique<panel::DashboardFrame>(frameServices());
        frame->setSize(800, 600);
    }

    // Returns a new set on each call, so a test can add callbacks of its own and build another
    // frame on the same shared objects. The two recorders capture this fixture, which therefore
    // has to outlive any frame built from them.
    panel::DashboardServices frameServices()
    {
        panel::DashboardServices services{*patch,        history,      selection,       dashboardChange,
                                          dashboard,     panelFactory, *mappings.local, shortcuts,
                                          clipboardText, lanes,        playlist,        cables};
        services.alert = [this](const juce::String& message) { alerts.add(message); };
        services.showHoverBox = [this](juce::Component* content, juce::Rectangle<int> onScreen)
        {
            // Takes ownership of the raw pointer and deletes the box shown before it.
            shownBox.reset(content);
            shownAt = onScreen;
        };
        return services;
    }

    // Sends the command's first key straight to the frame, without keyboard focus, and returns
    // whether the frame handled it.
    bool press(const char* command) { return frame->keyPressed(shortcuts.getKeyPress(command, 0)); }

    juce::StringArray alerts;
    std::unique_ptr<juce::Component> shownBox;
    juce::Rectangle<int> shownAt;
    // Declared last and so destroyed first, while the recorders its callbacks write to still
    // exist.
    std::unique_ptr<panel::DashboardFrame> frame;
};

/** The page in a window beside the properties sidebar, which follows the editor's module source to begin. */
class DashboardFrameSidebarTest : public DashboardFrameTest
{
protected:
    DashboardFrameSidebarTest()
    {
        uiState.setPropertiesVisible(true);
        display.setSize(260, 400);
        auto services = frameServices();
        services.moduleProperties = &modules;
        services.propertiesSources = &sources;
        services.sidebar = &sidebar;
        // Replaces the frame made by the base constructor, which knew nothing of the sidebar or
        // the list of sources.
        frame = std::make_unique<panel::DashboardFrame>(services);
        frame->setSize(800, 600);
        frame->addToDesktop(0);
        frame->setVisible(true);
        // Starting from another source makes the switch to the panel's own source visible to the
        // tests.
        sidebar.setSource(&modules);
    }

    // The members below are destroyed before those of the base class. The frame belongs to the
    // base but refers to the sidebar and the sources, so it has to go here, while they still
    // exist.
    ~DashboardFrameSidebarTest() override { frame.reset(); }

    // A source to switch away from; it is only compared by address, so it needs no provider.
    struct ModuleSource : PropertiesSource
    {
        ModuleSource() : PropertiesSource("module") {}
        std::shared_ptr<PropertiesProvider> getProvider() override { return nullptr; }
    };

    testsupport::RecordingEditor editor;
    Dictionary layout;
    InspectedModule inspected{*patch, selection};
    ui::OpenModule open{*patch, inspected};
    ui::UiState uiState{layout, open};
    PropertiesDisplay display;
    TitleComp title;
    // Built from the display, title, editor and state, so it must stay declared after them.
    PropertiesDisplayController sidebar{display, title, editor, uiState};
    ModuleSource modules;
    PropertiesSourceList sources;
};

} // namespace

TEST(AnchoredQuickAdd, TheBoxGoesAboveItsAnchorWhenThereIsRoomElseBelowAndStaysInsideTheWindow)
{
    struct Case
    {
        const char* where;
        juce::Rectangle<int> anchor;
        juce::Rectangle<int> box;
    };
    // In a main component of 1000 x 800; the box is 322 x 502.
    const Case cases[] = {{"room above", {400, 600, 22, 22}, {250, 98, 322, 502}},
                          {"no room above", {400, 40, 22, 22}, {250, 62, 322, 502}},
                          {"no room above or below", {400, 400, 22, 22}, {250, 0, 322, 502}},
                          {"at the left edge", {0, 600, 22, 22}, {2, 98, 322, 502}},
                          {"at the right edge", {950, 600, 22, 22}, {676, 98, 322, 502}}};
    // The box is centred on the anchor: 400 + 11 - 161 = 250. Above it the top is 600 - 502 = 98;
    // for an anchor at 40 that is negative, so the box starts at the lower edge, 62. At 400
    // neither side fits (-102 above, 924 as the bottom below) and the top becomes 0. Sideways 2 px
    // are kept free: -150 becomes 2, and 800 becomes 1000 - 322 - 2 = 676.
    for (const auto& c : cases)
        EXPECT_EQ(panel::anchoredQuickAddBox(c.anchor, 1000, 800), c.box) << c.where;
}

TEST_F(DashboardFrameTest, TheAddButtonOpensQuickAddAnchoredOnItWhileEditingOnly)
{
    auto& add = frame->getToolbar().getAddButton();
    // The button's bounds are relative to the toolbar and are converted to the frame's coordinates
    // for the position check below.
    const auto button = frame->getLocalArea(&frame->getToolbar(), add.getBounds());

    dashboard.setEditMode(0);
    click(add, {5, 5});
    EXPECT_EQ(shownBox, nullptr);

    dashboard.setEditMode(1);
    click(add, {5, 5});
    EXPECT_NE(dynamic_cast<library::QuickDialog*>(shownBox.get()), nullptr);
    // The toolbar is at the top of the window: no room above, so just below the button, 2 px from the left.
    EXPECT_EQ(shownAt, frame->localAreaToGlobal(juce::Rectangle<int>(2, button.getBottom(), 322, 502)));
}

TEST_F(DashboardFrameSidebarTest, APressInThePageOrShowingItPointsTheSidebarAtThePanelSheet)
{
    // The frame enters its source in the list by itself when it is built.
    EXPECT_EQ(sources.findByName("dashboard"), frame->getPropertiesSource());

    clickOnScreen(frame->getDashboard(), {20, 20});
    EXPECT_EQ(sidebar.getSource(), frame->getPropertiesSource());
    EXPECT_NE(sidebar.getProvider(), nullptr);
    // The check above does not stop the test, so a missing provider must not be dereferenced here.
    EXPECT_EQ(sidebar.getProvider() != nullptr ? sidebar.getProvider()->getPropertiesTitle() : "", "Panel");
    EXPECT_NE(display.findGroup("Style"), nullptr);

    // Switched back first, so that only pageShown() can account for the next change.
    sidebar.setSource(&modules);
    frame->pageShown();
    EXPECT_EQ(sidebar.getSource(), frame->getPropertiesSource());

    // Destroying the frame has to withdraw its source from both the sidebar and the list, or they
    // would be left pointing at a source that is gone.
    frame.reset();
    EXPECT_EQ(sidebar.getSource(), nullptr);
    EXPECT_EQ(sources.size(), 0);
}

TEST_F(DashboardFrameTest, ZoomIsHeldWithinItsLimitsAndTheSliderResetsToOne)
{
    struct Case
    {
        double from;
        const char* command;
        double to;
        int broadcasts;
    };
    // At either limit, 0.2 and 4.0, the key still counts as handled, but the zoom stays and
    // nothing is broadcast. One step in takes 1.0 to 1.1.
    const Case cases[] = {{0.2, "view--zoom-out", 0.2, 0},
                          {4.0, "view--zoom-in", 4.0, 0},
                          {1.0, "view--zoom-in", 1.1, 1},
                          {2.5, "view--zoom-default", 1.0, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.command);
        dashboard.setZoom(c.from);
        // Created after the starting zoom is set, so it counts only what the key causes.
        testsupport::BroadcastCounter counter(dashboard);

        EXPECT_TRUE(press(c.command));

        EXPECT_NEAR(dashboard.getZoom(), c.to, 1.0e-9);
        EXPECT_EQ(counter.count, c.broadcasts);
        EXPECT_NEAR(frame->getToolbar().getZoomSlider().getValue(), c.to, 1.0e-9);
    }
    EXPECT_EQ(frame->getToolbar().getZoomSlider().getDefaultValue(), 1.0);
}

TEST_F(DashboardFrameTest, TheCanvasIsScaledByTheZoomInsideWhatTheViewportScrolls)
{
    shown(SliderOperator::typeId, {0, 0, 1000, 900});
    dashboard.setEditMode(0);
    relayout();
    dashboard.setZoom(2.0);

    auto& page = frame->getDashboard();
    EXPECT_EQ(page.getTransform(), juce::AffineTransform::scale(2.0f));
    // The viewport scrolls an outer component, not the page, because a transform leaves the page's
    // own width unchanged. The slider ends at 1000, the page is 1010 wide, and at zoom 2 the outer
    // component has to be 2020.
    auto* scrolled = frame->getViewport().getViewedComponent();
    ASSERT_NE(scrolled, nullptr);
    EXPECT_EQ(scrolled->getWidth(), 2 * page.getWidth());
    EXPECT_EQ(page.getWidth(), 1010);
}

TEST_F(DashboardFrameTest, LockedPanelsTakeOnlyTheKeysThatEditNothing)
{
    auto& a = shown(SliderOperator::typeId, {0, 0, 100, 30});
    auto& b = shown(SliderOperator::typeId, {0, 50, 100, 30});
    relayout();

    struct Case
    {
        const char* command;
        bool whenLocked;
    };
    const Case cases[] = {{"edit--copy", true},
                          {"edit--select-all", true},
                          {"dashboard--select-child", true},
                          {"edit--paste", false},
                          {"edit--cut", false},
                          {"edit--duplicate", false},
                          {"edit--delete", false},
                          {"modules--bring-to-front", false},
                          {"modules--send-to-back", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.command);
        dashboard.setEditMode(0);
        selection.setSelection({a.getId()});
        // Puts a valid fragment on the clipboard, so a refused paste is due to the lock and not to
        // a lack of content.
        canvas.copy();
        const int steps = history.steps();

        // A refused key is reported as not handled, rather than being swallowed without effect.
        EXPECT_EQ(press(c.command), c.whenLocked);

        EXPECT_EQ(history.steps(), steps);
        EXPECT_TRUE(a.isShownOnPanel());
    }
    juce::ignoreUnused(b);

    dashboard.setEditMode(0);
    EXPECT_TRUE(press("view--toggle-lock"));
    EXPECT_EQ(dashboard.getEditMode(), 1);
    // The toggle is on when the panel is locked, the reverse of the edit mode value.
    EXPECT_TRUE(frame->getToolbar().getLockToggle().getToggleState() == false);
    EXPECT_TRUE(press("view--toggle-lock"));
    EXPECT_TRUE(frame->getToolbar().getLockToggle().getToggleState());
}

TEST_F(DashboardFrameTest, ExportTakesTheTopLevelSelectionAndLocateTheLastSelectedEvenWhileLocked)
{
    auto& macro = shown(panelMacroType, {0, 0, 200, 200});
    auto& inner = shown(SliderOperator::typeId, {10, 10, 100, 30}, macro.getId());
    auto& hidden = shown(SliderOperator::typeId, {0, 250, 100, 30}, 0, false);
    relayout();

    // Every call is kept, so a callback run twice for one key would fail the comparison as well.
    std::vector<std::set<int>> exported;
    std::vector<int> located;
    auto services = frameServices();
    // The callbacks have to be in the struct before the frame is built from it, hence the new
    // frame below.
    services.exportModules = [&exported](const std::set<int>& ids) { exported.push_back(ids); };
    services.locateInGraph = [&located](int id) { located.push_back(id); };
    frame = std::make_unique<panel::DashboardFrame>(services);
    frame->setSize(800, 600);

    struct Case
    {
        const char* name;
        std::vector<int> selected;
        std::vector<std::set<int>> exports;
        std::vector<int> locates;
    };
    const Case cases[] = {
        {"nothing selected", {}, {}, {}},
        // An object inside a selected macro travels inside it; one not on the panel is exported all the same.
        {"a macro, its object and a hidden one",
         {inner.getId(), hidden.getId(), macro.getId()},
         {{macro.getId(), hidden.getId()}},
         {macro.getId()}},
        {"the object alone", {inner.getId()}, {{inner.getId()}}, {inner.getId()}},
    };
    for (const int editMode : {1, 0})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.name << ", edit mode " << editMode);
            dashboard.setEditMode(editMode);
            // The order matters: with the inner slider, the hidden one and the macro selected, the
            // macro comes last and is the one located. The export is a set without order.
            selection.setSelection(c.selected);
            exported.clear();
            located.clear();

            // The keys count as handled even with nothing selected, when neither callback may run.
            EXPECT_TRUE(press("file--export"));
            EXPECT_TRUE(press("modules--locate-in-graph"));

            EXPECT_EQ(exported, c.exports);
            EXPECT_EQ(located, c.locates);
        }
}

TEST_F(DashboardFrameTest, StackingOrderMovesTheSelectionToTheFrontOrBackInOneStep)
{
    dashboard.setEditMode(1);
    // All three lie at the same place, so the stacking order alone decides which is in front.
    auto& a = shown(SliderOperator::typeId, {0, 0, 100, 30});
    auto& b = shown(SliderOperator::typeId, {0, 0, 100, 30});
    auto& c = shown(SliderOperator::typeId, {0, 0, 100, 30});
    relayout();
    // The order of the root operators in the patch is the stacking order, with the front one last.
    const auto order = [this]
    {
        std::vector<int> ids;
        for (auto* op : patch->getRootOperators())
            ids.push_back(op->getId());
        return ids;
    };
    auto& page = frame->getDashboard();
    // Children are drawn in order, so the last one is on top. Returns the id of the object just
    // below the tool layer, or 0 if no holder matches.
    const auto frontMost = [&page]
    {
        // The tool layer stays on top of everything; the objects come below it.
        auto* top = page.getChildComponent(page.getNumChildComponents() - 2);
        for (const auto& [id, holder] : page.getHolders())
            if (holder->getWidget() == top)
                return id;
        return 0;
    };

    selection.setSelection({a.getId()});
    EXPECT_TRUE(press("modules--bring-to-front"));
    EXPECT_EQ(order(), (std::vector<int>{b.getId(), c.getId(), a.getId()}));
    EXPECT_EQ(frontMost(), a.getId());
    EXPECT_EQ(history.steps(), 1);

    selection.setSelection({a.getId(), c.getId()});
    EXPECT_TRUE(press("modules--send-to-back"));
    // The moved objects keep their order among themselves: in b, c, a the c precedes the a, so the
    // result is c, a, b, although a was selected first.
    EXPECT_EQ(order(), (std::vector<int>{c.getId(), a.getId(), b.getId()}));

    // Both objects moved in one step, so one undo restores the order from before the second
    // command.
    ASSERT_TRUE(undo());
    EXPECT_EQ(order(), (std::vector<int>{b.getId(), c.getId(), a.getId()}));
}

TEST_F(DashboardFrameTest, AWindowShorterThanTheToolbarIsAllToolbar)
{

    // One pixel less than the toolbar's usual 30: it shrinks to fit and leaves the viewport a
    // height of 0, never a negative one. At 300 the split is 30 + 270.
    frame->setSize(500, 29);
    EXPECT_EQ(frame->getToolbar().getBounds(), juce::Rectangle<int>(0, 0, 500, 29));
    EXPECT_EQ(frame->getViewport().getHeight(), 0);

    frame->setSize(500, 300);
    EXPECT_EQ(frame->getToolbar().getHeight(), 30);
    EXPECT_EQ(frame->getViewport().getBounds(), juce::Rectangle<int>(0, 30, 500, 270));
}

TEST_F(DashboardFrameTest, TheToolbarsTooltipsNameTheirKeys)
{
    auto& toolbar = frame->getToolbar();
    struct Case
    {
        mivo::Button* button;
        const char* text;
        const char* command;
    };
    const Case cases[] = {
        {&toolbar.getPaletteToggle(), "Show or hide the object palette", "graph--toggle-object-palette"},
        {&toolbar.getAddButton(), "Add object from search", "modules--add-object-from-search"},
        {&toolbar.getLockToggle(), "Lock or unlock the graph", "view--toggle-lock"},
        {&toolbar.getSnapToggle(), "Enable or disable snap to grid", "view--toggle-snap-to-grid"},
        {&toolbar.getParentButton(), "Move selection to parent", "dashboard--select-parent"},
        {&toolbar.getChildButton(), "Move selection to child", "dashboard--select-child"},
        {&toolbar.getPreviousButton(), "Move selection to previous sibling",
         "dashboard--select-prev-sibling"},
        {&toolbar.getNextButton(), "Move selection to next sibling", "dashboard--select-next-sibling"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.command);
        EXPECT_TRUE(c.button->getTooltip().startsWith(c.text));
        // The expected key text comes from the same shortcuts, so the check holds whichever key is
        // bound.
        EXPECT_EQ(c.button->getTooltip(), keyboard::appendKeyDescription(c.text, shortcuts, c.command));
    }
    for (const auto& c : cases)
        EXPECT_EQ(c.button->getParentComponent(), &toolbar) << c.command;
    EXPECT_EQ(toolbar.getZoomSlider().getTooltip(), "Set the magnification level of the panel");

    // The lock toggle and the settings follow each other.
    toolbar.getLockToggle().setToggleState(true, true);
    // The toggle drives the setting here, and in the next lines the setting drives a toggle.
    EXPECT_EQ(dashboard.getEditMode(), 0);
    dashboard.setSnapToGrid(false);
    EXPECT_FALSE(toolbar.getSnapToggle().getToggleState());
}

TEST_F(DashboardFrameTest, ALetterOrDigitOpensQuickAddWhileEditingAndPunctuationDoesNot)
{
    struct Case
    {
        const char* name;
        int editMode;
        juce::juce_wchar character;
        bool handled;
    };
    const Case cases[] = {{"a letter", 1, 's', true},
                          {"a digit", 1, '7', true},
                          {"punctuation", 1, ';', false},
                          {"a letter while locked", 0, 's', false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        dashboard.setEditMode(c.editMode);
        // Cleared in each pass, or the box from an earlier character would pass for a new one.
        shownBox.reset();

        EXPECT_EQ(frame->keyPressed(juce::KeyPress(c.character, juce::ModifierKeys(), c.character)),
                  c.handled);

        EXPECT_EQ(dynamic_cast<library::QuickDialog*>(shownBox.get()) != nullptr, c.handled);
        if (c.handled)
        {
            // Opened by typing, the box is 320 by 500 and centred; anchored on the add button it
            // is 322 by 502.
            EXPECT_EQ(shownAt.getWidth(), 320);
            EXPECT_EQ(shownAt.getHeight(), 500);
            // Centred on the whole page, toolbar and palette included.
            EXPECT_EQ(shownAt.getCentre(), frame->localPointToGlobal(frame->getLocalBounds().getCentre()));
        }
    }

    // Tab on the canvas opens it with nothing typed.
    dashboard.setEditMode(1);
    shownBox.reset();
    EXPECT_TRUE(
        frame->getDashboard().keyPressed(shortcuts.getKeyPress("modules--add-object-from-search", 0)));
    EXPECT_NE(dynamic_cast<library::QuickDialog*>(shownBox.get()), nullptr);
}

TEST_F(DashboardFrameTest, AnOversizedOrTooDeepFragmentFileIsRefusedAndChangesNothing)
{
    dashboard.setEditMode(1);
    const auto folder = testsupport::uniqueFolder("panel-import");
    ASSERT_TRUE(folder.isDirectory());

    // 200 MB that are never read: a sparse file.
    const auto big = folder.getChildFile("big.frag");
    ASSERT_TRUE(big.create());
    // Lengthens the empty file to its full size without writing any content, so it takes hardly
    // any time or disk space.
    ASSERT_EQ(truncate(big.getFullPathName().toRawUTF8(), 200LL * 1024 * 1024), 0);

    const auto deep = folder.getChildFile("deep.frag");
    // Built in a standard string: appending to a juce::String copies it each time.
    std::string nested;
    // Each pass opens another module inside the previous one, which makes the text 100000 levels
    // deep.
    for (int i = 0; i < 100000; ++i)
        nested += "<Module Id=\"" + std::to_string(i + 1) + "\" Type=\"14\">";
    ASSERT_TRUE(deep.replaceWithText("<Fragment Version=\"1\"><PanelArea><X>0</X><Y>0</Y><Width>10</Width>"
                                     "<Height>10</Height></PanelArea>" +
                                     juce::String(nested) + "</Fragment>"));

    for (const auto& file : {big, deep})
    {
        SCOPED_TRACE(file.getFileName().toStdString());
        // Cleared for each file, so that exactly one alert is expected every time.
        alerts.clear();
        const auto before = patch->getAllOperators().size();

        // A refusal must return false, add no operator or undo step, and tell the user why through
        // the alert callback.
        EXPECT_FALSE(frame->importFile(file, 0, {10, 10}));

        EXPECT_EQ(patch->getAllOperators().size(), before);
        EXPECT_EQ(history.steps(), 0);
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_TRUE(alerts[0].startsWith("Fragment could not be instantiated because ")) << alerts[0];
    }
    folder.deleteRecursively();
}

TEST_F(DashboardFrameTest, ThePaletteShowsOnlyOnAWidePageAtLeast240WideAndHidesWhenDraggedBelow60)
{
    const auto home = testsupport::uniqueFolder("panel-palette");
    auto built = library::createLibrary(home.getFullPathName());
    Dictionary pageGroup;
    panel::DashboardServices withPalette{*patch,        history,      selection,       dashboardChange,
                                         dashboard,     panelFactory, *mappings.local, shortcuts,
                                         clipboardText, lanes,        playlist,        cables};
    // The page keeps plain pointers to the library and the settings; being declared after both, it
    // is destroyed before them.
    withPalette.library = built.get();
    withPalette.pageSettings = &pageGroup;
    panel::DashboardFrame page(withPalette);

    struct Case
    {
        int width;
        bool shown;
    };
    // 240 and 241 are the two sides of the limit: the page has to be wider than the palette's
    // minimum of 240 for the palette to appear.
    for (const auto& c : {Case{240, false}, Case{241, true}, Case{800, true}})
    {
        SCOPED_TRACE(c.width);
        page.setSize(c.width, 400);
        ASSERT_EQ(page.getShownPalette() != nullptr, c.shown);

        if (c.shown)
        {
            EXPECT_GE(page.getShownPalette()->getWidth(), 240);
        }
        EXPECT_EQ(page.getViewport().getRight(), c.width);
    }

    auto& bar = page.getPaletteBar();
    // From 240 the divider is dragged to 59, then from there to 100.
    drag(bar, {1, 50}, {{-180, 50}});
    // Dragging from x 1 to -180 moves the divider by 181, and 240 - 181 = 59 is below 60, so the
    // palette hides. The stored setting and the toolbar toggle must follow.
    EXPECT_EQ(page.getShownPalette(), nullptr);
    EXPECT_FALSE(page.getPalettePrefs().isVisible());
    EXPECT_FALSE(page.getToolbar().getPaletteToggle().getToggleState());

    // This drag is 140 long: 240 - 140 = 100 is enough to show the palette again, but less than
    // its minimum, so it comes back 240 wide.
    drag(bar, {1, 50}, {{-139, 50}});
    ASSERT_NE(page.getShownPalette(), nullptr);
    EXPECT_EQ(page.getShownPalette()->getWidth(), 240) << "never narrower than 240";

    // The key and the toolbar toggle act on the same setting: one hides the palette and the other
    // shows it again.
    EXPECT_TRUE(page.keyPressed(shortcuts.getKeyPress("graph--toggle-object-palette", 0)));
    EXPECT_EQ(page.getShownPalette(), nullptr);
    page.getToolbar().getPaletteToggle().setToggleState(true, true);
    EXPECT_NE(page.getShownPalette(), nullptr);
    home.deleteRecursively();
}
