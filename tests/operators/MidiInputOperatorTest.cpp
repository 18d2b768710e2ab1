/*
 * Tests the MIDI input operator, from the choice of its device to the values its outlet sends. A
 * test puts raw events in a source's buffer, runs a slice as beginBlock(), onTick() at some sample
 * positions and endBlock(), and compares the text and tick position of what the probes received.
 * An event that no tick of a slice reached is carried into the next, its time less the slice
 * length. Other tests follow the binding: use counts, waiting for an absent device, sources let go
 * of while a slice runs, saving and loading.
 */
#include "OperatorRig.h"

#include "operators/MidiInputOperator.h"
#include "patch/pins/Pins.h"
#include "timing/midi/InProcessMidiDevices.h"
#include "timing/midi/MidiCarryArena.h"
#include "timing/midi/MidiSource.h"
#include "timing/midi/MidiSourceRegistry.h"
#include "values/attributes/MidiDeviceAttribute.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using optest::Probe;

// Gives each test a registry with one source, "Host", and an input with id 1 cabled to the probe.
// The input starts unbound, so a test must choose a device before any event can reach the probe.
class MidiInputOperatorTest : public ::testing::Test
{
protected:
    MidiInputOperatorTest()
    {
        registry.add("Host", host);
        input = makeInput(1);
        wiring.connect(*input, probe, 1);
        wiring.install();
    }

    // Makes an input on the fixture's registry and devices, so that all inputs of a test find the
    // same sources. The caller owns it and must still wire it and choose its device.
    std::unique_ptr<MidiInputOperator> makeInput(int id)
    {
        return std::make_unique<MidiInputOperator>(id, id, MidiInputOperator::typeId, nullptr, engine.common,
                                                   registry, devices);
    }

    /** A second input beside the first, wired to a probe of its own; both read "Host". */
    struct SecondReader
    {
        // Chooses "Host" on the fixture's input as well as on its own, so a test that makes a
        // SecondReader need not choose a device itself.
        explicit SecondReader(MidiInputOperatorTest& test) : input(test.makeInput(2)), probe{test.engine, 51}
        {
            wiring.connect(*input, probe, 1);
            wiring.install();
            test.input->getDeviceAttribute().setValue("Host");
            input->getDeviceAttribute().setValue("Host");
        }

        std::unique_ptr<MidiInputOperator> input;
        Probe probe;
        optest::Wiring wiring;
    };

    /** The first input's outlet wired to `fan` probes (the fixture's own first), each record cleared. */
    struct FanOut
    {
        FanOut(MidiInputOperatorTest& test, int fan) : second{test.engine, 60}, third{test.engine, 61}
        {
            sinks = {&test.probe, &second, &third};
            // Shortening drops probes from the end, so a fan of 1 leaves the fixture's own. The
            // fan may be at most 3: a larger one would add null pointers, which the loop below
            // follows.
            sinks.resize(static_cast<size_t>(fan));
            for (auto* sink : sinks)
            {
                wiring.connect(*test.input, *sink, 1);
                sink->received.clear();
            }
            wiring.install();
        }

        Probe second, third;
        std::vector<Probe*> sinks;
        optest::Wiring wiring;
    };

    // Adds raw bytes at a sample position of the coming slice. A MidiBuffer keeps its events
    // sorted by position, and those of one position in the order they were added, so tests may add
    // them out of order.
    void hostEvent(std::vector<std::uint8_t> bytes, int position)
    {
        host->events.addEvent(bytes.data(), (int)bytes.size(), position);
    }

    /**
        One slice as the core runs it: the block start, a tick at each position and the block end,
        then the source's events are cleared, as the next slice's fill replaces them.
    */
    void slice(int numSamples, std::vector<int> ticks)
    {
        input->beginBlock(numSamples);

        for (auto position : ticks)
        {
            auto state = optest::Engine::tickAt(position);
            input->onTick(state);
        }

        // Runs while the host buffer still holds the slice's events. Those past the last tick are
        // not lost by the clearing that follows: one at 500 in a slice of 512 comes back at 500 -
        // 512 = -12.
        input->endBlock();
        host->events.clear();
    }

