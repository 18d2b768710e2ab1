#pragma once

#include "foundation/memory/MemoryPool.h"
#include "foundation/logging/PrintBuffer.h"
#include "patch/Operator.h"
#include "values/heap/Heap.h"
#include "values/heap/ObjectFactory.h"

#include <atomic>
#include <string>
#include <vector>

namespace testsupport
{

/** The pool, value heap, value factory and console every operator is built with; the console is on while it
 * lives. */
struct OperatorEngine
{
    OperatorEngine() : pool(4 << 20), heap(pool), factory(heap), console(1 << 16)
    {
        console.setEnabled(true);
        common.pool = &pool;
        common.factory = &factory;
        common.console = &console;
        common.argumentsPending = &argumentsPending;
    }

    ~OperatorEngine() { console.setEnabled(false); }

    OperatorEngine(const OperatorEngine&) = delete;
    OperatorEngine& operator=(const OperatorEngine&) = delete;

    /** The texts the console received since the last call. */
    std::vector<std::string> consoleTexts()
    {
        std::vector<std::string> texts;

        for (auto& message : console.readAll())
            texts.push_back(message.second);

        return texts;
    }

    rt::MemoryPool pool;
    vm::Heap heap;
    vm::ObjectFactory factory;
    PrintBuffer console;
    std::atomic<std::int32_t> argumentsPending{0};
    CommonOpObjs common;
};

} // namespace testsupport
