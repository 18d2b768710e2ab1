/*
 * Gives sequencer tests a real patch and engine whose every effect can be counted. Probe operators
 * record the calls they receive, while the mappings and automation objects record what the
 * sequencer sends out. A test adds probes and cables, has the builder make a new snapshot, sets
 * the transport, runs blocks through the engine and then reads the counters. The rig owns all
 * these objects and hands the modules pointers to them, so construction order and shutdown order
 * both matter.
 */
#pragma once

#include "core/runtime/GraphOrder.h"
#include "core/parameters/HostParameterChanges.h"
#include "core/runtime/MidiOutputSinkModule.h"
#include "core/runtime/RuntimeSnapshot.h"
#include "core/runtime/RuntimeSnapshotBuilder.h"
#include "core/runtime/SequencerModule.h"
#include "foundation/notification/BroadcastFlag.h"
#include "foundation/queues/CommandQueue.h"
#include "foundation/memory/MemoryPool.h"
#include "foundation/logging/PrintBuffer.h"
#include "patch/dataflow/CallState.h"
#include "patch/cables/ConnectionSet.h"
#include "patch/operators/Operator.h"
#include "patch/operators/OperatorFactory.h"
#include "patch/operators/OperatorList.h"
#include "patch/cables/Outlet.h"
#include "patch/Patch.h"
#include "patch/pins/Pins.h"
#include "ugen/engine/UgEngine.h"
#include "ugen/engine/UgEvent.h"
#include "values/attributes/AreaAttribute.h"
#include "values/heap/Heap.h"
#include "values/heap/Object.h"
#include "values/heap/ObjectFactory.h"

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace seqtest
{

// ProbeFactory makes operators for these two ids and returns null for any other.
enum Types
{
    macroType = 14,
    probeType = 21,
};

/**
    A small operator that takes part in every per-tick and per-block call and
    counts them. Data inlets 0 and 1, data outlet 0. Logging names is only for
    order tests: it allocates.
*/
class ProbeOp : public Operator
{
public:
    // Both flag calls matter for the counters: they ask for the tick, reset, block, maintenance
    // and connect callbacks that the overrides below count.
    ProbeOp(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common)
        : Operator(id, serial, type, parent, common)
    {
        getInlets()->addPin(0, "a", 0, false);
        getInlets()->addPin(1, "b", 0, true);
        getOutlets()->addPin(0, "out", 0, false);
        createOutlet(0);
        setRuntimeFlags(wantsTick | wantsReset | wantsBeginBlock | wantsTickBracket |
                        wantsPeriodicMaintenance | wantsAfterConnect);
        // Adds one flag to those the base class already has, whereas the runtime flags above are
        // passed as a complete set.
        setGraphFlags(getGraphFlags() | wantsPreTick);
    }

    ~ProbeOp() override
    {
        // The counter belongs to the test and must outlive the probe, since it is written during
        // destruction.
        if (destroyed != nullptr)
            ++*destroyed;
    }

    void beginBlock(int numSamples) override
    {
        ++blocks;
        lastBlockLength = numSamples;
    }
    void beginTick(bool, std::int64_t) override { ++tickBegins; }
    void endTick(bool, std::int64_t) override { ++tickEnds; }
    // The count grows with each change, but tick and playing state are overwritten, so a test sees
    // the details of the latest change alone.
    void playStateChanged(std::int64_t tick, bool playing) override
    {
        ++transportChanges;
        lastTransportTick = tick;
        lastTransportPlaying = playing;
    }
    void preTick() override { ++polls; }
    void afterConnect() override
    {
        ++afterConnects;

        // Thrown after counting, so a refused connect still shows up in afterConnects.
        if (throwOnConnect)
            throw std::runtime_error("memory could not be shared");
    }
    void periodicMaintenance() override { ++maintenance; }
    void resetRunState() override { ++runStateResets; }
    void argumentsChanged() override { ++argumentChanges; }
    void releaseRunState() override { ++runStateReleases; }

    void onReset(dataflow::CallState&) override
    {
        ++resets;
        note("reset");
    }

    // Counts, records the state and logs before anything can fail, so a tick that throws still
    // leaves its trace. The hook runs next and the send comes last, so whatever the hook changes
    // is in place before downstream operators receive the value.
    void onTick(dataflow::CallState& state) override
    {
        ++ticks;
        lastTick = state.tick;
        lastPlaying = state.playing;
        lastSampleOffset = state.sampleOffset;
        note("tick");

        if (throwOnTick)
            throw std::runtime_error("probe failed");

        if (tickHook)
            tickHook(state);

        // Sends the probe's own id, so a receiver's lastValue tells which probe the value came
        // from.
        if (sendOnTick)
            getOutlet(0)->send(getFactory()->makeInt(getId()), state);
    }

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState&) override
    {
        ++received;
        lastInlet = inlet;
        // The tag check makes the static_cast valid. Null or a value of another class still counts
        // as received and sets lastInlet, but lastValue keeps what it held before.
        if (value != nullptr && value->getTag() == vm::IntObj::classTag)
            lastValue = static_cast<const vm::IntObj*>(value)->getValue();
        note("in" + std::to_string(inlet));
        return true;
    }

    void handleInnerEvent(const InnerEvent& event, dataflow::CallState&) override
    {
        ++innerEvents;
        lastInnerValue = event.value;
    }

    // Writes the probe's id, a space and the event: a value arriving at inlet 1 of probe 3 gives
    // "3 in1". Without a list nothing is stored.
    void note(const std::string& what)
    {
        if (log != nullptr)
            log->push_back(std::to_string(getId()) + " " + what);
    }

    // The size is fixed at 60 by 40, so tests vary the position alone.
    void moveTo(int x, int y) { getGraphBounds()->setBounds({x, y, 60, 40}); }
    /** Ticks before that sample offset of every slice skip onTick(). */
    void idleUntil(int sampleOffset) { setIdleUntil(sampleOffset); }

    // Borrowed from the test. Several probes may share one list, and their entries then stand in
    // the order of the calls.
    std::vector<std::string>* log = nullptr;
    int* destroyed = nullptr;
    // Lets a test run code in the middle of a tick, with the same call state that the probe was
    // given.
    std::function<void(dataflow::CallState&)> tickHook;
    bool sendOnTick = false;
    bool throwOnTick = false;
    bool throwOnConnect = false;
    int blocks = 0, lastBlockLength = 0, tickBegins = 0, tickEnds = 0, transportChanges = 0, polls = 0;
    int afterConnects = 0, maintenance = 0, runStateReleases = 0, runStateResets = 0, argumentChanges = 0,
        resets = 0, ticks = 0;
    // Here and below, -1 means that nothing has been recorded yet, which keeps a real inlet 0,
    // tick 0 or offset 0 distinguishable.
    int received = 0, lastInlet = -1, innerEvents = 0, lastSampleOffset = -1;
    std::int64_t lastTick = -1, lastTransportTick = -1, lastValue = -1;
    bool lastPlaying = false, lastTransportPlaying = false;
    double lastInnerValue = 0.0;
};

