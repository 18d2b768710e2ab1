/*
 * Drives the graph page of a real editor window from outside, through key presses, toolbar widgets
 * and direct handler calls, and checks what reaches the patch, the settings, the undo history and
 * the hover box. The fixture builds the window, takes page 1 from it and lays it out; its helpers
 * turn command names into key presses and add operators with the broadcast the canvas needs. Page,
 * toolbar and tests share one set of settings, so a change made in one place is checked in the
 * others. Import tests use a second page whose file chooser they answer themselves.
 */
#include "ui/pages/graph/RoutingFrame.h"
#include "RackRig.h"

#include "foundation/notification/BroadcastFlag.h"
#include "foundation/settings/Dictionary.h"
#include "foundation/settings/Shortcuts.h"
#include "foundation/undo/UndoHistory.h"
#include "operators/MacroOperator.h"
#include "patch/Patch.h"
#include "patch/dataflow/Debugger.h"
#include "patch/descriptors/ModuleTypeInfo.h"
#include "patch/operators/Operator.h"
#include "patch/operators/OperatorSelection.h"
#include "patch/settings/RackSettings.h"
#include "root/EditorState.h"
#include "ui/library/BuildingBlocksPanelPrefs.h"
#include "ui/library/QuickDialog.h"
#include "ui/pages/graph/BreadcrumbsController.h"
#include "ui/pages/graph/Rack.h"
#include "ui/pages/graph/RackMenus.h"
#include "ui/pages/graph/RackModule.h"
#include "ui/pages/graph/RoutingToolbar.h"
#include "ui/sidebar/PropertiesDisplayController.h"
#include "ui/window/EditorRig.h"
#include "ui/window/PagesContainer.h"
#include "ui/window/SidebarContainer.h"
#include "values/attributes/AreaAttribute.h"
#include "values/attributes/AttrString.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/buttons/SvgRadioButton.h"
#include "widgets/buttons/SvgToggleButton.h"
#include "widgets/controls/Breadcrumbs.h"
#include "widgets/controls/FlatSlider.h"
#include "widgets/controls/SearchComponent.h"
#include "widgets/popup/HoverBox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace
{

/** Counts the broadcasts of one broadcaster. */
class BroadcastCount : public Broadcaster::Listener
{
public:
    // Listens for exactly its own lifetime, so changes made before it is constructed are not
    // counted. The broadcaster must outlive it, because the destructor still calls it to leave the
    // listener list.
    explicit BroadcastCount(Broadcaster& b) : source(b) { source.addListener(this); }
    ~BroadcastCount() override { source.removeListener(this); }
    void broadcasterChanged(Broadcaster&) override { ++count; }
    int count = 0;

private:
    Broadcaster& source;
};

/** A second graph page, 800 by 600, over the same window and services, whose fragment-file chooser the
    test answers: what the page asks for waits in pending. */
struct AnsweredPage
{
    // The frame is declared last, so the callback slot and the dictionary it refers to exist
    // before it is built and outlast it. The chooser keeps a pointer to this object, so the object
    // must stay where it was made.
    AnsweredPage(UIEditor& editor, const RackContext& services)
        : frame(withChooser(services), group, editor.getSidebarContainer().getController(),
                editor.getSidebarContainer().getModuleSource())
    {
        frame.setBounds(0, 0, 800, 600);
    }

    std::function<void(const juce::File&)> pending;
    Dictionary group;
    RoutingFrame frame;

private:
    RackContext withChooser(RackContext services)
    {
        // Opens no dialog: it keeps the page's callback and returns. A test plays the user's
        // choice by calling pending with a file, and an empty pending means the page never asked.
        services.chooseFragmentFile = [this](std::function<void(const juce::File&)> chosen)
        { pending = chosen; };
        return services;
    }
};

/**
    Page 1 of a real editor window over a real processor core: the graph page
    as the composition root makes it, laid out at 1000 by 700.
*/
class RoutingFrameTest : public rackrig::EditorTest
{
protected:
    void SetUp() override
    {
        // A skip in the base class returns only from that function, so it is checked again here.
        // When skipped there is no rig, and the editor must not be touched.
        rackrig::EditorTest::SetUp();
        if (IsSkipped())
            return;
        page = dynamic_cast<RoutingFrame*>(editor().getPages().getOrCreatePage(1));
        ASSERT_NE(page, nullptr);
        page->setBounds(0, 0, 1000, 700);
    }

    void TearDown() override
    {
        // The rig is null after a skipped set-up. Otherwise the hover box is closed while the
        // editor that shows it still exists.
        if (rig != nullptr)
            editor().closeHoverBox();
        rackrig::EditorTest::TearDown();
    }

    UIEditor& editor() { return rig->editor(); }
    Patch& patch() { return editor().getPatch(); }
    RackSettings& settings() { return editor().getRackSettings(); }
    OperatorSelection& selection() { return editor().getOperatorSelection(); }
    types::BroadcastFlag& transaction() { return editor().getTransactionFlag(); }
    RoutingFrame::Toolbar& toolbar() { return page->getToolbar(); }
    Dictionary& graphGroup() { return rig->getCore().getEditorState().getLayout().getGroup("graph"); }

    /** A key bound to the command; one is bound first when it has none. */
    juce::KeyPress keyFor(const juce::String& command)
    {
        // Tests name commands rather than keys, so they hold whatever the key map says. A command
        // without a key gets a function key with ctrl and alt; the counter moves on each time, so
        // two such commands in one test never share a key.
        auto& keys = editor().getShortcuts();
        if (keys.getNumKeys(command) == 0)
            keys.addKey(command, juce::KeyPress(
                                     juce::KeyPress::F1Key + spareKeys++,
                                     juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier, 0));
        return keys.getKeyPress(command, 0);
    }

    // Calls the page's handler directly, so no keyboard focus is needed. The result tells whether
    // the page consumed the key, which is a separate matter from whether anything changed.
    bool press(const juce::String& command) { return page->keyPressed(keyFor(command)); }

    Operator* add(int type, int parent, juce::Rectangle<int> bounds = {20, 20, 100, 30})
    {
        // Placing the operator does not broadcast, so without the next line the canvas would not
        // learn of it and would have no box for it.
        auto* op = rackrig::placeOperator(patch(), type, parent, bounds);
        patch().broadcast();
        return op;
    }

    Operator& macro(int parent, const juce::String& name)
    {
        auto* op = add(MacroOperator::typeId, parent);
        EXPECT_NE(op, nullptr);
        op->getNameAttribute()->setValue(name);
        return *op;
    }

    // Walks the whole history back and then forward again. Building a patch may leave steps of its
    // own, so tests compare with a count taken just before the action instead of expecting a fixed
    // number.
    int undoSteps() { return rackrig::countUndoSteps(rig->getCore().getUndoHistory()); }

    std::vector<juce::String> crumbNames()
    {
        std::vector<juce::String> names;
        for (const auto& crumb : toolbar().getBreadcrumbs().getPath())
            names.push_back(crumb.name);
        return names;
    }

    juce::Component* hoverContent()
    {
        // Null stands both for no open hover box and for one without content, so tests can compare
        // or cast the result without checking the box first.
        return editor().getHoverBox() ? editor().getHoverBox()->getContent() : nullptr;
    }

    RoutingFrame* page = nullptr;
    int spareKeys = 0;
};

} // namespace

