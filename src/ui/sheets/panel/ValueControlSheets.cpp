/*
 * Builds the property sheets of the panel's value controls. Each public function passes its
 * operator and the sheet class to a shared helper, and showProperties then fills the sheet: common
 * rows, the panel group, ranges where the control has them, "Parameters" with the live value, and
 * "Style". Apart from the signal button, which calls its operator directly, a value row pairs a
 * controller that edits an attribute with a mappable component tagged for the same attribute.
 * Style rows are plain data, tables of StyleRow that addRows turns into rows.
 */
#include "ui/sheets/panel/PanelSheets.h"

#include "foundation/text/LexicalConverters.h"
#include "mappings/base/TargetTags.h"
#include "operators/panel/ButtonOperators.h"
#include "operators/panel/ComboOperator.h"
#include "operators/panel/RotaryOperators.h"
#include "operators/panel/XyPad1Operator.h"
#include "patch/Patch.h"
#include "patch/operators/Operator.h"
#include "ui/mappings/MappableFactories.h"
#include "ui/sheets/modules/ModuleSheetEditor.h"
#include "ui/sheets/modules/SheetOrBasic.h"
#include "ui/sheets/panel/PanelSheet.h"
#include "ui/sheets/panel/PanelValueControllers.h"
#include "ui/sheets/panel/SignalButtonValueProperty.h"
#include "widgets/controls/StyledTextEditor.h"
#include "widgets/properties/BoolProperty.h"
#include "widgets/properties/ChoiceControllers.h"
#include "widgets/properties/HorizontalSliderProperty.h"
#include "widgets/properties/TextProperty.h"

namespace
{
using Kind = StyleRow::Kind;

/** What makes a value row learnable: the tag of the operator's attribute and the editor's mappings. */
controller::Tag valueTag(const Operator& op, const juce::String& attribute)
{
    // The owner id is not formatted here but taken out of the module's own target tag, so the two
    // tags agree on how the module is named.
    return controller::makeAttributeSinkTag(controller::makeModuleTargetTag(op.getId()).getString("OwnerId"),
                                            attribute);
}

// Serves the rotary kinds and both axes of the XY pad. The attribute must be the one that the
// row's controller edits; otherwise a learned mapping would drive a different value from the one
// the slider shows.
std::unique_ptr<FlatSlider> makeValueSlider(ModuleSheetEditor& editor, const Operator& op,
                                            const juce::String& attribute)
{
    return component::makeMappableFlatSlider(lexical::decimal(), valueTag(op, attribute),
                                             editor.getLocalMappings(), editor.getShortcuts(), -1);
}

/**
    The dial, the slider and the number box: "Range" with "Default", then
    "Parameters" with the dragged "Value"; each kind adds its "Style".
*/
class BaseRotaryProperties : public PanelSheet
{
public:
    // The table is stored because it is not used until showProperties runs, after construction.
    BaseRotaryProperties(PropertiesDisplay& display, ModuleSheetEditor& editor, Operator& op,
                         std::vector<StyleRow> style)
        : PanelSheet(display, editor, op), style(std::move(style))
    {
    }

