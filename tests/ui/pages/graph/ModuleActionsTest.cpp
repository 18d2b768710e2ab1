/*
 * Checks which actions a box offers and how they are set off: by key, by double click, from the
 * menu or by the edit button beside the box. The plan for an operator type is tested as a plain
 * function, the rest on a canvas over a real core. Sending is observed end to end: a counting
 * operator is cabled to the module under test, audio blocks are run and the arrivals are read.
 * Editing is observed through a control factory whose controllers count their edit requests in one
 * shared number. The fixture hands its shortcuts and factory to the canvas by pointer in
 * customise().
 */
#include "ui/pages/graph/ModuleActions.h"
#include "core/document/UiState.h"
#include "foundation/settings/DefaultCommands.h"
#include "foundation/settings/Shortcuts.h"
#include "operators/panel/ConstantTypeOperator.h"
#include "patch/cables/CableId.h"
#include "patch/descriptors/TypeId.h"
#include "patch/operators/OperatorFactoryImpl.h"
#include "patch/operators/SubComponentFactory.h"
#include "patch/pins/Pins.h"
#include "ui/pages/graph/EditDataButton.h"
#include "ui/pages/graph/RackMenus.h"
#include "ui/window/PointerInput.h"
#include "values/attributes/AttrString.h"
#include "values/heap/Object.h"
#include "widgets/buttons/SvgPushButton.h"

#include "RackRig.h"

using pointerinput::mouseAt;
using rack::actions::Kind;

namespace
{

constexpr int integerOne = 142; // the constant "1"
constexpr int templateType = 50;
constexpr int dataType = ConstantTypeOperator::typeId;

/** Counts the integers that reach its one inlet. */
class ArrivalCounter final : public Operator
{
public:
    ArrivalCounter(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common)
        : Operator(id, serial, type, parent, common)
    {
        // countWhatItSends() cables to inlet key 0 with cable kind 0, so this pin has to fit both.
        getInlets()->addPin(0, "value", 0, true);
    }

    bool doReceive(int, const vm::Object* value, dataflow::CallState&) override
    {
        // Values of other types pass uncounted, so a test must make its source send an integer.
        if (vm::objectCast<vm::IntObj>(value) != nullptr)
            ++arrivals;
        return true;
    }

    int arrivals = 0;
};

constexpr operators::TypeId counterType = 6; // a kind no document holds

// Has the signature setCreator() takes, so that the fixture's add() can make the counter like any
// other module type.
std::unique_ptr<Operator> createCounter(int id, int serial, operators::TypeId type, Operator* parent,
                                        const CommonOpObjs& common, const OperatorServices&)
{
    return std::make_unique<ArrivalCounter>(id, serial, type, parent, common);
}

/** Template and data modules get a control that counts the requests to edit its text; nothing else. */
class EditCounter : public SubComponentController
{
public:
    // The controller keeps a reference to the factory's number, so the factory must still exist
    // whenever edit() is called.
    explicit EditCounter(int& edits) : edits(edits) {}
    juce::Component* getComponent() override { return &component; }
    void edit() override { ++edits; }

private:
    int& edits;
    juce::Component component;
};

// Writes an override that makes no control. The class below then spells out just the two kinds
// these tests need, and the macro is undefined again right after it.
#define TAV_NO_CONTROL(name, type)                                                                           \
    std::unique_ptr<SubComponentController> name(type&) override                                             \
    {                                                                                                        \
        return nullptr;                                                                                      \
    }

class TextControls : public SubComponentFactory
{
public:
    TAV_NO_CONTROL(createSequencerController, Operator)
    TAV_NO_CONTROL(createArpeggiatorController, Operator)
    TAV_NO_CONTROL(createXyPadController, XyPad1Operator)
    TAV_NO_CONTROL(createSliderController, SliderOperator)
    TAV_NO_CONTROL(createComboController, ComboOperator)
    TAV_NO_CONTROL(createGridController, GridOperator)
    TAV_NO_CONTROL(createMacroController, MacroOperator)
    TAV_NO_CONTROL(createKeyboardController, MidiKeyboardOperator)
    TAV_NO_CONTROL(createGraphTextController, GraphMultiLineText)
    TAV_NO_CONTROL(createGraphLabelController, GraphSingleLineText)
    TAV_NO_CONTROL(createPanelTextController, PanelMultiLineText)
    TAV_NO_CONTROL(createPanelLabelController, PanelSingleLineText)
    TAV_NO_CONTROL(createToggleButtonController, ToggleButtonOperator)
    TAV_NO_CONTROL(createTriggerButtonController, SignalButtonOperator)
    TAV_NO_CONTROL(createRotaryController, RotaryOperator)
    TAV_NO_CONTROL(createNumericValueController, NumericValueOperator)
    TAV_NO_CONTROL(createTableController, TableOperator)
    TAV_NO_CONTROL(createUiRectController, UiRect)
    TAV_NO_CONTROL(createLedModuleController, LedModule)
    TAV_NO_CONTROL(createCheckboxController, CheckboxOperator)