TEST_F(RoutingFrameTest, ThePageIsTheWindowsGraphPageWithTheToolbarOverTheCanvas)
{
    EXPECT_EQ(editor().getGraphLocator() != nullptr, true);
    EXPECT_EQ(toolbar().getBounds(), juce::Rectangle<int>(0, 0, 1000, 30));
    EXPECT_EQ(page->getContents().getBounds(), juce::Rectangle<int>(0, 30, 1000, 670));
    EXPECT_TRUE(page->getRack().isShowing() || page->getRack().getParentComponent() != nullptr);

    // The toolbar is 30 pixels high when there is room, which leaves 670 of 700 for the contents.
    // On a page only 20 high it shrinks to 20 and the contents get height 0, not a negative one.
    page->setBounds(0, 0, 400, 20);
    EXPECT_EQ(toolbar().getHeight(), 20);
    EXPECT_EQ(page->getContents().getHeight(), 0);
}

TEST_F(RoutingFrameTest, ZoomKeysStepByATenthWithinTheLimitsAndBroadcastOnlyChanges)
{
    struct Case
    {
        double start;
        const char* command;
        double expected;
        int broadcasts;
    };
    // A step of 0.1 from 3.95 would give 4.05, and one down from 0.25 would give 0.15, so both
    // stop at the limits, 4.0 and 0.2. A zoom already at its limit does not change and must not
    // broadcast, yet its key is still consumed.
    const Case cases[] = {
        {3.95, "view--zoom-in", 4.0, 1},     {4.0, "view--zoom-in", 4.0, 0},
        {0.25, "view--zoom-out", 0.2, 1},    {0.2, "view--zoom-out", 0.2, 0},
        {2.5, "view--zoom-default", 1.0, 1},
    };
    for (const auto& c : cases)
    {
        settings().setZoom(c.start);
        // Made after the starting zoom is set, so that only the broadcast caused by the key is
        // counted.
        BroadcastCount counter(settings());
        EXPECT_TRUE(press(c.command)) << c.command;
        EXPECT_DOUBLE_EQ(settings().getZoom(), c.expected) << c.start << " " << c.command;
        EXPECT_EQ(counter.count, c.broadcasts) << c.start << " " << c.command;
        EXPECT_DOUBLE_EQ(toolbar().getZoomSlider().getValue(), c.expected);
    }
}

