/*
 * Builds the sheets for the grid, the rectangles, the LED and the data module. Each maker passes
 * the operator through a type check and returns a sheet whose rows appear only when
 * showProperties() is called. The sheets start with the common rows, add the "Panel" group where
 * the control sits on the panel, and then make their own rows one by one, mostly through the row
 * factory that PanelSheet binds to the operator.
 */
#include "ui/sheets/panel/PanelSheets.h"

#include "operators/panel/ConstantTypeOperator.h"
#include "operators/panel/DecorationOperators.h"
#include "operators/panel/GridOperator.h"
#include "patch/Patch.h"
#include "patch/operators/Operator.h"
#include "ui/sheets/modules/ModuleSheetEditor.h"
#include "ui/sheets/modules/SheetOrBasic.h"
#include "ui/sheets/panel/PanelSheet.h"
#include "ui/sheets/panel/PanelValueControllers.h"
#include "widgets/controls/StyledTextEditor.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/properties/ChoiceControllers.h"
#include "widgets/properties/ColourSwatchProperty.h"
#include "widgets/properties/ReturnCommitsTextProperty.h"
#include "widgets/properties/SpinnerProperty.h"
#include "widgets/properties/TextProperty.h"

namespace
{
// "Rows" and "Columns" go through a controller of their own that is told which dimension to edit,
// while the three colours are plain attributes.
class GridProperties : public PanelSheet
{
public:
    using PanelSheet::PanelSheet;

    void showProperties() override
    {
        addCommonRows();
        addPanelGroup();

        auto& editor = getModuleEditor();
        auto* parameters = addGroup("Parameters");
        // Indexed by the enumerator's value, so the texts have to stay in the order of Dimension:
        // rows picks labels[0] and columns labels[1].
        static const char* const labels[] = {"Rows", "Columns"};
        for (auto dimension :
             {BitsetDimensionController::Dimension::rows, BitsetDimensionController::Dimension::columns})
            parameters->addProperty(std::make_unique<SpinnerProperty>(
                labels[static_cast<int>(dimension)], labelled,
                std::make_unique<BitsetDimensionController>(editor.getPatch(), getOperator().getId(),
                                                            dimension, editor.getActionHandler(),
                                                            editor.getAttributeSubscriptions()),
                component::makeStandardSpinner()));

        // Despite its name this is the factory that makes property rows; it has nothing to do with
        // the grid's rows.
        const auto rows = makeFactory();
        auto* style = addGroup("Style");
        style->addProperty(rows.makeColourSwatch("Border Colour", labelled, "borderColour"));
        style->addProperty(rows.makeColourSwatch("Bkgrnd Colour", labelled, "backgroundColour"));
        style->addProperty(rows.makeColourSwatch("Node Colour", labelled, "nodeColour"));
    }
};

// Serves the graph and the panel rectangle, which share the class UiRect and are told apart here
// only by their type id.
class UiRectProperties : public PanelSheet
{
public:
    using PanelSheet::PanelSheet;

    void showProperties() override
    {
        addCommonRows();
        // A graph rectangle is drawn inside its module and never sits on the panel.
        if (getOperator().getType() == UiRect::panelTypeId)
            addPanelGroup();

        const auto rows = makeFactory();
        auto* style = addGroup("Style");
        // The empty braces stand where PanelSheet::addRows passes a row's interval.
        style->addProperty(rows.makeDoubleSpinner("Radius", labelled, "radius", {}));
        // The indented rows belong to the check box above them, which is what tells the two
        // "Colour" rows apart: the first edits "fillColour", the second "strokeColour". They are
        // added whether or not the box is ticked.
        addCheckBox(*style, "Fill", labelled, "fill");
        style->addProperty(rows.makeColourSwatch("Colour", indented, "fillColour"));
        addCheckBox(*style, "Stroke", labelled, "stroke");
        style->addProperty(rows.makeColourSwatch("Colour", indented, "strokeColour"));
        style->addProperty(rows.makeDoubleSpinner("Width", indented, "strokeWidth", {}));
    }
};

// All five look rows are added in any state of the LED, so both the off and the on colour can be
// edited at any time.
class LedProperties : public PanelSheet
{
public:
    using PanelSheet::PanelSheet;

    void showProperties() override
    {
        addCommonRows();
        addPanelGroup();

        const auto rows = makeFactory();
        auto* style = addGroup("Style");
        style->addProperty(rows.makeDoubleSpinner("Radius", labelled, "radius", {}));
        style->addProperty(rows.makeColourSwatch("Border Colour", labelled, "borderColour"));
        style->addProperty(rows.makeDoubleSpinner("Border Width", labelled, "borderWidth", {}));
        style->addProperty(rows.makeColourSwatch("Off Colour", labelled, "offColour"));
        style->addProperty(rows.makeColourSwatch("On Colour", labelled, "onColour"));
    }
};

// The data module's sheet: it leaves out addPanelGroup(), so "Parameters" follows directly after
// the common groups.
class ConstantTypeProperties : public PanelSheet
{
public:
    using PanelSheet::PanelSheet;

    void showProperties() override
    {
        addCommonRows();

        auto& editor = getModuleEditor();
        const auto id = getOperator().getId();
        parameters = addGroup("Parameters");
        // Takes two accessors for the same operator, one for the "value" text and one for its
        // signal, so a commit can reach both. A plain TextAttributeController, as other text rows
        // use, has only the first.
        auto controller = std::make_unique<SignallingTextAttributeController>(
            OperatorAttributeAccessorFactory(editor.getPatch(), id).create<AttrString>("value"),
            makeSignalAccessor(editor.getPatch(), id), editor.getActionHandler());
        // Held under its concrete type because the Return setting below belongs to this class.
        // Once it is moved into the group, `row` is null and must not be used.
        auto row = std::make_unique<ReturnCommitsTextProperty>(
            "Value", labelled, std::move(controller),
            std::unique_ptr<juce::TextEditor>(makeStyledTextEditor()), TextProperty::Access::editable,
            TextProperty::Mode::multiLine);
        // The field is multi-line so that long text can wrap, yet Return must not insert a line
        // break, since it commits the value.
        row->setReturnKeyStartsNewLine(false);
        parameters->addProperty(std::move(row));
    }

private:
    PropertiesDisplay::Group* parameters = nullptr;
};
} // namespace

std::unique_ptr<ModuleProperties> makeGridProperties(Operator& op, PropertiesDisplay& display,
                                                     ModuleSheetEditor& editor)
{
    return makeTypedSheetOrBasic<GridOperator, GridProperties>(op, display, editor);
}

// Both rectangles pass this check because it looks at the class UiRect and not at the type id;
// showProperties() makes that distinction later.
std::unique_ptr<ModuleProperties> makeUiRectProperties(Operator& op, PropertiesDisplay& display,
                                                       ModuleSheetEditor& editor)
{
    return makeTypedSheetOrBasic<UiRect, UiRectProperties>(op, display, editor);
}

std::unique_ptr<ModuleProperties> makeLedProperties(Operator& op, PropertiesDisplay& display,
                                                    ModuleSheetEditor& editor)
{
    return makeTypedSheetOrBasic<LedModule, LedProperties>(op, display, editor);
}

// An operator that is not a ConstantTypeOperator gets the basic sheet, so the caller can use the
// result in the same way for either.
std::unique_ptr<ModuleProperties> makeConstantTypeProperties(Operator& op, PropertiesDisplay& display,
                                                             ModuleSheetEditor& editor)
{
    return makeTypedSheetOrBasic<ConstantTypeOperator, ConstantTypeProperties>(op, display, editor);
}
