/*
 * Exercises the property sheets of panel operators that hold a value, such as dials, sliders, an
 * XY pad, buttons and a combo box. One table-driven test compares groups and rows with expected
 * lists; the other tests add an operator by its numeric id, show its sheet, and look rows up by
 * group and label. Edits go in through a row's controller or widget, and the result is read back
 * from the operator or from another row. The range tests call dispatch() between the edit and the
 * check.
 */
#include "PanelSheetRig.h"

#include "operators/panel/ButtonOperators.h"
#include "operators/panel/ComboOperator.h"
#include "operators/panel/RotaryOperators.h"
#include "ui/sheets/panel/PanelSheets.h"
#include "ui/sheets/panel/SignalButtonValueProperty.h"
#include "widgets/properties/BoolProperty.h"
#include "widgets/properties/DropDownProperty.h"
#include "widgets/properties/TextProperty.h"

#include <map>
#include <set>

using namespace panelrig;

namespace
{
class ValueControlSheetTest : public PanelSheetFixture
{
protected:
    // A reference cast, so a row of another type throws std::bad_cast and ends the test there
    // instead of going on with a null pointer.
    static HorizontalSliderProperty& sliderRow(PropertyEditor& r)
    {
        return dynamic_cast<HorizontalSliderProperty&>(r);
    }

    /** A mouse event of the main mouse on the component at a local point. */
    static juce::MouseEvent mouseAt(juce::Component& component, juce::Point<int> at)
    {
        const auto position = at.toFloat();
        const auto now = juce::Time::getCurrentTime();
        // The position and time are passed twice, as the event's own and as those of the
        // mouse-down. With a click count of 1 and no drag, the event reads as a fresh single click
        // that has not moved.
        return juce::MouseEvent(
            juce::Desktop::getInstance().getMainMouseSource(), position,
            juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure,
            juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
            juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &component,
            &component, now, position, now, 1, false);
    }

    /** Each attribute's saved text, by name. */
    static std::map<juce::String, juce::String> valuesOf(Operator& op)
    {
        std::map<juce::String, juce::String> values;
        for (const auto& name : op.getPersistableNames())
        {
            // The tag is the same for each attribute and each call, so two snapshots of one
            // attribute differ only when its saved state does.
            juce::XmlElement element("A");
            op.findPersistable(name)->saveToXml(element);
            values[name] = element.toString();
        }
        return values;
    }