TEST_F(RoutingFrameTest, ThePaletteShowsOnlyOnAPageWiderThan240AndFollowsItsToggle)
{
    auto& prefs = page->getPalettePrefs();
    auto& contents = page->getContents();
    prefs.setVisible(true);

    // At exactly 240 the palette is hidden for lack of room while the preference stays on. That is
    // why one more pixel of width brings it back without anyone switching it on again.
    page->setBounds(0, 0, 240, 500);
    EXPECT_FALSE(contents.isPaletteShown());
    EXPECT_EQ(page->getRightPane().getBounds(), contents.getLocalBounds());
    EXPECT_TRUE(prefs.isVisible());

    page->setBounds(0, 0, 241, 500);
    EXPECT_TRUE(contents.isPaletteShown());
    page->setBounds(0, 0, 1000, 500);
    // The palette takes 240 pixels, x 0 to 239, and the divider the single pixel at 240, so the
    // canvas side starts at 241.
    EXPECT_EQ(page->getLeftPane().getWidth(), 240);
    EXPECT_EQ(page->getRightPane().getX(), 241);

    EXPECT_TRUE(press("graph--toggle-object-palette"));
    EXPECT_FALSE(prefs.isVisible());
    EXPECT_FALSE(contents.isPaletteShown());
    EXPECT_FALSE(toolbar().getPaletteToggle().getToggleState());

    toolbar().getPaletteToggle().setToggleState(true, true);
    EXPECT_TRUE(prefs.isVisible());
    EXPECT_TRUE(contents.isPaletteShown());
}

TEST_F(RoutingFrameTest, DraggingTheDividerBelow60HidesThePaletteAndItNeverGetsNarrowerThan240)
{
    auto& prefs = page->getPalettePrefs();
    auto& contents = page->getContents();
    prefs.setVisible(true);
    page->setBounds(0, 0, 1000, 500);

    struct Case
    {
        int requested;
        bool shown;
        int width;
    };
    // A request of 60 still counts as wanting the palette, but its width is raised to the minimum
    // of 240; 59 hides it. The width of the last case is not compared, as a hidden palette has
    // none to check.
    for (const auto& c : {Case{400, true, 400}, Case{60, true, 240}, Case{59, false, 0}})
    {
        // Shown again for each round, so that a case never starts from the hidden state an earlier
        // one left. The wanted width and the splitter callback then stand in for a mouse drag.
        prefs.setVisible(true);
        contents.getLayout().setWantedFromRequest(c.requested);
        contents.splitterDragged(&contents.getSplitter(), c.requested);
        EXPECT_EQ(prefs.isVisible(), c.shown) << c.requested;
        EXPECT_EQ(contents.isPaletteShown(), c.shown) << c.requested;
        if (c.shown)
        {
            EXPECT_EQ(page->getLeftPane().getWidth(), c.width) << c.requested;
        }
    }
}

TEST_F(RoutingFrameTest, AStoredPaletteWidthBelow240OpensAt240AndIsWrittenBackAs240)
{
    graphGroup().getGroup("palette").setInt("width", 100);
    rig->closeEditor();
    rig->openEditor();
    // The page taken in SetUp went with the closed window, so the pointer must be fetched again
    // before anything uses it. The new page has not been given the fixture's size either, hence
    // the bounds below.
    page = dynamic_cast<RoutingFrame*>(editor().getPages().getOrCreatePage(1));
    ASSERT_NE(page, nullptr);
    page->getPalettePrefs().setVisible(true);
    page->setBounds(0, 0, 1000, 500);
    EXPECT_EQ(page->getLeftPane().getWidth(), 240);

    rig->closeEditor();
    // Read with no editor open: the layout belongs to the processor core and outlives the window.
    // The fallback of -1 would show that no width had been stored at all.
    EXPECT_EQ(graphGroup().getGroup("palette").getInt("width", -1), 240);
    // TearDown reaches the hover box through the editor, so one has to be open again when the test
    // ends.
    rig->openEditor();
}

