#pragma once

#include "foundation/logging/PrintBuffer.h"
#include "foundation/memory/MemoryPool.h"
#include "patch/Patch.h"
#include "patch/operators/Operator.h"
#include "patch/operators/OperatorFactory.h"
#include "values/heap/Heap.h"
#include "values/heap/ObjectFactory.h"

#include <atomic>
#include <memory>

namespace testsupport
{

/**
    A real patch over the objects every operator is made with: a pool, a heap
    and its value factory, a console and the arguments counter, wired into
    `common`. A rig derives from it, makes its operator factory over `common`
    and hands it to openPatch(); its destructor takes the patch down before
    anything the patch's operators may still use.
*/
class TestPatch
{
public:
    explicit TestPatch(int poolBytes = 1024 * 1024, int consoleSize = 1024)
        : pool(poolBytes), console(consoleSize)
    {
        common.pool = &pool;
        common.factory = &values;
        common.console = &console;
        common.argumentsPending = &argumentsPending;
    }

    virtual ~TestPatch() { patch.reset(); }

    TestPatch(const TestPatch&) = delete;
    TestPatch& operator=(const TestPatch&) = delete;

    /** Adds an operator of the type at the end of its level, with a fresh id and serial. */
    Operator* add(operators::TypeId type, int parentId = 0)
    {
        return patch->createOperator(patch->nextFreeId(), patch->nextSerial(), type, parentId, -1, 0, 0,
                                     nullptr);
    }

protected:
    /** Makes the patch over the factory, which the patch uses from then on. */
    void openPatch(std::unique_ptr<OperatorFactory> operatorFactory)
    {
        factory = std::move(operatorFactory);
        patch = std::make_unique<Patch>(nullptr, nullptr);
        patch->setFactory(factory.get());
    }

    rt::MemoryPool pool;
    vm::Heap heap{pool};
    vm::ObjectFactory values{heap};
    PrintBuffer console;
    std::atomic<std::int32_t> argumentsPending{0};
    CommonOpObjs common;
    std::unique_ptr<OperatorFactory> factory;

public:
    std::unique_ptr<Patch> patch;
};

} // namespace testsupport
