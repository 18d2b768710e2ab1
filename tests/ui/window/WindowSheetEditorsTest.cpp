// The window's sheet editors: with them the catalogue gives each module kind
// its own sheet (the sequencers theirs, not the basic one) and a curve its
// sheet, the sheets edit through the window, and the fragment export reaches
// the window's services.

#include "WindowSheetsRig.h"

#include "arrangement/AutomationCurves.h"
#include "core/document/UndoHandler.h"
#include "patch/Patch.h"
#include "patch/descriptors/TypeId.h"
#include "patch/operators/Operator.h"
#include "ui/sheets/modules/ModuleProperties.h"
#include "ui/sheets/sequencers/SeqProperties.h"
#include "widgets/properties/PropertiesDisplay.h"
#include "widgets/properties/PropertyEditor.h"
#include "widgets/properties/TextProperty.h"

#include <gtest/gtest.h>

namespace
{
constexpr operators::TypeId adderType = 21;

// Holds one display and at most one sheet at a time over a real window. The sheet is built from
// the display, the editor and an object of the document, so it has to go before them; SetUp,
// show() and TearDown keep to that order.
class WindowSheets : public editorrig::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The base class can skip the test, and then no window is opened. This is why the rig is
        // optional and not a plain member.
        if (!IsSkipped())
            rig.emplace();
    }

    void TearDown() override
    {
        // The sheet goes first, then the rows it put into the display, then the window and
        // document they edit. With the rig gone first, sheet and rows would be left referring to
        // destroyed objects.
        sheet.reset();
        display.clear(PropertiesDisplay::PendingInput::drop);
        rig.reset();
        WindowTest::TearDown();
    }

    Operator& add(int id, operators::TypeId type)
    {
        auto* op = rig->document().getPatch().createOperator(id, id, type, 0, -1, 0, 0, nullptr);
        EXPECT_NE(op, nullptr);
        return *op;
    }

    /** The sheet make() builds into the emptied display, shown. */
    template <typename Make>
    Properties* show(Make make)
    {
        // The previous sheet and its rows are removed before make() runs, since the new sheet
        // fills the same display. If make() returns null, the display stays empty and the caller
        // gets null.
        sheet.reset();
        display.clear(PropertiesDisplay::PendingInput::drop);
        sheet = make();
        if (sheet != nullptr)
        {
            sheet->showProperties();
            display.updateLayout();
        }
        return sheet.get();
    }

    Properties* showModule(Operator& op)
    {
        return show([&] { return rig->catalog.makeModuleSheet(op, display, rig->editor()); });
    }

    std::optional<windowsheets::Rig> rig;
    PropertiesDisplay display;
    // Declared after the display and the rig, so it is also destroyed before them if TearDown has
    // not emptied it.
    std::unique_ptr<Properties> sheet;
};

template <typename Sheet>
bool is(Properties* sheet)
{
    // A null sheet gives false, because a dynamic_cast of null is null.
    return dynamic_cast<Sheet*>(sheet) != nullptr;
}

TEST_F(WindowSheets, TheCatalogueGivesEachModuleItsOwnSheet)
{
    struct Case
    {
        const char* what;
        operators::TypeId type;
        // A pointer to an instance of is<>, so a table row can carry the sheet class it expects.
        bool (*isItsSheet)(Properties*);
    };
    const Case cases[] = {
        {"an adder", adderType, is<BasicProperties>},
        {"a mono step sequencer", operators::types::monoStepSequencer, is<SeqProperties>},
        {"a grid step sequencer", operators::types::gridStepSequencer, is<SeqProperties>},
    };

    int id = 10;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Ids run 11, 12, 13: the three modules live in one patch and need different ids.
        auto& op = add(++id, c.type);
        auto* shown = showModule(op);
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(c.isItsSheet(shown));
        ASSERT_GT(display.getNumGroups(), 0);
        EXPECT_EQ(display.getGroup(0)->getName(), "General");
    }
}

