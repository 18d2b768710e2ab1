/*
 * Checks the property sheet of the Lua script module through its rows: a test adds a
 * LuaScriptOperator to the fixture's patch, shows its sheet, works a row's controller or text
 * editor, and then reads back the operator's attributes and the number of undo steps. Edits, undo
 * and cable changes can alter the set of rows, so they are mostly looked up again by group and
 * name after such a change. The last test has no sheet: it runs a script on a second thread, holds
 * it inside a send, and meanwhile polls the memory display from the test thread.
 */
#include "ModuleSheetRig.h"

#include "foundation/text/TimeAndSizeText.h"
#include "lua/module/LuaOperators.h"
#include "lua/module/LuaScriptOperator.h"
#include "patch/cables/Connection.h"
#include "support/PngFile.h"
#include "ui/script/TavLuaEditorDialog.h"
#include "ui/sheets/catalog/ModuleSheets.h"
#include "ui/sheets/modules/ModuleProperties.h"
#include "ui/sheets/script/LuaPoolControllers.h"
#include "ui/sheets/script/LuaScriptProperty.h"
#include "values/attributes/TypedAttributes.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/buttons/ToggleButton.h"
#include "widgets/properties/DropDownProperty.h"

#include <chrono>
#include <future>
#include <thread>

using namespace sheetrig;

namespace
{
class LuaSheetTest : public SheetFixture
{
protected:
    // The Lua types must be in the factory before addLua() asks for one by its type id.
    LuaSheetTest() { lua::registerLuaOperators(*factory); }

    ~LuaSheetTest() override
    {
        // The rows go before the patch, because they edit attributes of operators that the patch
        // holds.
        display.clear(PropertiesDisplay::PendingInput::drop);
        patch.reset();
    }

    // The reference cast throws std::bad_cast on an operator of another class, so a wrong
    // registration fails the test at once.
    LuaScriptOperator& addLua() { return dynamic_cast<LuaScriptOperator&>(add(LuaScriptOperator::typeId)); }

    // The caller keeps the returned sheet in a local for as long as it uses the rows, even if it
    // never names it again.
    std::unique_ptr<ModuleProperties> show(Operator& op)
    {
        // This is also the size of the picture the first test can write, since that takes the
        // display's local bounds.
        display.setBounds(0, 0, 320, 1200);
        return showWith(makeModuleProperties, op);
    }

    // Looks the row up on every call, so a second call after an edit gives the row that is on
    // display then.
    DropDownProperty::Controller& dropDownOf(const juce::String& group, const juce::String& name)
    {
        return dynamic_cast<DropDownProperty&>(row(group, name)).getController();
    }

    LuaScriptProperty& scriptRow() { return dynamic_cast<LuaScriptProperty&>(row("Script", "Script")); }