TEST_F(RoutingFrameTest, TheLockKeyCompletesATransactionWhileTheLockToggleKeepsItOpen)
{
    // Edit mode 0 is locked and 1 is unlocked. The key closes the open transaction as it locks,
    // and pressing it again unlocks without opening a new one.
    transaction().set(true);
    EXPECT_TRUE(press("view--toggle-lock"));
    EXPECT_FALSE(transaction().get());
    EXPECT_EQ(settings().getEditMode(), 0);
    EXPECT_TRUE(press("view--toggle-lock"));
    EXPECT_EQ(settings().getEditMode(), 1);

    EXPECT_TRUE(press("graph--start-or-complete-transaction"));
    EXPECT_TRUE(transaction().get());
    EXPECT_TRUE(toolbar().getTransactionToggle().getToggleState());

    // The same lock set through the toolbar leaves the transaction open: its toggle stays on but
    // is disabled, so it can't be completed until the graph is unlocked.
    toolbar().getLockToggle().setToggleState(true, true);
    EXPECT_EQ(settings().getEditMode(), 0);
    EXPECT_TRUE(transaction().get());
    EXPECT_TRUE(toolbar().getTransactionToggle().getToggleState());
    EXPECT_FALSE(toolbar().getTransactionToggle().isEnabled());
    EXPECT_FALSE(toolbar().getAddButton().isEnabled());

    // Locked, the transaction key travels on and does nothing.
    EXPECT_FALSE(press("graph--start-or-complete-transaction"));
    EXPECT_TRUE(transaction().get());

    toolbar().getLockToggle().setToggleState(false, true);
    EXPECT_TRUE(toolbar().getAddButton().isEnabled());
    EXPECT_TRUE(toolbar().getTransactionToggle().isEnabled());
}

TEST_F(RoutingFrameTest, AnOpenTransactionOutlinesTheCanvasInOrange)
{
    // Samples one pixel on the pane's left edge, 300 down and so well away from the corners, where
    // the outline is drawn. A fresh snapshot is taken at each call, so every check sees the
    // current state.
    auto& pane = page->getRightPane();
    const auto corner = [&pane]
    { return pane.createComponentSnapshot(pane.getLocalBounds()).getPixelAt(0, 300); };
    EXPECT_NE(corner(), juce::Colour(RightPane::transactionColour));
    transaction().set(true);
    EXPECT_EQ(corner(), juce::Colour(RightPane::transactionColour));
    transaction().set(false);
    EXPECT_NE(corner(), juce::Colour(RightPane::transactionColour));
}

TEST_F(RoutingFrameTest, ALetterOrDigitOpensTheSearchWithItOnlyWhileUnlocked)
{
    struct Case
    {
        juce::KeyPress key;
        int editMode;
        bool opens;
    };
    // The first two differ from the third only in the lock. The last two are typed while unlocked
    // but are no plain letter or digit: a punctuation mark, and a letter held with ctrl.
    const Case cases[] = {
        {juce::KeyPress('m', 0, 'm'), 1, true},
        {juce::KeyPress('7', 0, '7'), 1, true},
        {juce::KeyPress('m', 0, 'm'), 0, false},
        {juce::KeyPress('-', 0, '-'), 1, false},
        {juce::KeyPress('q', juce::ModifierKeys::ctrlModifier, 'q'), 1, false},
    };
    for (const auto& c : cases)
    {
        // A search left open by the case before would make a key that opens nothing look as if it
        // had.
        editor().closeHoverBox();
        settings().setEditMode(c.editMode);
        // A key bound to a command runs that command instead, so with such a key map the case says
        // nothing about typing and is skipped.
        if (!editor().getShortcuts().getCommandsUsingKey(c.key).isEmpty())
            continue;
        EXPECT_EQ(page->keyPressed(c.key), c.opens) << c.key.getTextDescription();
        EXPECT_EQ(dynamic_cast<library::QuickDialog*>(hoverContent()) != nullptr, c.opens)
            << c.key.getTextDescription();
    }
}

TEST_F(RoutingFrameTest, StackingKeysWorkOnTheShownLevelAndAreConsumedEvenWithoutSelection)
{
    auto& m = macro(0, "M");
    auto* inner = add(95, m.getId());
    auto* a = add(95, 0, {0, 0, 100, 30});
    auto* b = add(95, 0, {10, 10, 100, 30});
    ASSERT_NE(inner, nullptr);
    const int before = undoSteps();

    // The selected operator lies inside the macro while the canvas shows level 0. The keys find
    // nothing to move there, so they are consumed but add no undo step.
    selection().clear();
    selection().addToSelection(inner->getId());
    EXPECT_TRUE(press("modules--send-to-back"));
    EXPECT_TRUE(press("modules--bring-to-front"));
    EXPECT_EQ(undoSteps(), before);

    selection().clear();
    selection().addToSelection(b->getId());
    EXPECT_TRUE(press("modules--send-to-back"));
    EXPECT_EQ(undoSteps(), before + 1);
    // Index 0 is the back of a level. Operator b was added last, behind neither the macro nor a,
    // so reaching 0 means it passed both; a must still be in the list, as a missing one would give
    // -1.
    EXPECT_EQ(patch().getOperatorsIn(0).indexOf(b), 0);
    EXPECT_GT(patch().getOperatorsIn(0).indexOf(a), 0);
}

