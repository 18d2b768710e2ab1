#pragma once

#include "foundation/logging/PrintBuffer.h"
#include "foundation/memory/MemoryPool.h"
#include "patch/operators/Operator.h"
#include "patch/operators/OperatorFactoryImpl.h"
#include "values/heap/Heap.h"
#include "values/heap/ObjectFactory.h"

#include <atomic>
#include <random>
#include <string>
#include <vector>

namespace testsupport
{

/** The pool, value heap, value factory and console every operator is built with; the console is on while it
 * lives. */
struct OperatorEngine
{
    explicit OperatorEngine(int poolBytes = 4 << 20)
        : pool(poolBytes), heap(pool), factory(heap), console(1 << 16)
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

    /** The factory's services with this engine's real-time parts and the given generator; the rest null. */
    OperatorServices services(std::mt19937& random)
    {
        OperatorServices result;
        result.realTime.pool = &pool;
        result.realTime.values = &factory;
        result.realTime.console = &console;
        result.realTime.argumentsPending = &argumentsPending;
        result.realTime.random = &random;
        return result;
    }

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