    // The inlet counts from zero while the rows count from one: inlet 1 belongs to the rows named
    // "#2".
    juce::String argumentText(LuaScriptOperator& op, int inlet)
    {
        return op.getArguments().getArgumentText(inlet);
    }
};

// After its count row, a pin group has a name row and a type row for each pin, so two inlets give
// five rows and one outlet gives three. An argument row takes its title from the pin's name, with
// "note on" shown as "Note On".
TEST_F(LuaSheetTest, TheSheetShowsPinsArgumentsScriptAndMemoryWithTheScriptGroupsFullScreenButton)
{
    auto& op = addLua();
    op.getInletsConfig().resize(2);
    op.getInletsConfig().setPinName(0, "note on");
    op.getOutletsConfig().resize(1);
    auto sheet = show(op);

    EXPECT_EQ(groupNames().joinIntoString(","),
              "General,Events,Reference,Graph,Inlets,Outlets,Argument Defaults,Script,Memory");
    EXPECT_EQ(rowNames("Inlets").joinIntoString(","), "Num Inlets,#1 Name,#1 Type,#2 Name,#2 Type");
    EXPECT_EQ(rowNames("Outlets").joinIntoString(","), "Num Outlets,#1 Name,#1 Type");
    EXPECT_EQ(rowNames("Argument Defaults")[0], "Note On");
    EXPECT_EQ(rowNames("Memory").joinIntoString(","), "Memory Allocated,Memory Used");
    // The component id is the group's name in lower case followed by the row's name, which keeps
    // the "#1 Name" of the inlets apart from that of the outlets.
    EXPECT_EQ(dynamic_cast<TextProperty&>(row("Inlets", "#1 Name")).getTextEditor().getComponentID(),
              "inlets#1 Name");
    EXPECT_EQ(dynamic_cast<DropDownProperty&>(row("Outlets", "#1 Type")).getDropDown().getComponentID(),
              "outlets#1 Type");

    // The module's own comment, editable, in place of the type's help text.
    auto& info = dynamic_cast<TextProperty&>(row("Reference", "Info"));
    EXPECT_FALSE(info.getTextEditor().isReadOnly());

    auto& script = *display.findGroup("Script");
    // Has to stop the test on failure, as the next check reaches for button 0.
    ASSERT_EQ(script.getNumHeaderButtons(), 1);
    EXPECT_EQ(script.getHeaderButton(0)->getTooltip(), "Edit the script in a full-screen code editor");

    // Set TAV_LUA_SHEET_PNG to a file name to look at the sheet.
    if (auto file = juce::SystemStats::getEnvironmentVariable("TAV_LUA_SHEET_PNG", {}); file.isNotEmpty())
    {
        // The group is opened and the layout redone before the snapshot, so that the memory rows
        // are in the picture.
        display.findGroup("Memory")->setOpen(true, true);
        display.updateLayout();
        testsupport::writePng(display.createComponentSnapshot(display.getLocalBounds()), juce::File(file));
    }
}

// Leaving the data type clears the inlet's argument text and removes its default row as part of
// the same undo step. Each choice gets a fresh module, but both passes share one editor history,
// so the step count is compared with the one taken just before the edit.
TEST_F(LuaSheetTest, AnInletSwitchedAwayFromDataLosesItsArgumentTextAndRowInTheSameStep)
{
    struct Case
    {
        const char* choice;
        // Item id handed to the drop-down; data, the type each inlet starts with here, is id 0.
        int id;
    };
    for (auto c : {Case{"MIDI", 1}, Case{"Active Data", 2}})
    {
        auto& op = addLua();
        op.getInletsConfig().resize(2);
        op.getInletsConfig().setPinName(1, "gate");
        op.getArguments().getTextAttribute(1)->setValue("5");
        auto sheet = show(op);
        const int steps = editor->steps();
        EXPECT_TRUE(rowNames("Argument Defaults").contains("Gate")) << c.choice;

        // Row "#2" is inlet 1, the one named "gate" that holds the text "5".
        auto& type = dropDownOf("Inlets", "#2 Type");
        type.setSelectedItem(c.id);
        EXPECT_EQ(type.getSelectedItem(), c.id) << c.choice;
        EXPECT_EQ(argumentText(op, 1), "") << c.choice;
        EXPECT_FALSE(rowNames("Argument Defaults").contains("Gate")) << c.choice;
        EXPECT_EQ(editor->steps(), steps + 1) << c.choice;

        // Back to data: an empty row; only undo brings the text back.
        dropDownOf("Inlets", "#2 Type").setSelectedItem(0);
        EXPECT_TRUE(rowNames("Argument Defaults").contains("Gate")) << c.choice;
        EXPECT_EQ(textOf(row("Argument Defaults", "Gate")), "") << c.choice;
        // The first undo takes back the return to data, the second the switch away from it, which
        // also restores the cleared "5".
        editor->history.undo();
        editor->history.undo();
        EXPECT_EQ(argumentText(op, 1), "5") << c.choice;
        EXPECT_EQ(textOf(row("Argument Defaults", "Gate")), "5") << c.choice;
    }
}

// Going from five inlets to three removes inlets 3 and 4, so "v3" and "v4" are cleared while "v1"
// on inlet 1 stays.
TEST_F(LuaSheetTest, LoweringTheInletCountClearsTheRemovedArgumentsInOneStep)
{
    auto& op = addLua();
    op.getInletsConfig().resize(5);
    for (int i : {1, 3, 4})
        op.getArguments().getTextAttribute(i)->setValue("v" + juce::String(i));
    auto sheet = show(op);

    spinnerOf(row("Inlets", "Num Inlets")).setValue(3);
    EXPECT_EQ(op.getInletsConfig().getNumPins(), 3);
    EXPECT_EQ(argumentText(op, 3), "");
    EXPECT_EQ(argumentText(op, 4), "");
    EXPECT_EQ(argumentText(op, 1), "v1");
    // One count row plus a name and a type row per pin: 7 rows for three inlets, 11 for five.
    EXPECT_EQ(rowNames("Inlets").size(), 1 + 2 * 3);
    // The texts were set straight on the attributes, which records no step, so the only step is
    // the spinner's, with both clearings inside it.
    EXPECT_EQ(editor->steps(), 1);

    editor->history.undo();
    EXPECT_EQ(op.getInletsConfig().getNumPins(), 5);
    EXPECT_EQ(argumentText(op, 3), "v3");
    EXPECT_EQ(argumentText(op, 4), "v4");
    EXPECT_EQ(rowNames("Inlets").size(), 1 + 2 * 5);
}

// A cable fixes the type of the pin it is plugged into, and the pin count may not fall so far that
// a wired pin would vanish.
TEST_F(LuaSheetTest, AWiredPinsTypeIsDisabledUntilItsCableGoesAndItsCountCannotDropBelowIt)
{
    auto& op = addLua();
    op.getInletsConfig().resize(2);
    op.getOutletsConfig().resize(4);
    auto& other = addArgsOp();
    auto sheet = show(op);

    // The ids give the source module and outlet, then the target module and inlet, counted from
    // zero. So the first cable ends at the inlet of row "#1" and the second starts at the outlet
    // of row "#3".
    const patch::CableId in(other.getId(), 0, op.getId(), 0, 0);
    const patch::CableId out(op.getId(), 2, other.getId(), 1, 0);
    ASSERT_TRUE(patch->addCable(in));
    ASSERT_TRUE(patch->addCable(out));
    // The rows are read only after the broadcast, which passes the cable changes on.
    patch->broadcast();

    EXPECT_FALSE(dropDownOf("Inlets", "#1 Type").isEnabled());
    EXPECT_TRUE(dropDownOf("Inlets", "#2 Type").isEnabled());
    EXPECT_FALSE(dropDownOf("Outlets", "#3 Type").isEnabled());
    EXPECT_FALSE(dynamic_cast<DropDownProperty&>(row("Outlets", "#3 Type")).getDropDown().isEnabled());
    // The highest wired outlet has index 2, so at least three outlets must remain, although the
    // first two are free. The wired inlet 0 likewise gives a minimum of 1.
    EXPECT_EQ(spinnerOf(row("Outlets", "Num Outlets")).getMinimum(), 3);
    EXPECT_EQ(spinnerOf(row("Inlets", "Num Inlets")).getMinimum(), 1);

    patch->removeCable(out);
    patch->broadcast();
    EXPECT_TRUE(dropDownOf("Outlets", "#3 Type").isEnabled());
    EXPECT_TRUE(dynamic_cast<DropDownProperty&>(row("Outlets", "#3 Type")).getDropDown().isEnabled());
    EXPECT_EQ(spinnerOf(row("Outlets", "Num Outlets")).getMinimum(), 0);
}

// Typed sizes are brought into the range from 98304 bytes (96 KB) to 33554432 bytes (32 MB), and
// the row then shows the stored size, not the typed text.
TEST_F(LuaSheetTest, MemoryAllocatedReadsTheLeadingNumberAndItsUnitWithinTheEnginesBounds)
{
    struct Case
    {
        const char* typed;
        int stored;
        const char* shown;
    };
    // "64K" is 65536 bytes and is raised to the lower bound, as is text without a number. "1.5M"
    // counts as 1 MB: the number ends at the point, yet the unit still applies. The last entry is
    // 2^64 + 1; wrapped to 64 bits it would be 1K and end at the bottom instead of the top.
    const Case cases[] = {
        {"50", 98304, "96 KB"},
        {"64K", 98304, "96 KB"},
        {"1G", 33554432, "32 MB"},
        {"64M", 33554432, "32 MB"},
        {"2m", 2097152, "2 MB"},
        {"1.5M", 1048576, "1 MB"},
        {"no digits", 98304, "96 KB"},
        // Far beyond any integer type: it saturates, so it ends at the top instead of wrapping into the
        // range.
        {"123456789012345678901234567890", 33554432, "32 MB"},
        {"18446744073709551617K", 33554432, "32 MB"},
    };
    auto& op = addLua();
    auto sheet = show(op);
    auto& size = dynamic_cast<TextProperty&>(row("Memory", "Memory Allocated"));
    auto& attribute = dynamic_cast<AttrInt&>(*op.findPersistable("poolSize"));
    for (auto& c : cases)
    {
        // The text is set without a change message, which leaves commitText() to read it.
        size.getTextEditor().setText(c.typed, false);
        size.commitText();
        EXPECT_EQ(attribute.getValue(), c.stored) << c.typed;
        EXPECT_EQ(size.getTextEditor().getText(), c.shown) << c.typed;
    }
}

// Follows one editor through its ways of committing: focus loss with the same text, focus loss
// with new text, a good run and a failed run. The step count shows which of them wrote to the
// attribute.
TEST_F(LuaSheetTest, TheScriptCommitsOnFocusLossAndOnRunAndFollowsUndo)
{
    auto& op = addLua();
    auto sheet = show(op);
    auto& script = dynamic_cast<AttrString&>(*op.findPersistable("script"));
    auto& code = scriptRow().getEditor();
    EXPECT_EQ(code.getText(), script.getValue());

    // Unchanged text adds nothing.
    code.getCodeEditor().focusLost(juce::Component::focusChangedDirectly);
    EXPECT_EQ(editor->steps(), 0);

    code.setText("function tav.module.tick() end");
    code.getCodeEditor().focusLost(juce::Component::focusChangedDirectly);
    EXPECT_EQ(script.getValue(), "function tav.module.tick() end");
    EXPECT_EQ(editor->steps(), 1);

    code.setText("x = 1");
    scriptRow().getRunButton().triggerClick();
    // triggerClick() only posts a message, so the click takes effect while the loop runs here.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_EQ(script.getValue(), "x = 1");
    EXPECT_NE(op.getEngine(), nullptr);
    EXPECT_EQ(editor->steps(), 2);
    // The run has already committed "x = 1", so losing focus finds no difference and adds no third
    // step.
    code.getCodeEditor().focusLost(juce::Component::focusChangedDirectly);
    EXPECT_EQ(editor->steps(), 2);

    // A failed run leaves the module without a script and commits nothing.
    code.setText("this is not lua");
    scriptRow().getRunButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_EQ(op.getEngine(), nullptr);
    EXPECT_EQ(script.getValue(), "x = 1");

    // The failed text never became a step. Undo therefore takes back "x = 1", and the editor drops
    // the failed text for the script before it.
    editor->history.undo();
    EXPECT_EQ(code.getText(), "function tav.module.tick() end");
}

TEST_F(LuaSheetTest, TheFullScreenButtonOpensTheScriptInTheFullWindowEditor)
{
    auto& op = addLua();
    auto sheet = show(op);
    ASSERT_TRUE(display.findGroup("Script")->getHeaderButton(0)->keyPressed(
        juce::KeyPress(juce::KeyPress::returnKey)));
    // The click arrives through the message loop, so the dialog is looked for only after this.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);

    auto* dialog = dynamic_cast<TavLuaEditorDialog*>(editor->fullWindowView.get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getText(), op.getScriptAttribute().getValue());
    editor->showMainContent();
}

// Shows the same module twice. What the first sheet's editor was set to must outlive its rows for
// the second one to find it.
TEST_F(LuaSheetTest, TheScriptRowComesBackWithItsConsoleAndSelection)
{
    auto& op = addLua();
    {
        auto sheet = show(op);
        auto& code = scriptRow().getEditor();
        code.getUiLayout().setConsoleSize(140);
        code.getUiLayout().setConsoleVisible(false);
        // Console size and visibility are committed through the layout; the selection below is
        // kept without such a call.
        code.getUiLayout().commit();
        code.setSelection(3, 9);
        // Empties the display while the first sheet still exists, so the second one has to build
        // its rows anew.
        display.clear(PropertiesDisplay::PendingInput::drop);
    }
    auto sheet = show(op);
    auto& code = scriptRow().getEditor();
    EXPECT_FALSE(code.getUiLayout().isConsoleVisible());
    EXPECT_FALSE(scriptRow().getConsoleToggle().getToggleState());
    EXPECT_EQ(code.getUiLayout().getConsoleSize(), 140);
    EXPECT_EQ(code.getSelectionStart(), 3);
    EXPECT_EQ(code.getSelectionEnd(), 9);
}

//==============================================================================
/** Takes a value and holds the sending thread until told to let go, or until a long time has passed. */
class Holder : public Operator
{
public:
    Holder(testsupport::OperatorEngine& engine, int id) : Operator(id, id, 96, nullptr, engine.common) {}

