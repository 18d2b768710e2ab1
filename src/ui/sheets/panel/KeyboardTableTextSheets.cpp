/*
 * Builds the property sheets for the keyboard, the numeric and boolean tables and the four free
 * texts. Each maker at the end checks the operator's type through a shared helper and returns a
 * sheet that is still empty; a later showProperties() call adds the groups from top to bottom, so
 * the order of calls in it is the order on screen. Rows with special needs get a controller of
 * their own, while plain look rows are listed as StyleRow entries and handed to
 * PanelSheet::addRows. Both routes find their attributes by patch, operator id and attribute name.
 */
#include "ui/sheets/panel/PanelSheets.h"

#include "foundation/text/LexicalConverters.h"
#include "operators/panel/DecorationOperators.h"
#include "operators/panel/MidiKeyboardOperator.h"
#include "operators/panel/TableOperator.h"
#include "patch/Patch.h"
#include "patch/operators/Operator.h"
#include "ui/sheets/modules/ModuleSheetEditor.h"
#include "ui/sheets/modules/SheetOrBasic.h"
#include "ui/sheets/panel/PanelSheet.h"
#include "ui/sheets/panel/PanelValueControllers.h"
#include "widgets/controls/StyledTextEditor.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/properties/ChoiceControllers.h"
#include "widgets/properties/HorizontalSliderProperty.h"
#include "widgets/properties/SliderController.h"
#include "widgets/properties/SpinnerControllers.h"
#include "widgets/properties/SpinnerProperty.h"
#include "widgets/properties/TextProperty.h"

namespace
{
using Kind = StyleRow::Kind;

class MidiKeyboardProperties : public PanelSheet
{
public:
    using PanelSheet::PanelSheet;

    void showProperties() override
    {
        addCommonRows();
        addPanelGroup();

        auto& editor = getModuleEditor();
        const OperatorAttributeAccessorFactory accessors(editor.getPatch(), getOperator().getId());
        // Both output controllers share this asynchronous notification, whereas rows made by
        // addRows have their edits heard at once. Moving a row from one route to the other changes
        // when listeners hear the edit.
        const AsyncNotification async(editor.getAttributeSubscriptions());
        auto* output = addGroup("Output");
        // The keyboard's own slider: not a mapping target.
        output->addProperty(std::make_unique<HorizontalSliderProperty>(
            "Velocity", labelled,
            std::make_unique<SliderController<CnAttrInt>>(accessors.create<CnAttrInt>("velocity"), async,
                                                          editor.getActionHandler()),
            component::makeFlatSlider(lexical::integer(), -1)));
        output->addProperty(std::make_unique<SpinnerProperty>(
            "Channel", labelled,
            std::make_unique<SpinnerController<CnAttrInt>>(accessors.create<CnAttrInt>("channel"), async,
                                                           editor.getActionHandler(), juce::String(), 1.0),
            component::makeStandardSpinner()));

        // StyleRow is filled by position, so a choice row has to spell out the unused interval 0.0
        // and the empty suffix to reach its items; the other rows stop after the attribute name
        // and take the defaults. The 1 in each row is the value of `labelled`.
        addRows(*addGroup("Style"),
                {
                    {Kind::choice, "Orientation", 1, "orientation", 0.0, "", orientations()},
                    {Kind::integer, "Low Note", 1, "lowNote"},
                    {Kind::integer, "Num Notes", 1, "numNotes"},
                    {Kind::opaqueColour, "Edge Colour", 1, "edgeColour"},
                    {Kind::opaqueColour, "White Key Colour", 1, "whiteKeyColour"},
                    {Kind::opaqueColour, "Black Key Colour", 1, "blackKeyColour"},
                    {Kind::opaqueColour, "Highlight Colour", 1, "highlightColour"},
                });
    }
};

// One sheet for numeric and boolean tables: isNumeric() is asked while showing and decides whether
// there is a "Range" group and which two rows follow "Show Ruler".
class TableProperties : public PanelSheet
{
public:
    // Keeps the operator under its own type as well, since the base takes it as a plain Operator.
    // The reference does not own the table, which has to outlive the sheet.
    TableProperties(PropertiesDisplay& display, ModuleSheetEditor& editor, TableOperator& op)
        : PanelSheet(display, editor, op), table(op)
    {
    }

    // Upper limit of the "Size" row, handed to its ArraySizeController.
    static constexpr int maximumSize = 1024;

