#pragma once

#include "support/HeapCounter.h"
#include "support/OperatorEngine.h"

#include "patch/dataflow/CallState.h"
#include "patch/cables/Connection.h"
#include "patch/operators/Operator.h"
#include "patch/operators/OperatorFactoryImpl.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace opbench
{

/** Takes anything on any inlet: counts the arrivals and keeps the last value. */
class Arrivals final : public Operator
{
public:
    Arrivals(int id, const CommonOpObjs& common);

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;

    std::int64_t count = 0;
    const vm::Object* last = nullptr;
};

/** The general-heap requests and mutex locks of the measured stretches, reported beside the time per unit. */
struct Tally
{
    /** Runs `work` with a counter on the calling thread and adds what it counted. */
    template <typename Work>
    void measure(Work&& work)
    {
        const HeapCounter counter;
        work();
        allocations += counter.allocations();
        locks += counter.locks();
    }

    /** The time per unit over `units` units under `perUnitName`, then "heap_allocs" and "mutex_locks". */
    void report(benchmark::State& state, double units, const char* perUnitName) const;

    std::int64_t allocations = 0;
    std::int64_t locks = 0;
};

/**
    Operators made by the built-in factory on the engine's pool and heap, with
    their pending arguments applied and their runtime initialised, then wired
    and installed the way a patch snapshot does it. One `sink` takes whatever
    a benchmark sends it.

    The factory is made with the first operator: services a kind needs beyond
    the real-time ones (the pool snapshots of a player, say) are set in
    `services` before that.
*/
class OperatorRig : public testsupport::OperatorEngine
{
public:
    explicit OperatorRig(int poolBytes = 16 << 20);
    ~OperatorRig();

    OperatorRig(const OperatorRig&) = delete;
    OperatorRig& operator=(const OperatorRig&) = delete;

    /** Makes an operator of `type`; `configure` may set its attributes before its arguments are applied. */
    Operator& make(int type, const std::function<void(Operator&)>& configure = {});

    /** Records a cable; install() puts every recorded cable in place at once. */
    void wire(Operator& source, int outlet, Operator& destination, int inlet, int kind = 0);
    void install();

    /** Feeds every value of `values` to `inlet` once per iteration, a tick each, collecting the heap and
        then running `betweenIterations` (if any) after each; the values stay pinned meanwhile. Returns how
        many were refused. */
    std::int64_t feed(benchmark::State& state, Operator& first, int inlet,
                      const std::vector<const vm::Object*>& values, Tally& tally,
                      const std::function<void()>& betweenIterations = {});

    /** A tick's call state, the transport running. */
    static dataflow::CallState tickAt(std::int64_t tick, int sampleOffset = 0);

    std::mt19937 random;
    OperatorServices services;
    Arrivals sink;

private:
    std::unique_ptr<OperatorFactoryImpl> operatorFactory;
    std::vector<std::unique_ptr<Operator>> ops;
    std::vector<std::unique_ptr<Connection>> cables;
    std::map<Operator*, std::map<int, std::vector<Connection*>>> routes;
};

} // namespace opbench
