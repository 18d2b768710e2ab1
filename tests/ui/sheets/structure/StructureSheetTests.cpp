/*
 * Edits module sheets through their own widgets, then checks the operator's attributes, the rows
 * shown and the number of undo steps against each other. The fixture builds a fuller operator
 * factory from the engine's services and installs it in the patch, so that add() can create MIDI
 * and mixer operators. A test adds an operator, holds the sheet from show() while it looks up rows
 * by group and name, and edits through a spinner, drop-down, text editor or toggle. Cables made by
 * connect() reach an open sheet through the patch's broadcast. The recording toggle follows the
 * writer's ticks and the frame listeners instead of the undo history.
 */
#include "ModuleSheetRig.h"

#include "hosting/mixer/MixerTestSupport.h"
#include "operators/io/WriteToMidiPoolOperator.h"
#include "support/DropDownItems.h"
#include "timing/time/Signature.h"
#include "ui/sheets/catalog/ModuleSheets.h"
#include "ui/sheets/modules/ModuleProperties.h"
#include "ui/sheets/modules/WriteToMidiFileProperties.h"
#include "values/attributes/TypedAttributes.h"
#include "widgets/perframe/PerFrame.h"
#include "widgets/properties/DropDownProperty.h"

using namespace sheetrig;

namespace
{
// Answers each query with a default-constructed signature and discards writes, so the metre the
// services see stays the same whatever a test does.
struct FixedSignature : metre::SignatureSource
{
    metre::Signature getSignature() const override { return {}; }
    void setSignature(const metre::Signature&) override {}
};

/** The rig with the services the MIDI devices and the MIDI-pool writer need, and a mixer for MIDI outputs. */
class StructureSheetTest : public SheetFixture
{
protected:
    // The order matters: the services are completed before the factory is built from them, and the
    // patch gets the factory before a test adds an operator. The services hold plain addresses of
    // mixers and signature, so those members have to outlive the operators created with them.
    StructureSheetTest()
    {
        // auto makes this a local value, so the assignments below change only what the new factory
        // is given.
        auto services = engine.services(random);
        services.realTime.midiSinks = &mixers.sinks;
        services.realTime.midiSources = &mixers.sources;
        services.realTime.signature = &signature;
        services.document.midiPool = &mixers.pool;
        services.core.jobs = &mixers.jobs;
        services.core.actions = editor.get();
        fullFactory = std::make_unique<OperatorFactoryImpl>(services);
        operators::registerBuiltInOperators(*fullFactory);
        // The new factory must also be able to make the rig's argument operator. Its constructor
        // takes no services, so that parameter stays unnamed.
        fullFactory->setCreator(argsType,
                                [](int id, int serial, operators::TypeId type, Operator* parent,
                                   const CommonOpObjs& common,
                                   const OperatorServices&) -> std::unique_ptr<Operator>
                                { return std::make_unique<ArgsOp>(id, serial, type, parent, common); });
        // The patch gets a plain pointer while fullFactory keeps the ownership.
        patch->setFactory(fullFactory.get());
        editor->mixer = &mixers.mixer;
        editor->perFrame = &frames;
    }

    // Members of this class are destroyed before the inherited patch and display. Without this
    // body the patch's operators would outlive the factory, mixer and signature they were made
    // with. The rows go first, while their operators still exist, and half-typed input is
    // discarded instead of being committed during teardown.
    ~StructureSheetTest() override
    {
        display.clear(PropertiesDisplay::PendingInput::drop);
        patch.reset();
    }

    std::unique_ptr<ModuleProperties> show(Operator& op) { return showWith(makeModuleProperties, op); }

    /** The groups a sheet adds after the four every module sheet has. */
    juce::StringArray ownGroups()
    {
        // Works by position: General, Events, Reference, Graph, Tracks, Parameters becomes Tracks,
        // Parameters.
        auto names = groupNames();
        names.removeRange(0, 4);
        return names;
    }

    // Feeds the given inlet from a new argument operator. ASSERT_TRUE returns from this helper
    // only, so after a refused cable the failure is recorded but the calling test runs on. The
    // broadcast lets an open sheet notice the cable and adjust its limits.
    void connect(Operator& to, int inlet)
    {
        auto& from = addArgsOp();
        ASSERT_TRUE(patch->addCable(patch::CableId(from.getId(), 0, to.getId(), inlet, 0)));
        patch->broadcast();
    }