/** A macro: a probe with an inner level. */
class MacroProbe : public ProbeOp
{
public:
    using ProbeOp::ProbeOp;
    // Hands out a list of its own, which is what gives this probe an inner level.
    OperatorList* getChildren() override { return &children; }

private:
    OperatorList children;
};

class ProbeFactory : public OperatorFactory
{
public:
    explicit ProbeFactory(const CommonOpObjs& common) : common(common) {}

    // The shared objects are read through the reference when an operator is made, so the rig must
    // have filled them in before the first call.
    std::unique_ptr<Operator> createOperator(int id, int serial, operators::TypeId type,
                                             Operator* parent) override
    {
        if (type == macroType)
            return std::make_unique<MacroProbe>(id, serial, type, parent, common);
        if (type == probeType)
            return std::make_unique<ProbeOp>(id, serial, type, parent, common);
        return nullptr;
    }

private:
    const CommonOpObjs& common; // filled in by the rig after the factory is made
};

/** Counts what reaches the controller mappings. */
struct MappingLog : SequencerModule::Mappings
{
    void handlePluginParameter(int index, double value) override
    {
        ++parameters;
        lastIndex = index;
        lastValue = value;
    }
    void handleNoteOn(int channel, int note) override
    {
        ++noteOns;
        lastChannel = channel;
        lastNote = note;
    }
    void handleNoteOff(int channel, int note) override
    {
        ++noteOffs;
        lastChannel = channel;
        lastNote = note;
    }
    // The controller value goes to lastCcValue as an integer and leaves lastValue alone.
    void handleMidiCc(int channel, int controller, int value) override
    {
        ++controllers;
        lastChannel = channel;
        lastController = controller;
        lastCcValue = value;
    }
    void handleAutomationCurve(int curveId, double value) override
    {
        ++curves;
        lastCurve = curveId;
        lastValue = value;
    }