    // Runs the operator once by hand, outside any scheduler, so a test decides exactly when a
    // press or release is taken in.
    static void tick(Operator& op)
    {
        // A new state for each tick with the default limits, so no depth or call count carries
        // over from an earlier tick.
        dataflow::CallState state{dataflow::CallState::defaultDepthLimit,
                                  dataflow::CallState::defaultCallLimit, false, 0, 0};
        op.runTick(state);
    }
};

// Each case gives the operator's id, the function that makes its sheet, the groups in order, the
// group to inspect, and that group's rows as label:flags. An operator has one case for each group
// inspected. Labels can repeat within a group, as Radius does under Track and Dial, so order is
// part of what is expected. Adjacent literals join, so "Fill " followed by "Start:3" is the one
// row "Fill Start:3".
const SheetCase valueCases[] = {
    {52, makeRotaryProperties, "Panel,Range,Parameters,Style", "Style",
     "Track:5,Radius:3,Width:3,Colour:3,Fill Width:3,Fill Colour:3,Fill Start:3,"
     "Dial:5,Radius:3,Border Width:3,Border Colour:3,Dial Colour:3,"
     "Notch:5,Start Radius:3,End Radius:3,Width:3,Colour:3"},
    {52, makeRotaryProperties, "Panel,Range,Parameters,Style", "Range",
     "Minimum:1,Maximum:1,Interval:1,Default:1"},
    {52, makeRotaryProperties, "Panel,Range,Parameters,Style", "Parameters", "Value:1"},
    {160, makeSliderProperties, "Panel,Range,Parameters,Style", "Style",
     "Orientation:1,Track:5,Colour:3,Size:3,Radius:3,Border Colour:3,Border Width:3,Fill Colour:3,Fill "
     "Start:3,"
     "Thumb:5,Colour:3,Main Size:3,Cross Size:3,Radius:3,Trim:3"},
    {203, makeNumericValueProperties, "Panel,Range,Parameters,Style", "Style",
     "Border:5,Border Colour:3,Border Width:3,Radius:3,Bkgrnd Colour:3,Text:5,Text Colour:3,Style:3,Size:3,"
     "Justification:3,Decimal Places:3,Suffix:3"},
    {158, makeXyPad1Properties, "Panel,X Range,Y Range,Parameters,Style", "Parameters", "X:1,Y:1"},
    {158, makeXyPad1Properties, "Panel,X Range,Y Range,Parameters,Style", "X Range",
     "Minimum:1,Maximum:1,Interval:1"},
    {158, makeXyPad1Properties, "Panel,X Range,Y Range,Parameters,Style", "Style",
     "Border Colour:1,Bkgrnd Colour:1,Node Colour:1,Node Radius:1"},
    {19, makeCheckboxProperties, "Panel,Parameters,Style", "Style", "On Colour:1,Tick Colour:1,Off Colour:1"},
    {53, makeToggleButtonProperties, "Panel,Parameters,Style", "Style",
     "Button:5,Radius:3,Border Colour:3,Border Width:3,Label:5,Style:3,Size:3,Off:5,Fill Colour:3,Text "
     "Colour:3,"
     "Text:3,On:5,Fill Colour:3,Text Colour:3,Text:3"},
    {53, makeToggleButtonProperties, "Panel,Parameters,Style", "Parameters", "Value:1"},
    {147, makeSignalButtonProperties, "Panel,Parameters,Style", "Style",
     "Button:5,Radius:3,Border Colour:3,Border Width:3,Fill Colour:3,Label:5,Text "
     "Colour:3,Text:3,Style:3,Size:3"},
    {198, makeComboProperties, "Panel,Parameters,Style", "Parameters", "Options:1,Value:1"},
    {198, makeComboProperties, "Panel,Parameters,Style", "Style",
     "Border:5,Border Colour:3,Border Width:3,Radius:3,Bkgrnd Colour:3,Text:5,Text Colour:3,Style:3,Size:3"},
};

TEST_F(ValueControlSheetTest, EachValueControlShowsItsGroupsInOrderWithItsRows)
{
    expectGroupsAndRows(valueCases);
}

// Catches two style rows wired to the same attribute: their names would fall together in the set
// and leave fewer than fourteen.
TEST_F(ValueControlSheetTest, TheDialStyleRowsEditFourteenDistinctAttributes)
{
    auto& dial = add(52);
    auto sheet = show(dial);
    auto* style = display.findGroup("Style");
    ASSERT_NE(style, nullptr);

    // Every row but the headings: set it, and exactly one attribute of the dial moves.
    std::set<juce::String> edited;
    for (int i = 0; i < style->getNumProperties(); ++i)
    {
        auto* r = style->getProperty(i);
        // Rows with flags 5 are the headings Track, Dial and Notch, which hold no value to edit.
        if (r->getFlags() == 5)
            continue;
        // Taken afresh for each row, so the comparison shows this row's edit alone and not those
        // of the rows before it.
        auto before = valuesOf(dial);
        if (auto* spinner = dynamic_cast<SpinnerProperty*>(r))
            spinner->getController().setValue(spinner->getController().getValue() + 1.0);
        else if (auto* colour = dynamic_cast<ColourSwatchProperty*>(r))
        {
            // The colour is set inside a begin and end pair, the same order of calls as a drag in
            // a picker.
            colour->getController().beginColourChange();
            colour->getController().setColour(juce::Colour(0xff123456));
            colour->getController().endColourChange();
        }
        auto after = valuesOf(dial);
        // The lookup in before adds an empty text for a name that was not there, so an attribute
        // that first appears after the edit counts as edited too.
        for (auto& [name, text] : after)
            if (before[name] != text)
                edited.insert(name);
    }
    // Six rows under Track, four under Dial and four under Notch: 6 + 4 + 4 = 14.
    EXPECT_EQ(edited.size(), 14u);
}

TEST_F(ValueControlSheetTest, TheSliderValueFollowsItsRangeAsTheRangeRowsChangeIt)
{
    auto& slider = dynamic_cast<SliderOperator&>(add(160));
    auto sheet = show(slider);
    // The reference is kept across the range edits, so the sheet has to update this slider in
    // place; rebuilding the row would leave it dangling.
    auto& value = sliderRow(row("Parameters", "Value")).getSlider();
    EXPECT_EQ(value.getMaximum(), 100.0);

    spinnerOf(row("Range", "Maximum")).setValue(50.0);
    spinnerOf(row("Range", "Interval")).setValue(0.5);
    dispatch();
    EXPECT_EQ(value.getMaximum(), 50.0);
    EXPECT_EQ(value.getInterval(), 0.5);
}

TEST_F(ValueControlSheetTest, TheXyAxesDefaultToZeroWhateverTheirRange)
{
    auto& pad = add(158);
    auto sheet = show(pad);
    // A minimum of 10 puts 0 outside the X range, so a default that was clamped to the range would
    // show up as 10.
    spinnerOf(row("X Range", "Minimum")).setValue(10.0);
    dispatch();
    for (const char* axis : {"X", "Y"})
    {
        auto& r = sliderRow(row("Parameters", axis));
        EXPECT_EQ(r.getController().getDefaultValue(), 0.0) << axis;
        EXPECT_EQ(r.getSlider().getDefaultValue(), 0.0) << axis;
    }
    // Shows that the new minimum did reach the widget, so the zero defaults above were not read
    // from a slider that had yet to hear of it.
    EXPECT_EQ(sliderRow(row("Parameters", "X")).getSlider().getMinimum(), 10.0);
}

TEST_F(ValueControlSheetTest, AGrownOptionListShowsInTheValueDropDown)
{
    auto& combo = dynamic_cast<ComboOperator&>(add(198));
    auto sheet = show(combo);
    dynamic_cast<TextProperty&>(row("Parameters", "Options")).setText("low, mid");
    // This controller is held while the options change, so the longer list has to appear in the
    // same drop-down.
    auto& value = dynamic_cast<DropDownProperty&>(row("Parameters", "Value")).getController();
    ASSERT_EQ(value.getItems().size(), 2u);

    // There is no dispatch() before the next read: the drop-down must have the new items by the
    // time setText() returns.
    dynamic_cast<TextProperty&>(row("Parameters", "Options")).setText("low, mid, high");
    const auto items = value.getItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[2].text, "high");
    // Ids count from 0 in the order of the options, so the third option has id 2.
    EXPECT_EQ(items[2].id, 2);