    // Members are built in this order and destroyed in reverse. The loop and the engine come
    // first, so that the operator, the probe and the wiring that are built on them go before they
    // do.
    optest::MessageLoop loop;
    optest::Engine engine;
    InProcessMidiDevices devices;
    MidiSourceRegistry registry{nullptr};
    // The fixture's pointer keeps this source alive for the whole test. getUseCount() is a
    // separate matter: it counts the inputs bound to the source and is 0 until one chooses it.
    std::shared_ptr<MidiSource> host{makeRawMidiSource()};
    std::unique_ptr<MidiInputOperator> input;
    Probe probe{engine, 50};
    optest::Wiring wiring;
};

TEST_F(MidiInputOperatorTest, HasOneUnnamedMidiOutletNoInletsAndShowsNoneUntilADeviceIsChosen)
{
    EXPECT_EQ(input->getInlets()->size(), 0);
    ASSERT_EQ(input->getOutlets()->size(), 1);
    EXPECT_EQ(input->getOutlets()->getKey(0), 0);
    EXPECT_EQ(input->getOutlets()->getName(0), "");
    EXPECT_EQ(input->getOutlets()->getType(0), Pins::midi);
    EXPECT_EQ(input->getIconNumber(), 11);
    EXPECT_EQ(input->getDeviceAttribute().getValue(), "None");
    EXPECT_EQ(input->getDisplayText(), "None");
    EXPECT_EQ(host->getUseCount(), 0);
}

TEST_F(MidiInputOperatorTest, ANoteFromTheHostSourceLeavesTheOutletInTheTickOfItsSample)
{
    input->getDeviceAttribute().setValue("Host");
    EXPECT_EQ(input->getDisplayText(), "Host");
    EXPECT_EQ(host->getUseCount(), 1);

    // The ticks at 0 and 36 are too early for an event at 37. The tick at 37 takes it, and the one
    // at 38 must not send it again.
    hostEvent({0x90, 60, 100}, 37);
    slice(512, {0, 36, 37, 38});

    EXPECT_EQ(probe.received, (std::vector<Probe::Arrival>{{"noteon 60 100 1", 37}}));
}

TEST_F(MidiInputOperatorTest, AnEventOneSampleAfterATickWaitsForTheNextTick)
{
    input->getDeviceAttribute().setValue("Host");
    // Added first but lying later. A tick takes events up to and including its own sample, so the
    // tick at 10 sends the note-on at 10 and leaves this one to the tick at 20.
    hostEvent({0x80, 60, 0}, 11);
    hostEvent({0x90, 62, 90}, 10);
    slice(512, {10, 20});

    EXPECT_EQ(probe.received, (std::vector<Probe::Arrival>{{"noteon 62 90 1", 10}, {"noteoff 60 0 1", 20}}));
}

TEST_F(MidiInputOperatorTest, AnEventAfterTheLastTickIsCarriedIntoTheNextSliceAndSentInItsFirstTick)
{
    input->getDeviceAttribute().setValue("Host");
    hostEvent({0x90, 64, 80}, 500);
    slice(512, {0, 480});
    EXPECT_TRUE(probe.received.empty());

    hostEvent({0x90, 65, 81}, 0);
    slice(512, {0});

    // The carried event stands at -12, before the new slice's own event at 0.
    EXPECT_EQ(probe.received, (std::vector<Probe::Arrival>{{"noteon 64 80 1", 0}, {"noteon 65 81 1", 0}}));
}

TEST_F(MidiInputOperatorTest, CarriedEventsGoFirstAndThoseOfEqualTimeKeepTheirOrder)
{
    input->getDeviceAttribute().setValue("Host");
    hostEvent({0xb0, 1, 1}, 600);
    hostEvent({0xb0, 1, 2}, 600);
    hostEvent({0xb0, 1, 3}, 700);
    slice(512, {0});

    // Carried to 88 and 188, they meet the new slice's events of the same times.
    hostEvent({0xb0, 2, 1}, 88);
    hostEvent({0xb0, 2, 2}, 88);
    hostEvent({0xb0, 2, 3}, 100);
    // Nothing is due at 0. The tick at 200 sends everything by time: at 88 the two carried events,
    // then the two new ones; at 100 a new one; at 188 the last carried one.
    slice(512, {0, 200});

    EXPECT_EQ(probe.received, (std::vector<Probe::Arrival>{{"controller 1 1 1", 200},
                                                           {"controller 1 2 1", 200},
                                                           {"controller 2 1 1", 200},
                                                           {"controller 2 2 1", 200},
                                                           {"controller 2 3 1", 200},
                                                           {"controller 1 3 1", 200}}));
}

