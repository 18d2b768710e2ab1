/*
 * Decides by operator type which actions a module box offers and carries out each one when chosen.
 * planFor only names kinds and indexes into its own list; the perform methods pass the work on to
 * the operator, the box's controller, the layout state, the script dialog or the canvas.
 */
#include "ui/pages/graph/ModuleActions.h"

#include "core/document/UiState.h"
#include "lua/module/LuaScriptOperator.h"
#include "operators/MacroOperator.h"
#include "operators/panel/ConstantTypeOperator.h"
#include "operators/panel/TemplateOperator.h"
#include "operators/panel/UiValueOperator.h"
#include "patch/descriptors/TypeId.h"
#include "patch/generic/NullaryOp.h"
#include "patch/operators/SubComponentFactory.h"
#include "ui/pages/graph/Rack.h"
#include "ui/script/TavLuaEditorDialog.h"

namespace rack::actions
{

// The two indexes must stay inside the action list or be -1. For a constant type operator,
// activate is 0 and sends, while the alternative is 1 and edits.
Plan planFor(int typeId, bool nullary)
{
    namespace types = operators::types;
    switch (typeId)
    {
    case types::monoStepSequencer:
    case types::auxStepSequencer:
    case types::polyStepSequencer:
    case types::gridStepSequencer:
    case types::arpeggiator:
        return {{Kind::viewObject}, 0, -1, false};
    case MacroOperator::typeId:
        return {{Kind::open}, 0, -1, false};
    case LuaScriptOperator::typeId:
        return {{Kind::editScript}, 0, -1, false};
    case TemplateOperator::typeId:
        // Plain activation does nothing here; the sole action, editing, is reached through the
        // alternative one.
        return {{Kind::edit}, -1, 0, true};
    case ConstantTypeOperator::typeId:
        return {{Kind::sendConstant, Kind::edit}, 0, 1, true};
    default:
        // nullary counts only for types without a case above; others get an empty plan with both
        // indexes at -1.
        return nullary ? Plan{{Kind::sendNullary}, 0, -1, false} : Plan{};
    }
}

} // namespace rack::actions

void RackModule::SendNullaryAction::perform()
{
    op.requestSend();
}

void RackModule::SendConstantAction::perform()
{
    op.requestSend();
}

void RackModule::EditAction::perform()
{
    if (auto* controller = box.getController())
        controller->edit();
}

void RackModule::ViewObjectAction::perform()
{
    if (state != nullptr)
        state->showPageBeside(1, 6);
}

void RackModule::OpenLuaScriptAction::perform()
{
    if (editor != nullptr)
        openLuaEditorDialog(operatorId, patch, *editor);
}

void RackModule::OpenMacroAction::perform()
{
    canvas.showLevel(macroId);
}
