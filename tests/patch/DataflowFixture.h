#pragma once

#include "foundation/memory/MemoryPool.h"
#include "foundation/logging/PrintBuffer.h"
#include "patch/dataflow/CallState.h"
#include "patch/cables/Connection.h"
#include "patch/operators/Operator.h"
#include "patch/cables/Outlet.h"
#include "support/OperatorEngine.h"
#include "values/heap/Heap.h"
#include "values/heap/ObjectFactory.h"

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace dataflowtest
{

/** The operators' engine, with the call state of a tick at the slice's start. */
struct Engine : testsupport::OperatorEngine
{
    static dataflow::CallState tickState()
    {
        return {dataflow::CallState::defaultDepthLimit, dataflow::CallState::defaultCallLimit, false, 0, 0};
    }
};

/**
    A small test operator: one outlet (index 0), records every value it takes
    with its inlet, refuses values while `refuses` is set, throws the pool's
    rt::AllocError while `throws` is set, and sends every accepted value on
    when `forwards` is set.
*/
class Probe : public Operator
{
public:
    Probe(Engine& engine, int id) : Operator(id, id, 1, nullptr, engine.common) { outlet = createOutlet(0); }

    // How a forwarding probe passes a value on: as send() does, or as its last step.
    enum class Passing
    {
        send,
        sendLast,
        sendIntLast,
        sendFloatLast
    };

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override
    {
        received.push_back({inlet, value, state.depth});
        if (throws)
            throw rt::AllocError();
        if (refuses)
            return false;
        if (!forwards)
            return true;

        switch (passing)
        {
        case Passing::sendLast:
            return outlet->sendLast(value, state);
        case Passing::sendIntLast:
            return outlet->sendIntLast(1000 + getId(), state);
        case Passing::sendFloatLast:
            return outlet->sendFloatLast(0.5 + getId(), state);
        case Passing::send:
            break;
        }
        return outlet->send(value, state);
    }

    struct Arrival
    {
        int inlet;
        const vm::Object* value;
        // The call state's depth inside the receive.
        int depth = 0;
    };

    Outlet* outlet = nullptr;
    std::vector<Arrival> received;
    bool refuses = false;
    bool throws = false;
    bool forwards = false;
    Passing passing = Passing::send;
};

/** Runtime records for test cables, owned here; wires them as the engine would. */
class Wiring
{
public:
    Connection& connect(Operator& source, Operator& destination, int inlet, int kind = 0)
    {
        patch::CableId cable(source.getId(), 0, destination.getId(), inlet, kind);
        connections.push_back(std::make_unique<Connection>(cable, &source, &destination));
        bySource[&source].push_back(connections.back().get());
        return *connections.back();
    }

    void install()
    {
        for (auto& [source, list] : bySource)
            source->installConnections({{0, list}});
    }

private:
    std::vector<std::unique_ptr<Connection>> connections;
    std::map<Operator*, std::vector<Connection*>> bySource;
};

/** Takes every block the pool can give, largest first, so that the next allocation fails; gives them all back
 * when it goes. */
class ExhaustedPool
{
public:
    explicit ExhaustedPool(rt::MemoryPool& poolToFill) : pool(poolToFill)
    {
        for (int size = 1 << 20; size >= 8; size /= 2)
            try
            {
                for (;;)
                    taken.push_back(pool.allocate(size));
            }
            catch (const rt::AllocError&)
            {
            }
    }

    ~ExhaustedPool()
    {
        for (auto* block : taken)
            pool.deallocate(block);
    }

    ExhaustedPool(const ExhaustedPool&) = delete;
    ExhaustedPool& operator=(const ExhaustedPool&) = delete;

    /** Gives the smallest block back early: room for one small allocation only. */
    void freeSmallest()
    {
        pool.deallocate(taken.back());
        taken.pop_back();
    }

private:
    rt::MemoryPool& pool;
    std::vector<void*> taken;
};

} // namespace dataflowtest