    int parameters = 0, noteOns = 0, noteOffs = 0, controllers = 0, curves = 0;
    // lastChannel is shared by notes and controllers, and lastNote by note-on and note-off, so
    // check them right after the event of interest.
    int lastIndex = -1, lastChannel = -1, lastNote = -1, lastController = -1, lastCcValue = -1,
        lastCurve = -1;
    // Written by plug-in parameters and automation curves alike; whichever came last wins.
    double lastValue = 0.0;
};

/** One curve (id 7) whose value is the tick. */
struct CountingAutomation : SequencerModule::Automation
{
    // An evaluation at tick 96 sends 96.0 to curve 7, so with MappingLog as target its lastValue
    // shows which tick was evaluated last.
    void evaluate(std::int64_t tick, SequencerModule::Mappings& target) override
    {
        ++evaluations;
        lastTick = tick;
        target.handleAutomationCurve(7, (double)tick);
    }

    // The value is written even when the result is false. Before the first evaluation it is -1.0,
    // and the caller learns from the result that it doesn't count.
    bool findCurveValue(int curveId, double& value) const noexcept override
    {
        value = (double)lastTick;
        return curveId == 7 && evaluations > 0;
    }

    int evaluations = 0;
    std::int64_t lastTick = -1;
};

/**
    A real patch of probe operators, the snapshot machinery of the core and an
    engine holding the sequencer and MIDI output modules, as the processor core
    wires them.
*/
struct SequencerRig
{
    // Wires in dependency order: shared objects first, then the patch and builder, the engine
    // modules, the sequencer's services, and at the end the first snapshot and the start of the
    // engine.
    SequencerRig()
    {
        console.setEnabled(true);
        common.pool = &pool;
        common.factory = &values;
        common.console = &console;
        // The same flag is given to the sequencer below as its reset request, so operators and
        // sequencer work on one atomic.
        common.argumentsPending = &argumentsPending;
        patch.setFactory(&factory);
        builder.setOrders(&resetOrder, &tickOrder, &processingOrder);
        builder.setTransactionFlag(&transaction);

        // Modules are created by type id, so both types have to be registered first.
        SequencerModule::registerWith(engine);
        MidiOutputSinkModule::registerWith(engine);
        engine.createModule(SequencerModule::typeId, SequencerModule::chain, SequencerModule::moduleId);
        engine.createModule(MidiOutputSinkModule::typeId, MidiOutputSinkModule::chain,
                            MidiOutputSinkModule::moduleId);
        sequencer = SequencerModule::find(engine);
        output = MidiOutputSinkModule::find(engine);

        SequencerModule::Services services;
        services.connectionChanges = &changes;
        services.heap = &heap;
        services.snapshots = &snapshots;
        services.commands = &commands;
        services.resetRequest = &argumentsPending;
        services.console = &console;
        services.innerEvents = &innerEvents;
        services.hostParameters = &hostParameters;
        services.mappings = &mappings;
        services.automation = &automation;
        sequencer->setServices(services);
        // Needs the sequencer pointer found above; the queue is enabled once its handler is in
        // place.
        innerEvents.setHandler(SequencerModule::innerEventKind, sequencer);
        innerEvents.setEnabled(true);

        // Taken while the patch is still empty and before the engine is enabled, so the first
        // block already has a snapshot to work from.
        builder.rebuild();
        engine.setNumOutputs(0);
        engine.setSampleRate(44100.0f);
        engine.enable();
    }