    std::unique_ptr<SubComponentController> createDataController(ConstantTypeOperator&) override
    {
        return std::make_unique<EditCounter>(edits);
    }
    std::unique_ptr<SubComponentController> createTemplateController(TemplateOperator&) override
    {
        return std::make_unique<EditCounter>(edits);
    }

    // One total over all controllers this factory has made, so a test with several text boxes
    // could not tell them apart.
    int edits = 0;
};

#undef TAV_NO_CONTROL

// A row of the plan table. The two activate fields are indices into the actions, with -1 for none:
// type 207 has activate 0 for sending and altActivate 1 for editing.
struct PlanCase
{
    int type;
    bool nullary;
    std::vector<Kind> actions;
    int activate, altActivate;
    bool editButton;
};

class ModuleActionsTest : public rackrig::RackTest
{
protected:
    // The context takes pointers to the fixture's members, and the commands must have their keys
    // before press() looks them up.
    void customise(RackContext& context) override
    {
        keyboard::addCoreCommands(shortcuts);
        keyboard::addProcessCommands(shortcuts);
        context.shortcuts = &shortcuts;
        context.controls = &controls;
        // Without this registration add() could not make the counter type.
        ASSERT_TRUE(core->getDocumentParts().getOperatorFactory().setCreator(counterType, createCounter));
    }

    std::vector<juce::String> labelsOf(RackModule& box)
    {
        std::vector<juce::String> labels;
        for (const auto& action : box.getActions())
            labels.push_back(action->getName());
        return labels;
    }

    /** Cables the operator's first outlet to a new counter and starts the processor. */
    ArrivalCounter& countWhatItSends(Operator* source)
    {
        auto* counter = dynamic_cast<ArrivalCounter*>(add(counterType, {0, 300, 100, 30}));
        // An ASSERT macro returns without a value, which a function returning a reference cannot
        // do, so the failure is thrown instead.
        if (counter == nullptr)
            throw std::runtime_error("no counter");
        const patch::CableId cable(source->getId(), source->getOutlets()->getKey(0), counter->getId(), 0, 0);
        EXPECT_TRUE(patch().addCable(cable));
        // The order matters: the cable has to be in the patch before the runtime snapshot is
        // rebuilt, and the processor is prepared before the first block runs.
        core->getDocumentParts().rebuildRuntimeSnapshot();
        core->prepareToPlay(44100.0, 512);
        // A few blocks run before the count is cleared, so that whatever arrives while processing
        // starts up is not taken for the effect of the action under test.
        for (int i = 0; i < 4; ++i)
            runBlock();
        counter->arrivals = 0;
        return *counter;
    }

    // Runs one block of 512 samples, the size given to prepareToPlay(). A test that expects
    // something to arrive has to call this after the action.
    void runBlock()
    {
        juce::AudioBuffer<float> audio(2, 512);
        juce::MidiBuffer midi;
        core->processBlock(audio, midi);
    }

