/*
 * Checks the sheets of operators that have few parameters: which sheet a type gets, which groups
 * and rows it shows, and how edits travel from a row to the operator's attribute. A test adds an
 * operator to the patch by type number, shows its sheet, works the row's own widget and then reads
 * the attribute and the undo steps. Undo is followed the other way, from the history back to the
 * attribute and the widget. The fixture swaps in a factory with key services, and the patch must
 * be gone before that factory is.
 */
#include "ModuleSheetRig.h"

#include "foundation/notification/Broadcaster.h"
#include "operators/KeyPressEvents.h"
#include "operators/KeyStates.h"
#include "support/PngFile.h"
#include "ui/sheets/catalog/ModuleSheets.h"
#include "ui/sheets/modules/GeneralOperatorSheets.h"
#include "ui/sheets/modules/ModuleProperties.h"
#include "ui/sheets/modules/WriteToMidiFileProperties.h"
#include "values/attributes/TypedAttributes.h"
#include "widgets/controls/KeyMapDisplay.h"
#include "widgets/properties/BoolProperty.h"

using namespace sheetrig;

namespace
{
class GeneralOperatorSheetTest : public SheetFixture
{
protected:
    // The key operators need their key services, which the rig's factory leaves out.
    GeneralOperatorSheetTest()
    {
        // Starts from the services the rig's engine provides and adds only the two key services,
        // so the other operators are built as usual.
        auto services = engine.services(random);
        services.realTime.keyPressEvents = &presses;
        services.realTime.keyStates = &held;
        keyFactory = std::make_unique<OperatorFactoryImpl>(services);
        operators::registerBuiltInOperators(*keyFactory);
        patch->setFactory(keyFactory.get());
    }

    // The patch holds a raw pointer to keyFactory but comes from the base class, so it would
    // outlive this class's members. Resetting it here ends it while the factory still exists. The
    // rows go first, while the operators they show are still there.
    ~GeneralOperatorSheetTest() override
    {
        display.clear(PropertiesDisplay::PendingInput::drop);
        patch.reset();
    }

    std::unique_ptr<ModuleProperties> show(Operator& op) { return showWith(makeModuleProperties, op); }