TEST_F(RoutingFrameTest, ExportOpensTheWindowsExportDialogForTheSelectionInLevel)
{
    auto* op = add(95, 0);
    selection().clear();
    // With nothing selected the key is consumed but no dialog opens.
    EXPECT_TRUE(press("file--export"));
    EXPECT_EQ(hoverContent(), nullptr);

    selection().addToSelection(op->getId());
    EXPECT_TRUE(press("file--export"));
    EXPECT_NE(hoverContent(), nullptr);

    // The module menu's "Export..." goes the same way.
    editor().closeHoverBox();
    rack::menus::moduleMenuChosen(page->getRack(), 4, op->getId());
    EXPECT_NE(hoverContent(), nullptr);
}

TEST_F(RoutingFrameTest, CableEditModesClearTheSelectionsThatDoNotFitAndNothingWhenAlreadySet)
{
    auto* op = add(95, 0);
    selection().addToSelection(op->getId());
    // Cable mode is already on, so choosing it again must not cost the user the selection. Only a
    // real change of mode, as by the next key, clears the selected modules.
    EXPECT_TRUE(press("graph--cable-edit-mode"));
    EXPECT_EQ(selection().size(), 1);

    EXPECT_TRUE(press("graph--node-edit-mode"));
    EXPECT_EQ(settings().getCableEditMode(), 1);
    EXPECT_EQ(selection().size(), 0);
    EXPECT_TRUE(toolbar().getNodeEditRadio().isSelected());

    selection().addToSelection(op->getId());
    // The same rule through the toolbar: node mode is already set, so the selection made in it
    // survives.
    toolbar().getNodeEditRadio().selectInGroup(true);
    EXPECT_EQ(selection().size(), 1);

    toolbar().getCableEditRadio().selectInGroup(true);
    EXPECT_EQ(settings().getCableEditMode(), 0);
    EXPECT_EQ(selection().size(), 0);
    EXPECT_EQ(toolbar().getCableEditRadio().getGroupId(), 23);
    EXPECT_EQ(toolbar().getNodeEditRadio().getGroupId(), 23);
}

TEST_F(RoutingFrameTest, BreadcrumbsShowThePathToTheShownMacroAndFollowRenames)
{
    auto& m2 = macro(0, "M2");
    auto& m1 = macro(m2.getId(), "M1");
    EXPECT_TRUE(crumbNames().empty());

    settings().setLayer(m1.getId());
    EXPECT_EQ(crumbNames(), (std::vector<juce::String>{"root", "M2", "M1"}));

    // Renames the outer macro, not the one shown, so the bar has to watch every name along its
    // path. Back at the root the path is empty and no name may remain watched.
    m2.getNameAttribute()->setValue("Outer");
    EXPECT_EQ(crumbNames(), (std::vector<juce::String>{"root", "Outer", "M1"}));

    settings().setLayer(0);
    EXPECT_TRUE(crumbNames().empty());
    EXPECT_EQ(toolbar().getBreadcrumbsController().getWatchedCount(), 0u);
}

TEST_F(RoutingFrameTest, ALayerThePatchDoesNotHoldShowsTheRootAlone)
{
    // The canvas takes such a level back to the root; a bar over settings of its own still shows it safely.
    RackSettings own;
    Breadcrumbs bar;
    RoutingFrame::Toolbar::BreadcrumbsController controller(own, patch(), bar);
    own.setLayer(99999);
    // An unknown level gives a single root crumb, whereas level 0 itself empties the bar. Nothing
    // is watched, since there is no operator whose name could change.
    ASSERT_EQ(bar.getPath().size(), 1u);
    EXPECT_EQ(bar.getPath()[0].name, "root");
    EXPECT_EQ(bar.getPath()[0].id, 0);
    EXPECT_EQ(controller.getWatchedCount(), 0u);
}

