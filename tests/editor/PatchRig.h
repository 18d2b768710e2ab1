#pragma once

#include "foundation/MemoryPool.h"
#include "foundation/PrintBuffer.h"
#include "patch/Operator.h"
#include "patch/OperatorFactory.h"
#include "patch/OperatorSelection.h"
#include "patch/Patch.h"
#include "values/Heap.h"
#include "values/ObjectFactory.h"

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
    luaType = 49
};

/**
    A real patch whose factory makes a bare operator of any type, with the
    core's operator selection and inspected module over it: what the editor's
    selections and open module are built on.
*/
class PatchRig
{
public:
    PatchRig()
    {
        common.pool = &pool;
        common.factory = &values;
        common.console = &console;
        common.argumentsPending = &argumentsPending;
        factory = std::make_unique<BareFactory>(common);
        patch = std::make_unique<Patch>(nullptr, nullptr);
        patch->setFactory(factory.get());
        selection = std::make_unique<OperatorSelection>(*patch);
        inspected = std::make_unique<InspectedModule>(*patch, *selection);
    }

    virtual ~PatchRig()
    {
        inspected.reset();
        selection.reset();
        patch.reset();
    }

    Operator* add(operators::TypeId type)
    {
        return patch->createOperator(patch->nextFreeId(), patch->nextSerial(), type, 0, -1, 0, 0, nullptr);
    }

    /** Makes the operator the only selected one, so that it is inspected. */
    void inspect(Operator* op) { selection->setSelection({op->getId()}); }

    void remove(Operator* op) { patch->deleteOperator(op->getId()); }

private:
    struct BareFactory : OperatorFactory
    {
        explicit BareFactory(const CommonOpObjs& c) : common(c) {}

        std::unique_ptr<Operator> createOperator(int id, int serial, operators::TypeId type,
                                                 Operator* parent) override
        {
            return std::make_unique<Operator>(id, serial, type, parent, common);
        }

        CommonOpObjs common;
    };

    rt::MemoryPool pool{1024 * 1024};
    vm::Heap heap{pool};
    vm::ObjectFactory values{heap};
    PrintBuffer console{1024};
    std::atomic<std::int32_t> argumentsPending{0};
    CommonOpObjs common;
    std::unique_ptr<BareFactory> factory;

public:
    std::unique_ptr<Patch> patch;
    std::unique_ptr<OperatorSelection> selection;
    std::unique_ptr<InspectedModule> inspected;
};

} // namespace testsupport