    void showProperties() override
    {
        addCommonRows();
        addPanelGroup();
        // The final true goes with the "Default" row of this group. The XY pad passes false, as
        // its axes return to a fixed 0 and have no default to edit.
        range = addRangeGroup("Range", *this, "range", true);

        auto& editor = getModuleEditor();
        auto& op = getOperator();
        auto* parameters = addGroup("Parameters");
        // The row receives ownership of both halves. The controller resolves "value", "range" and
        // "default" by name as it is constructed, so an operator without one of them fails here,
        // before the row exists.
        parameters->addProperty(std::make_unique<HorizontalSliderProperty>(
            "Value", labelled,
            std::make_unique<RotaryValueController>(editor.getPatch(), op.getId(), editor.getActionHandler(),
                                                    editor.getAttributeSubscriptions()),
            makeValueSlider(editor, op, "value")));

        // Passed on without moving, so the table is still whole if the sheet is filled again.
        addRows(*addGroup("Style"), style);
    }

private:
    const std::vector<StyleRow> style;
    PropertiesDisplay::Group* range = nullptr;
};

// Each entry ties a label to the name of the attribute it edits; headings name none. Labels repeat
// between sections, so only the attribute tells the rows apart: "Width" is trackWidth under
// "Track" and notchWidth under "Notch". "Fill Start" is the one number here that is unbounded
// instead of decimal.
std::vector<StyleRow> rotaryStyle()
{
    return {
        {Kind::heading, "Track", 5},
        {Kind::decimal, "Radius", 3, "trackRadius"},
        {Kind::decimal, "Width", 3, "trackWidth"},
        {Kind::colour, "Colour", 3, "trackColour"},
        {Kind::decimal, "Fill Width", 3, "trackFillWidth"},
        {Kind::colour, "Fill Colour", 3, "trackFillColour"},
        {Kind::unbounded, "Fill Start", 3, "trackFillStart"},
        {Kind::heading, "Dial", 5},
        {Kind::decimal, "Radius", 3, "dialRadius"},
        {Kind::decimal, "Border Width", 3, "borderWidth"},
        {Kind::colour, "Border Colour", 3, "borderColour"},
        {Kind::colour, "Dial Colour", 3, "dialColour"},
        {Kind::heading, "Notch", 5},
        {Kind::decimal, "Start Radius", 3, "notchStartRadius"},
        {Kind::decimal, "End Radius", 3, "notchEndRadius"},
        {Kind::decimal, "Width", 3, "notchWidth"},
        {Kind::colour, "Colour", 3, "notchColour"},
    };
}

// "Orientation" stands before the first heading and so belongs to no section. Entries are
// positional: a choice has to fill the two fields in front of its list, the ones a font size row
// uses for 0.01 and " pt", or the list would land in the wrong field.
std::vector<StyleRow> sliderStyle()
{
    return {
        {Kind::choice, "Orientation", 1, "orientation", 0.0, "", PanelSheet::orientations()},
        {Kind::heading, "Track", 5},
        {Kind::colour, "Colour", 3, "trackColour"},
        {Kind::decimal, "Size", 3, "trackSize"},
        {Kind::decimal, "Radius", 3, "trackRadius"},
        {Kind::colour, "Border Colour", 3, "borderColour"},
        {Kind::decimal, "Border Width", 3, "borderWidth"},
        {Kind::colour, "Fill Colour", 3, "fillColour"},
        {Kind::unbounded, "Fill Start", 3, "trackFillStart"},
        {Kind::heading, "Thumb", 5},
        {Kind::colour, "Colour", 3, "thumbColour"},
        {Kind::decimal, "Main Size", 3, "thumbMainSize"},
        {Kind::decimal, "Cross Size", 3, "thumbCrossSize"},
        {Kind::decimal, "Radius", 3, "thumbRadius"},
        {Kind::decimal, "Trim", 3, "thumbTrim"},
    };
}

// Mixes more kinds than the other tables. "Decimal Places" is an integer row because it holds a
// count, and "Suffix" is free text. "Style" and "Justification" take their lists from PanelSheet,
// so they offer the same entries wherever those lists are used.
std::vector<StyleRow> numericValueStyle()
{
    return {
        {Kind::heading, "Border", 5},
        {Kind::colour, "Border Colour", 3, "borderColour"},
        {Kind::decimal, "Border Width", 3, "borderWidth"},
        {Kind::decimal, "Radius", 3, "radius"},
        {Kind::colour, "Bkgrnd Colour", 3, "backgroundColour"},
        {Kind::heading, "Text", 5},
        {Kind::colour, "Text Colour", 3, "fontColour"},
        {Kind::choice, "Style", 3, "fontStyle", 0.0, "", PanelSheet::fontStyles()},
        {Kind::decimal, "Size", 3, "fontSize", 0.01, " pt"},
        {Kind::choice, "Justification", 3, "justification", 0.0, "", PanelSheet::justifications()},
        {Kind::integer, "Decimal Places", 3, "numDecimalPlaces"},
        {Kind::text, "Suffix", 3, "suffix"},
    };
}

// The sheet of an XY pad: two ranges and one dragged row for each axis. It keeps no state of its
// own, so the inherited constructor is enough and the operator is reached through getOperator.
class XyPad1Properties : public PanelSheet
{
public:
    using PanelSheet::PanelSheet;