    KeyPressEvents presses;
    KeyStates held;
    std::unique_ptr<OperatorFactoryImpl> keyFactory;
};

// What one operator type is expected to show. The group and row texts are compared as comma-joined
// lists, so their order counts too.
struct SheetCase
{
    operators::TypeId type;
    ModuleSheetMaker maker;
    const char* groups;     // after "General,Events,Reference,Graph"
    const char* openGroups; // as a fresh operator of the type registers them; null: not checked
    const char* row;        // the one row of "Parameters"
};

// Types that share a maker can still differ in their open groups: 29 and 240 both use the
// match-notes sheet, but 29 leaves Parameters closed while 240 opens it.
const SheetCase sheetCases[] = {
    {12, makeKeyPressProperties, "Parameters", "General,Parameters", "Key"},
    {13, makeKeyPressProperties, "Parameters", "General,Parameters", "Key"},
    {15, makeTypeCheckProperties, "Parameters", "General,Parameters", "Type Check"},
    {91, makeTypeCheckProperties, "Parameters", "General,Parameters", "Type Check"},
    {263, makeTypeCheckProperties, "Parameters", "General,Parameters", "Type Check"},
    {175, makeSendReceiveProperties, "Parameters", "General,Parameters", "Label"},
    {197, makeSendReceiveProperties, "Parameters", "General,Parameters", "Label"},
    {200, makeSendReceiveProperties, "Parameters", "General,Parameters", "Label"},
    {257, makeSendReceiveProperties, "Parameters", "General,Parameters", "Label"},
    {264, makeSendReceiveProperties, "Parameters", "General,Parameters", "Label"},
    {265, makeSendReceiveProperties, "Parameters", "General,Parameters", "Label"},
    {29, makeMidiMatchNotesProperties, "Argument Defaults,Parameters", "General,Argument Defaults",
     "Match Notes"},
    {240, makeMidiMatchNotesProperties, "Argument Defaults,Parameters",
     "General,Argument Defaults,Parameters", "Match Notes"},
    {227, makeSetChannelProperties, "Argument Defaults,Parameters", "General,Argument Defaults,Parameters",
     "Match Notes"},
    {236, makeSetKeyProperties, "Argument Defaults,Parameters", "General,Argument Defaults,Parameters",
     "Match Notes"},
    {8, makeCvOutProperties, "Parameters", "General,Parameters", "Channel"},
    {288, makeParameterProperties, "Parameters", "General,Parameters", "Parameter"},
};

TEST_F(GeneralOperatorSheetTest, EachTypeShowsItsSheetWithItsGroupsRowAndDefaultOpenGroups)
{
    for (const auto& c : sheetCases)
    {
        // Names the type in a failure message; the loop goes on after a failed EXPECT, so one run
        // reports the other types too.
        SCOPED_TRACE(c.type);
        // The lookup is compared by function pointer, while the sheet below is made through the
        // general makeModuleProperties.
        EXPECT_EQ(findModuleSheetMaker(c.type), c.maker);
        auto& op = add(c.type);
        auto sheet = show(op);

        EXPECT_EQ(groupNames().joinIntoString(","),
                  juce::String("General,Events,Reference,Graph,") + c.groups);
        if (c.openGroups != nullptr)
        {
            EXPECT_EQ(openGroups().joinIntoString(","), c.openGroups);
        }
        EXPECT_EQ(rowNames("General").joinIntoString(","), "Name,Type");
        EXPECT_EQ(rowNames("Reference").joinIntoString(","), "Info");
        EXPECT_EQ(rowNames("Parameters").joinIntoString(","), c.row);
        EXPECT_EQ(row("Parameters", c.row).getFlags(), 1);
    }
}

TEST_F(GeneralOperatorSheetTest, TypesWithoutASheetOfTheirOwnGetTheBasicSheet)
{
    // Type 0 gets the basic sheet just as a type without its own maker does. Type 11 is missing
    // from the table above, so its lookup is checked here.
    EXPECT_EQ(findModuleSheetMaker(argsType), makeBasicProperties);
    EXPECT_EQ(findModuleSheetMaker(0), makeBasicProperties);
    EXPECT_EQ(findModuleSheetMaker(11), makeWriteToMidiFileProperties);

    auto sheet = show(add(operators::types::thruMidi));
    EXPECT_NE(dynamic_cast<BasicProperties*>(sheet.get()), nullptr);
}

TEST_F(GeneralOperatorSheetTest, InfoShowsTheTypesHelpTextReadOnly)
{
    auto& op = add(13);
    auto sheet = show(op);
    auto& info = dynamic_cast<TextProperty&>(row("Reference", "Info"));
    // Comparing with getModuleHelpText alone would also pass if both texts were empty; this makes
    // sure there is a real text.
    EXPECT_TRUE(textOf(info).contains("key"));
    EXPECT_EQ(textOf(info), getModuleHelpText(op));
    EXPECT_TRUE(info.getTextEditor().isReadOnly());
    EXPECT_EQ(info.getPreferredSize().y, 100);
}

TEST_F(GeneralOperatorSheetTest, ReturnInTypeCheckCommitsTheWrappedTextAsOneStep)
{
    auto& op = add(263);
    auto sheet = show(op);
    auto& typeCheck = dynamic_cast<TextProperty&>(row("Parameters", "Type Check"));
    auto& text = typeCheck.getTextEditor();
    EXPECT_TRUE(text.isMultiLine());
    // The text wraps over several lines, but Return does not insert a line break, which leaves the
    // key free to commit the text.
    EXPECT_FALSE(text.getReturnKeyStartsNewLine());
    EXPECT_EQ(typeCheck.getPreferredSize().y, 100);

    // The false keeps the editor from sending a change message, so the commit, and the one step
    // counted below, comes from Return.
    text.setText("int | float", false);
    text.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    // The editor tells its listeners of Return through a posted message.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);

    EXPECT_EQ(attributeOf<AttrString>(op, "check").getValue(), "int | float");
    EXPECT_EQ(text.getText(), "int | float");
    EXPECT_EQ(editor->steps(), 1);
}

TEST_F(GeneralOperatorSheetTest, IntegerSpinnersStayWithinTheAttributeRange)
{
    struct Case
    {
        operators::TypeId type;
        const char* row;
        const char* attribute;
        double typed, expected;
    };
    // Channel runs from 1 to 32 and Parameter from 0 to 255; typed values outside are moved to the
    // nearer end, so 40 becomes 32 and -5 becomes 0. Fractions are cut off, not rounded: 7.9
    // becomes 7. The 128 lies in range and must pass unchanged.
    const Case cases[] = {
        {8, "Channel", "channel", 40.0, 32.0},      {8, "Channel", "channel", 0.0, 1.0},
        {8, "Channel", "channel", 7.9, 7.0},        {288, "Parameter", "parameter", 300.0, 255.0},
        {288, "Parameter", "parameter", -5.0, 0.0}, {288, "Parameter", "parameter", 128.0, 128.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.row) + " " + juce::String(c.typed));
        // A new operator for each case, so no case starts from the value the one before it left.
        auto& op = add(c.type);
        auto sheet = show(op);
        auto& spinner = spinnerOf(row("Parameters", c.row));
        spinner.setValue(c.typed);
        EXPECT_EQ(attributeOf<CnAttrInt>(op, c.attribute).getValue(), c.expected);
        // The spinner must show the corrected value as well, not the one that was typed.
        EXPECT_EQ(spinner.getValue(), c.expected);
        EXPECT_EQ(spinner.getInterval(), 1.0);
        EXPECT_EQ(spinner.getSuffix(), "");
    }
    auto& cv = add(8);
    auto sheet = show(cv);
    EXPECT_EQ(spinnerOf(row("Parameters", "Channel")).getMinimum(), 1.0);
    EXPECT_EQ(spinnerOf(row("Parameters", "Channel")).getMaximum(), 32.0);
}

// Counts the patch's broadcasts. It does not remove itself, so a test has to take it off the patch
// before it goes out of scope.
class PatchChangeCounter : public Broadcaster::Listener
{
public:
    void broadcasterChanged(Broadcaster&) override { ++count; }
    int count = 0;
};

