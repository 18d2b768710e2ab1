/*
 * Builds operators on a test engine, records the cables between them, installs all cables
 * together, then times values pushed into one operator while heap requests and locks are tallied.
 * Call make() for the operators, wire() for the cables and install() before feed(), since a wired
 * cable is only recorded until then. The rig owns operators and cables, and the routes keep bare
 * pointers to both.
 */
#include "OperatorRig.h"

#include "operators/BuiltInOperators.h"
#include "values/heap/ObjectFactory.h"

namespace opbench
{

Arrivals::Arrivals(int id, const CommonOpObjs& common) : Operator(id, id, 1, nullptr, common) {}

bool Arrivals::doReceive(int, const vm::Object* value, dataflow::CallState&)
{
    ++count;
    last = value;
    return true;
}

//==============================================================================
void Tally::report(benchmark::State& state, double units, const char* perUnitName) const
{
    // An inverted rate is measured time divided by units: 1,280,000 units in 0.0128 s give 1e-8 s,
    // which is 10 ns a unit.
    state.counters[perUnitName] =
        benchmark::Counter(units, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // These two are totals over the whole run, not divided by units or iterations.
    state.counters["heap_allocs"] = static_cast<double>(allocations);
    state.counters["mutex_locks"] = static_cast<double>(locks);
}

//==============================================================================
// Made operators are numbered from 1; the sink's number stays clear of them.
constexpr int sinkId = 1000000;

// `random` is declared before `services`, so it is already constructed when handed over here. The
// call is qualified because the member `services` hides the base function of that name.
OperatorRig::OperatorRig(int poolBytes)
    : testsupport::OperatorEngine(poolBytes), services(OperatorEngine::services(random)), sink(sinkId, common)
{
}

OperatorRig::~OperatorRig()
{
    // The body runs before any member is destroyed, so operators, cables and the engine's heap all
    // still exist during this clean-up.
    for (auto& op : ops)
        op->cleanRunState();
    sink.cleanRunState();
}

Operator& OperatorRig::make(int type, const std::function<void(Operator&)>& configure)
{
    if (operatorFactory == nullptr)
    {
        operatorFactory = std::make_unique<OperatorFactoryImpl>(services);
        operators::registerBuiltInOperators(*operatorFactory);
    }

    const int id = static_cast<int>(ops.size()) + 1;
    ops.push_back(operatorFactory->createOperator(id, id, type, nullptr));
    auto& op = *ops.back();
    if (configure)
        configure(op);
    op.applyPendingArguments();
    op.initialiseRuntime();
    return op;
}

void OperatorRig::wire(Operator& source, int outlet, Operator& destination, int inlet, int kind)
{
    // Each cable has its own allocation, so the pointers kept in `routes` stay valid when the
    // vector grows.
    cables.push_back(std::make_unique<Connection>(
        patch::CableId(source.getId(), outlet, destination.getId(), inlet, kind), &source, &destination));
    routes[&source][outlet].push_back(cables.back().get());
}

void OperatorRig::install()
{
    // A source gets the cables of all its outlets in one call.
    for (auto& [source, byOutlet] : routes)
        source->installConnections(byOutlet);
    // A second loop, so that every source has its cables before the first afterConnect() runs.
    for (auto& op : ops)
        if (op->hasRuntimeFlag(Operator::wantsAfterConnect))
            op->afterConnect();
}

std::int64_t OperatorRig::feed(benchmark::State& state, Operator& first, int inlet,
                               const std::vector<const vm::Object*>& values, Tally& tally,
                               const std::function<void()>& betweenIterations)
{
    // The same objects are sent again after each collection, so they must survive it. A value
    // listed 64 times is pinned 64 times and unpinned as often below.
    for (const auto* value : values)
        factory.pin(value);

    std::int64_t refused = 0;
    for (auto _ : state)
    {
        tally.measure(
            [&]
            {
                std::int64_t tick = 0;
                for (const auto* value : values)
                {
                    auto call = tickAt(tick++);
                    refused += first.receive(inlet, value, call) ? 0 : 1;
                }
            });
        // Outside the tally but inside the timed loop: the collection's time counts, its heap
        // requests and locks do not.
        heap.collect();
        if (betweenIterations)
            betweenIterations();
    }

    for (const auto* value : values)
        factory.unpin(value);
    return refused;
}

dataflow::CallState OperatorRig::tickAt(std::int64_t tick, int sampleOffset)
{
    return {dataflow::CallState::defaultDepthLimit, dataflow::CallState::defaultCallLimit, true, tick,
            sampleOffset};
}

} // namespace opbench