    void showProperties() override
    {
        addCommonRows();
        addPanelGroup();
        addRangeGroup("X Range", *this, "rangeX", false);
        addRangeGroup("Y Range", *this, "rangeY", false);

        auto& editor = getModuleEditor();
        auto& op = getOperator();
        auto* parameters = addGroup("Parameters");
        // The axis decides the label, the controller's attributes and the slider's tag. For
        // Axis::y these are "Y", "y" inside "rangeY", and a tag for "y". They have to stay in
        // step, or a row would edit one axis while a mapping learned on it moved the other.
        for (auto axis : {XyAxisController::Axis::x, XyAxisController::Axis::y})
        {
            const bool isX = axis == XyAxisController::Axis::x;
            parameters->addProperty(std::make_unique<HorizontalSliderProperty>(
                isX ? "X" : "Y", labelled,
                std::make_unique<XyAxisController>(editor.getPatch(), op.getId(), axis,
                                                   editor.getActionHandler(),
                                                   editor.getAttributeSubscriptions()),
                makeValueSlider(editor, op, isX ? "x" : "y")));
        }

        addRows(*addGroup("Style"), {
                                        {Kind::colour, "Border Colour", 1, "borderColour"},
                                        {Kind::colour, "Bkgrnd Colour", 1, "backgroundColour"},
                                        {Kind::colour, "Node Colour", 1, "nodeColour"},
                                        {Kind::decimal, "Node Radius", 1, "nodeRadius"},
                                    });
    }
};

/** The check box and the toggle button: a learnable on/off "Value", each click one signalled step. */
class TwoStateProperties : public PanelSheet
{
public:
    TwoStateProperties(PropertiesDisplay& display, ModuleSheetEditor& editor, Operator& op,
                       std::vector<StyleRow> style)
        : PanelSheet(display, editor, op), style(std::move(style))
    {
    }

    void showProperties() override
    {
        addCommonRows();
        addPanelGroup();

        auto& editor = getModuleEditor();
        auto& op = getOperator();
        // Needed only while the row is being built; the controller keeps the accessor that create
        // returns, not the factory.
        const OperatorAttributeAccessorFactory accessors(editor.getPatch(), op.getId());
        auto* parameters = addGroup("Parameters");
        // The controller gets two accessors to the same operator: one for the "value" attribute
        // that a click changes, and one for the operator as the receiver of the signal. Both are
        // made from the same patch and id, so they cannot point at different modules.
        parameters->addProperty(std::make_unique<BoolProperty>(
            "Value", labelled,
            std::make_unique<SignallingBoolAttributeController>(
                accessors.create<AttrBool>("value"), makeSignalAccessor(editor.getPatch(), op.getId()),
                AsyncNotification(editor.getAttributeSubscriptions()), editor.getActionHandler()),
            component::makeMappableCheckbox(valueTag(op, "value"), editor.getLocalMappings(),
                                            editor.getShortcuts())));

        addRows(*addGroup("Style"), style);
    }

private:
    const std::vector<StyleRow> style;
};

// "On Colour" and "Off Colour" edit the background of each state, while the tick has a colour for
// the on state only.
std::vector<StyleRow> checkboxStyle()
{
    return {
        {Kind::colour, "On Colour", 1, "onBackgroundColour"},
        {Kind::colour, "Tick Colour", 1, "onTickColour"},
        {Kind::colour, "Off Colour", 1, "offBackgroundColour"},
    };
}

// The "Off" and "On" sections repeat the same three labels, so the prefix of each attribute has to
// match its heading. A swapped prefix would still compile and would quietly edit the other state.
std::vector<StyleRow> toggleButtonStyle()
{
    return {
        {Kind::heading, "Button", 5},
        {Kind::decimal, "Radius", 3, "radius"},
        {Kind::colour, "Border Colour", 3, "borderColour"},
        {Kind::decimal, "Border Width", 3, "borderWidth"},
        {Kind::heading, "Label", 5},
        {Kind::choice, "Style", 3, "fontStyle", 0.0, "", PanelSheet::fontStyles()},
        {Kind::decimal, "Size", 3, "fontSize", 0.01, " pt"},
        {Kind::heading, "Off", 5},
        {Kind::colour, "Fill Colour", 3, "offFillColour"},
        {Kind::colour, "Text Colour", 3, "offTextColour"},
        {Kind::text, "Text", 3, "offLabel"},
        {Kind::heading, "On", 5},
        {Kind::colour, "Fill Colour", 3, "onFillColour"},
        {Kind::colour, "Text Colour", 3, "onTextColour"},
        {Kind::text, "Text", 3, "onLabel"},
    };
}

// Keeps its own typed reference because the value row calls press and release, which need a
// SignalButtonOperator and not the general operator that the other sheets get from getOperator.
class SignalButtonProperties : public PanelSheet
{
public:
    SignalButtonProperties(PropertiesDisplay& display, ModuleSheetEditor& editor, SignalButtonOperator& op)
        : PanelSheet(display, editor, op), button(op)
    {
    }

