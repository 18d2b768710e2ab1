#include "support/OperatorRig.h"

#include "foundation/queues/MessageQueue.h"
#include "mappings/base/Range.h"
#include "operators/panel/ConstantTypeOperator.h"
#include "operators/panel/DecorationOperators.h"
#include "operators/panel/MidiKeyboardOperator.h"
#include "operators/panel/RotaryOperators.h"
#include "operators/panel/TableOperator.h"
#include "operators/panel/TemplateOperator.h"
#include "values/attributes/ArrayAttribute.h"
#include "values/attributes/AttrString.h"
#include "values/attributes/TypedAttributes.h"
#include "values/heap/ObjectFactory.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <string>
#include <vector>

namespace
{

using opbench::OperatorRig;

/** Outlives the rig's operators, which hold on to the queue until they are destroyed. */
struct UiServices
{
    ui::MessageQueue messages{1 << 16};
    std::atomic<bool> prepared{true};
};

/** Counts the messages the panel receives. */
struct PostCounter final : ui::MessageQueue::Listener
{
    void handleMessage(int, const void*, int) override { ++count; }
    std::int64_t count = 0;
};

/** The rig with the core's UI message queue and prepared flag, which panel operators are built with. */
struct PanelRig : UiServices, OperatorRig
{
    PanelRig()
    {
        services.realTime.messageQueue = &messages;
        services.core.prepared = &prepared;
    }

    ~PanelRig() { messages.removeListener(&posted); }

    /** Counts in `posted` what `op` posts to the panel from now on. */
    void countPosts(Operator& op)
    {
        messages.dispatch();
        messages.addListener(op.getSerial(), &posted);
        posted.count = 0;
    }

    /** The message thread's turn between blocks, untimed: what the ticks posted reaches the panel. */
    std::function<void()> drainUntimed(benchmark::State& state)
    {
        return [this, &state]
        {
            state.PauseTiming();
            messages.dispatch();
            state.ResumeTiming();
        };
    }