TEST_F(GeneralOperatorSheetTest, ALabelChangeAndItsUndoBothMakeThePatchBroadcast)
{
    auto& op = add(197);
    auto sheet = show(op);
    PatchChangeCounter counter;
    // Added after the sheet is shown, so broadcasts caused by building the sheet are not counted.
    patch->addListener(&counter);

    auto& label = dynamic_cast<TextProperty&>(row("Parameters", "Label"));
    label.setText("bus A");
    EXPECT_EQ(attributeOf<AttrString>(op, "label").getValue(), "bus A");
    // How often one edit broadcasts is left open; the test needs at least one, and then a higher
    // count after the undo.
    const int afterEdit = counter.count;
    EXPECT_GE(afterEdit, 1);

    ASSERT_TRUE(editor->history.undo());
    EXPECT_EQ(attributeOf<AttrString>(op, "label").getValue(), "");
    EXPECT_GT(counter.count, afterEdit);
    EXPECT_EQ(label.getTextEditor().getText(), "");
    patch->removeListener(&counter);
}

TEST_F(GeneralOperatorSheetTest, MatchNotesIsOneStepPerClick)
{
    auto& op = add(227);
    auto sheet = show(op);
    auto& matchNotes = dynamic_cast<BoolProperty&>(row("Parameters", "Match Notes"));
    EXPECT_TRUE(matchNotes.getController().getValue());
    // The attribute starts as true, so each of the three calls is a real change. Three steps means
    // that quick clicks on the same row are not merged into one.
    matchNotes.getController().setValue(false);
    matchNotes.getController().setValue(true);
    matchNotes.getController().setValue(false);
    EXPECT_FALSE(attributeOf<AttrBool>(op, "matchNotes").getValue());
    EXPECT_EQ(editor->steps(), 3);
}

TEST_F(GeneralOperatorSheetTest, AKeySetInTheDisplayIsStoredAsTextAndUndoShowsTheOldKey)
{
    auto& op = add(13);
    // Written straight to the attribute before the sheet exists, so it leaves no undo step and the
    // display has to read it when it is built.
    attributeOf<AttrString>(op, "key").setValue("ctrl + A");
    auto sheet = show(op);
    auto& keyDisplay =
        dynamic_cast<components::KeyMapDisplay&>(*row("Parameters", "Key").getEditorComponent());
    EXPECT_EQ(keyDisplay.getKeyPress(), juce::KeyPress::createFromDescription("ctrl + A"));

    const juce::KeyPress f5(juce::KeyPress::F5Key);
    keyDisplay.setKeyPress(f5, true);
    // The attribute stores the key's text description, the form createFromDescription can turn
    // back into a key.
    EXPECT_EQ(attributeOf<AttrString>(op, "key").getValue(), f5.getTextDescription());
    EXPECT_EQ(editor->steps(), 1);

    ASSERT_TRUE(editor->history.undo());
    EXPECT_EQ(keyDisplay.getKeyPress(), juce::KeyPress::createFromDescription("ctrl + A"));

    // Cleared: the invalid key's text, "".
    keyDisplay.clear();
    EXPECT_EQ(attributeOf<AttrString>(op, "key").getValue(), "");

    auto& rowEditor = row("Parameters", "Key");
    rowEditor.setEditorBounds({100, 0, 260, 30});
    // The display does not fill the area it is given: its width stops at 200 of the 260 offered,
    // and it keeps 3 pixels free above and below, so 30 becomes 24.
    EXPECT_EQ(keyDisplay.getBounds(), juce::Rectangle<int>(100, 3, 200, 24));

    // Set TAV_GENERAL_SHEET_PNG to a file name to look at the sheet.
    if (auto file = juce::SystemStats::getEnvironmentVariable("TAV_GENERAL_SHEET_PNG", {}); file.isNotEmpty())
    {
        // Reference is closed on a fresh sheet, so it is opened here to be seen in the picture.
        display.findGroup("Reference")->setOpen(true, true);
        display.findGroup("Parameters")->setOpen(true, true);
        display.setBounds(0, 0, 300, 500);
        display.updateLayout();
        testsupport::writePng(display.createComponentSnapshot(display.getLocalBounds()), juce::File(file));
    }
}

TEST_F(GeneralOperatorSheetTest, AKeySetAfterTheModuleLeftThePatchDoesNothing)
{
    auto& op = add(12);
    auto sheet = show(op);
    auto& keyDisplay =
        dynamic_cast<components::KeyMapDisplay&>(*row("Parameters", "Key").getEditorComponent());
    // Read before the deletion, so the comparison also covers that deleting directly on the patch
    // adds no step.
    const int before = editor->steps();
    patch->deleteOperator(op.getId());

    // The row and its display are still there, but the module they edit is not. Setting a key must
    // then neither throw nor record a step.
    EXPECT_NO_THROW(keyDisplay.setKeyPress(juce::KeyPress(juce::KeyPress::F6Key), true));
    EXPECT_EQ(editor->steps(), before);
}
} // namespace
