/*
 * Follows the inspected module and the patch's removals, holding a borrowed pointer that changes,
 * with a broadcast, only when another openable operator is inspected or the held one is removed.
 */
#include "patch/operators/OpenModule.h"

#include "patch/operators/Operator.h"
#include "patch/operators/OperatorSelection.h"

namespace ui
{

OpenModule::OpenModule(Patch& p, InspectedModule& i) : patch(p), inspected(i)
{
    patch.addOpCollectionListener(this);
    inspected.addListener(this);
}

OpenModule::~OpenModule()
{
    inspected.removeListener(this);
    patch.removeOpCollectionListener(this);
}

bool OpenModule::isOpenableType(int typeId) noexcept
{
    return typeId >= operators::types::monoStepSequencer && typeId <= operators::types::arpeggiator;
}

void OpenModule::broadcasterChanged(Broadcaster& source)
{
    if (&source != &inspected)
        return;

    auto* op = inspected.getOperator();

    if (op == nullptr || op == module || !isOpenableType((int)op->getType()))
        return;

    module = op;
    broadcast();
}

void OpenModule::operatorRemoved(Operator* op)
{
    if (op == nullptr || op != module)
        return;

    // Cleared before the broadcast, so that a listener calling getModule() gets null and not the
    // operator that is leaving.
    module = nullptr;
    broadcast();
}

} // namespace ui