TEST_F(RoutingFrameTest, ChoosingACrumbShowsItsLevelAsOneUndoStepAndTheShownOneNothing)
{
    auto& m1 = macro(0, "M1");
    settings().setLayer(m1.getId());
    // Counted after the level is set, so only the crumb clicks are measured. Clicking the level
    // already shown must add no step that would undo to the same view.
    const int before = undoSteps();

    toolbar().getBreadcrumbsController().crumbClicked(&toolbar().getBreadcrumbs(), m1.getId());
    EXPECT_EQ(undoSteps(), before);

    toolbar().getBreadcrumbsController().crumbClicked(&toolbar().getBreadcrumbs(), 0);
    EXPECT_EQ(settings().getLayer(), 0);
    EXPECT_EQ(undoSteps(), before + 1);
    rig->getCore().getUndoHistory().undo();
    EXPECT_EQ(settings().getLayer(), m1.getId());
}

TEST_F(RoutingFrameTest, ToolbarWidgetsSetTheViewSettingsAndTooltipsFollowTheKeys)
{
    toolbar().getZoomSlider().setValue(4.0, true);
    EXPECT_DOUBLE_EQ(settings().getZoom(), 4.0);
    // The zoom already stands at its upper limit, so the key must leave both the setting and the
    // slider at 4.0.
    EXPECT_TRUE(press("view--zoom-in"));
    EXPECT_DOUBLE_EQ(settings().getZoom(), 4.0);
    EXPECT_DOUBLE_EQ(toolbar().getZoomSlider().getValue(), 4.0);

    // Flips whatever the current value is, so the check doesn't depend on the default.
    toolbar().getGridToggle().setToggleState(!settings().isSnapToGrid(), true);
    EXPECT_EQ(toolbar().getGridToggle().getToggleState(), settings().isSnapToGrid());
    toolbar().getDebugToggle().setToggleState(true, true);
    EXPECT_TRUE(editor().getDebugger().isEnabled());
    // Switched off behind the toolbar's back, so the toggle has to follow the debugger and not
    // only its own clicks.
    editor().getDebugger().setEnabled(false);
    EXPECT_FALSE(toolbar().getDebugToggle().getToggleState());

    auto& keys = editor().getShortcuts();
    const juce::KeyPress rebound('l', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier,
                                 0);
    keys.clearKeys("view--toggle-lock");
    keys.addKey("view--toggle-lock", rebound);
    // Tells the listeners that the keys have changed; the tooltip is read only afterwards and must
    // then end with the new key.
    keys.broadcast();
    const auto tip = toolbar().getLockToggle().getTooltip();
    EXPECT_TRUE(tip.startsWith("Lock or unlock the graph\n\n%SMALL%")) << tip;
    EXPECT_TRUE(tip.endsWith(keys.getKeyDescription("view--toggle-lock"))) << tip;
    EXPECT_TRUE(toolbar().getTransactionToggle().getTooltip().contains("will be not be committed"));
    EXPECT_TRUE(toolbar().getNodeEditRadio().getTooltip().contains("cables nodes"));
    EXPECT_EQ(toolbar().getOptionsButton().getTooltip(), "Show the graph settings");
}

TEST_F(RoutingFrameTest, TheOptionsButtonShowsTheGraphOptionsInTheHoverBox)
{
    toolbar().pushButtonClicked(&toolbar().getOptionsButton());
    auto* shown = hoverContent();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getWidth(), 200);
    EXPECT_EQ(shown->getHeight(), 122);
}

TEST_F(RoutingFrameTest, ThePaletteAndKeysOfTheCanvasPageLeadToTheImportChooser)
{
    // This page works on the same patch and settings as the window's own, so its imports show up
    // in the fixture's patch and the fixture's lock applies to it.
    AnsweredPage answered(editor(), page->getServices());
    auto& own = answered.frame;
    auto& pending = answered.pending;

    auto* op = add(95, 0, {0, 0, 100, 30});
    selection().clear();
    selection().addToSelection(op->getId());
    juce::String fragment;
    ASSERT_TRUE(own.getRack().copySelection({op->getId()}));
    // Copying puts a kind, two slashes and then the fragment on the clipboard, as in PATCH//. A
    // fragment file holds only what follows the slashes, so the prefix is cut off.
    fragment = juce::String(editor().getClipboard()).fromFirstOccurrenceOf("//", false, false);
    testsupport::TempFolder folder("tav-frag");
    const auto file = folder.get().getChildFile("one.frag");
    ASSERT_TRUE(file.replaceWithText(fragment));

    const auto count = patch().getAllOperators().size();
    // While locked the key is not consumed and the chooser is never asked, so no file can be
    // picked for a graph that can't be edited.
    settings().setEditMode(0);
    EXPECT_FALSE(own.keyPressed(keyFor("file--import")));
    EXPECT_FALSE(pending);
    settings().setEditMode(1);
    EXPECT_TRUE(own.keyPressed(keyFor("file--import")));
    ASSERT_TRUE(pending);
    pending(file);
    EXPECT_EQ(patch().getAllOperators().size(), count + 1);

    // A file above 16 MiB is refused before it is read.
    const auto big = folder.get().getChildFile("big.frag");
    ASSERT_TRUE(big.replaceWithText(fragment));
    // Stretches a valid fragment to 200 MiB. It starts with the same text that was imported above,
    // so the unchanged operator count further down comes with content that had worked at its
    // normal size.
    std::filesystem::resize_file(big.getFullPathName().toStdString(), 200u * 1024u * 1024u);
    // Emptied so that the check after the key proves a new request and not the callback left from
    // the first import.
    pending = nullptr;
    EXPECT_TRUE(own.keyPressed(keyFor("file--import")));
    ASSERT_TRUE(pending);
    pending(big);
    // Closes any message left open, so that it can't block or outlive the rest of the test.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    EXPECT_EQ(patch().getAllOperators().size(), count + 1);
}

