/*
 * Edits the number of inlets of a tuple operator together with the default texts of its arguments.
 * TupleInletsController turns a new count into one undoable compound, which also empties the
 * defaults of the inlets that go away. The sheet watches the count attribute and rebuilds one text
 * row per inlet when it changes, so the rows follow the attribute and not the spinner.
 */
#include "ui/sheets/structure/MakeTupleProperties.h"

#include "foundation/undo/ActionHandler.h"
#include "foundation/undo/CompoundAction.h"
#include "patch/Patch.h"
#include "patch/operators/Operator.h"
#include "patch/pins/Arguments.h"
#include "ui/sheets/modules/GeneralRows.h"
#include "ui/sheets/modules/ModuleProperties.h"
#include "ui/sheets/modules/ModuleSheetEditor.h"
#include "ui/sheets/modules/Reachable.h"
#include "values/actions/SetValueAction.h"
#include "values/attributes/AttributeRelay.h"
#include "values/attributes/OperatorAttributeAccessorFactory.h"
#include "values/attributes/TypedAttributes.h"
#include "widgets/controls/StyledTextEditor.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/properties/ChoiceControllers.h"
#include "widgets/properties/SpinnerProperty.h"
#include "widgets/properties/TextProperty.h"

#include <typeinfo>

// The base class is initialised before the members, so it gets its own copy of the shared pointer
// and only then is the parameter moved from.
TupleInletsController::TupleInletsController(ActionHandler& handlerToUse, Patch& patchToUse, int id,
                                             std::set<int> ignored, int firstVariable,
                                             std::shared_ptr<Accessor<CnAttrInt>> access)
    : NumPinsSpinnerController(handlerToUse, patchToUse, id, pinrows::inlets, std::move(ignored),
                               firstVariable, access),
      handler(handlerToUse), patch(patchToUse), operatorId(id), accessor(std::move(access))
{
}

// Looks the operator up by id on each edit and does nothing if it or its count can no longer be
// found.
void TupleInletsController::setValue(double x)
{
    auto* op = patch.findOperator(operatorId);
    if (op == nullptr || !sheetrows::isReachable(*accessor))
        return;

    const int current = accessor->get()->getValue();
    // The cast drops the fraction, so 3.9 asks for 3 inlets. An unchanged count returns early and
    // leaves no empty step in the undo history.
    const int wanted = (int)x;
    if (wanted == current)
        return;

    auto compound = std::make_shared<CompoundAction>();
    compound->add(attribute::SetValueAction<CnAttrInt>::make(current, wanted, accessor));

    const auto& arguments = op->getArguments();
    const OperatorAttributeAccessorFactory accessors(patch, operatorId);
    // Runs only when the count shrinks: going from 5 to 3 visits inlets 3 and 4, while going from
    // 3 to 5 visits none.
    for (int inlet = wanted; inlet < current; ++inlet)
    {
        if (!arguments.hasArgument(inlet))
            continue;
        const auto text = arguments.getArgumentText(inlet);
        // An inlet whose default is already empty needs no action. For the others the old text
        // goes into the action, so that undoing the step brings it back with the inlet.
        if (text.isNotEmpty())
            compound->add(attribute::SetValueAction<AttrString>::make(
                text, {}, accessors.create<AttrString>(arguments.getArgumentName(inlet))));
    }

    handler.performAction(compound, true);
}

namespace
{
class MakeTupleProperties : public ModuleProperties, private AttributeRelay::Listener
{
public:
    MakeTupleProperties(PropertiesDisplay& display, ModuleSheetEditor& editor, Operator& op,
                        const juce::String& helpText, std::set<int> ignored, int firstVariable)
        : ModuleProperties(display, editor, op), helpText(helpText), ignored(std::move(ignored)),
          firstVariable(firstVariable), numInlets(findCount(op))
    {
    }

    // The order at the end matters: updateArgProps fills argumentDefaults without a null check, so
    // the group is made first, and the count is watched only after that.
    void showProperties() override
    {
        auto& editor = getModuleEditor();
        auto& op = getOperator();
        addGeneralRows(getGeneralGroup(), op, editor);
        addEventRows(getEventsGroup(), op, editor);
        addHelpTextRow(getReferenceGroup(), helpText);

        auto accessor =
            OperatorAttributeAccessorFactory(editor.getPatch(), op.getId()).create<CnAttrInt>("numInlets");
        addGroup("Inlets")->addProperty(std::make_unique<SpinnerProperty>(
            "Num Inlets", PropertyEditor::hasLabel,
            std::make_unique<TupleInletsController>(editor.getActionHandler(), editor.getPatch(), op.getId(),
                                                    ignored, firstVariable, std::move(accessor)),
            component::makeStandardSpinner()));

        argumentDefaults = addGroup("Argument Defaults");
        updateArgProps();
        relay.add(numInlets);
    }

private:
    // A missing attribute and one of another type both give null from the cast, so either makes
    // the constructor throw instead of leaving the sheet with an invalid reference.
    static CnAttrInt& findCount(Operator& op)
    {
        auto* count = dynamic_cast<CnAttrInt*>(op.findPersistable("numInlets"));
        if (count == nullptr)
            throw std::bad_cast();
        return *count;
    }

    void updateArgProps()
    {
        auto& editor = getModuleEditor();
        const OperatorAttributeAccessorFactory accessors(editor.getPatch(), getOperator().getId());
        // The rows are made afresh each time, so the old ones have to go first or they would
        // appear twice. A count of 3 gives rows 0, 1 and 2 over Arg0, Arg1 and Arg2; a count of 0
        // leaves the group empty.
        argumentDefaults->clear();
        for (int inlet = 0; inlet < numInlets.getValue(); ++inlet)
        {
            const auto name = "Arg" + juce::String(inlet);
            auto row = std::make_unique<TextProperty>(
                juce::String(inlet), PropertyEditor::hasLabel,
                std::make_unique<TextAttributeController>(accessors.create<AttrString>(name),
                                                          editor.getActionHandler()),
                std::unique_ptr<juce::TextEditor>(makeStyledTextEditor()), TextProperty::Access::editable);
            // The id comes from the attribute name, so the editor of a given inlet has the same id
            // after each rebuild.
            row->getTextEditor().setComponentID(name);
            argumentDefaults->addProperty(std::move(row));
        }
    }

    void attributeChanged(PersistableAttribute&) override
    {
        // Must be created before the rebuild, which destroys the text editors and with them any
        // focus they hold. It lives until the end of the method, after the new layout.
        PropertiesDisplay::FocusKeeper keeper(getDisplay());
        updateArgProps();
        getDisplay().updateLayout();
    }

    const juce::String helpText;
    const std::set<int> ignored;
    const int firstVariable;
    // A reference into the operator, which therefore has to outlive any use of it by the sheet.
    CnAttrInt& numInlets;
    PropertiesDisplay::Group* argumentDefaults = nullptr;
    // Declared last so that it is destroyed first, while the members that attributeChanged uses
    // still exist.
    AttributeRelay relay{*this};
};
} // namespace

std::unique_ptr<ModuleProperties> makeMakeTupleProperties(Operator& op, PropertiesDisplay& display,
                                                          ModuleSheetEditor& editor, std::set<int> ignored,
                                                          int firstVariable)
{
    auto helpText = getModuleHelpText(op);
    return std::make_unique<MakeTupleProperties>(display, editor, op, helpText, std::move(ignored),
                                                 firstVariable);
}