TEST_F(WindowSheets, AModuleSheetEditsThroughTheWindowsActionHandler)
{
    auto& adder = add(10, adderType);
    showModule(adder);
    auto* general = display.findGroup("General");
    ASSERT_NE(general, nullptr);
    TextProperty* nameRow = nullptr;
    // Ends at the first row called "Name" that is also a text row. A row of that name but another
    // class leaves nameRow null, and the search goes on.
    for (int i = 0; i < general->getNumProperties() && nameRow == nullptr; ++i)
        if (general->getProperty(i)->getName() == "Name")
            nameRow = dynamic_cast<TextProperty*>(general->getProperty(i));
    ASSERT_NE(nameRow, nullptr);

    auto& undo = rig->editor().getUndoHandler();
    // Read before the edit. False here and true afterwards ties the undo step to this edit and not
    // to the setup.
    const bool couldUndo = undo.canUndo();
    // Goes through the row's controller, the route an edit in the sheet takes, and not through the
    // module's own setter.
    nameRow->getController().setValue("Sum");
    EXPECT_EQ(adder.getName(), "Sum");
    EXPECT_TRUE(undo.canUndo());
    EXPECT_FALSE(couldUndo);
}

TEST_F(WindowSheets, TheCatalogueGivesACurveItsSheet)
{
    auto* curve = rig->document().getAutomationCurves().createCurve(3, "Filter sweep");
    ASSERT_NE(curve, nullptr);
    ASSERT_NE(show([&] { return rig->catalog.makeCurveSheet(*curve, display, rig->editor()); }), nullptr);
    auto* general = display.findGroup("General");
    ASSERT_NE(general, nullptr);
    std::vector<juce::String> rows;
    for (int i = 0; i < general->getNumProperties(); ++i)
        rows.push_back(general->getProperty(i)->getName());
    // Compares the whole list, so a missing, extra or reordered row fails.
    EXPECT_EQ(rows, (std::vector<juce::String>{"Name", "Colour", "Enabled"}));

    // Without the window's editors the curve shows its title alone.
    SheetCatalog bare{SheetCatalog::Editors{}};
    EXPECT_EQ(bare.makeCurveSheet(*curve, display, rig->editor()), nullptr);
}

TEST_F(WindowSheets, TheExportHostReachesTheWindowsServices)
{
    auto& host = rig->editors.getExport();
    auto& editor = rig->editor();
    // Addresses are compared: the host has to hand out the very objects the window and document
    // use, not equal copies.
    EXPECT_EQ(&host.getActionHandler(), &editor.getActionHandler());
    EXPECT_EQ(&host.getMainComponent(), &editor.getMainComponent());
    EXPECT_EQ(&host.getLanes(), &rig->document().getLanes());
    EXPECT_EQ(&host.getPlaylist(), &rig->document().getPlaylist());
    EXPECT_EQ(&host.getFileSystem(), &editor.getFileSystem());

    // Its description box is the window's one hover box: a box the window shows next replaces it.
    editor.setBounds(0, 0, 800, 600);
    // A SafePointer turns null when its component is deleted, which lets the test see the deletion
    // without touching freed memory. The window takes over the box made with new here.
    juce::Component::SafePointer<juce::Component> first(new juce::Component("description"));
    first->setSize(100, 50);
    host.showHoverBox(first.getComponent(), {10, 10, 20, 20});
    ASSERT_NE(first.getComponent(), nullptr);
    EXPECT_NE(first->getParentComponent(), nullptr);

    juce::Component::SafePointer<juce::Component> second(new juce::Component("other"));
    second->setSize(100, 50);
    // Shown through the module services while the first came through the export host. That the
    // first is deleted shows both routes share one box.
    rig->editors.getModules().showHoverBox(second.getComponent(), {30, 30, 20, 20}, 0);
    EXPECT_EQ(first.getComponent(), nullptr);
    ASSERT_NE(second.getComponent(), nullptr);
    // Closing deletes the box and does not merely hide it.
    editor.closeHoverBox();
    EXPECT_EQ(second.getComponent(), nullptr);
}

} // namespace
