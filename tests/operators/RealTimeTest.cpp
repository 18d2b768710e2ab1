/*
 * Runs MIDI from a host input through to a host output, with a counter feeding print and error
 * operators, and checks that the ticks neither allocate nor lock. Each slice fills the input,
 * ticks every 23 samples, ends the block, then flushes the sinks and collects what came out. A
 * first slice runs unmeasured, and the state it leaves carries into the measured ones.
 */
#include "OperatorRig.h"

#include "operators/ErrorOperator.h"
#include "operators/MidiInputOperator.h"
#include "operators/MidiOutputOperator.h"
#include "operators/PrintOperator.h"
#include "support/HeapCounter.h"
#include "support/HostMidi.h"
#include "values/attributes/MidiDeviceAttribute.h"

#include <gtest/gtest.h>

namespace
{

/** Sends a fresh integer on every tick; its outlet feeds the data receivers. */
class Counter : public Operator
{
public:
    Counter(optest::Engine& engine, int id) : Operator(id, id, 96, nullptr, engine.common)
    {
        outlet = createOutlet(0);
    }

    // Each tick sends a different integer, and the outlet's answer is ignored because the error
    // operator refuses every one.
    void onTick(dataflow::CallState& state) override { outlet->send(getFactory()->makeInt(++count), state); }

    Outlet* outlet = nullptr;
    int count = 0;
};

TEST(OperatorsRealTime, MidiThroughInputAndOutputAndPrintingAllocateNothingAndTakeNoLockDuringTicks)
{
    if (!HeapCounter::isAvailable())
        GTEST_SKIP() << "sanitizer build";

    optest::MessageLoop loop;
    optest::Engine engine;
    testsupport::HostMidi host;

    MidiInputOperator input(1, 1, MidiInputOperator::typeId, nullptr, engine.common, host.sources,
                            host.devices);
    MidiOutputOperator output(2, 2, MidiOutputOperator::typeId, nullptr, engine.common, host.sinks,
                              host.devices);
    PrintOperator print(3, 3, PrintOperator::printType, nullptr, engine.common, PrintOperator::Mode::always,
                        nullptr);
    ErrorOperator error(4, 4, ErrorOperator::typeId, nullptr, engine.common);
    Counter counter(engine, 5);
    input.getDeviceAttribute().setValue("Host");
    output.getDeviceAttribute().setValue("Host");

    optest::Wiring wiring;
    wiring.connect(input, output, 1);
    wiring.connect(counter, print);
    wiring.connect(counter, error);
    wiring.install();

    juce::MidiBuffer returned;
    // Sized before measuring, so that collecting the output does not have to grow the buffer.
    returned.ensureSize(16384);
    int returnedEvents = 0;

    auto runSlice = [&](int round)
    {
        const std::uint8_t on[] = {0x90, (std::uint8_t)(60 + round % 12), 100};
        const std::uint8_t off[] = {0x80, (std::uint8_t)(60 + round % 12), 0};
        const std::uint8_t sysex[] = {0xf0, 0x7d, (std::uint8_t)round, 0xf7};
        host.hostIn->events.clear();
        host.hostIn->events.addEvent(on, 3, 10);
        host.hostIn->events.addEvent(sysex, 4, 200);
        // After the last tick (506): carried into the next slice.
        host.hostIn->events.addEvent(off, 3, 510);

        input.beginBlock(512);

        for (int sample = 0; sample < 512; sample += 23)
        {
            auto state = optest::Engine::tickAt(sample);
            input.runTick(state);
            counter.runTick(state);
        }

        input.endBlock();

        host.sinks.flushAll(44100.0, 0);
        returned.clear();
        host.hostOut->takeBlock(returned, 512);
        returnedEvents += returned.getNumEvents();
    };

    // One slice to settle, then the measured ones.
    runSlice(0);
    // Messages of the settling slice are dropped, so the last check proves that printing went on
    // during the measured ones.
    engine.console.discardAll();
    returnedEvents = 0;

    {
        HeapCounter heap;

        for (int round = 1; round <= 40; ++round)
            runSlice(round);

        EXPECT_EQ(heap.allocations(), 0);
        EXPECT_EQ(heap.locks(), 0);
    }

    // A measured slice returns its own note-on and sysex plus the note-off carried from the slice
    // before: the settling slice supplies the first, and the last one's stays behind, giving 120.
    EXPECT_EQ(returnedEvents, 40 * 3);
    EXPECT_FALSE(engine.consoleTexts().empty());
}

} // namespace
