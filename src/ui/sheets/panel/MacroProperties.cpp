/*
 * Shows a macro's sheet and keeps its argument rows in step with the macro's inlets. The
 * constructor subscribes to the inlets' broadcaster, showProperties() creates the groups, and each
 * later change rebuilds only the argument rows through updateDefaultArgProps(). The pointer to the
 * argument group links these steps: until it is set, changes are ignored.
 */
#include "ui/sheets/panel/MacroProperties.h"

#include "foundation/text/TextHelpers.h"
#include "operators/MacroOperator.h"
#include "patch/Patch.h"
#include "patch/pins/Pins.h"
#include "ui/sheets/modules/GeneralRows.h"
#include "ui/sheets/modules/ModuleSheetEditor.h"
#include "ui/sheets/modules/SheetOrBasic.h"
#include "ui/sheets/panel/PanelSheets.h"
#include "ui/sheets/panel/PanelValueControllers.h"
#include "values/attributes/TypedAttributes.h"
#include "widgets/controls/StyledTextEditor.h"
#include "widgets/properties/TextProperty.h"

// getInlets() is dereferenced at once, so the macro must already have its inlets. Changes may
// arrive from here on, even before the first showing.
MacroProperties::MacroProperties(PropertiesDisplay& display, ModuleSheetEditor& editor, MacroOperator& macro)
    : PanelSheet(display, editor, macro), macro(macro), inlets(*macro.getInlets())
{
    inlets.addListener(this);
}

// Touches the macro's broadcaster, so the macro must still be alive here.
MacroProperties::~MacroProperties()
{
    inlets.removeListener(this);
}

// Adds the general and event rows itself and does not call addCommonRows(), which would put the
// read-only help text where the macro's editable info row goes.
void MacroProperties::showProperties()
{
    auto& editor = getModuleEditor();
    addGeneralRows(getGeneralGroup(), macro, editor);
    addEventRows(getEventsGroup(), macro, editor);
    addOperatorInfoRow(getReferenceGroup(), editor.getPatch(), macro.getId(), editor.getActionHandler());

    // Has to be assigned before updateDefaultArgProps(), which otherwise returns without making a
    // row.
    argumentDefaults = addGroup("Argument Defaults");
    updateDefaultArgProps();
    addPanelGroup();

    style = addGroup("Style");
    addRows(*style, {
                        {StyleRow::Kind::check, "Fill", labelled, "isFilled"},
                        {StyleRow::Kind::colour, "Fill Colour", labelled, "fillColour"},
                        {StyleRow::Kind::check, "Stroke", labelled, "isStroked"},
                        {StyleRow::Kind::colour, "Stroke Colour", labelled, "strokeColour"},
                        {StyleRow::Kind::integer, "Stroke Thickness", labelled, "strokeThickness"},
                    });
}

// Clears the group and makes every row afresh, so added, removed, moved and renamed inlets need no
// separate handling.
void MacroProperties::updateDefaultArgProps()
{
    if (argumentDefaults == nullptr)
        return;

    argumentDefaults->clear();
    auto& editor = getModuleEditor();
    auto& patch = editor.getPatch();
    for (auto* inlet : macro.getDataInlets())
    {
        // An inlet the patch cannot find gets no row: three data inlets with one not found give
        // two rows.
        auto* found = patch.findOperator(inlet->getId());
        if (found == nullptr)
            continue;
        // dynamic_cast turns a null pointer into null, so a missing "name" and one of another type
        // both end in the empty label text.
        const auto* name = dynamic_cast<AttrString*>(found->findPersistable("name"));
        const auto label = text::toTitleCase(name != nullptr ? name->getValue() : juce::String());
        argumentDefaults->addProperty(std::make_unique<TextProperty>(
            label, labelled,
            std::make_unique<ArgController>(patch, found->getId(), editor.getActionHandler()),
            std::unique_ptr<juce::TextEditor>(makeStyledTextEditor()), TextProperty::Access::editable));
    }
    getDisplay().updateLayout();
}

void MacroProperties::broadcasterChanged(Broadcaster& source)
{
    if (&source == &inlets)
        updateDefaultArgProps();
}

std::unique_ptr<ModuleProperties> makeMacroProperties(Operator& op, PropertiesDisplay& display,
                                                      ModuleSheetEditor& editor)
{
    return makeTypedSheetOrBasic<MacroOperator, MacroProperties>(op, display, editor);
}