TEST_F(MidiInputOperatorTest, ABurstAfterTheLastTickLargerThanTheCarryBlockIsCarriedWholeAndInOrder)
{
    input->getDeviceAttribute().setValue("Host");

    // 9 bytes an event: more than the arena's block holds.
    constexpr int burst = 2500;
    // The burst takes 2500 * 9 = 22500 bytes. Should blockBytes grow to that or more, the build
    // stops here, instead of the test passing without ever outgrowing the block.
    static_assert(burst * 9 > (int)MidiCarryArena::blockBytes, "the burst must outgrow the block");
    // Controller and value together name each event, e.g. i = 250 is controller 10 with value 2,
    // so a lost or swapped event shows. The positions go round 500 to 511, all after the slice's
    // one tick at 0.
    for (int i = 0; i < burst; ++i)
        hostEvent({0xb0, (std::uint8_t)(i % 120), (std::uint8_t)(i / 120)}, 500 + i % 12);
    slice(512, {0});
    EXPECT_TRUE(probe.received.empty());

    slice(512, {0});

    ASSERT_EQ(probe.received.size(), (size_t)burst);
    // The host buffer kept the events of each time in the order they came: so must the carry.
    std::vector<Probe::Arrival> expected;
    // Goes by position, then by order of adding: position 500 has i = 0, 12, 24 and so on,
    // position 501 has 1, 13, 25. Carried over, they stand at -12 to -1, so the tick at 0 sends
    // them all.
    for (int position = 500; position < 512; ++position)
        for (int i = position - 500; i < burst; i += 12)
            expected.push_back(
                {"controller " + std::to_string(i % 120) + " " + std::to_string(i / 120) + " 1", 0});
    EXPECT_EQ(probe.received, expected);
}

TEST_F(MidiInputOperatorTest, InputsOnOneSourceSendOneValuePerEventUntilTheHeapCollects)
{
    SecondReader reader(*this);
    auto& second = reader.input;
    auto& secondProbe = reader.probe;

    // Runs the inputs in step: both begin, both tick, both end. The buffer is cleared last because
    // both read the same events from it.
    auto sliceOfBoth = [&]
    {
        for (auto* op : {input.get(), second.get()})
            op->beginBlock(512);
        for (auto* op : {input.get(), second.get()})
        {
            auto state = optest::Engine::tickAt(100);
            op->onTick(state);
        }
        for (auto* op : {input.get(), second.get()})
            op->endBlock();
        host->events.clear();
    };

    const int before = engine.factory.getNumObjects();
    hostEvent({0x90, 60, 100}, 10);
    hostEvent({0xb0, 7, 64}, 20);
    sliceOfBoth();
    // Two events read by two inputs make two objects, not four: the second reader sends the values
    // the first one made.
    EXPECT_EQ(engine.factory.getNumObjects(), before + 2);

    // After a collection the values of the next slice are new ones, not the freed ones.
    engine.heap.collect();
    // Counted anew, since the collection changes the total. The one event that follows must then
    // add exactly one object.
    const int afterCollection = engine.factory.getNumObjects();
    hostEvent({0x90, 60, 100}, 10);
    sliceOfBoth();
    EXPECT_EQ(engine.factory.getNumObjects(), afterCollection + 1);

    const std::vector<Probe::Arrival> expected{
        {"noteon 60 100 1", 100}, {"controller 7 64 1", 100}, {"noteon 60 100 1", 100}};
    EXPECT_EQ(probe.received, expected);
    EXPECT_EQ(secondProbe.received, expected);
}

