#pragma once

#include "SequencerRig.h"
#include "sequencers/ArpeggiatorOperator.h"
#include "values/attributes/AttrEnum.h"
#include "values/attributes/CnPodAttrBase.h"
#include "values/attributes/PodAttrBase.h"
#include "values/grids/RowAttr.h"

namespace seqtest
{

/** A note that went out of the arpeggiator's MIDI outlet: on or off, the key, and the rig tick it left in. */
struct NoteEvent
{
    bool on;
    int key;
    int velocity;
    std::int64_t tick;
};

/**
    One arpeggiator on the engine's heap with the built-in scales, a probe
    behind each outlet, and keys pressed at its MIDI inlet. tick() runs the
    operator's tick as the patch does; ticks are counted from 0 by the rig.
*/
struct ArpRig
{
    ArpRig()
    {
        scales.addBuiltInScales();
        conduit = std::make_unique<scale::ScalesConduit>(scales);
        conduit->takeNewest();

        ArpeggiatorOperator::Services services;
        services.random = &random;
        services.scales = conduit.get();
        op = std::make_unique<ArpeggiatorOperator>(1, 1, ArpeggiatorOperator::typeId, nullptr, engine.common,
                                                   services);
        op->initialiseRuntime();
        for (int key : {0, 1, 2, 3, 4, 5})
            probe(key);
    }

    ~ArpRig()
    {
        wiring.cleanRunState();
        op->cleanRunState();
    }

    Probe& probe(int outletKey) { return wiring.probe(*op, outletKey); }

    dataflow::CallState state()
    {
        return dataflow::CallState(dataflow::CallState::defaultDepthLimit,
                                   dataflow::CallState::defaultCallLimit, true, now, 0);
    }

    void tick()
    {
        auto s = state();
        op->onTick(s);
        ++now;
    }

    void run(std::int64_t ticks)
    {
        for (std::int64_t i = 0; i < ticks; ++i)
            tick();
    }

    bool receive(int inlet, const vm::Object* value)
    {
        auto s = state();
        return op->receive(inlet, value, s);
    }

    bool press(int key, int velocity = 100)
    {
        return receive(ArpeggiatorOperator::midiInletKey, engine.factory.makeNoteOn(key, velocity, 1, false));
    }

    bool release(int key)
    {
        return receive(ArpeggiatorOperator::midiInletKey, engine.factory.makeNoteOff(key, 0, 1, false));
    }

    /** Everything that left the MIDI outlet, in order. */
    std::vector<NoteEvent> notes()
    {
        std::vector<NoteEvent> result;
        for (const auto& arrival : probe(ArpeggiatorOperator::midiOutletKey).received)
        {
            int key = 0, velocity = 0, channel = 0;
            char kind[16] = {};
            if (std::sscanf(arrival.value.c_str(), "%15s %d %d %d", kind, &key, &velocity, &channel) == 4)
                result.push_back({std::string(kind) == "noteon", key, velocity, arrival.tick});
        }
        return result;
    }

    /** The keys of the note-ons, in order. */
    std::vector<int> playedKeys()
    {
        std::vector<int> keys;
        for (const auto& n : notes())
            if (n.on)
                keys.push_back(n.key);
        return keys;
    }

    std::vector<std::int64_t> noteOnTicks()
    {
        std::vector<std::int64_t> ticks;
        for (const auto& n : notes())
            if (n.on)
                ticks.push_back(n.tick);
        return ticks;
    }

    /** Every step plays its note, whatever its trigger bit. */
    void alwaysOn() { op->triggerMod().setValue(1); }

    testsupport::OperatorEngine engine;
    std::mt19937 random{5};
    scale::Scales scales;
    std::unique_ptr<scale::ScalesConduit> conduit;
    std::unique_ptr<ArpeggiatorOperator> op;
    OutletWiring wiring{engine, ArpeggiatorOperator::midiOutletKey};
    std::int64_t now = 0;
};

} // namespace seqtest