    void showProperties() override
    {
        addCommonRows();
        // Has to run before addPanelGroup(), because the argument rows stand above "Panel".
        addDefaultArgProps(table, *this, getModuleEditor());
        addPanelGroup();

        auto& editor = getModuleEditor();
        const OperatorAttributeAccessorFactory accessors(editor.getPatch(), table.getId());
        // Made before the range group so that "Range" lands below "Parameters", although the
        // parameter rows are added only afterwards. The pointer therefore has to stay valid while
        // addRangeGroup adds to the same display.
        auto* parameters = addGroup("Parameters");
        if (table.isNumeric())
            addRangeGroup("Range", *this, "range", false);

        parameters->addProperty(std::make_unique<TextProperty>(
            "View Group", labelled,
            std::make_unique<TextAttributeController>(accessors.create<AttrString>("group"),
                                                      editor.getActionHandler()),
            std::unique_ptr<juce::TextEditor>(makeStyledTextEditor()), TextProperty::Access::editable));
        // The row shows a length but is bound to the "buffer" attribute, so its controller takes
        // the patch, the id and a limit where the neighbouring rows take a plain attribute
        // accessor.
        parameters->addProperty(std::make_unique<SpinnerProperty>(
            "Size", labelled,
            std::make_unique<ArraySizeController>(editor.getPatch(), table.getId(), "buffer", maximumSize,
                                                  editor.getActionHandler(),
                                                  editor.getAttributeSubscriptions()),
            component::makeStandardSpinner()));
        // The choices are given by position with no values beside them, so their order has to
        // match the enumeration behind "wrapping".
        parameters->addProperty(std::make_unique<DropDownProperty>(
            "Wrapping", labelled,
            std::make_unique<DropDownController>(accessors.create<AttrEnum>("wrapping"),
                                                 juce::StringArray{"None", "Repeat", "Reflect", "Clamp"},
                                                 AsyncNotification(editor.getAttributeSubscriptions()),
                                                 editor.getActionHandler()),
            component::makeRoundedDropDown()));

        // Either kind of table ends with nine rows: the ruler check box, two rows that depend on
        // the kind, and the six shared colours.
        std::vector<StyleRow> style{{Kind::check, "Show Ruler", 1, "showRuler"}};
        if (table.isNumeric())
        {
            style.push_back({Kind::colour, "Fill Colour", 1, "fillColour"});
            // An item's position is the stored value: Bar is 0, Lollipop 1 and Cell 2. A new type
            // belongs at the end, or existing patches would show another one.
            style.push_back({Kind::choice, "Type", 1, "type", 0.0, "", {"Bar", "Lollipop", "Cell"}});
        }
        else
        {
            // A boolean table keeps its on colour in "fillColour", the attribute a numeric table
            // shows as "Fill Colour"; the off colour has its own attribute.
            style.push_back({Kind::colour, "On Colour", 1, "fillColour"});
            style.push_back({Kind::colour, "Off Colour", 1, "triggerOffColour"});
        }
        // std::pair deduces both members as const char*, so literals of different lengths still
        // share one type, which the braced list needs. StyleRow stores the bare pointers, which is
        // fine for literals because they last for the whole program.
        for (auto [label, name] :
             {std::pair{"Ruler Colour", "rulerColour"}, std::pair{"Border Colour", "borderColour"},
              std::pair{"Edge Colour", "edgeColour"}, std::pair{"Odd Colour", "oddColour"},
              std::pair{"Even Colour", "evenColour"}, std::pair{"Highlight Colour", "highlightColour"}})
            style.push_back({Kind::colour, label, 1, name});
        addRows(*addGroup("Style"), style);
    }

private:
    TableOperator& table;
};

/** The free texts and labels: the graph forms have no "Panel"; a label is one line and has "Justification".
 */
class TextProperties : public PanelSheet
{
public:
    // Folds two independent choices into one value: graph or panel decides on the "Panel" group,
    // text or label on line mode and justification. A value added here has to be added to the
    // tests in showProperties() too, or it is shown like graphText.
    enum class Form
    {
        graphText,
        panelText,
        graphLabel,
        panelLabel
    };

    TextProperties(PropertiesDisplay& display, ModuleSheetEditor& editor, Operator& op, Form form)
        : PanelSheet(display, editor, op), form(form)
    {
    }