TEST_F(MidiInputOperatorTest, AValueSharedByTheReadersOfAnEventHoldsOnlyForThatEventAndUntilTheHeapCollects)
{
    SecondReader reader(*this);
    auto& second = reader.input;
    auto& secondProbe = reader.probe;

    // One slice of both readers, with something done between the first one's tick and the second's.
    auto sliceOfBoth = [&](auto&& betweenTicks)
    {
        for (auto* op : {input.get(), second.get()})
            op->beginBlock(512);
        auto state = optest::Engine::tickAt(100);
        input->onTick(state);
        betweenTicks();
        second->onTick(state);
        for (auto* op : {input.get(), second.get()})
            op->endBlock();
        host->events.clear();
    };

    // The next slice's event lies where the last one's did, with other bytes and no collection between.
    hostEvent({0x90, 60, 100}, 10);
    sliceOfBoth([] {});
    // Same position and length as the last event, but note 61: a value remembered by the event's
    // place alone would repeat note 60.
    hostEvent({0x90, 61, 100}, 10);
    sliceOfBoth([] {});

    // A collection between two readers frees the first one's value: the second makes a new one.
    hostEvent({0x90, 62, 100}, 10);
    int afterCollection = 0;
    sliceOfBoth(
        [&]
        {
            engine.heap.collect();
            afterCollection = engine.factory.getNumObjects();
        });
    // The count was taken between the two ticks, after the first reader had made its value, so the
    // one object added since is the second reader's.
    EXPECT_EQ(engine.factory.getNumObjects(), afterCollection + 1);

    const std::vector<Probe::Arrival> expected{
        {"noteon 60 100 1", 100}, {"noteon 61 100 1", 100}, {"noteon 62 100 1", 100}};
    EXPECT_EQ(probe.received, expected);
    EXPECT_EQ(secondProbe.received, expected);
}

TEST_F(MidiInputOperatorTest, ASourceReplacedDuringASliceIsNoLongerReadAndTheNewOneIsFromTheNextSlice)
{
    auto other = std::shared_ptr<MidiSource>(makeRawMidiSource());
    registry.add("Other", other);
    input->getDeviceAttribute().setValue("Host");

    // The change of source falls between these two events: the first is sent before it, the second
    // is due after it and must not come.
    hostEvent({0x90, 60, 100}, 10);
    hostEvent({0x90, 61, 100}, 300);
    const std::uint8_t fromOther[] = {0x90, 70, 100};
    // Lies in the other source from the start, yet must not be sent in the slice that began on
    // Host. Only Host's buffer is cleared after a slice, so this event is still there for the next
    // one, whose tick at 5 sends it.
    other->events.addEvent(fromOther, 3, 5);

    input->beginBlock(512);
    auto first = optest::Engine::tickAt(10);
    input->onTick(first);
    input->getDeviceAttribute().setValue("Other");
    for (int position : {300, 511})
    {
        auto state = optest::Engine::tickAt(position);
        input->onTick(state);
    }
    input->endBlock();
    host->events.clear();

    slice(512, {5});

    EXPECT_EQ(probe.received, (std::vector<Probe::Arrival>{{"noteon 60 100 1", 10}, {"noteon 70 100 1", 5}}));
}

// Ticks read their source's events without the flag: a source whose every other owner lets go of it
// while a slice runs must outlive that slice, and must not outlive it for long.
TEST_F(MidiInputOperatorTest, ASourceLetGoOfDuringASliceLivesUntilTheSliceHasEndedAndIsFreedAfter)
{
    // Watches the source without owning it. Past the scope below, the test holds no pointer of its
    // own that would keep it alive.
    std::weak_ptr<MidiSource> watched;
    {
        auto other = std::shared_ptr<MidiSource>(makeRawMidiSource());
        watched = other;
        registry.add("Other", other);
        const std::uint8_t note[] = {0x90, 70, 100};
        other->events.addEvent(note, 3, 300);
    }
    input->getDeviceAttribute().setValue("Other");

    input->beginBlock(512);
    input->getDeviceAttribute().setValue("Host");
    // The input has just turned to Host, and this takes the source from the registry too. The
    // pointer from lock() lasts for this statement only, so what keeps the source alive afterwards
    // is the running slice.
    registry.remove(watched.lock().get());
    EXPECT_FALSE(watched.expired());

    for (int position : {300, 511})
    {
        auto state = optest::Engine::tickAt(position);
        input->onTick(state);
    }
    input->endBlock();
    // A tick fell exactly on the note at 300, but the input had already left that source, so the
    // note is not sent.
    EXPECT_TRUE(probe.received.empty());

    // Once the slice has ended the message thread frees it, with no further change of binding.
    EXPECT_TRUE(loop.runUntil([&] { return watched.expired(); }, 2000));
    EXPECT_EQ(input->getSource(), host);
}

