/*
 * Tests the controllers and row makers for pin counts, pin names, pin types, optional categories
 * and ranges, mostly by cabling one module into another and watching what becomes locked or
 * limited. Cables run from outlet 0 of `source` to an inlet of `op`, and the patch broadcasts
 * after each change. The controllers are given an operator id and look the module up in the patch,
 * so they can outlive it. Undo steps are counted on the fixture's editor, with its clock moved by
 * hand.
 */
#include "ModuleSheetRig.h"

#include "foundation/text/LexicalConverter.h"
#include "patch/cables/CableId.h"
#include "ui/sheets/modules/GeneralRows.h"
#include "ui/sheets/modules/ModuleProperties.h"
#include "ui/sheets/modules/PinRows.h"
#include "ui/sheets/modules/RowMakers.h"
#include "ui/sheets/modules/WriteToMidiFileProperties.h"
#include "values/attributes/OperatorAttributeAccessorFactory.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/properties/BoolProperty.h"

#include <functional>

using namespace sheetrig;

namespace
{
class PinRowTest : public SheetFixture
{
protected:
    // The base class is built first, so the patch and its factory already exist when these
    // operators are added.
    PinRowTest() : op(addArgsOp()), source(addArgsOp()) {}

    patch::CableId cableInto(int inlet) { return patch::CableId(source.getId(), 0, op.getId(), inlet, 0); }

    void connect(int inlet)
    {
        // A failed assertion in a helper leaves only the helper; the calling test carries on
        // without the cable.
        ASSERT_TRUE(patch->addCable(cableInto(inlet)));
        patch->broadcast();
    }

    void disconnect(int inlet)
    {
        patch->removeCable(cableInto(inlet));
        patch->broadcast();
    }

    std::unique_ptr<NumPinsController> trackCount()
    {
        // The first inlet is the writer's own and never counts as a track.
        return std::make_unique<NumPinsController>(
            *editor, *patch, op.getId(), pinrows::inlets, std::set<int>{0}, 1,
            OperatorAttributeAccessorFactory(*patch, op.getId()).create<PinsConfig>("tracks"));
    }