    // For example, graphLabel skips the "Panel" group and takes the label rows, while panelText
    // gets the group and the text rows.
    void showProperties() override
    {
        addCommonRows();
        if (form == Form::panelText || form == Form::panelLabel)
            addPanelGroup();
        if (form == Form::graphLabel || form == Form::panelLabel)
            addLabelStyleRows();
        else
            addTextStyleRows();
    }

private:
    void addTextStyleRows() { addStyleRows(TextProperty::Mode::multiLine, false); }
    void addLabelStyleRows() { addStyleRows(TextProperty::Mode::singleLine, true); }

    // Makes the "Text" row by hand, because a StyleRow cannot carry a line mode, and leaves the
    // rest to addRows. A text gets four rows, "Text", "Size", "Style" and "Font Colour"; a label
    // gets five, with "Justification" in third place.
    void addStyleRows(TextProperty::Mode mode, bool withJustification)
    {
        auto& editor = getModuleEditor();
        const OperatorAttributeAccessorFactory accessors(editor.getPatch(), getOperator().getId());
        auto* style = addGroup("Style");
        style->addProperty(std::make_unique<TextProperty>(
            "Text", labelled,
            std::make_unique<TextAttributeController>(accessors.create<AttrString>("text"),
                                                      editor.getActionHandler()),
            std::unique_ptr<juce::TextEditor>(makeStyledTextEditor()), TextProperty::Access::editable, mode));

        // Collected in a vector first so that the optional row can go in the middle; addRows keeps
        // this order.
        std::vector<StyleRow> rows{{Kind::decimal, "Size", 1, "fontSize", 0.01, " pt"}};
        if (withJustification)
            rows.push_back({Kind::choice, "Justification", 1, "justification", 0.0, "", justifications()});
        rows.push_back({Kind::choice, "Style", 1, "fontStyle", 0.0, "", fontStyles()});
        rows.push_back({Kind::colour, "Font Colour", 1, "textColour"});
        addRows(*style, rows);
    }

    // Set once by the maker, so showing the sheet again gives the same groups.
    const Form form;
};

// Uses makeSheetOrBasic with a lambda because TextProperties needs the form as a fourth
// constructor argument, which makeTypedSheetOrBasic has no place for. The form is captured by
// value, so the lambda does not depend on this call's parameters.
template <typename Op>
std::unique_ptr<ModuleProperties> makeText(Operator& op, PropertiesDisplay& display,
                                           ModuleSheetEditor& editor, TextProperties::Form form)
{
    return makeSheetOrBasic<Op>(op, display, editor,
                                [form](Op& typed, PropertiesDisplay& d, ModuleSheetEditor& e)
                                { return std::make_unique<TextProperties>(d, e, typed, form); });
}
} // namespace

std::unique_ptr<ModuleProperties> makeMidiKeyboardProperties(Operator& op, PropertiesDisplay& display,
                                                             ModuleSheetEditor& editor)
{
    return makeTypedSheetOrBasic<MidiKeyboardOperator, MidiKeyboardProperties>(op, display, editor);
}

// Takes both tables, since the type check is against TableOperator and the split by kind is left
// to the sheet.
std::unique_ptr<ModuleProperties> makeTableProperties(Operator& op, PropertiesDisplay& display,
                                                      ModuleSheetEditor& editor)
{
    return makeTypedSheetOrBasic<TableOperator, TableProperties>(op, display, editor);
}

// In this and the next three makers the operator type and the form have to agree: the type decides
// whether the operator is accepted, the form alone decides which rows it gets.
std::unique_ptr<ModuleProperties> makeGraphTextProperties(Operator& op, PropertiesDisplay& display,
                                                          ModuleSheetEditor& editor)
{
    return makeText<GraphMultiLineText>(op, display, editor, TextProperties::Form::graphText);
}

std::unique_ptr<ModuleProperties> makePanelTextProperties(Operator& op, PropertiesDisplay& display,
                                                          ModuleSheetEditor& editor)
{
    return makeText<PanelMultiLineText>(op, display, editor, TextProperties::Form::panelText);
}

std::unique_ptr<ModuleProperties> makeGraphLabelProperties(Operator& op, PropertiesDisplay& display,
                                                           ModuleSheetEditor& editor)
{
    return makeText<GraphSingleLineText>(op, display, editor, TextProperties::Form::graphLabel);
}

std::unique_ptr<ModuleProperties> makePanelLabelProperties(Operator& op, PropertiesDisplay& display,
                                                           ModuleSheetEditor& editor)
{
    return makeText<PanelSingleLineText>(op, display, editor, TextProperties::Form::panelLabel);
}