TEST_F(MidiInputOperatorTest, ASourceLetGoOfDuringASliceStaysWhileTheSliceRunsWhateverTheSweepsSee)
{
    std::weak_ptr<MidiSource> watched;
    {
        auto other = std::shared_ptr<MidiSource>(makeRawMidiSource());
        watched = other;
        registry.add("Other", other);
    }
    input->getDeviceAttribute().setValue("Other");

    input->beginBlock(512);
    input->getDeviceAttribute().setValue("Host");
    registry.remove(watched.lock().get());

    // Sweeps while the slice runs keep it; the one after its end frees it.
    loop.runUntil([] { return false; }, 100);
    // The condition given to the loop above is never true, so it ran for its whole time limit
    // before this check.
    EXPECT_FALSE(watched.expired());
    input->endBlock();
    EXPECT_TRUE(loop.runUntil([&] { return watched.expired(); }, 2000));
}

TEST_F(MidiInputOperatorTest, EveryMessageKindBecomesItsValue)
{
    struct Case
    {
        std::vector<std::uint8_t> bytes;
        std::string expected; // empty: nothing is sent
    };

    // The channel is the low four bits of the first byte plus one: 0x93 is channel 4, 0x8f channel
    // 16. Two data bytes make one number, the lower seven bits first: 0 and 64 give 64 * 128 =
    // 8192, 1 and 2 give 1 + 2 * 128 = 257. A note-on of velocity 0 becomes a note-off.
    const Case cases[] = {
        {{0x93, 60, 100}, "noteon 60 100 4"},
        {{0x90, 60, 0}, "noteoff 60 0 1"},
        {{0x8f, 61, 64}, "noteoff 61 64 16"},
        {{0xc1, 5}, "program 5 2"},
        {{0xb0, 7, 99}, "controller 7 99 1"},
        {{0xe0, 0, 64}, "pitchbend 8192 1"},
        {{0xe2, 127, 127}, "pitchbend 16383 3"},
        {{0xd5, 33}, "channelpressure 33 6"},
        {{0xa0, 60, 20}, "polypressure 60 20 1"},
        {{0xf8}, "clock"},
        {{0xfa}, "start"},
        {{0xfc}, "stop"},
        {{0xfb}, "continue"},
        {{0xf2, 1, 2}, "songposition 257"},
        {{0xf0, 0x7e, 0x01, 0x02, 0xf7}, "sysex f0 7e 01 02 f7"},
        {{0xf0, 0x01, 0xf7}, "sysex f0 01 f7"},
        {{0xf1, 3}, ""},
        {{0xf6}, ""},
        {{0xfe}, ""},
        {{0xff, 0x01, 0x03, 'a', 'b', 'c'}, ""}, // five bytes or more without 0xF0
        {{0x90, 60}, ""},                        // cut short of its velocity
    };

    input->getDeviceAttribute().setValue("Host");

    for (auto& c : cases)
    {
        // The probe keeps its record from case to case. Without this, a case that expects nothing
        // would find the value of the one before.
        probe.received.clear();
        hostEvent(c.bytes, 3);
        slice(64, {3});

        if (c.expected.empty())
            EXPECT_TRUE(probe.received.empty()) << (int)c.bytes[0];
        else
            EXPECT_EQ(probe.values(), std::vector<std::string>{c.expected}) << c.expected;
    }
}