    // Runs on the thread that sends. The first line tells the test that the script is now in the
    // middle of its send. A promise can be set only once, so the script may send just one value in
    // the whole test.
    bool doReceive(int, const vm::Object*, dataflow::CallState&) override
    {
        entered.set_value();
        // The limit turns a deadlock into a failed check: without it, a poll that waited for the
        // script would hang the test for good.
        timedOut = release.wait_for(std::chrono::seconds(10)) == std::future_status::timeout;
        return true;
    }

    std::promise<void> entered;
    std::promise<void> letGo;
    // Has to be declared after letGo, since members are initialised in the order of their
    // declaration.
    std::future<void> release = letGo.get_future();
    // Written by the sending thread and read by the test only after join(), so it needs no lock.
    bool timedOut = false;
};

// The poll runs on the same thread that later lets the holder go. If it waited for the running
// script, the release could not come, the holder would give up after ten seconds, and timedOut
// would be true.
TEST(LuaPoolUsedController, APollWhileTheScriptRunsNeverWaitsForIt)
{
    testsupport::OperatorEngine engine;
    // Made without a patch, so the test itself calls the set-up steps and installs the connection
    // before the script is set.
    LuaScriptOperator op(1, 1, LuaScriptOperator::typeId, nullptr, engine.common, nullptr);
    op.getOutletsConfig().resize(1);
    op.postCreate();
    op.initialiseRuntime();
    Holder holder(engine, 2);
    Connection cable(patch::CableId(1, 0, 2, 0, 0), &op, &holder);
    op.installConnections({{0, {&cable}}});
    // The thousand strings are made before the send, so the pool is in use when the holder stops
    // the script.
    op.getScriptAttribute().setValue("local t = {}\n"
                                     "function tav.module.tick()\n"
                                     "  for i = 1, 1000 do t[i] = tostring(i) end\n"
                                     "  tav.module.outlets[1]:send(1)\n"
                                     "end");
    ASSERT_NE(op.getEngine(), nullptr);

    PerFrame frames;
    LuaPoolUsedController used(op, &frames);
    auto entered = holder.entered.get_future();

    // The audio thread's tick holds the engine while the value it sent is held up.
    std::thread audio(
        [&op]
        {
            dataflow::CallState state(dataflow::CallState::defaultDepthLimit,
                                      dataflow::CallState::defaultCallLimit, false, 0, 0);
            op.beginTick(false, 0);
            op.preTick();
            if (!op.isActive() && op.isAnyOutletConnected())
                op.runReset(state);
            op.runTick(state);
            op.endTick(false, 0);
        });
    // Without this wait the poll could run before the script has started, and the test would prove
    // nothing.
    ASSERT_EQ(entered.wait_for(std::chrono::seconds(10)), std::future_status::ready);

    // The poll under test; it has to come before the release on the next line.
    frames.callListeners();
    holder.letGo.set_value();
    audio.join();

    EXPECT_FALSE(holder.timedOut) << "the poll waited for the running script";
    // The used size is read after the maintenance call, and a further poll then brings the
    // controller to the same figure.
    op.periodicMaintenance();
    EXPECT_GT(op.getPoolUsed(), 0);
    frames.callListeners();
    EXPECT_EQ(used.getValue(), formatByteSize((std::uint64_t)op.getPoolUsed()));
    op.cleanRunState();
}
} // namespace