TEST_F(RoutingFrameTest, HostileClipboardsAndFragmentFilesChangeNothing)
{
    // Opens 100000 elements inside one another. A reader that called itself for each level would
    // run out of stack long before the innermost one.
    juce::String deep;
    for (int i = 0; i < 100000; ++i)
        deep << "<Module>";
    const juce::String deepFragment = "<Fragment>" + deep + "</Fragment>";

    AnsweredPage answered(editor(), page->getServices());
    auto& own = answered.frame;
    auto& pending = answered.pending;
    add(95, 0);
    const auto count = patch().getAllOperators().size();
    const int steps = undoSteps();

    // In turn: text that is no fragment, the deep nesting, nothing after the prefix, and a
    // fragment under another prefix. The paste key is consumed each time, but neither the
    // operators nor the undo history may change.
    for (const auto& text : {juce::String("PATCH//junk <<"), "PATCH//" + deepFragment,
                             juce::String("PATCH//"), juce::String("ARRANGE//<Fragment/>")})
    {
        editor().getClipboard() = text;
        EXPECT_TRUE(own.getRack().keyPressed(keyFor("edit--paste")));
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        EXPECT_EQ(patch().getAllOperators().size(), count) << text.substring(0, 20);
        EXPECT_EQ(undoSteps(), steps) << text.substring(0, 20);
    }

    testsupport::TempFolder folder("tav-frag");
    const auto file = folder.get().getChildFile("deep.frag");
    ASSERT_TRUE(file.replaceWithText(deepFragment));
    EXPECT_TRUE(own.keyPressed(keyFor("file--import")));
    ASSERT_TRUE(pending);
    pending(file);
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    EXPECT_EQ(patch().getAllOperators().size(), count);
    EXPECT_EQ(undoSteps(), steps);
}

TEST_F(RoutingFrameTest, APressOnThePagePointsTheSidebarAtTheInspectedModule)
{
    auto& sidebar = editor().getSidebarContainer();
    // Cleared before each way in, so that a source set earlier can't pass for the one the page
    // should set.
    sidebar.getController().setSource(nullptr);
    page->activate();
    EXPECT_EQ(sidebar.getController().getSource(), sidebar.getModuleSource());

    sidebar.getController().setSource(nullptr);
    const auto at = toolbar().getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    // Built by hand as a left press at the toolbar's centre and given to the page's handler
    // directly, so no real mouse is involved.
    const juce::MouseEvent press(juce::Desktop::getInstance().getMainMouseSource(), at,
                                 juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &toolbar(), &toolbar(), now, at, now, 1, false);
    page->mouseDown(press);
    EXPECT_EQ(sidebar.getController().getSource(), sidebar.getModuleSource());
}

TEST_F(RoutingFrameTest, TheAddButtonOpensTheSearchOnlyWhileUnlockedAndTheLocatorScrollsToABox)
{
    toolbar().pushButtonClicked(&toolbar().getAddButton());
    EXPECT_NE(dynamic_cast<library::QuickDialog*>(hoverContent()), nullptr);
    editor().closeHoverBox();
    settings().setEditMode(0);
    toolbar().pushButtonClicked(&toolbar().getAddButton());
    EXPECT_EQ(hoverContent(), nullptr);

    auto* far = add(95, 0, {3000, 2000, 100, 30});
    auto& viewport = page->getRightPane().getViewport();
    const auto before = viewport.getViewPosition();
    editor().getGraphLocator()->scrollToModule(*far);
    EXPECT_NE(viewport.getViewPosition(), before);
    // The visible area is measured in the viewport's content, the box in the canvas, so the box is
    // converted before the two are compared.
    EXPECT_TRUE(viewport.getViewArea().intersects(viewport.getViewedComponent()->getLocalArea(
        &page->getRack(), page->getRack().findModule(far->getId())->getBounds())));
}