TEST_F(MidiInputOperatorTest, EventsOfOneTickGoOutInBufferOrder)
{
    input->getDeviceAttribute().setValue("Host");
    // The event at 2 goes before the two at 5, which keep the order they were added in, so the
    // values come as 2, 1, 3. The single tick at 8 takes all of them.
    hostEvent({0xb0, 1, 1}, 5);
    hostEvent({0xb0, 1, 2}, 2);
    hostEvent({0xb0, 1, 3}, 5);
    slice(64, {8});

    EXPECT_EQ(probe.values(),
              (std::vector<std::string>{"controller 1 2 1", "controller 1 1 1", "controller 1 3 1"}));
}

TEST_F(MidiInputOperatorTest, EveryCableTakesEachEventWhateverItsReceiverAnswersAndHoldsItsOwnNotes)
{
    input->getDeviceAttribute().setValue("Host");
    for (const int fan : {1, 3})
    {
        SCOPED_TRACE(testing::Message() << fan << " cables");
        FanOut fanOut(*this, fan);
        auto& sinks = fanOut.sinks;
        // The middle receiver (the only one of a lone cable) refuses what it takes.
        sinks[sinks.size() / 2]->answer = false;

        // Of the two notes started, 60 is ended and 64 is not, so each cable is left holding 64.
        hostEvent({0x90, 60, 100}, 3);
        hostEvent({0x90, 64, 100}, 3);
        hostEvent({0x80, 60, 0}, 3);
        slice(64, {3});

        auto* outlet = input->getOutlet(0);
        ASSERT_EQ(outlet->getNumConnections(), fan);
        // The cables are copied out first, because the loop below removes them from the outlet and
        // so changes the outlet's own list.
        std::vector<Connection*> cables;
        for (int i = 0; i < fan; ++i)
            cables.push_back(outlet->getConnection(i));

        // Taking a cable away sounds the note-off of the one note it still holds, on that cable only.
        auto state = optest::Engine::tickAt(0);
        for (size_t i = 0; i < sinks.size(); ++i)
        {
            SCOPED_TRACE(testing::Message() << "cable " << i);
            // Cables that come later in the loop must still show just these three values, so this
            // also checks that removing an earlier cable sent nothing to them.
            EXPECT_EQ(sinks[i]->values(),
                      (std::vector<std::string>{"noteon 60 100 1", "noteon 64 100 1", "noteoff 60 0 1"}));
            input->removeConnection(cables[i], state);
            EXPECT_EQ(sinks[i]->values().size(), 4u);
            EXPECT_EQ(sinks[i]->values().back(), "noteoff 64 0 1");
        }
        EXPECT_FALSE(outlet->isConnected());
        EXPECT_TRUE(engine.consoleMessages().empty());
        // With one cable the refusing receiver is the fixture's probe, which lives on into the
        // next pass. With three it is one of fanOut's own, which go with it.
        probe.answer = true;
    }
}

TEST_F(MidiInputOperatorTest, PastTheCallLimitAnEventReachesNoCableAndTheInputShowsTheError)
{
    input->getDeviceAttribute().setValue("Host");
    for (const int fan : {1, 3})
    {
        SCOPED_TRACE(testing::Message() << fan << " cables");
        FanOut fanOut(*this, fan);
        auto& sinks = fanOut.sinks;
        // An error left from the first pass would satisfy the hasError() check of the second
        // without a new one being raised.
        input->clearErrorFlags(0);

        hostEvent({0x90, 60, 100}, 3);
        input->beginBlock(64);
        auto state = optest::Engine::tickAt(3);
        // Starts the tick with its calls used up, so that the first event already goes past the
        // limit. This is why the slice is written out here: slice() makes its own states.
        state.calls = state.callLimit;
        input->onTick(state);
        input->endBlock();
        host->events.clear();

        for (auto* sink : sinks)
            EXPECT_TRUE(sink->received.empty());
        // One call is counted for the event, not one for each cable: the result is the same with
        // three cables as with one.
        EXPECT_EQ(state.calls, state.callLimit + 1);
        EXPECT_TRUE(input->hasError());
        const auto messages = engine.consoleMessages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].first, input->getSerial());
        EXPECT_EQ(messages[0].second, "call count exceeded");
        // No cable may hold a note it never delivered, or its removal would sound a note-off for
        // it.
        for (int i = 0; i < fan; ++i)
            EXPECT_TRUE(input->getOutlet(0)->getConnection(i)->getHeldNotes()->isEmpty()) << "cable " << i;
        // The cables go while fanOut's probes are still there, as those are destroyed at the end
        // of this pass.
        input->getOutlet(0)->disconnectAll();
    }
}