    value.setSelectedItem(1);
    EXPECT_EQ(combo.getValue().getValue(), 1);
}

TEST_F(ValueControlSheetTest, TheMomentaryButtonSquarePressesAndReleasesTheModuleWithoutAnUndoStep)
{
    auto& button = dynamic_cast<SignalButtonOperator&>(add(147));
    auto sheet = show(button);
    auto& value = dynamic_cast<SignalButtonValueProperty&>(row("Parameters", "Value"));
    auto& square = value.getButton();
    // Given a size by hand so that the click at (10, 10) falls inside and pixel (11, 11) lies at
    // the middle, away from border and corners.
    square.setBounds(0, 0, 22, 22);

    square.mouseDown(mouseAt(square, {10, 10}));
    EXPECT_EQ(square.getVisualState(), mivo::Button::pressed);
    const auto held = square.createComponentSnapshot(square.getLocalBounds());
    EXPECT_EQ(held.getPixelAt(11, 11), juce::Colour(SignalButtonValueProperty::SimpleButton::pressedColour));
    // The press shows on the square at once, but the module's state is read after a tick, and
    // likewise for the release below.
    tick(button);
    EXPECT_TRUE(button.isDown()) << "pressed sent";

    square.mouseUp(mouseAt(square, {10, 10}));
    tick(button);
    EXPECT_FALSE(button.isDown()) << "released sent";
    // Pressing is an action and not an edit of the document, so the pair must leave the undo list
    // empty.
    EXPECT_EQ(editor->steps(), 0);
}

TEST_F(ValueControlSheetTest, TheMomentarySquareIsAsHighAsItsRowLessOneWithCornersOfAtMost12)
{
    auto& button = add(147);
    auto sheet = show(button);
    auto& value = dynamic_cast<SignalButtonValueProperty&>(row("Parameters", "Value"));
    // A row 10 high gives a square of side 9 at the left edge of the editor area; the width of 200
    // plays no part.
    value.setEditorBounds({130, 0, 200, 10});
    value.resized();
    EXPECT_EQ(value.getButton().getBounds(), juce::Rectangle<int>(130, 0, 9, 9));

    using Square = SignalButtonValueProperty::SimpleButton;
    struct Case
    {
        int side;
        float corner;
    };
    // The four cases agree with (side - 6) / 2 held between 0 and 12: 9 gives 1.5, 30 gives
    // exactly 12, 100 would give 47 and is cut to 12, and 4 would give -1 and is raised to 0.
    for (auto c : {Case{9, 1.5f}, Case{30, 12.0f}, Case{100, 12.0f}, Case{4, 0.0f}})
        EXPECT_EQ(Square::cornerSizeFor({0, 0, c.side, c.side}), c.corner) << c.side;
}
} // namespace