    mixertest::MixerHarness mixers;
    PerFrame frames;
    FixedSignature signature;
    std::unique_ptr<OperatorFactoryImpl> fullFactory;
};

// Raising the count by one must change the attribute by one and add exactly one undo step.
TEST_F(StructureSheetTest, EachPinCountSheetShowsItsGroupsAndItsCountRowChangesTheCountInOneStep)
{
    struct Case
    {
        operators::TypeId type;
        // Comma-joined and order-sensitive: type 256 lists Inlets before Argument Defaults, type
        // 30 the other way round.
        const char* groups;
        const char* countGroup;
        // The label need not match the attribute: type 50 calls the row Placeholders, yet it edits
        // numInlets.
        const char* countRow;
        const char* attribute;
    };
    const Case cases[] = {
        {230, "Outlets", "Outlets", "Num Outlets", "numOutlets"},
        {54, "Outlets", "Outlets", "Num Outlets", "numOutlets"},
        {176, "Argument Defaults,Outlets", "Outlets", "Num Outlets", "numOutlets"},
        {212, "Outlets", "Outlets", "Num Outlets", "numOutlets"},
        {30, "Argument Defaults,Inlets", "Inlets", "Num Inlets", "numInlets"},
        {202, "Argument Defaults,Parameters,Inlets", "Inlets", "Num Inlets", "numInlets"},
        {201, "Argument Defaults,Parameters,Outlets", "Outlets", "Num Outlets", "numOutlets"},
        {50, "Parameters", "Parameters", "Placeholders", "numInlets"},
        {256, "Inlets,Argument Defaults", "Inlets", "Num Inlets", "numInlets"},
    };
    for (auto& c : cases)
    {
        auto& op = add(c.type);
        auto sheet = show(op);
        EXPECT_EQ(ownGroups().joinIntoString(","), c.groups) << c.type;

        auto& count = attributeOf<CnAttrInt>(op, c.attribute);
        const int before = count.getValue();
        // History piles up over the cases, so each one compares with the count it started from.
        const int steps = editor->steps();
        spinnerOf(row(c.countGroup, c.countRow)).setValue(before + 1);
        EXPECT_EQ(count.getValue(), before + 1) << c.type;
        EXPECT_EQ(editor->steps(), steps + 1) << c.type;
        editor->now += 1000;
    }
}

TEST_F(StructureSheetTest, TheMidiSwitchesShowMatchNotesUnderParameters)
{
    for (operators::TypeId type : {201, 202})
    {
        auto& op = add(type);
        auto sheet = show(op);
        EXPECT_EQ(rowNames("Parameters").joinIntoString(","), "Match Notes") << type;
    }
}

// Inlet 0 is the control, so a cable there leaves the attribute's own minimum in force. A cable at
// inlet 3 reaches the third value inlet, which makes 3 the lowest count that keeps it.
TEST_F(StructureSheetTest, ADataSwitchCannotDropBelowItsLastCabledValueInletButItsControlDoesNotCount)
{
    auto& op = add(30);
    attributeOf<CnAttrInt>(op, "numInlets").setValue(5);
    auto sheet = show(op);
    // Read again after each cable, so the spinner has to survive the patch's broadcasts.
    auto& count = spinnerOf(row("Inlets", "Num Inlets"));

    connect(op, 0);
    EXPECT_EQ(count.getMinimum(), attributeOf<CnAttrInt>(op, "numInlets").getMinimum());

    connect(op, 3);
    EXPECT_EQ(count.getMinimum(), 3);
}

// Four inlets are numbered 0 to 3. Dropping to 2 removes inlets 2 and 3 and must empty their
// texts, and a single undo has to bring back the count, both texts and both rows.
TEST_F(StructureSheetTest, LoweringTheTupleInletsClearsTheDefaultsOfTheRemovedInletsInTheSameStep)
{
    auto& op = add(256);
    attributeOf<CnAttrInt>(op, "numInlets").setValue(4);
    // Argument 4 lies beyond the last inlet and is filled to show that clearing stops at the
    // removed range.
    for (int i : {2, 3, 4})
        op.getArguments().getTextAttribute(i)->setValue("text" + juce::String(i));
    auto sheet = show(op);
    EXPECT_EQ(rowNames("Argument Defaults").joinIntoString(","), "0,1,2,3");
    EXPECT_EQ(dynamic_cast<TextProperty&>(row("Argument Defaults", "3")).getTextEditor().getComponentID(),
              "Arg3");

    spinnerOf(row("Inlets", "Num Inlets")).setValue(2);
    EXPECT_EQ(attributeOf<CnAttrInt>(op, "numInlets").getValue(), 2);
    EXPECT_EQ(op.getArguments().getArgumentText(2), "");
    EXPECT_EQ(op.getArguments().getArgumentText(3), "");
    // Arg4 names no inlet of the four: it stays.
    EXPECT_EQ(op.getArguments().getArgumentText(4), "text4");
    EXPECT_EQ(rowNames("Argument Defaults").joinIntoString(","), "0,1");
    // The values written directly before the sheet was made are not counted; the spinner edit and
    // the clearing share this one step.
    EXPECT_EQ(editor->steps(), 1);

    editor->history.undo();
    EXPECT_EQ(attributeOf<CnAttrInt>(op, "numInlets").getValue(), 4);
    EXPECT_EQ(op.getArguments().getArgumentText(2), "text2");
    EXPECT_EQ(op.getArguments().getArgumentText(3), "text3");
    EXPECT_EQ(rowNames("Argument Defaults").joinIntoString(","), "0,1,2,3");

    // Raising clears nothing.
    editor->now += 1000;
    spinnerOf(row("Inlets", "Num Inlets")).setValue(6);
    EXPECT_EQ(op.getArguments().getArgumentText(2), "text2");
    EXPECT_EQ(op.getArguments().getArgumentText(4), "text4");
    EXPECT_EQ(rowNames("Argument Defaults").size(), 6);
}

// The call inlet has number 1000, which must not be taken for a value inlet position. A cable at
// inlet 1 raises the minimum to 2, because inlets 0 and 1 must both exist; unlike the data switch,
// inlet 0 here holds a value.
TEST_F(StructureSheetTest, ATupleBuilderWiredOnlyAtItsCallInletCanDropToTheAttributeMinimum)
{
    auto& op = add(256);
    auto sheet = show(op);
    connect(op, 1000);
    EXPECT_EQ(spinnerOf(row("Inlets", "Num Inlets")).getMinimum(), 0);
    connect(op, 1);
    EXPECT_EQ(spinnerOf(row("Inlets", "Num Inlets")).getMinimum(), 2);
}

TEST_F(StructureSheetTest, ReturnInTheTemplateValueCommitsTheWrappedTextAsOneStep)
{
    auto& op = add(50);
    auto sheet = show(op);
    auto& value = dynamic_cast<TextProperty&>(row("Parameters", "Value"));
    auto& text = value.getTextEditor();
    EXPECT_TRUE(text.isMultiLine());
    // The editor wraps long text, but Return has to stay free to commit.
    EXPECT_FALSE(text.getReturnKeyStartsNewLine());
    EXPECT_EQ(value.getPreferredSize().y, 100);

    text.setText("[$0, $1]", false);
    text.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    // TextEditor posts a message for Return instead of reporting it at once, so the message loop
    // must run before the commit can be seen.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);

    EXPECT_EQ(attributeOf<AttrString>(op, "value").getValue(), "[$0, $1]");
    EXPECT_EQ(editor->steps(), 1);
}

using testsupport::describeItems;

TEST_F(StructureSheetTest, TheMidiDevicePickersOfferTheHostOnlyInThePlugin)
{
    struct Case
    {
        int wrapperType;
        const char* outputs;
        const char* inputs;
    };
    // Without devices and without tracks the destinations are "None", and "Host" in the plug-in.
    const Case cases[] = {
        {7, "0 None", "1 None,-,Devices[2 Keys,3 Pads]"},
        {1, "0 None,1 Host", "1 None,2 Host,-,Devices[3 Keys,4 Pads]"},
    };
    for (auto& c : cases)
    {
        mixertest::ScopedWrapperType wrapper(c.wrapperType);
        editor->midiInputs = {"Keys", "Pads"};

        auto& input = add(6);
        auto inputSheet = show(input);
        auto& source = dynamic_cast<DropDownProperty&>(row("Parameters", "Source")).getController();
        EXPECT_EQ(describeItems(source.getItems()).joinIntoString(","), c.inputs) << c.wrapperType;
        // Where Host is offered it takes id 2 and pushes Keys from 2 to 3. The attribute stores
        // the device's name, so both ids must end in the same value.
        source.setSelectedItem(c.wrapperType == 7 ? 2 : 3);
        EXPECT_EQ(attributeOf<AttrString>(input, "device").getValue(), "Keys");

        auto& output = add(7);
        auto outputSheet = show(output);
        auto& destination = dynamic_cast<DropDownProperty&>(row("Parameters", "Destination")).getController();
        EXPECT_EQ(describeItems(destination.getItems()).joinIntoString(","), c.outputs) << c.wrapperType;
    }
}

// The toggle only makes a request. After switching on, a frame sets it back to off until
// beginTick() has started the writer; after switching off, it returns to on until the next
// beginTick() has stopped it.
TEST_F(StructureSheetTest, RecordAsksTheWriterAndFollowsItsFlagWithoutAnUndoStep)
{
    auto& op = dynamic_cast<operators::WriteToMidiPoolOperator&>(add(11));
    op.initialiseRuntime();
    auto sheet = show(op);
    EXPECT_EQ(groupNames().joinIntoString(","), "General,Events,Reference,Graph,Tracks,Parameters");
    auto& record = dynamic_cast<::RecordProperty&>(row("Parameters", "Record"));
    auto& toggle = record.getToggle();
    EXPECT_FALSE(toggle.getToggleState());

    toggle.setToggleState(true, true);
    // The writer starts at its next tick; until then a frame shows what it does.
    frames.callListeners();
    EXPECT_FALSE(toggle.getToggleState());
    op.beginTick(false, 0);
    EXPECT_TRUE(op.isRecording());
    frames.callListeners();
    EXPECT_TRUE(toggle.getToggleState());

    toggle.setToggleState(false, true);
    frames.callListeners();
    EXPECT_TRUE(toggle.getToggleState());
    op.beginTick(false, 1);
    frames.callListeners();
    EXPECT_FALSE(toggle.getToggleState());

    // Recording is a running state and not a document edit, so the history stays empty.
    EXPECT_EQ(editor->steps(), 0);
    op.endTick(false, 1);
}
} // namespace