    void showProperties() override
    {
        addCommonRows();
        addPanelGroup();
        addGroup("Parameters")->addProperty(makeValueProp());
        addRows(*addGroup("Style"), {
                                        {Kind::heading, "Button", 5},
                                        {Kind::decimal, "Radius", 3, "radius"},
                                        {Kind::colour, "Border Colour", 3, "borderColour"},
                                        {Kind::decimal, "Border Width", 3, "borderWidth"},
                                        {Kind::colour, "Fill Colour", 3, "fillColour"},
                                        {Kind::heading, "Label", 5},
                                        {Kind::colour, "Text Colour", 3, "textColour"},
                                        {Kind::text, "Text", 3, "label"},
                                        {Kind::choice, "Style", 3, "fontStyle", 0.0, "", fontStyles()},
                                        {Kind::decimal, "Size", 3, "fontSize", 0.01, " pt"},
                                    });
    }

private:
    // MappableComponent wraps the plain button with the tag, the mappings and the shortcuts.
    // Moving it into the row converts it to a pointer to SimpleButton, which works only as long as
    // the wrapper derives from the class it is given. There is no controller in this row, since a
    // press changes no attribute.
    std::unique_ptr<PropertyEditor> makeValueProp() const
    {
        using Button = SignalButtonValueProperty::SimpleButton;
        auto& editor = getModuleEditor();
        auto mappable = std::make_unique<MappableComponent<Button>>(
            valueTag(button, "value"), editor.getLocalMappings(), editor.getShortcuts());
        return std::make_unique<SignalButtonValueProperty>(button, std::move(mappable));
    }

    SignalButtonOperator& button;
};

// The sheet of a drop-down. The "Options" row edits the text of "optionsSource", whereas the
// "Value" row never reads that text: it takes its items from the operator's own list, which is why
// the sheet needs the typed ComboOperator.
class ComboProperties : public PanelSheet
{
public:
    ComboProperties(PropertiesDisplay& display, ModuleSheetEditor& editor, ComboOperator& op)
        : PanelSheet(display, editor, op), combo(op)
    {
    }

    void showProperties() override
    {
        addCommonRows();
        addPanelGroup();

        auto& editor = getModuleEditor();
        const OperatorAttributeAccessorFactory accessors(editor.getPatch(), combo.getId());
        auto* parameters = addGroup("Parameters");
        parameters->addProperty(std::make_unique<TextProperty>(
            "Options", labelled,
            std::make_unique<TextAttributeController>(accessors.create<AttrString>("optionsSource"),
                                                      editor.getActionHandler()),
            std::unique_ptr<juce::TextEditor>(makeStyledTextEditor()), TextProperty::Access::editable,
            TextProperty::Mode::multiLine));

        // Listening to the options changes nothing of them; the list is const only to the audio side.
        auto& options = const_cast<ComboOperator::Options&>(combo.getOptions());
        // What is captured is the list inside the operator, not the local name, so the lambda
        // stays valid after showProperties returns, for as long as the operator lives. The
        // controller stores it and calls it again whenever the list broadcasts.
        auto read = [&options]
        {
            // The order must follow the list's own indices, because ComboValueController uses the
            // position of each text as its item id and stores that id in "value". With the options
            // "A", "B" and "C", choosing "C" stores 2.
            std::vector<juce::String> texts;
            for (int i = 0; i < options.size(); ++i)
                texts.push_back(options.at(i));
            return texts;
        };
        // The list goes in twice: as the broadcaster to listen to and, through read, as the source
        // of the texts. The controller knows it only as a Broadcaster and could not read the
        // options from it.
        parameters->addProperty(std::make_unique<DropDownProperty>(
            "Value", labelled,
            std::make_unique<ComboValueController>(editor.getPatch(), combo.getId(), options, read,
                                                   editor.getActionHandler(),
                                                   editor.getAttributeSubscriptions()),
            component::makeMappableRoundedDropDown(valueTag(combo, "value"), editor.getLocalMappings(),
                                                   editor.getShortcuts())));

        addRows(*addGroup("Style"), {
                                        {Kind::heading, "Border", 5},
                                        {Kind::colour, "Border Colour", 3, "borderColour"},
                                        {Kind::decimal, "Border Width", 3, "borderWidth"},
                                        {Kind::decimal, "Radius", 3, "radius"},
                                        {Kind::colour, "Bkgrnd Colour", 3, "backgroundColour"},
                                        {Kind::heading, "Text", 5},
                                        {Kind::colour, "Text Colour", 3, "fontColour"},
                                        {Kind::choice, "Style", 3, "fontStyle", 0.0, "", fontStyles()},
                                        {Kind::decimal, "Size", 3, "fontSize", 0.01, " pt"},
                                    });
    }

private:
    ComboOperator& combo;
};

// Op is the operator type that the sheet is built for. The lambda holds style by reference and
// moves it into the sheet, so it has to run before this function returns and no more than once: a
// second call would find an empty table and build a sheet without style rows.
template <typename Op>
std::unique_ptr<ModuleProperties> makeRotaryKind(Operator& op, PropertiesDisplay& display,
                                                 ModuleSheetEditor& editor, std::vector<StyleRow> style)
{
    return makeSheetOrBasic<Op>(
        op, display, editor,
        [&style](Op& typed, PropertiesDisplay& d, ModuleSheetEditor& e)
        { return std::make_unique<BaseRotaryProperties>(d, e, typed, std::move(style)); });
}

// Works as makeRotaryKind does, with the same rule that the lambda runs once and before the
// return, but builds the on/off sheet.
template <typename Op>
std::unique_ptr<ModuleProperties> makeTwoStateKind(Operator& op, PropertiesDisplay& display,
                                                   ModuleSheetEditor& editor, std::vector<StyleRow> style)
{
    return makeSheetOrBasic<Op>(
        op, display, editor,
        [&style](Op& typed, PropertiesDisplay& d, ModuleSheetEditor& e)
        { return std::make_unique<TwoStateProperties>(d, e, typed, std::move(style)); });
}
} // namespace