TEST_F(RoutingFrameTest, AKeyBoundToABuildingBlockAddsItUnlessAViewCommandHasTheKeyToo)
{
    auto& keys = editor().getShortcuts();
    juce::String blockCommand;
    // Takes the first building block that has a key in the current map, so the test names no
    // particular block. The command that adds from the search matches the same prefix but stands
    // for no single block.
    for (int g = 0; g < keys.getNumGroups() && blockCommand.isEmpty(); ++g)
        for (int i = 0; i < keys.getNumCommandsInGroup(g); ++i)
            if (const auto id = keys.getCommandInGroup(g, i); id.startsWith("modules--add-") &&
                                                              id != "modules--add-object-from-search" &&
                                                              keys.getNumKeys(id) > 0)
            {
                blockCommand = id;
                break;
            }
    ASSERT_TRUE(blockCommand.isNotEmpty());
    const auto key = keys.getKeyPress(blockCommand, 0);
    const auto count = patch().getAllOperators().size();

    settings().setEditMode(0);
    EXPECT_FALSE(page->keyPressed(key));
    EXPECT_EQ(patch().getAllOperators().size(), count);

    settings().setEditMode(1);
    EXPECT_TRUE(page->keyPressed(key));
    EXPECT_EQ(patch().getAllOperators().size(), count + 1);

    // Now the key belongs to two commands. The view command wins: the zoom goes from 1.0 to 1.1
    // and no second block is added.
    keys.addKey("view--zoom-in", key);
    settings().setZoom(1.0);
    EXPECT_TRUE(page->keyPressed(key));
    EXPECT_DOUBLE_EQ(settings().getZoom(), 1.1);
    EXPECT_EQ(patch().getAllOperators().size(), count + 1);
}

TEST_F(RoutingFrameTest, KeysTypedRightAfterTheLetterThatOpensTheSearchAllReachItsTextAndReturnAddsTheMatch)
{
    // 'a' selects everything on the canvas here, and the space is the window's play key: typed into the
    // search, they are text.
    auto& keys = editor().getShortcuts();
    keys.addKey("edit--select-all", juce::KeyPress('a', 0, 0));
    ASSERT_FALSE(keys.getCommandsUsingKey(juce::KeyPress(juce::KeyPress::spaceKey)).isEmpty());
    auto* existing = add(95, 0);
    ASSERT_NE(existing, nullptr);
    selection().clear();
    const auto count = patch().getAllOperators().size();

    // The editor needs a window of its own here, because keyboard focus and the peer that receives
    // the keys exist only on the desktop.
    editor().addToDesktop(0);
    editor().setVisible(true);
    auto& rack = page->getRack();
    // Focus may not arrive at the first request, so it is asked for again on each turn of the loop
    // until the canvas has it.
    ASSERT_TRUE(rig->runUntil(
        [&]
        {
            rack.grabKeyboardFocus();
            return rack.hasKeyboardFocus(false);
        }));
    auto* window = editor().getPeer();
    ASSERT_NE(window, nullptr);

    // All at once, as the window system hands over keys typed faster than the loop turns.
    const juce::String typed("data br");
    // No messages are handled between the keys. The first letter opens the search, and the rest
    // must reach its text even though nothing has had time to settle.
    for (const auto c : typed)
        window->handleKeyPress(c == ' ' ? juce::KeyPress(juce::KeyPress::spaceKey, 0, ' ')
                                        : juce::KeyPress((int)c, 0, c));

    auto* dialog = dynamic_cast<library::QuickDialog*>(hoverContent());
    ASSERT_NE(dialog, nullptr);
    auto* search = dynamic_cast<SearchComponent*>(dialog->findChildWithID("search"));
    ASSERT_NE(search, nullptr);
    // Messages run in the order posted: once this one has, so has every change the keys set off.
    auto settled = std::make_shared<bool>(false);
    juce::MessageManager::callAsync([settled] { *settled = true; });
    ASSERT_TRUE(rig->runUntil([settled] { return *settled; }));
    EXPECT_EQ(search->getText(), typed);
    // Had an 'a' reached the canvas as its select-all command, the operator added at the start
    // would be selected now.
    EXPECT_TRUE(selection().isEmpty());

    window->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_TRUE(rig->runUntil([&] { return patch().getAllOperators().size() == count + 1; }));
    // The new operator is the only one selected, which is how the test finds it and can check its
    // type.
    ASSERT_EQ(selection().size(), 1);
    auto* added = patch().getOperator(selection().get(0));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(operators::getLongName(added->getType()), "data branch");
    editor().removeFromDesktop();
}
