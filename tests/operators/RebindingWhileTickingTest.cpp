#include "OperatorRig.h"

#include "operators/MidiInputOperator.h"
#include "operators/MidiOutputOperator.h"
#include "timing/midi/GenericMidiOutput.h"
#include "timing/midi/InProcessMidiDevices.h"
#include "timing/midi/MidiSinkRegistry.h"
#include "timing/midi/MidiSource.h"
#include "timing/midi/MidiSourceRegistry.h"
#include "values/attributes/MidiDeviceAttribute.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{

/** Counts MIDI values without keeping them, so that the audio side allocates nothing. */
class Tally : public Operator
{
public:
    Tally(optest::Engine& engine, int id) : Operator(id, id, 96, nullptr, engine.common) {}

    bool doReceive(int, const vm::Object*, dataflow::CallState&) override
    {
        ++count;
        return true;
    }

    int count = 0;
};

TEST(RebindingWhileTicking, DeviceChangesOnTheMessageThreadNeverDisturbTheAudioThreadsBlocksAndTicks)
{
    optest::Engine engine;
    InProcessMidiDevices devices;
    MidiSourceRegistry sources{nullptr};
    MidiSinkRegistry sinks{nullptr};
    std::shared_ptr<MidiSource> hostA{makeRawMidiSource()}, hostB{makeRawMidiSource()};
    auto outA = std::make_shared<GenericMidiOutput>("A", nullptr);
    auto outB = std::make_shared<GenericMidiOutput>("B", nullptr);
    sources.add("A", hostA);
    sources.add("B", hostB);
    sinks.add("A", outA);
    sinks.add("B", outB);

    const std::uint8_t note[] = {0x90, 60, 100};
    hostA->events.addEvent(note, 3, 0);
    hostB->events.addEvent(note, 3, 0);

    MidiInputOperator input(1, 1, MidiInputOperator::typeId, nullptr, engine.common, sources, devices);
    MidiOutputOperator output(2, 2, MidiOutputOperator::typeId, nullptr, engine.common, sinks, devices);
    Tally tally(engine, 3);
    optest::Wiring wiring;
    wiring.connect(input, tally, 1);
    wiring.install();

    std::atomic<bool> stop{false};
    std::atomic<int> slices{0};

    // The sources' blocks stay as they are. Each slice ends as the core's render ends it, with
    // the sinks flushed and the slice's values collected, so that the audio side stays within
    // its pool however far it runs ahead of the message thread.
    juce::MidiBuffer hostOutput;
    hostOutput.ensureSize(4096);

    std::thread audio(
        [&]
        {
            while (!stop.load())
            {
                input.beginBlock(64);
                auto state = optest::Engine::tickAt(0);
                input.onTick(state);
                auto noteOn = engine.factory.makeNoteOn(60, 100, 1, false);
                auto noteOff = engine.factory.makeNoteOff(60, 0, 1, false);
                output.receive(0, noteOn, state);
                output.receive(0, noteOff, state);

                sinks.flushAll(44100.0, 0);
                outA->takeBlock(hostOutput, 64);
                outB->takeBlock(hostOutput, 64);
                hostOutput.clear();
                engine.heap.collect();
                slices.fetch_add(1);
            }
        });

    const char* names[] = {"A", "B", "None"};

    for (int i = 0; i < 600; ++i)
    {
        input.getDeviceAttribute().setValue(names[i % 3]);
        output.getDeviceAttribute().setValue(names[(i + 1) % 3]);

        // Let the audio side run a little between changes.
        const int target = slices.load() + 2;
        while (slices.load() < target)
            std::this_thread::yield();
    }

    stop.store(true);
    audio.join();

    EXPECT_GT(tally.count, 0);
    input.getDeviceAttribute().setValue("None");
    output.getDeviceAttribute().setValue("None");
    EXPECT_EQ(hostA->getUseCount() + hostB->getUseCount(), 0);
    EXPECT_EQ(outA->getUseCount() + outB->getUseCount(), 0);
}

} // namespace