    // Looks up the first key bound to the command, so the tests hold whatever that key is. A
    // command without a key fails here, but the assertion leaves just this method and the calling
    // test runs on.
    void press(const char* command)
    {
        ASSERT_GT(shortcuts.getNumKeys(command), 0) << command;
        rack->keyPressed(shortcuts.getKeyPress(command, 0));
    }

    keyboard::Shortcuts shortcuts;
    TextControls controls;
};

} // namespace

TEST(ModuleActionPlans, FollowTheOperatorsType)
{
    // Type 50 shows why the indices are separate: its one action is reached by the alternative
    // activation alone, with activate at -1. Type 142 is the row with the nullary flag set and
    // sends without having an edit. Type 95 has no action, so both indices are -1.
    const PlanCase cases[] = {
        {1, false, {Kind::viewObject}, 0, -1, false},
        {3, false, {Kind::viewObject}, 0, -1, false},
        {5, false, {Kind::viewObject}, 0, -1, false},
        {14, false, {Kind::open}, 0, -1, false},
        {49, false, {Kind::editScript}, 0, -1, false},
        {50, false, {Kind::edit}, -1, 0, true},
        {207, false, {Kind::sendConstant, Kind::edit}, 0, 1, true},
        {142, true, {Kind::sendNullary}, 0, -1, false},
        {95, false, {}, -1, -1, false},
    };
    for (const auto& c : cases)
    {
        const auto plan = rack::actions::planFor(c.type, c.nullary);
        EXPECT_EQ(plan.actions, c.actions) << "type " << c.type;
        EXPECT_EQ(plan.activate, c.activate) << "type " << c.type;
        EXPECT_EQ(plan.altActivate, c.altActivate) << "type " << c.type;
        EXPECT_EQ(plan.editButton, c.editButton) << "type " << c.type;
    }
}

// The tall box ends at x 150 and y 160, so its strip covers x 150 to 185 and y 96 to 159. The flat
// box ends at y 120, yet its strip reaches y 131: the height is at least 36, counted from y 96.
// The points in the table lie on both sides of these borders.
TEST(EditDataButtonStrip, IsThirtySixWideRightOfTheBoxFromFourAboveIt)
{
    const juce::Rectangle<int> tall{100, 100, 50, 60}, flat{100, 100, 50, 20};
    const std::tuple<juce::Rectangle<int>, juce::Point<int>, bool> cases[] = {
        {tall, {150, 96}, true},   {tall, {185, 159}, true},  {tall, {186, 120}, false},
        {tall, {149, 120}, false}, {tall, {150, 95}, false},  {tall, {150, 160}, false},
        {flat, {160, 131}, true},  {flat, {160, 132}, false},
    };
    for (const auto& [box, point, inside] : cases)
        EXPECT_EQ(RackModule::EditDataButton::stripContains(box, point), inside) << point.toString();
}

TEST_F(ModuleActionsTest, AConstantSendsItsValueOnceOnTheActivateKey)
{
    auto* one = add(integerOne, {0, 0, 100, 30});
    auto& box = boxOf(one);
    ASSERT_EQ(labelsOf(box), std::vector<juce::String>{"Send Value"});
    auto& counter = countWhatItSends(one);

    // The activate key works on the selected module, so the selection comes before the key press.
    selection().setSelection({one->getId()});
    press("edit--activate");
    runBlock();
    // The second block shows that the value is sent once and not again with each block.
    runBlock();
    EXPECT_EQ(counter.arrivals, 1);
}