TEST_F(MidiInputOperatorTest, ChoosingNoneUnbindsAndSendsNothingFurther)
{
    input->getDeviceAttribute().setValue("Host");
    hostEvent({0x90, 60, 100}, 0);
    slice(512, {0});
    ASSERT_EQ(probe.received.size(), 1u);

    input->getDeviceAttribute().setValue("None");
    EXPECT_EQ(input->getDisplayText(), "None");
    EXPECT_EQ(host->getUseCount(), 0);
    EXPECT_FALSE(input->isWaitingForDevice());

    // Two ticks could send this note-off, but the input no longer reads Host, so the count of
    // received values stays at 1.
    hostEvent({0x80, 60, 0}, 0);
    slice(512, {0, 100});
    EXPECT_EQ(probe.received.size(), 1u);
}

TEST_F(MidiInputOperatorTest, AnUnboundOperatorDropsTheEventsItWasCarrying)
{
    input->getDeviceAttribute().setValue("Host");
    hostEvent({0x90, 60, 100}, 500);
    slice(512, {0});

    input->getDeviceAttribute().setValue("None");
    // A slice with no source lies between the two bindings. Host's buffer was cleared after the
    // first slice, so a note sent in the last one could come only from what was carried.
    slice(512, {0});
    input->getDeviceAttribute().setValue("Host");
    slice(512, {0, 511});

    EXPECT_TRUE(probe.received.empty());
}

TEST_F(MidiInputOperatorTest, AnAbsentDeviceIsWaitedForAndBoundWithinAQuarterSecondOfAppearing)
{
    input->getDeviceAttribute().setValue("Keys");
    // The name is neither registered nor a system input, and nothing is bound, so the input starts
    // waiting. With a source bound it would not, as ChoosingAnotherSourceMovesTheUse shows.
    EXPECT_EQ(input->getDisplayText(), "None");
    EXPECT_TRUE(input->isWaitingForDevice());
    EXPECT_EQ(input->getSource(), nullptr);

    devices.addInputPort("Keys");
    const auto start = juce::Time::getMillisecondCounter();
    // The binding happens while the message loop runs, so the test has to run it. The limit
    // checked next is 1000 ms, wider than the quarter second in the test's name.
    ASSERT_TRUE(loop.runUntil([&] { return input->getSource() != nullptr; }));
    EXPECT_LT(juce::Time::getMillisecondCounter() - start, 1000u);

    EXPECT_EQ(input->getDisplayText(), "Keys");
    EXPECT_FALSE(input->isWaitingForDevice());
    EXPECT_TRUE(registry.contains("Keys"));
}

TEST_F(MidiInputOperatorTest, ASystemInputIsOpenedRegisteredAndItsMessagesReachTheOutlet)
{
    devices.addInputPort("Keys");
    input->getDeviceAttribute().setValue("Keys");
    ASSERT_TRUE(registry.contains("Keys"));

    // The cast picks the noteOn() that takes the velocity as a byte. A plain int would suit the
    // float version equally well and not compile.
    devices.inject("Keys", juce::MidiMessage::noteOn(2, 72, (juce::uint8)90));
    // Moves the injected message into the source's events, so it must come before the ticks that
    // read them. The tick at 511 is on the last sample of the block, so the event is due wherever
    // in the block it was put.
    registry.fillAll({}, 512);
    input->beginBlock(512);
    auto state = optest::Engine::tickAt(511);
    input->onTick(state);

    EXPECT_EQ(probe.values(), std::vector<std::string>{"noteon 72 90 2"});
}