// Asks for BaseRotaryOperator, while the slider and the number box name their own operator types.
// The sheet class is the same for all three; only the type and the style table differ.
std::unique_ptr<ModuleProperties> makeRotaryProperties(Operator& op, PropertiesDisplay& display,
                                                       ModuleSheetEditor& editor)
{
    return makeRotaryKind<BaseRotaryOperator>(op, display, editor, rotaryStyle());
}

std::unique_ptr<ModuleProperties> makeSliderProperties(Operator& op, PropertiesDisplay& display,
                                                       ModuleSheetEditor& editor)
{
    return makeRotaryKind<SliderOperator>(op, display, editor, sliderStyle());
}

std::unique_ptr<ModuleProperties> makeNumericValueProperties(Operator& op, PropertiesDisplay& display,
                                                             ModuleSheetEditor& editor)
{
    return makeRotaryKind<NumericValueOperator>(op, display, editor, numericValueStyle());
}

// No table is passed, because XyPad1Properties writes its style rows inside showProperties; the
// operator type and the sheet class are all that the helper needs.
std::unique_ptr<ModuleProperties> makeXyPad1Properties(Operator& op, PropertiesDisplay& display,
                                                       ModuleSheetEditor& editor)
{
    return makeTypedSheetOrBasic<XyPad1Operator, XyPad1Properties>(op, display, editor);
}

// Shares its sheet class with the toggle button, so the table is what sets the two apart. The
// compiler cannot tell the tables from each other: each must name attributes that its own operator
// has.
std::unique_ptr<ModuleProperties> makeCheckboxProperties(Operator& op, PropertiesDisplay& display,
                                                         ModuleSheetEditor& editor)
{
    return makeTwoStateKind<CheckboxOperator>(op, display, editor, checkboxStyle());
}

std::unique_ptr<ModuleProperties> makeToggleButtonProperties(Operator& op, PropertiesDisplay& display,
                                                             ModuleSheetEditor& editor)
{
    return makeTwoStateKind<ToggleButtonOperator>(op, display, editor, toggleButtonStyle());
}

std::unique_ptr<ModuleProperties> makeSignalButtonProperties(Operator& op, PropertiesDisplay& display,
                                                             ModuleSheetEditor& editor)
{
    return makeTypedSheetOrBasic<SignalButtonOperator, SignalButtonProperties>(op, display, editor);
}

// The operator type comes first and the sheet class second. ComboProperties takes its operator by
// that exact type because it reads getOptions from it.
std::unique_ptr<ModuleProperties> makeComboProperties(Operator& op, PropertiesDisplay& display,
                                                      ModuleSheetEditor& editor)
{
    return makeTypedSheetOrBasic<ComboOperator, ComboProperties>(op, display, editor);
}