    ArgsOp& op;
    ArgsOp& source;
};

TEST_F(PinRowTest, TheCountCannotDropBelowTheLastCabledPinAndFollowsCableChanges)
{
    auto count = trackCount();
    int broadcasts = 0;
    struct Counter : Broadcaster::Listener
    {
        int& n;
        explicit Counter(int& n) : n(n) {}
        void broadcasterChanged(Broadcaster&) override { ++n; }
    } counter{broadcasts};
    count->addListener(&counter);

    // With nothing cabled the count may go down to 1. Since inlet 0 isn't a track, a cable on
    // inlet 4 means at least four tracks, and removing it falls back to inlet 2.
    EXPECT_EQ(count->getMinimum(), 1.0);
    connect(2);
    connect(4);
    EXPECT_EQ(count->getMinimum(), 4.0);
    disconnect(4);
    EXPECT_EQ(count->getMinimum(), 2.0);
    connect(0); // excluded
    EXPECT_EQ(count->getMinimum(), 2.0);
    // There were four cable changes, and each must reach the listener. The check is a lower bound,
    // so extra broadcasts are allowed.
    EXPECT_GE(broadcasts, 4);
    EXPECT_EQ(count->getMaximum(), 16.0);
    // `counter` is destroyed before `count`, which would otherwise be left with a pointer to a
    // dead listener.
    count->removeListener(&counter);
}

TEST_F(PinRowTest, AnUnchangedCountDoesNothingAndQuickChangesMeldIntoOneStep)
{
    auto count = trackCount();
    // `ArgsOp` starts with two tracks, so this sets the value it already has.
    count->setValue(2.0);
    EXPECT_EQ(editor->steps(), 0);

    count->setValue(3.0);
    editor->now += 200;
    count->setValue(4.0);
    EXPECT_EQ(op.tracks->getNumPins(), 4);
    EXPECT_EQ(editor->steps(), 1);

    // A gap of 200 melded 3 and 4 into one step; a gap of 600 starts a new one. The first undo
    // therefore goes from 5 to 4 and the second from 4 straight to 2.
    editor->now += 600;
    count->setValue(5.0);
    EXPECT_EQ(editor->steps(), 2);

    editor->history.undo();
    editor->history.undo();
    EXPECT_EQ(op.tracks->getNumPins(), 2);
}

TEST_F(PinRowTest, NameRowsEditOnePinEachAsOneStep)
{
    PinNameController name(*editor, 1,
                           OperatorAttributeAccessorFactory(*patch, op.getId()).create<PinsConfig>("tracks"));
    // Pin indexes count from zero, so index 1 is the second track, the one a sheet labels "#2
    // Name".
    name.setValue("drums");
    EXPECT_EQ(op.tracks->getPinName(1), "drums");
    EXPECT_EQ(name.getValue(), "drums");
    EXPECT_EQ(editor->steps(), 1);
}

// Fills in the list methods with stubs, leaving the inherited `isEnabled` as the only behaviour
// under test.
struct TypeRow : PinTypeController
{
    using PinTypeController::PinTypeController;
    std::vector<DropDown::Item> getItems() override { return {}; }
    int getSelectedItem() const override { return 0; }
    void setSelectedItem(int) override {}
};

TEST_F(PinRowTest, APinTypeIsLockedWhileACableEndsOnIt)
{
    TypeRow type(*patch, op.getId(), pinrows::inlets, 3);
    EXPECT_TRUE(type.isEnabled());
    connect(3);
    EXPECT_FALSE(type.isEnabled());
    disconnect(3);
    EXPECT_TRUE(type.isEnabled());
}

TEST_F(PinRowTest, ACategoryToggleIsLockedWhileItsPinsAreCabledAndEachToggleIsOneStep)
{
    auto row = makePinProperty(*editor, *patch, op.getId(), "Scale", "Scale");
    auto& eye = dynamic_cast<ShowPropertyPinComp&>(*row->getEditorComponent());
    EXPECT_TRUE(eye.getToggle().getToggleState());
    EXPECT_TRUE(eye.getToggle().isEnabled());

    // Inlet 7 is the one pin in the "Scale" category, so this cable alone locks the toggle. Hiding
    // the category would take away a pin in use.
    connect(7);
    EXPECT_FALSE(eye.getToggle().isEnabled());
    disconnect(7);
    ASSERT_TRUE(eye.getToggle().isEnabled());

    eye.getToggle().setToggleState(false, true);
    EXPECT_FALSE(op.pins->findCategory("Scale")->isEnabled());
    EXPECT_EQ(editor->steps(), 1);

    editor->history.undo();
    EXPECT_TRUE(op.pins->findCategory("Scale")->isEnabled());
    EXPECT_TRUE(eye.getToggle().getToggleState());

    row->setEditorBounds({0, 40, 150, 22});
    // The square's right edge is at 130, not at the row's own edge of 150: 130 less its width of
    // 22 gives 108.
    EXPECT_EQ(eye.getBounds(), juce::Rectangle<int>(108, 40, 22, 22));
}

TEST_F(PinRowTest, EditsOfAModuleThatLeftThePatchDoNothing)
{
    auto count = trackCount();
    PinNameController name(*editor, 1, OperatorAttributeAccessorFactory(*patch, op.getId()).create<PinsConfig>("tracks"));
    auto eye = makeShowPropertyPinComp(*editor, *patch, op.getId(), "Scale");
    auto sheet = makeBasicProperties(op, display, *editor);
    sheet->showProperties();
    auto& panelOp = add(panelType);
    auto panelSheet = makeBasicProperties(panelOp, display, *editor);
    // The group joins the display that already holds the first sheet's rows, so both modules have
    // rows to edit once they are gone.
    PanelPropertiesGroup panel(*panelSheet, panelOp);

    // Both modules are removed directly on the patch, which adds no undo step, so the count below
    // starts at zero. From here on the test uses only controllers and rows made earlier, not `op`
    // or `panelOp`.
    patch->deleteOperator(op.getId());
    patch->deleteOperator(panelOp.getId());

    struct Edit
    {
        const char* what;
        std::function<void()> run;
    };
    const Edit edits[] = {
        {"count", [&] { count->setValue(6.0); }},
        {"pin name", [&] { name.setValue("gone"); }},
        {"category", [&] { eye->getToggle().setToggleState(false, true); }},
        {"name", [&] { dynamic_cast<TextProperty&>(row("General", "Name")).setText("gone"); }},
        {"graph x", [&] { spinnerOf(row("Graph", "X")).setValue(500.0); }},
        {"show", [&] { dynamic_cast<BoolProperty&>(row("Panel", "Show")).getController().setValue(true); }},
    };
    for (auto& edit : edits)
    {
        EXPECT_NO_THROW(edit.run()) << edit.what;
        EXPECT_EQ(editor->steps(), 0) << edit.what;
    }
    // The refused edit must not leave the eye showing a state that was never stored.
    EXPECT_TRUE(eye->getToggle().getToggleState());
}

TEST_F(PinRowTest, TrackNameRowsFollowTheTrackCount)
{
    auto sheet = makeWriteToMidiFileProperties(op, display, *editor);
    sheet->showProperties();
    EXPECT_EQ(rowNames("Tracks").joinIntoString(","), "Num Tracks,#1 Name,#2 Name");

    // This reference is used again after the name rows have come and gone, so the count row has to
    // stay in place while the rows below it change.
    auto& count = spinnerOf(row("Tracks", "Num Tracks"));
    connect(2);
    connect(4);
    EXPECT_EQ(count.getMinimum(), 4.0);
    count.setValue(4.0);
    EXPECT_EQ(rowNames("Tracks").joinIntoString(","), "Num Tracks,#1 Name,#2 Name,#3 Name,#4 Name");
    EXPECT_EQ(row("Tracks", "#3 Name").getFlags(), 19);

    dynamic_cast<TextProperty&>(row("Tracks", "#4 Name")).setText("drums");
    EXPECT_EQ(op.tracks->getPinName(3), "drums");

    // Inlet 4 would hold the minimum at 4. With its cable gone, inlet 2 still sets it to 2, which
    // is just low enough for the new count.
    disconnect(4);
    editor->now += 1000;
    count.setValue(2.0);
    EXPECT_EQ(rowNames("Tracks").joinIntoString(","), "Num Tracks,#1 Name,#2 Name");
}

class SteppedConverter : public LexicalConverter<double>
{
public:
    juce::String toText(double value) const override { return "v" + juce::String((int)value); }
    int getNumSteps() const override { return 128; }
};

TEST_F(PinRowTest, ConverterChoicesCoverEveryStepAndTheSideSquareEndsAt130)
{
    SteppedConverter converter;
    auto choices = makeConverterChoices(converter);
    // One choice for each step, with the index as the value: entry 0 reads "v0" and entry 127
    // "v127".
    ASSERT_EQ(choices.size(), 128);
    EXPECT_EQ(choices[0], "v0");
    EXPECT_EQ(choices[127], "v127");

    PropertyEditor row("row", 1, nullptr, 100, 22);
    row.setEditorBounds({60, 5, 120, 22});
    juce::Component square;
    placeSideSquare(&row, &square);
    // This row starts at 60 and is 120 wide, yet the square is again at 108: its place depends on
    // neither the row's left edge nor its width. Only the vertical position and the height follow
    // the row.
    EXPECT_EQ(square.getBounds(), juce::Rectangle<int>(108, 5, 22, 22));
}

TEST_F(PinRowTest, ARangeGroupHasThreeRowsOrFourWithTheDefault)
{
    struct Case
    {
        bool withDefault;
        const char* rows;
    };
    for (auto c : {Case{false, "Minimum,Maximum,Interval"}, Case{true, "Minimum,Maximum,Interval,Default"}})
    {
        // Both rounds add a group named "Range" and rows are found by name, so the first one has
        // to go before the second is made.
        display.clear(PropertiesDisplay::PendingInput::drop);
        auto sheet = makeBasicProperties(op, display, *editor);
        auto* group = addRangeGroup("Range", *sheet, "range", c.withDefault);
        EXPECT_EQ(rowNames("Range").joinIntoString(","), c.rows);
        EXPECT_EQ(group, display.findGroup("Range"));
    }
    // The sheet from the last round no longer exists, but its rows are still on the display and
    // still edit the operator.
    EXPECT_EQ(spinnerOf(row("Range", "Maximum")).getValue(), 127.0);
    // The range runs from 0 to 127 in steps of 1, and -3.5 fits neither. It is stored as given, so
    // the default is not held to the range.
    spinnerOf(row("Range", "Default")).setValue(-3.5);
    EXPECT_EQ(dynamic_cast<AttrDouble*>(op.findPersistable("default"))->getValue(), -3.5);
}

TEST_F(PinRowTest, FactoryMakersRefuseAnAttributeOfTheWrongKind)
{
    auto factory = makePropertyFactory(*editor, op);
    // "tracks" exists but holds a `PinsConfig`, not a number. A name that isn't there at all, as
    // in the next check, throws the same exception.
    EXPECT_THROW(factory.makeIntSpinner("Tracks", 1, "tracks", {}), std::bad_cast);
    EXPECT_THROW(factory.makeText("Missing", "nothing"), std::bad_cast);
    // An argument can be reached by its name like an attribute, and the text starts as the default
    // it was declared with.
    auto text = factory.makeText("Max", "max");
    EXPECT_EQ(text->getController().getValue(), "1");
    EXPECT_EQ(text->getFlags(), 3);
}
} // namespace
