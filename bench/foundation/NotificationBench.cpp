/*
 * Measures three costs of telling others about a change: a synchronous broadcast to 0 to 16
 * listeners, raising a change on an asynchronous subject, and adding an edit to the undo history.
 * The listeners and actions do next to nothing, so the time is mostly that of the machinery around
 * them.
 */
#include "foundation/notification/AsyncBroadcaster.h"
#include "foundation/notification/AsyncButler.h"
#include "foundation/notification/AsyncSubject.h"
#include "foundation/notification/Broadcaster.h"
#include "foundation/undo/MeldableAction.h"
#include "foundation/undo/UndoHistory.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{

struct NullListener : Broadcaster::Listener
{
    // Keeps the compiler from dropping the call as one without effect.
    void broadcasterChanged(Broadcaster&) override { benchmark::ClobberMemory(); }
};

void broadcastToListeners(benchmark::State& state)
{
    Broadcaster broadcaster;
    std::vector<NullListener> listeners(static_cast<size_t>(state.range(0)));

    for (auto& listener : listeners)
        broadcaster.addListener(&listener);

    for (auto _ : state)
        broadcaster.broadcast();
}
BENCHMARK(broadcastToListeners)->Arg(0)->Arg(1)->Arg(4)->Arg(16);

// The raising side, as the audio thread and value setters use it.
void signalSubjectChange(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    AsyncBroadcaster wakeUp{60 * 60 * 1000};
    zu::AsyncButler butler{&wakeUp};
    zu::AsyncSubject subject{butler};

    for (auto _ : state)
        subject.signalChange();

    // Detaches the subject while its butler still exists; the locals are then destroyed in reverse
    // order, the subject first.
    subject.setButler(nullptr);
}
BENCHMARK(signalSubjectChange);

struct Knob : MeldableAction
{
    bool perform() override { return true; }
    bool undo() override { return true; }
    // The cast yields null for another kind of action, so only a Knob melds with a Knob.
    bool canMeldWith(const MeldableAction* later) const override { return dynamic_cast<const Knob*>(later); }
    void meldWith(const MeldableAction*) override {}
};

struct NoFlag : UndoHistory::ModifiedFlag
{
    bool isSet() const override { return true; }
    void set(bool) override {}
};

// A knob turned continuously: every add melds into one step.
void addMeldingEdit(benchmark::State& state)
{
    NoFlag flag;
    std::uint32_t now = 0;
    UndoHistory history{flag, [&now] { return now; }};
    auto edit = std::make_shared<Knob>();

    for (auto _ : state)
    {
        // The same object is added each time, so the loop makes no new action.
        history.add(edit, true);
        now += 10;
    }
}
BENCHMARK(addMeldingEdit);

} // namespace