    PostCounter posted;
};

constexpr int valuesPerBlock = 64;

enum class Outcome
{
    sent,   ///< each value makes one send to the sink
    posted, ///< each value makes one message to the panel
    stored  ///< the operator keeps what it was given; the benchmark checks it
};

/** Feeds `values` to `inlet` per iteration and reports the time per value; each must have its outcome. */
void runValues(benchmark::State& state, PanelRig& rig, Operator& op, int inlet,
               const std::vector<const vm::Object*>& values, Outcome outcome)
{
    opbench::Tally tally;
    if (outcome == Outcome::posted)
        rig.countPosts(op);
    const auto refused =
        rig.feed(state, op, inlet, values, tally,
                 outcome == Outcome::posted ? rig.drainUntimed(state) : std::function<void()>());
    const auto expected = state.iterations() * static_cast<std::int64_t>(values.size());
    if (refused != 0)
        state.SkipWithError("a value was refused");
    else if (outcome != Outcome::stored &&
             (outcome == Outcome::sent ? rig.sink.count : rig.posted.count) != expected)
        state.SkipWithError("not one outcome per value");
    tally.report(state, static_cast<double>(state.iterations()) * static_cast<double>(values.size()),
                 "ns_per_value");
}

// The unit is one tick of a slider after a panel edit: the pending change is taken and the value sent.
void BM_SliderSendsAPanelEditOnTheNextTick(benchmark::State& state)
{
    PanelRig rig;
    auto& slider = rig.make(SliderOperator::typeId);
    rig.wire(slider, 0, rig.sink, 0);
    rig.install();
    auto& edited = dynamic_cast<UiValueOperator&>(slider);

    opbench::Tally tally;
    std::int64_t tick = 0;
    for (auto _ : state)
    {
        tally.measure(
            [&]
            {
                for (int n = 0; n < valuesPerBlock; ++n, ++tick)
                {
                    // What the panel's edit leaves behind for the audio thread: one flag.
                    edited.receiveSignal();
                    auto call = OperatorRig::tickAt(tick);
                    slider.runTick(call);
                }
            });
        rig.heap.collect();
    }
    if (rig.sink.count != state.iterations() * valuesPerBlock)
        state.SkipWithError("not one send a tick");
    tally.report(state, static_cast<double>(state.iterations()) * valuesPerBlock, "ns_per_tick");
}

// The unit is one text posted by a panel text to the panel through the UI message queue.
void BM_PanelTextPostsEachText(benchmark::State& state)
{
    PanelRig rig;
    auto& text = rig.make(PanelSingleLineText::typeId);
    std::vector<const vm::Object*> texts;
    for (int n = 0; n < valuesPerBlock; ++n)
    {
        const auto shown = "step " + std::to_string(n);
        texts.push_back(rig.factory.makeString(shown.data(), static_cast<int>(shown.size())));
    }
    runValues(state, rig, text, 0, texts, Outcome::posted);
}

// The unit is one note arriving at a panel keyboard: its key lit through the UI message queue.
void BM_KeyboardLightsEachIncomingNote(benchmark::State& state)
{
    PanelRig rig;
    auto& keyboard = rig.make(MidiKeyboardOperator::typeId);
    rig.wire(keyboard, 0, rig.sink, 0, 1);
    rig.install();
    std::vector<const vm::Object*> notes;
    for (int n = 0; n < valuesPerBlock / 2; ++n)
    {
        notes.push_back(rig.factory.makeNoteOn(48 + n % 24, 100, 1 + n % 16, false));
        notes.push_back(rig.factory.makeNoteOff(48 + n % 24, 0, 1 + n % 16, false));
    }
    runValues(state, rig, keyboard, 0, notes, Outcome::posted);
}

/** A numeric table of `size` elements 0, 1, 2 … in a range wide enough to hold them, wired to the sink. */
TableOperator& makeTable(PanelRig& rig, int size)
{
    auto& table = dynamic_cast<TableOperator&>(rig.make(TableOperator::numericTypeId));
    table.getRange().setMaximum(size, false);
    attr::ArrayAttribute::Snapshot elements(table.getBuffer());
    elements.resize(size);
    for (int k = 0; k < size; ++k)
        elements.set(k, k);
    elements.commit();
    rig.wire(table, 0, rig.sink, 0);
    rig.install();
    return table;
}

// The unit is one element read by index from a 1,024-element table; a quarter of the indices wrap.
void BM_TableReadsOneElement(benchmark::State& state)
{
    constexpr int size = 1024;
    constexpr int repeat = 1;
    PanelRig rig;
    auto& table = makeTable(rig, size);
    table.getWrapping().setValue(repeat);
    std::vector<const vm::Object*> indices;
    for (int n = 0; n < valuesPerBlock; ++n)
        indices.push_back(rig.factory.makeInt(n % 4 == 3 ? size + n * 13 : n * 13));
    runValues(state, rig, table, 2, indices, Outcome::sent);
}

// The unit is one element written into a 1,024-element table as an (index, value) pair.
void BM_TableWritesOneElement(benchmark::State& state)
{
    constexpr int size = 1024;
    PanelRig rig;
    auto& table = makeTable(rig, size);
    std::vector<const vm::Object*> pairs;
    for (int n = 0; n < valuesPerBlock; ++n)
    {
        auto* pair = rig.factory.makeTuple(2);
        pair->set(0, rig.factory.makeInt(n * 13 % size));
        pair->set(1, rig.factory.makeFloat(n));
        pairs.push_back(pair);
    }
    runValues(state, rig, table, 0, pairs, Outcome::stored);
    const attr::ArrayAttribute::Snapshot elements(table.getBuffer());
    if (elements.get(63 * 13 % size) != 63.0)
        state.SkipWithError("the last pair was not written");
}

// The unit is one call of a template filling ("noteon", $0, $1).
void BM_TemplateBuildsItsValuePerCall(benchmark::State& state)
{
    PanelRig rig;
    auto& op = dynamic_cast<TemplateOperator&>(rig.make(TemplateOperator::typeId));
    op.getNumInlets().setValue(2);
    op.getValueText().setValue("('noteon', $0, $1)");
    rig.wire(op, 0, rig.sink, 0);
    rig.install();
    auto setUp = OperatorRig::tickAt(0);
    op.receive(1, rig.factory.makeInt(60), setUp);
    op.receive(2, rig.factory.makeInt(100), setUp);
    runValues(state, rig, op, 0, std::vector<const vm::Object*>(valuesPerBlock, rig.factory.makeSignal()),
              Outcome::sent);
}

// The unit is one "read" of a data operator holding [2, 3, 5].
void BM_DataSendsItsValuePerRead(benchmark::State& state)
{
    PanelRig rig;
    auto& data = dynamic_cast<ConstantTypeOperator&>(rig.make(ConstantTypeOperator::typeId));
    data.getValueText().setValue("[2, 3, 5]");
    rig.wire(data, 0, rig.sink, 0);
    rig.install();
    runValues(state, rig, data, 0, std::vector<const vm::Object*>(valuesPerBlock, rig.factory.makeSignal()),
              Outcome::sent);
}

BENCHMARK(BM_SliderSendsAPanelEditOnTheNextTick);
BENCHMARK(BM_PanelTextPostsEachText);
BENCHMARK(BM_KeyboardLightsEachIncomingNote);
BENCHMARK(BM_TableReadsOneElement);
BENCHMARK(BM_TableWritesOneElement);
BENCHMARK(BM_TemplateBuildsItsValuePerCall);
BENCHMARK(BM_DataSendsItsValuePerRead);

} // namespace