TEST_F(ModuleActionsTest, ADataBoxSendsOnADoubleClickAndListsSendAndEditWithTheirKeys)
{
    auto* data = add(dataType, {0, 0, 100, 40});
    // The text has to read as an integer, since the counter ignores other values.
    dynamic_cast<ConstantTypeOperator&>(*data).getValueText().setValue("5");
    auto& box = boxOf(data);
    ASSERT_EQ(labelsOf(box), (std::vector<juce::String>{"Send Value", "Edit"}));
    EXPECT_EQ(box.getActivateAction(), box.getActions()[0].get());
    EXPECT_EQ(box.getAltActivateAction(), box.getActions()[1].get());

    selection().setSelection({data->getId()});
    // Actions take menu ids from 8 upwards in the order of the box's list, so "Send Value" is 8
    // and "Edit" is 9.
    const auto menu = rack::menus::makeModuleMenu(*rack, box);
    juce::PopupMenu::MenuItemIterator items(menu);
    ASSERT_TRUE(items.next());
    EXPECT_EQ(items.getItem().text, "Send Value");
    EXPECT_EQ(items.getItem().itemID, 8);
    ASSERT_TRUE(items.next());
    EXPECT_EQ(items.getItem().text, "Edit");
    EXPECT_EQ(items.getItem().itemID, 9);

    auto& counter = countWhatItSends(data);
    auto& overlay = rack->getOverlay();
    const auto centre = box.getBounds().getCentre();
    // A box with an activate action runs that on a double click. The value arrives and the edit
    // count stays at 0; editing needs the alternative key below.
    overlay.mouseDoubleClick(mouseAt(overlay, centre, centre));
    runBlock();
    runBlock();
    EXPECT_EQ(counter.arrivals, 1);
    EXPECT_EQ(controls.edits, 0);

    press("edit--alt-activate");
    EXPECT_EQ(controls.edits, 1);
}

TEST_F(ModuleActionsTest, ATemplateEditsOnADoubleClickAndTheAltKeyButNotTheActivateKey)
{
    auto* text = add(templateType, {0, 0, 100, 40});
    auto& box = boxOf(text);
    ASSERT_TRUE(box.hasEmbeddedControl());
    ASSERT_EQ(labelsOf(box), std::vector<juce::String>{"Edit"});
    selection().setSelection({text->getId()});

    // A template has no activate action, so the key finds nothing to run.
    press("edit--activate");
    EXPECT_EQ(controls.edits, 0);
    press("edit--alt-activate");
    EXPECT_EQ(controls.edits, 1);
    auto& overlay = rack->getOverlay();
    const auto centre = box.getBounds().getCentre();
    // Without an activate action the double click falls to the alternative one, which raises the
    // count from 1 to 2.
    overlay.mouseDoubleClick(mouseAt(overlay, centre, centre));
    EXPECT_EQ(controls.edits, 2);
}

TEST_F(ModuleActionsTest, TheEditButtonShowsBesideAHoveredOrSelectedBoxAndEditsOnAClick)
{
    auto* text = add(templateType, {0, 0, 100, 40});
    auto& box = boxOf(text);
    // The contextual part exists from the start, while the button inside it is made on hover or
    // selection and is null otherwise. Each getButton() result must therefore be checked anew
    // after the pointer or the selection changes.
    ASSERT_EQ(box.getContextualBits().size(), 1u);
    auto& bits = dynamic_cast<RackModule::EditDataButton&>(*box.getContextualBits()[0]);
    EXPECT_EQ(bits.getButton(), nullptr);

    auto& overlay = rack->getOverlay();
    const auto centre = box.getBounds().getCentre();
    overlay.mouseMove(mouseAt(overlay, centre, centre, {}));
    ASSERT_NE(bits.getButton(), nullptr);
    EXPECT_EQ(bits.getButton()->getParentComponent(), &overlay);
    // The box ends at canvas x 40100. The button stands 2 pixels to its right, level with its top,
    // and is 32 pixels square, which leaves 2 pixels of the 36-pixel strip on its far side.
    EXPECT_EQ(bits.getButton()->getBounds(), juce::Rectangle<int>(40102, 40000, 32, 32));

    // Onto the button's strip: the box stays hovered, so the button stays.
    const juce::Point<int> strip(40120, 40010);
    overlay.mouseMove(mouseAt(overlay, strip, strip, {}));
    EXPECT_EQ(rack->getHoveredItem().getModule(), &box);
    ASSERT_NE(bits.getButton(), nullptr);
    pointerinput::click(*bits.getButton());
    EXPECT_EQ(controls.edits, 1);

    // The box moves: the button follows.
    text->getGraphBounds()->setBounds({100, 50, 100, 40});
    // The box now spans x 40100 to 40200, so the button starts at 40202. No pointer event comes
    // between, so the move itself has to carry the button along.
    EXPECT_EQ(bits.getButton()->getBounds(), juce::Rectangle<int>(40202, 40050, 32, 32));

    const juce::Point<int> away(40600, 40600);
    overlay.mouseMove(mouseAt(overlay, away, away, {}));
    EXPECT_EQ(bits.getButton(), nullptr);
    // Selection alone brings the button back while the pointer is still far away, and clearing it
    // takes the button away again.
    selection().setSelection({text->getId()});
    EXPECT_NE(bits.getButton(), nullptr);
    selection().clear();
    EXPECT_EQ(bits.getButton(), nullptr);
}

