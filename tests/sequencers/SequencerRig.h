#pragma once

#include "foundation/queues/InnerEventQueue.h"
#include "patch/dataflow/CallState.h"
#include "patch/cables/Connection.h"
#include "patch/operators/Operator.h"
#include "patch/cables/Outlet.h"
#include "patch/pins/Pins.h"
#include "patterns/PatternKinds.h"
#include "patterns/Patterns.h"
#include "sequencers/AuxStepSequencerOperator.h"
#include "sequencers/GridStepSequencerOperator.h"
#include "sequencers/MonoStepSequencerOperator.h"
#include "sequencers/PolyStepSequencerOperator.h"
#include "support/OperatorEngine.h"
#include "timing/scales/Scales.h"
#include "timing/scales/ScalesConduit.h"
#include "values/heap/MidiObjects.h"
#include "values/heap/Object.h"
#include "values/heap/ValueFunctions.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace seqtest
{

/** A value in words: "noteon 60 100 1", "noteoff 60 0 1", "int 3", "float 0.5", "bool 1", "undefined". */
inline std::string describe(const vm::Object* value)
{
    if (value == nullptr)
        return "null";
    switch (value->getTag())
    {
    case vm::tagNoteOn:
    case vm::tagNoteOff:
    {
        auto* note = static_cast<const vm::NoteObj*>(value);
        return std::string(value->getTag() == vm::tagNoteOn ? "noteon " : "noteoff ") +
               std::to_string(note->getKey()) + " " + std::to_string(note->getVelocity()) + " " +
               std::to_string(note->getChannel());
    }
    case vm::tagInt:
        return "int " + std::to_string(vm::toInt(value));
    case vm::tagFloat:
        return "float " + juce::String(vm::toDouble(value)).toStdString();
    case vm::tagBool:
        return std::string("bool ") + (vm::toBool(value) ? "1" : "0");
    case vm::tagUndefined:
        return "undefined";
    default:
        return "other";
    }
}

/** Records what arrives with the tick it arrived in. */
class Probe : public Operator
{
public:
    Probe(testsupport::OperatorEngine& engine, int id) : Operator(id, id, 96, nullptr, engine.common)
    {
        getInlets()->addPin(0, {}, Pins::data, true);
        getInlets()->addPin(1, {}, Pins::midi, true);
    }

    bool doReceive(int, const vm::Object* value, dataflow::CallState& state) override
    {
        received.push_back({state.tick, describe(value)});
        return true;
    }

    struct Arrival
    {
        std::int64_t tick;
        std::string value;
    };

    std::vector<std::string> values() const
    {
        std::vector<std::string> result;
        for (const auto& a : received)
            result.push_back(a.value);
        return result;
    }

    std::vector<Arrival> received;
};

/**
    The receivers cabled behind an operator's outlets in a rig: a probe per
    outlet, made on first use (MIDI cables from the MIDI outlet, data cables
    from the others), and any other receiver a test connects.
*/
class OutletWiring
{
public:
    OutletWiring(testsupport::OperatorEngine& engine, int midiOutletKey)
        : engine(engine), midiOutletKey(midiOutletKey)
    {
    }

    Probe& probe(Operator& source, int outletKey)
    {
        auto& p = probes[outletKey];
        if (p == nullptr)
        {
            p = std::make_unique<Probe>(engine, 1000 + outletKey);
            const int kind = outletKey == midiOutletKey ? 1 : 0;
            connect(source, outletKey, *p, kind);
        }
        return *p;
    }

    /** A cable of the kind from the outlet to the receiver's inlet of the same kind. */
    void connect(Operator& source, int outletKey, Operator& receiver, int kind)
    {
        patch::CableId cable(source.getId(), outletKey, receiver.getId(), kind, kind);
        connections.push_back(std::make_unique<Connection>(cable, &source, &receiver));
        std::map<int, std::vector<Connection*>> byOutlet;
        for (auto& c : connections)
            byOutlet[c->getCable().getOutlet()].push_back(c.get());
        source.installConnections(byOutlet);
    }

    void cleanRunState()
    {
        for (auto& [key, p] : probes)
            p->cleanRunState();
    }

private:
    testsupport::OperatorEngine& engine;
    const int midiOutletKey;
    std::map<int, std::unique_ptr<Probe>> probes;
    std::vector<std::unique_ptr<Connection>> connections;
};

/**
    One step sequencer of a kind, on the engine's heap, with a probe behind
    each of its outlets and the scale library's built-in scales. Drives the
    tick hooks as the processor core does.
*/
template <class Kind>
struct SequencerRig
{
    /** jobs, when given, runs the follow-pattern hand-over and must outlive the rig. */
    explicit SequencerRig(int id = 1, juce::TimeSliceThread* jobs = nullptr)
    {
        scales.addBuiltInScales();
        conduit = std::make_unique<scale::ScalesConduit>(scales);
        conduit->takeNewest();
        queue.setEnabled(true);

        StepSequencerOperator::Services services;
        services.random = &random;
        services.scales = conduit.get();
        services.jobs = jobs;
        op = std::make_unique<Kind>(id, id, Kind::typeId, nullptr, engine.common, services);
        op->setEventQueue(&queue);
        op->enabled().setValue(true);
        op->initialiseRuntime();
    }

    ~SequencerRig()
    {
        wiring.cleanRunState();
        op->cleanRunState();
    }

    /** A probe behind the outlet with this key (MIDI cables for the note outlet). */
    Probe& probe(int outletKey) { return wiring.probe(*op, outletKey); }

    /** One patch tick as the core runs it: hooks, inner events, tick. */
    void tick(std::int64_t t, bool playing = true)
    {
        dataflow::CallState state(dataflow::CallState::defaultDepthLimit, dataflow::CallState::defaultCallLimit,
                                  playing, t, 0);
        if (playing != wasPlaying)
        {
            op->playStateChanged(t, playing);
            wasPlaying = playing;
        }
        op->beginTick(playing, t);
        InnerEvent event;
        while (pendingEvents(event))
            op->handleInnerEvent(event, state);
        op->onTick(state);
        op->endTick(playing, t);
    }

    void run(std::int64_t from, std::int64_t to, bool playing = true)
    {
        for (auto t = from; t < to; ++t)
            tick(t, playing);
    }

    bool receive(int inlet, const vm::Object* value, std::int64_t t = 0)
    {
        dataflow::CallState state(dataflow::CallState::defaultDepthLimit, dataflow::CallState::defaultCallLimit,
                                  true, t, 0);
        return op->receive(inlet, value, state);
    }

    Pattern& pattern(int index = 0) { return *op->getPatterns()->find(index); }

    /** Takes the events posted so far, oldest first. */
    bool pendingEvents(InnerEvent& event)
    {
        if (posted.empty())
        {
            dataflow::CallState state(dataflow::CallState::defaultDepthLimit,
                                      dataflow::CallState::defaultCallLimit, true, 0, 0);
            queue.setHandler(StepSequencerOperator::innerEventKind, &collector);
            queue.dispatch(state);
            posted = collector.events;
            collector.events.clear();
        }
        if (posted.empty())
            return false;
        event = posted.front();
        posted.erase(posted.begin());
        return true;
    }

    struct Collector : events::InnerEventQueue::Handler
    {
        void handleInnerEvent(const InnerEvent& event, dataflow::CallState&) override { events.push_back(event); }
        std::vector<InnerEvent> events;
    };

    testsupport::OperatorEngine engine;
    std::mt19937 random{5};
    scale::Scales scales;
    std::unique_ptr<scale::ScalesConduit> conduit;
    events::InnerEventQueue queue;
    Collector collector;
    std::vector<InnerEvent> posted;
    std::unique_ptr<Kind> op;
    OutletWiring wiring{engine, NoteStepSequencerOperator::noteOutletKey};
    bool wasPlaying = false;
};

} // namespace seqtest