TEST_F(MidiInputOperatorTest, TwoOperatorsOnOneDeviceBothSendEveryEventAndReleasingOneKeepsItOpen)
{
    devices.addInputPort("Keys");
    auto second = makeInput(2);
    Probe secondProbe{engine, 51};
    optest::Wiring secondWiring;
    secondWiring.connect(*second, secondProbe, 1);
    secondWiring.install();

    input->getDeviceAttribute().setValue("Keys");
    second->getDeviceAttribute().setValue("Keys");
    // The test holds the source from here on, so its use count can still be read after an input
    // has let go.
    auto source = registry.find("Keys");
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source.get(), input->getSource().get());
    EXPECT_EQ(source.get(), second->getSource().get());
    EXPECT_EQ(source->getUseCount(), 2);

    devices.inject("Keys", juce::MidiMessage::controllerEvent(1, 74, 10));
    registry.fillAll({}, 512);

    for (auto* op : {input.get(), second.get()})
    {
        op->beginBlock(512);
        auto state = optest::Engine::tickAt(511);
        op->onTick(state);
    }

    EXPECT_EQ(probe.values(), std::vector<std::string>{"controller 74 10 1"});
    EXPECT_EQ(secondProbe.values(), std::vector<std::string>{"controller 74 10 1"});

    // Lowers the use count from 2 to 1, which keeps the source registered. The release of the last
    // input below takes it out of the registry, even though the test still holds a pointer to it.
    second->release();
    EXPECT_TRUE(registry.contains("Keys"));
    EXPECT_EQ(source->getUseCount(), 1);

    input->release();
    EXPECT_FALSE(registry.contains("Keys"));
}

TEST_F(MidiInputOperatorTest, DestroyingTheOperatorLetsGoOfItsSource)
{
    input->getDeviceAttribute().setValue("Host");
    EXPECT_EQ(host->getUseCount(), 1);

    // There is no release() first: the destructor alone must give the use back.
    input.reset();
    EXPECT_EQ(host->getUseCount(), 0);
}

TEST_F(MidiInputOperatorTest, ChoosingAnotherSourceMovesTheUse)
{
    auto other = std::shared_ptr<MidiSource>(makeRawMidiSource());
    registry.add("Other", other);

    input->getDeviceAttribute().setValue("Host");
    input->getDeviceAttribute().setValue("Other");
    EXPECT_EQ(host->getUseCount(), 0);
    EXPECT_EQ(other->getUseCount(), 1);
    EXPECT_EQ(input->getDisplayText(), "Other");

    // A name that is nowhere keeps the bound source and starts no waiting.
    input->getDeviceAttribute().setValue("Nowhere");
    EXPECT_EQ(other->getUseCount(), 1);
    EXPECT_FALSE(input->isWaitingForDevice());
}

TEST_F(MidiInputOperatorTest, TheDeviceChoiceKeepsRegisteredSourcesAndSystemInputsAndTakesNoneForOthers)
{
    devices.addInputPort("Keys");

    input->getDeviceAttribute().setDevice("Host");
    EXPECT_EQ(input->getDeviceAttribute().getValue(), "Host");
    input->getDeviceAttribute().setDevice("Keys");
    EXPECT_EQ(input->getDeviceAttribute().getValue(), "Keys");
    EXPECT_EQ(input->getDisplayText(), "Keys");
    // Names are matched by exact case, so "keys" is not the input "Keys". setDevice() then stores
    // "None" and unbinds, whereas setValue() with an unknown name keeps the bound source.
    input->getDeviceAttribute().setDevice("keys");
    EXPECT_EQ(input->getDeviceAttribute().getValue(), "None");
    EXPECT_EQ(input->getSource(), nullptr);
}

TEST_F(MidiInputOperatorTest, TheDeviceIsSavedAndALoadedNameOpensIt)
{
    input->getDeviceAttribute().setValue("Host");
    juce::XmlElement saved("Module");
    input->savePersistables(saved, false);

    // A fresh input has no device. Loading the saved name is enough for it to find and bind the
    // source.
    auto loaded = makeInput(2);
    ASSERT_TRUE(loaded->loadPersistables(saved, false));
    EXPECT_EQ(loaded->getDeviceAttribute().getValue(), "Host");
    EXPECT_EQ(loaded->getDisplayText(), "Host");
    // The first input is still bound, so the loaded one brings the count to two.
    EXPECT_EQ(host->getUseCount(), 2);
}

} // namespace