TEST_F(ModuleActionsTest, AFlatTemplatesButtonIsMadeButNotPlacedWhileItsStripStillCounts)
{
    auto* text = add(templateType, {0, 0, 100, 20});
    auto& box = boxOf(text);
    auto& bits = dynamic_cast<RackModule::EditDataButton&>(*box.getContextualBits()[0]);
    selection().setSelection({text->getId()});
    ASSERT_NE(bits.getButton(), nullptr);
    // A box 20 pixels high gets its button object, but the button has no parent and so is not on
    // screen.
    EXPECT_EQ(bits.getButton()->getParentComponent(), nullptr);
    // The point is 20 pixels right of the box and 5 below its bottom edge. The strip runs 36
    // pixels down from 4 above the box, to y 40032, so the point still belongs to the box.
    EXPECT_EQ(rack->findModuleUnder({40120, 40025}), &box);
}

TEST_F(ModuleActionsTest, OpenAndViewObjectShowTheMacroAndTheContextPage)
{
    auto* macro = add(14, {0, 0, 100, 30});
    auto& open = *boxOf(macro).getActions().at(0);
    EXPECT_EQ(open.getName(), "Open");
    const int steps = undoSteps();
    open.perform(); // the root's boxes, this one among them, give way to the macro's
    EXPECT_EQ(settings().getLayer(), macro->getId());
    EXPECT_EQ(rack->getLevel(), macro->getId());
    EXPECT_EQ(undoSteps(), steps + 1);
    // A fresh action is needed because the first one belonged to a box that the change of level
    // removed. Opening the level already shown must not add an undo step.
    RackModule::OpenMacroAction again(*rack, macro->getId());
    again.perform();
    EXPECT_EQ(undoSteps(), steps + 1);

    // Back to the root first: the sequencer is added there, and boxOf() needs a box on the shown
    // level.
    settings().setLayer(0);
    auto* sequencer = add(1, {0, 100, 200, 60});
    auto& view = *boxOf(sequencer).getActions().at(0);
    EXPECT_EQ(view.getName(), "View Object");
    view.perform();
    auto& ui = core->getEditorState().getUiState();
    // Either of the two page slots may have taken the page, so the test accepts both.
    EXPECT_TRUE(ui.getPage(0) == 6 || ui.getPage(1) == 6);
}

TEST_F(ModuleActionsTest, EditScriptWithoutAnEditorWindowDoesNothing)
{
    auto* script = add(49, {0, 0, 100, 30});
    auto& box = boxOf(script);
    ASSERT_EQ(labelsOf(box), std::vector<juce::String>{"Edit Script"});
    // Nothing in this fixture opens an editor window, so the action has to return quietly. The
    // check after it shows that the box keeps its action.
    box.getActions()[0]->perform();
    EXPECT_EQ(box.getActivateAction(), box.getActions()[0].get());
}