    ~SequencerRig()
    {
        // This body runs before any member is destroyed, so the queue is switched off while its
        // handler pointer still refers to a living sequencer.
        innerEvents.setEnabled(false);
        console.setEnabled(false);
    }

    // The type must be one that the factory turns into a probe, because the result is cast and
    // then moved. Nothing here calls builder.rebuild(), and the constructor's snapshot was made
    // before any probe existed.
    ProbeOp* add(int x, int y, int parentId = 0, operators::TypeId type = probeType)
    {
        const int id = patch.nextFreeId();
        auto* op = dynamic_cast<ProbeOp*>(
            patch.createOperator(id, patch.nextSerial(), type, parentId, -1, 0, 0, {}));
        op->moveTo(x, y);
        return op;
    }

    bool connect(Operator* source, int outlet, Operator* destination, int inlet, int kind = 0)
    {
        return patch.addCable({source->getId(), outlet, destination->getId(), inlet, kind});
    }

    // Sets one fixed position and process() does not call it, so a test that wants a moving song
    // position passes the next one itself. At 120 BPM and 44100 Hz a block of 512 samples is 512 /
    // 22050, about 0.023 quarter notes.
    void transport(double bpm, bool playing, double ppq)
    {
        engine.setTempo((float)bpm);
        engine.setTransportState(playing, false);
        engine.setPpqPosition(ppq);
    }

    void process(int numSamples, const std::vector<UgEvent>& events = {})
    {
        // The sequencer learns the length before the engine runs the block, and both must get the
        // same number. The null audio buffers fit the zero outputs set in the constructor.
        sequencer->setBlockLength(numSamples);
        engine.process(nullptr, nullptr, numSamples, events, false);
    }

    std::vector<std::string> consoleTexts()
    {
        std::vector<std::string> texts;
        for (auto& message : console.readAll())
            texts.push_back(message.second);
        return texts;
    }

    // Declaration order is construction order: the heap needs the pool, the values need the heap,
    // the patch needs the event queue and the builder needs the containers above it. Destruction
    // runs the other way, so the pool goes last.
    rt::MemoryPool pool{8 * 1024 * 1024};
    vm::Heap heap{pool};
    vm::ObjectFactory values{heap};
    PrintBuffer console{32768};
    std::atomic<std::int32_t> argumentsPending{0};
    CommonOpObjs common;
    ProbeFactory factory{common};
    events::InnerEventQueue innerEvents;
    Patch patch{nullptr, &innerEvents};
    ConnectionSet connections;
    RuntimeSnapshotQueue snapshots;
    ConnectionChangeQueue changes;
    rt::CommandQueue commands;
    graph::Order resetOrder, tickOrder, processingOrder;
    types::BroadcastFlag transaction;
    RuntimeSnapshotBuilder builder{patch, connections, snapshots, changes, commands};
    HostParameterChanges hostParameters;
    MappingLog mappings;
    CountingAutomation automation;
    UgEngine engine;
    // Found through the engine in the constructor; the rig does not own either module and must not
    // delete them.
    SequencerModule* sequencer = nullptr;
    MidiOutputSinkModule* output = nullptr;
};

} // namespace seqtest
