/*
 * Shows module property sheets over a live patch and undo history, edits them through their row
 * controllers, and reads back both the rows and the operator. A test adds operators, shows a sheet
 * on the fixture's single display, then looks rows up by group and row name, so a lookup finds
 * whatever was shown last. Edits reach the operator through the editor's action handler, whose
 * step count tells a real change from a no-op. The test clock, `editor->now`, stands still unless
 * a test moves it, and so decides which edits meld.
 */
#include "ModuleSheetRig.h"

#include "patch/cables/CableId.h"
#include "patch/descriptors/ModuleTypeInfo.h"
#include "support/PngFile.h"
#include "ui/sheets/modules/GeneralRows.h"
#include "ui/sheets/modules/ModuleProperties.h"
#include "values/attributes/AreaAttribute.h"
#include "values/attributes/PropertiesSettings.h"
#include "widgets/controls/Checkbox.h"
#include "widgets/properties/BoolProperty.h"

using namespace sheetrig;

namespace
{
class ModuleSheetTest : public SheetFixture
{
protected:
    // `showWith` empties the display before making the new sheet, so row references taken from an
    // earlier sheet must not be used after another call.
    std::unique_ptr<ModuleProperties> show(Operator& op) { return showWith(makeBasicProperties, op); }
};

TEST_F(ModuleSheetTest, AFreshModuleOpensOnlyGeneralAndListsItsArgumentsLastInInletOrder)
{
    auto& op = addArgsOp();
    auto sheet = show(op);

    EXPECT_EQ(groupNames().joinIntoString(","), "General,Events,Reference,Graph,Argument Defaults");
    EXPECT_TRUE(display.findGroup("General")->isOpen());
    EXPECT_FALSE(display.findGroup("Reference")->isOpen());
    EXPECT_FALSE(display.findGroup("Graph")->isOpen());
    EXPECT_EQ(rowNames("General").joinIntoString(","), "Name,Type");
    EXPECT_EQ(rowNames("Graph").joinIntoString(","), "X,Y,Width,Height");
    EXPECT_EQ(rowNames("Reference").joinIntoString(","), "Info");
    // max sits on inlet 1, min on inlet 2.
    EXPECT_EQ(rowNames("Argument Defaults").joinIntoString(","), "Max,Min");

    // The row is labelled "Min", but the edit has to land on key 2, the inlet the argument was
    // declared with, not on its place in the list.
    dynamic_cast<TextProperty&>(row("Argument Defaults", "Min")).setText("3");
    EXPECT_EQ(op.getArguments().getArgumentText(2), "3");

    // Set TAV_MODULE_SHEET_PNG to a file name to look at the sheet.
    if (auto file = juce::SystemStats::getEnvironmentVariable("TAV_MODULE_SHEET_PNG", {}); file.isNotEmpty())
    {
        // Graph starts closed and would show only its header in the picture. The layout runs again
        // after the bounds are set, so the snapshot has the new size.
        display.findGroup("Graph")->setOpen(true, true);
        display.setBounds(0, 0, 300, 700);
        display.updateLayout();
        testsupport::writePng(display.createComponentSnapshot(display.getLocalBounds()), juce::File(file));
    }
}

TEST_F(ModuleSheetTest, AModuleWithoutArgumentsHasNoArgumentGroup)
{
    auto sheet = show(add(panelType));
    // `PanelOp` declares no arguments. The group is left out altogether rather than shown empty.
    EXPECT_EQ(display.findGroup("Argument Defaults"), nullptr);
    EXPECT_EQ(groupNames().joinIntoString(","), "General,Events,Reference,Graph");
}

TEST_F(ModuleSheetTest, AClosedGroupIsRememberedByItsModuleAcrossSavingAndLoading)
{
    auto& first = addArgsOp();
    auto& second = addArgsOp();
    {
        // Both groups are switched away from their starting state, General from open to closed and
        // Graph from closed to open, so a reload that fell back to the defaults would fail on
        // either one. The scope ends this sheet before the operator is saved.
        auto sheet = show(first);
        display.findGroup("General")->setOpen(false, true);
        display.findGroup("Graph")->setOpen(true, true);
    }

    juce::XmlElement saved("Module");
    first.savePersistables(saved, true);
    // A new operator with an id of its own: the open and closed states can only have come from the
    // saved element.
    auto& reloaded = addArgsOp();
    ASSERT_TRUE(reloaded.loadPersistables(saved, true));

    auto sheet = show(reloaded);
    EXPECT_FALSE(display.findGroup("General")->isOpen());
    EXPECT_TRUE(display.findGroup("Graph")->isOpen());

    // `second` was never edited, so it still opens with the defaults. This shows that the state
    // belongs to the module and not to the shared display. The old sheet is destroyed only after
    // the new one has been made, because the right side of the assignment runs first.
    sheet = show(second);
    EXPECT_TRUE(display.findGroup("General")->isOpen());
    EXPECT_FALSE(display.findGroup("Graph")->isOpen());
}

TEST_F(ModuleSheetTest, TheSameNameCommitsNothingAndEachRenameIsAStepOfItsOwn)
{
    auto& op = addArgsOp();
    auto sheet = show(op);
    auto& name = dynamic_cast<TextProperty&>(row("General", "Name"));
    const auto original = op.getName();

    name.setText(original);
    EXPECT_EQ(editor->steps(), 0);

    name.setText("lead");
    // Renames stay separate steps even this close together, while bounds edits 100 apart meld into
    // one.
    editor->now += 10;
    name.setText("bass");
    EXPECT_EQ(op.getName(), "bass");
    EXPECT_EQ(editor->steps(), 2);
    EXPECT_EQ(textOf(row("General", "Name")), "bass");

    // One undo goes from "bass" back to "lead"; with melded renames it would have gone straight to
    // the original name.
    editor->history.undo();
    EXPECT_EQ(op.getName(), "lead");
    EXPECT_EQ(textOf(row("General", "Type")), operators::getLongName(argsType));
}

TEST_F(ModuleSheetTest, EventRowsShowNoSetupEventAndTheOrderPositionAsItChanges)
{
    auto& op = addArgsOp();
    auto sheet = show(op);

    EXPECT_EQ(rowNames("Events").joinIntoString(","), "Setup Event,Event Source,Event Order");
    EXPECT_EQ(textOf(row("Events", "Setup Event")), "no");
    EXPECT_EQ(textOf(row("Events", "Event Source")), "no");
    EXPECT_EQ(textOf(row("Events", "Event Order")), "-");

    // Positions count from zero: with another id in front, the module is at 1. The row changes
    // from "-" without the sheet being shown again.
    editor->eventOrder.setOrder({op.getId() + 100, op.getId()});
    EXPECT_EQ(textOf(row("Events", "Event Order")), "1");
}

TEST_F(ModuleSheetTest, TheEventRowsAndTheHeightRowFollowTheKindOfEachType)
{
    struct Case
    {
        operators::TypeId type;
        const char* what;
        bool eventSource, setupEvent, freeHeight;
    };
    const Case cases[] = {
        {6, "MIDI input", true, false, false},
        {21, "adder", false, false, false},
        {180, "ready", false, true, false},
        {45, "constant", true, true, false},
        {38, "graph multi-line text", false, false, true},
    };
    // Snapping affects the height limits checked below: with it a free height starts at 10,
    // without it at 1.
    editor->rack.setSnapToGrid(true);
    for (auto& c : cases)
    {
        auto& op = add(c.type);
        const int kind = modulekind::getKindFlags(op);
        EXPECT_EQ((kind & modulekind::eventSource) != 0, c.eventSource) << c.what;
        EXPECT_EQ((kind & modulekind::setupEvent) != 0, c.setupEvent) << c.what;
        EXPECT_EQ((kind & modulekind::freeHeight) != 0, c.freeHeight) << c.what;

        auto sheet = show(op);
        EXPECT_EQ(textOf(row("Events", "Event Source")), c.eventSource ? "yes" : "no") << c.what;
        // The "Setup Order" row exists only for kinds with a setup event; the other types don't
        // get an empty one.
        EXPECT_EQ(rowNames("Events").contains("Setup Order"), c.setupEvent) << c.what;
        // A module with the "setupEvent" switch shows it as a check box; the others say what the kind does.
        if (op.findPersistable("setupEvent") == nullptr)
        {
            EXPECT_EQ(textOf(row("Events", "Setup Event")), c.setupEvent ? "yes" : "no") << c.what;
        }

        auto& height = spinnerOf(row("Graph", "Height"));
        // A fixed height is expressed by equal limits, 30 and 30, so the row is still there but
        // its spinner has nowhere to go.
        EXPECT_EQ(height.getMaximum(), c.freeHeight ? 4000 : 30) << c.what;
        EXPECT_EQ(height.getMinimum(), c.freeHeight ? 10 : 30) << c.what;
    }
}

TEST_F(ModuleSheetTest, OnlyAFreeHeightModuleKeepsAStoredHeightAcrossSavingAndLoading)
{
    struct Case
    {
        operators::TypeId type;
        int loadedHeight;
    };
    for (auto c : {Case{38, 120}, Case{21, 30}, Case{6, 30}})
    {
        auto& saved = add(c.type);
        // Each type gets the same rectangle with height 120. After the round trip x, y and width
        // are unchanged, but only type 38 still has 120; the adder and the MIDI input come back
        // with 30.
        saved.getGraphBounds()->setBounds({40, 50, 200, 120});
        juce::XmlElement element("Module");
        saved.savePersistables(element, false);

        auto& loaded = add(c.type);
        ASSERT_TRUE(loaded.loadPersistables(element, false)) << c.type;
        EXPECT_EQ(loaded.getGraphBounds()->getBounds(), juce::Rectangle<int>(40, 50, 200, c.loadedHeight))
            << c.type;
    }
}

TEST_F(ModuleSheetTest, AConstantOpensEventsWithASetupEventCheckBoxThatFollowsUndo)
{
    auto& constant = add(45); // "-1"
    auto sheet = show(constant);
    // Unlike a fresh `ArgsOp`, whose sheet opens General alone, a constant starts with Events
    // open.
    EXPECT_TRUE(display.findGroup("Events")->isOpen());
    EXPECT_EQ(rowNames("Events").joinIntoString(","), "Setup Event,Setup Order,Event Source,Event Order");

    auto& box = dynamic_cast<BoolProperty&>(row("Events", "Setup Event"));
    EXPECT_TRUE(box.getCheckbox().isChecked());
    // The value is set on the controller, not by a click, so the check box has to follow its
    // model. `box` is used again after the undo, so this row must survive both changes rather than
    // be rebuilt.
    box.getController().setValue(false);
    EXPECT_FALSE(box.getCheckbox().isChecked());
    editor->history.undo();
    EXPECT_TRUE(box.getCheckbox().isChecked());
}

TEST_F(ModuleSheetTest, GraphBoundsTruncateTowardZeroAndAnUnchangedValueMakesNoStep)
{
    auto& op = addArgsOp();
    auto sheet = show(op);
    auto& x = spinnerOf(row("Graph", "X"));

    struct Case
    {
        double given;
        int stored;
    };
    // -2.9 tells truncation from rounding down, which would give -3. -99999 lies below the lower
    // limit for a position and is stored as that limit, -20000.
    for (auto c : {Case{2.9, 2}, Case{-2.9, -2}, Case{-99999.0, -20000}})
    {
        x.setValue(c.given);
        EXPECT_EQ(op.getGraphBounds()->getBounds().getX(), c.stored) << c.given;
    }

    // The edits above have already made steps, so the count is compared with its value here and
    // not with zero.
    const int steps = editor->steps();
    x.setValue(x.getValue());
    EXPECT_EQ(editor->steps(), steps);
}

TEST_F(ModuleSheetTest, GraphBoundsLimitsFollowSnappingAndTheFreeHeightBit)
{
    struct Case
    {
        bool snap;
        int kind;
        int component;
        int minimum, maximum;
    };
    // Components 0 and 1 are the position, 2 the width and 3 the height. Snapping raises the
    // smallest size from 1 to 10 and leaves positions alone; without the free height bit,
    // component 3 is held at 30 at both ends.
    const Case cases[] = {
        {true, 0, 0, -20000, 20000},
        {true, 0, 1, -20000, 20000},
        {true, 0, 2, 10, 4000},
        {false, 0, 2, 1, 4000},
        {true, 0, 3, 30, 30},
        {true, modulekind::freeHeight, 3, 10, 4000},
        {false, modulekind::freeHeight, 3, 1, 4000},
    };
    for (auto& c : cases)
    {
        editor->rack.setSnapToGrid(c.snap);
        GraphBoundsLimits limits(editor->rack, c.kind);
        EXPECT_EQ(limits.getMinimum(c.component), c.minimum) << c.component << " snap " << c.snap;
        EXPECT_EQ(limits.getMaximum(c.component), c.maximum) << c.component << " snap " << c.snap;
    }
}

TEST_F(ModuleSheetTest, DraggingTheBoundsSpinnersMeldsIntoOneStepAndNotifiesThePatch)
{
    auto& op = addArgsOp();
    auto sheet = show(op);
    const auto before = op.getGraphBounds()->getBounds();

    // X and Width are different rows, yet edits 100 apart count as one drag. The single undo below
    // must therefore bring back both values.
    spinnerOf(row("Graph", "X")).setValue(before.getX() + 10);
    editor->now += 100;
    spinnerOf(row("Graph", "Width")).setValue(before.getWidth() + 20);
    EXPECT_EQ(editor->steps(), 1);

    editor->history.undo();
    EXPECT_EQ(op.getGraphBounds()->getBounds(), before);
}

TEST_F(ModuleSheetTest, ShowPlacesControlsAtFreeSpotsAndOneUndoRestoresFlagAndRectangle)
{
    auto& first = add(panelType);
    auto& second = add(panelType);
    // Both controls start with a stored position that showing them will replace, so the undo has
    // something distinct to restore.
    first.getPanelBounds()->setBounds({50, 60, 40, 20});
    second.getPanelBounds()->setBounds({70, 80, 40, 20});

    auto tick = [this](Operator& op)
    {
        auto sheet = show(op);
        // Constructing the group adds its rows to the sheet just shown. It is declared after the
        // sheet and so is destroyed before it.
        PanelPropertiesGroup panel(*sheet, op);
        // While the control is hidden, "Show" is the only row; the four bounds rows appear once it
        // is switched on.
        EXPECT_EQ(panel.getGroup().getNumProperties(), 1);
        dynamic_cast<BoolProperty&>(row("Panel", "Show")).getController().setValue(true);
        EXPECT_EQ(rowNames("Panel").joinIntoString(","), "Show,X,Y,Width,Height");
        EXPECT_EQ(spinnerOf(row("Panel", "Width")).getMaximum(), 16000.0);
    };

    tick(first);
    // The first control takes the corner and keeps its 40 by 20 size. With (0, 0) taken, the
    // second lands at (10, 10).
    EXPECT_EQ(first.getPanelBounds()->getBounds(), juce::Rectangle<int>(0, 0, 40, 20));
    tick(second);
    EXPECT_EQ(second.getPanelBounds()->getBounds(), juce::Rectangle<int>(10, 10, 40, 20));

    // Showing sets the flag and moves the rectangle, but both belong to one step: a single undo
    // hides the second control and returns it to (70, 80).
    editor->history.undo();
    EXPECT_FALSE(second.isShownOnPanel());
    EXPECT_EQ(second.getPanelBounds()->getBounds(), juce::Rectangle<int>(70, 80, 40, 20));

    auto sheet = show(first);
    PanelPropertiesGroup panel(*sheet, first);
    // The undo touched only the second control. The first is still shown, so its group starts with
    // all five rows.
    EXPECT_EQ(panel.getGroup().getNumProperties(), 5);
    dynamic_cast<BoolProperty&>(row("Panel", "Show")).getController().setValue(false);
    EXPECT_EQ(rowNames("Panel").joinIntoString(","), "Show");
}

} // namespace
