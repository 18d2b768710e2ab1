#pragma once

#include "foundation/logging/PrintBuffer.h"
#include "foundation/memory/MemoryPool.h"
#include "patch/Patch.h"
#include "patch/TestPatch.h"
#include "patch/operators/Operator.h"
#include "patch/operators/OperatorFactory.h"
#include "patch/operators/OperatorList.h"
#include "patch/operators/OperatorSelection.h"
#include "patch/pins/Pins.h"
#include "support/StubContainerOperators.h"
#include "values/attributes/AreaAttribute.h"
#include "values/attributes/PodAttrBase.h"
#include "values/heap/Heap.h"
#include "values/heap/ObjectFactory.h"

#include <atomic>
#include <memory>

namespace testsupport
{

/** Module types the editor-side tests use; any positive type makes a plain operator. */
enum RigTypes
{
    monoSequencerType = 1,
    gridSequencerType = 4,
    arpeggiatorType = 5,
    macroType = 14,
    midiInputType = 22,
    luaType = 49,
    panelType = 52 ///< shows on the panel when its "ShowUiOnPanel" is set
};

/**
    A real patch whose factory makes a bare operator of any type, with data
    inlet 0 and data outlet 0 (a macro
    holding inner operators for the macro type, a panel control for the panel
    type), with the core's operator selection and inspected module over it:
    what the editor's selections and open module are built on.
*/
class PatchRig : public TestPatch
{
public:
    PatchRig()
    {
        openPatch(std::make_unique<BareFactory>(common));
        selection = std::make_unique<OperatorSelection>(*patch);
        inspected = std::make_unique<InspectedModule>(*patch, *selection);
    }

    ~PatchRig() override
    {
        inspected.reset();
        selection.reset();
        patch.reset();
    }

    /** Makes the operator the only selected one, so that it is inspected. */
    void inspect(Operator* op) { selection->setSelection({op->getId()}); }

    void remove(Operator* op) { patch->deleteOperator(op->getId()); }

private:
    using MacroOperator = testsupport::StubMacroOperator;
    using PanelOperator = testsupport::StubPanelOperator;

    struct BareFactory : OperatorFactory
    {
        explicit BareFactory(const CommonOpObjs& c) : common(c) {}

        std::unique_ptr<Operator> createOperator(int id, int serial, operators::TypeId type,
                                                 Operator* parent) override
        {
            if (type == macroType)
                return std::make_unique<MacroOperator>(id, serial, type, parent, common);
            if (type == panelType)
                return std::make_unique<PanelOperator>(id, serial, type, parent, common);
            auto op = std::make_unique<Operator>(id, serial, type, parent, common);
            op->getInlets()->addPin(0, "in", 0, true);
            op->getOutlets()->addPin(0, "out", 0, false);
            return op;
        }

        CommonOpObjs common;
    };

public:
    std::unique_ptr<OperatorSelection> selection;
    std::unique_ptr<InspectedModule> inspected;
};

} // namespace testsupport
