/*
 * Runs the sequencer module in a small engine and checks when it ticks, what each tick delivers,
 * and how it copes with jumps, failures and garbage. The usual course is to add probe operators,
 * rebuild the snapshot, set the transport and process some samples, then read the counters the
 * probes kept; a tickHook looks at state that exists only during a tick. Without a rebuild, new
 * operators do not take part. Much of the arithmetic rests on 960 ticks per quarter note: at 120
 * BPM and 44100 Hz that is 1920 ticks a second, or one every 22.97 samples.
 */
#include "SequencerRig.h"

#include "support/HeapCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

using namespace seqtest;

namespace
{

/** Plays like a host: every block starts where the previous one's samples ended. */
void playFor(SequencerRig& rig, double bpm, double sampleRate, int blockSize, int numSamples, double& ppq)
{
    // The last block is cut to what remains: 44100 samples in blocks of 512 make 86 full blocks
    // and one of 68.
    for (int done = 0; done < numSamples; done += blockSize)
    {
        const int length = std::min(blockSize, numSamples - done);
        rig.transport(bpm, true, ppq);
        rig.process(length);
        // The caller's position is moved on, so a later call continues without a jump. A block of
        // 512 samples at 120 BPM and 44100 Hz adds about 0.0232 quarter notes.
        ppq += length * bpm / 60.0 / sampleRate;
    }
}

// Addresses the event to the sequencer module; callers chain the time and the arguments onto the
// result.
UgEvent engineEvent(int type)
{
    return UgEvent(type).targetInputChainModule(SequencerModule::moduleId);
}

struct TickRateCase
{
    double bpm;
    float sampleRate;
    int blockSize;
};

class SequencerTickRate : public ::testing::TestWithParam<TickRateCase>
{
};

} // namespace

TEST_P(SequencerTickRate, playingTransportTicksNineHundredSixtyTimesPerQuarterNote)
{
    const auto c = GetParam();
    SequencerRig rig;
    rig.engine.setSampleRate(c.sampleRate);
    auto* probe = rig.add(0, 0);
    rig.builder.rebuild();

    double ppq = 0.0;
    const int oneSecond = (int)c.sampleRate;
    playFor(rig, c.bpm, c.sampleRate, c.blockSize, oneSecond, ppq);

    const double quarters = c.bpm / 60.0;
    // The extra one is the tick at position zero. At 120 BPM one second is 2 quarter notes, so
    // 1920 ticks plus that one; the last tick number is still about 1920.
    const double expectedTicks = quarters * SequencerModule::ticksPerQuarterNote + 1.0;
    // A tick that falls right on the end of the second may land on either side of it, hence the
    // tolerance of one.
    EXPECT_NEAR((double)probe->ticks, expectedTicks, 1.0);
    EXPECT_NEAR(rig.sequencer->getPosition(), quarters, 1.0e-6);
    EXPECT_NEAR((double)probe->lastTick, quarters * SequencerModule::ticksPerQuarterNote, 1.0);
    EXPECT_TRUE(probe->lastPlaying);
    // The free position follows the song position as long as the transport plays from zero without
    // a jump or a loop.
    EXPECT_DOUBLE_EQ(rig.sequencer->getFreePosition(), rig.sequencer->getPosition());
}

// The block sizes put the ticks in different places. Blocks of 7 samples are shorter than the
// 22.97 samples between ticks at 60 BPM and 22050 Hz, so many hold none, while 1000 samples at 174
// BPM and 96000 Hz hold about 29.
INSTANTIATE_TEST_SUITE_P(TempoRateAndBlockSize, SequencerTickRate,
                         ::testing::Values(TickRateCase{120.0, 44100.0f, 512},
                                           TickRateCase{90.0, 48000.0f, 64},
                                           TickRateCase{174.0, 96000.0f, 1000},
                                           TickRateCase{60.0, 22050.0f, 7}));

TEST(SequencerModule, incrementAtOneHundredTwentyBeatsPerMinuteIsTheQuarterNotesOfOneSample)
{
    SequencerRig rig;
    rig.builder.rebuild();
    rig.transport(120.0, true, 0.0);
    rig.process(1000);

    // 120 / 60 / 44100 is 0.0000453514739 quarter notes a sample, so the position ends near
    // 0.04535.
    EXPECT_NEAR(rig.sequencer->getPosition(), 1000 * 0.0000453514739, 1.0e-9);
}

TEST(SequencerModule, stoppedTransportKeepsTickingWithTheSameTickNumberWhileOnlyTheFreePositionRuns)
{
    SequencerRig rig;
    auto* probe = rig.add(0, 0);
    rig.builder.rebuild();

    for (int block = 0; block < 86; ++block)
    {
        // The host reports the same place in every block, as it does when stopped.
        rig.transport(120.0, false, 4.0);
        rig.process(512);
    }

    // 86 blocks are 44032 samples, which is about 1917 ticks at the usual rate even though the
    // tick number stays at 3840.
    EXPECT_NEAR((double)probe->ticks, 86 * 512 / 44100.0 * 2.0 * 960.0, 2.0);
    EXPECT_EQ(probe->lastTick, 4 * 960);
    EXPECT_FALSE(probe->lastPlaying);
    EXPECT_DOUBLE_EQ(rig.sequencer->getPosition(), 4.0);
    EXPECT_NEAR(rig.sequencer->getFreePosition(), 86 * 512 / 44100.0 * 2.0, 1.0e-6);
}

TEST(SequencerModule, startingAndStoppingIsSeenAtTheNextTickAsATransportChange)
{
    SequencerRig rig;
    auto* probe = rig.add(0, 0);
    rig.builder.rebuild();
    rig.transport(120.0, false, 0.0);
    rig.process(256);
    // Starting out stopped is not a change; only a later difference in the play state counts.
    EXPECT_EQ(probe->transportChanges, 0);

    rig.transport(120.0, true, 2.0);
    rig.process(256);
    EXPECT_EQ(probe->transportChanges, 1);
    EXPECT_TRUE(probe->lastTransportPlaying);
    // The change is reported with the position the host starts from, 2 quarter notes or tick 1920,
    // and not with the tick that was due before it.
    EXPECT_EQ(probe->lastTransportTick, 2 * 960);

    rig.transport(120.0, false, 3.0);
    rig.process(256);
    EXPECT_EQ(probe->transportChanges, 2);
    EXPECT_FALSE(probe->lastTransportPlaying);
}

TEST(SequencerModule, aHostJumpTicksAtTheFirstSampleOfTheBlockAndReevaluatesAutomation)
{
    SequencerRig rig;
    auto* probe = rig.add(0, 0);
    rig.builder.rebuild();

    // Stopped: automation is evaluated once, then only when something moves.
    for (int block = 0; block < 4; ++block)
    {
        rig.transport(120.0, false, 0.0);
        rig.process(512);
    }
    EXPECT_EQ(rig.automation.evaluations, 1);

    // Playing: the jump from bar 1 to bar 9 ticks at once.
    double ppq = 0.0;
    // Moves the position by only 2048 samples, about 0.093 quarter notes, so the 32 set next
    // cannot be taken for normal progress.
    playFor(rig, 120.0, 44100.0, 512, 512 * 4, ppq);
    const int ticksBefore = probe->ticks;
    rig.transport(120.0, true, 32.0);
    // A single sample would rarely hold a regular tick, so the one counted here, at offset 0,
    // comes from the jump.
    rig.process(1);
    EXPECT_EQ(probe->ticks, ticksBefore + 1);
    EXPECT_EQ(probe->lastTick, 32 * 960);
    EXPECT_EQ(probe->lastSampleOffset, 0);
    EXPECT_EQ(rig.automation.lastTick, 32 * 960);
    EXPECT_EQ(rig.mappings.lastCurve, 7);

    // Stopped again and then moved: the next tick evaluates the automation at the new place.
    rig.transport(120.0, false, 32.0);
    rig.process(512);
    // Counted after a stopped block at 32, so the evaluation caused by stopping is not mistaken
    // for the one caused by the move to 64.
    const int evaluations = rig.automation.evaluations;
    rig.transport(120.0, false, 64.0);
    rig.process(512);
    EXPECT_EQ(rig.automation.evaluations, evaluations + 1);
    EXPECT_EQ(rig.automation.lastTick, 64 * 960);
}

TEST(SequencerModule, aLoopWrapsThePositionWithinTheBlockAndTicksAtOnceAfterTheWrap)
{
    SequencerRig rig;
    auto* probe = rig.add(0, 0);
    rig.builder.rebuild();
    rig.engine.setLoop(true, 8.0, 16.0);
    // Only 0.001 quarter notes before the loop end, which is about 22 samples. The remaining 490
    // samples or so of the block run from the loop start and end near 8.022.
    rig.transport(120.0, true, 15.999);
    probe->log = nullptr;

    // Starts above the tick numbers that can occur here, so the first tick after the wrap replaces
    // it.
    std::int64_t smallestTickAfterWrap = 1 << 30;
    probe->tickHook = [&](dataflow::CallState& state)
    {
        // 12 quarter notes lie between the ticks before the wrap, near 15 * 960 and above, and
        // those after it, near 8 * 960, so this keeps the later ones alone.
        if (state.tick < 12 * 960)
            smallestTickAfterWrap = std::min(smallestTickAfterWrap, state.tick);
    };

    rig.process(512);

    EXPECT_GT(rig.sequencer->getPosition(), 8.0);
    EXPECT_LT(rig.sequencer->getPosition(), 8.1);
    // The first tick after the wrap comes at the sample after it, at the loop start.
    EXPECT_NEAR((double)smallestTickAfterWrap, 8 * 960, 1.0);
}

TEST(SequencerModule, operatorsResetOnTheFirstTickAfterTheirSnapshotAndRunningOnesAreNotResetAgain)
{
    SequencerRig rig;
    auto* a = rig.add(0, 0);
    auto* b = rig.add(0, 100);
    rig.connect(a, 0, b, 0);
    rig.builder.rebuild();

    // Building and posting runs no operator code for the reset; that waits for a tick.
    EXPECT_EQ(a->resets, 0);
    rig.process(64);

    // Only an operator with a connected outlet is armed for its reset.
    EXPECT_EQ(a->resets, 1);
    EXPECT_EQ(b->resets, 0);
    EXPECT_EQ(a->runStateResets, 1);
    EXPECT_TRUE(a->isInitialised());

    auto* c = rig.add(0, 200);
    // The new cable ends at an operator that is already running. The new source is reset, but its
    // destination must keep its state.
    rig.connect(c, 0, a, 1);
    rig.builder.rebuild();
    EXPECT_EQ(c->ticks, 0);

    rig.process(64);
    EXPECT_EQ(c->resets, 1);
    EXPECT_GT(c->ticks, 0);
    EXPECT_EQ(a->resets, 1);
    EXPECT_EQ(a->runStateResets, 1);
    // Called at each of the two snapshot installations, unlike the reset, which a running operator
    // gets only once.
    EXPECT_EQ(a->afterConnects, 2);

    // The core's panic brings every operator back; the next tick resets it again.
    rig.sequencer->panicReset();
    rig.process(64);
    EXPECT_EQ(a->resets, 2);
}

TEST(SequencerModule, aSnapshotPostedBetweenBlocksRunsFromTheNextBlockOn)
{
    SequencerRig rig;
    rig.builder.rebuild();
    rig.process(256);

    auto* late = rig.add(0, 0);
    rig.builder.rebuild();
    // A posted snapshot is merely waiting; the operator sees neither a block nor its
    // initialisation until samples are processed.
    EXPECT_EQ(late->blocks, 0);
    EXPECT_FALSE(late->isInitialised());

    rig.process(300);
    EXPECT_EQ(late->blocks, 1);
    // The whole block length, so the snapshot was in place before the operators were told of the
    // block.
    EXPECT_EQ(late->lastBlockLength, 300);
    EXPECT_TRUE(late->isInitialised());
    EXPECT_GT(late->polls, 0);
    // The begin and end hooks come in pairs, one pair around each tick.
    EXPECT_EQ(late->tickBegins, late->tickEnds);
    EXPECT_EQ(late->tickBegins, late->ticks);
}

TEST(SequencerModule, valuesSentInATickReachTheirDestinationWithinTheSameTick)
{
    SequencerRig rig;
    auto* a = rig.add(0, 0);
    auto* b = rig.add(0, 100);
    rig.connect(a, 0, b, 1);
    a->sendOnTick = true;
    rig.builder.rebuild();

    int receivedDuringTicks = 0;
    // Overwritten in each tick, so it ends as the count seen in the last one. If values arrived
    // only after the receiver's turn, the final total would be higher than this. It works because
    // the sender lies above the receiver and ticks first.
    b->tickHook = [&](dataflow::CallState&) { receivedDuringTicks = b->received; };

    rig.process(256);

    EXPECT_GT(b->received, 0);
    EXPECT_EQ(receivedDuringTicks, b->received);
    EXPECT_EQ(b->lastInlet, 1);
    EXPECT_EQ(b->lastValue, a->getId());
}

TEST(SequencerModule, idleOperatorsSkipTheirTicksWhileEachBusyOneFindsTheCallsOfAllTickedBeforeIt)
{
    // Idle ones first, between busy ones and last; nothing is connected, so no reset or send counts.
    const bool idle[] = {true, false, true, true, false, false, true};
    SequencerRig rig;
    std::vector<ProbeOp*> probes;
    std::map<int, std::vector<int>> callsSeen;
    for (size_t i = 0; i < std::size(idle); ++i)
    {
        auto* op = rig.add(0, 100 * static_cast<int>(i));
        probes.push_back(op);
        // The largest tick bound, so these operators do not wake up within the test.
        if (idle[i])
            op->idleUntil(std::numeric_limits<int>::max());
        else
            op->tickHook = [&callsSeen, op](dataflow::CallState& state)
            { callsSeen[op->getId()].push_back(state.calls); };
    }
    rig.builder.rebuild();
    rig.transport(120.0, true, 0.0);
    // Holds ten ticks: the tenth falls near sample 207 and the eleventh would come near 230.
    rig.process(220);

    const auto& order = rig.sequencer->getSnapshot()->tickOrderIds;
    ASSERT_EQ(order.size(), probes.size());
    for (size_t position = 0; position < order.size(); ++position)
    {
        SCOPED_TRACE(testing::Message() << "operator " << order[position] << " ticking " << position);
        const auto* op = dynamic_cast<ProbeOp*>(rig.sequencer->getSnapshot()->findOperator(order[position]));
        ASSERT_NE(op, nullptr);
        const bool isIdle =
            idle[static_cast<size_t>(std::find(probes.begin(), probes.end(), op) - probes.begin())];
        // Idle operators are not called at all, yet they keep their place in the order and in the
        // snapshot.
        EXPECT_EQ(op->ticks, isIdle ? 0 : 10);
        if (!isIdle)
        {
            // An operator finds its own call and those of all positions before it, idle ones
            // included. The busy ones sit at positions 1, 4 and 5, so they see 2, 5 and 6 in each
            // of the ten ticks.
            EXPECT_EQ(callsSeen[op->getId()], std::vector<int>(10, static_cast<int>(position) + 1));
        }
    }
    EXPECT_TRUE(rig.consoleTexts().empty());
}

TEST(SequencerModule, hostParameterEventSetsTheChangedBitAndValueForOneTick)
{
    SequencerRig rig;
    auto* probe = rig.add(0, 0);
    rig.builder.rebuild();
    rig.process(256);

    bool changedInTick = false;
    float valueInTick = 0.0f;
    // The changed bit is gone once the block is over, so it has to be caught from inside a tick.
    probe->tickHook = [&](dataflow::CallState&)
    {
        changedInTick = changedInTick || rig.hostParameters.isChanged(5);
        if (rig.hostParameters.isChanged(5))
            valueInTick = rig.hostParameters.getValue(5);
    };

    // Sample 100 lies inside the block with several ticks still to come after it, so a tick can
    // pick the change up.
    rig.process(256, {engineEvent(UgEvent::hostParameter).setTime(100).setInt(5).setFloat(0.25f)});

    EXPECT_TRUE(changedInTick);
    EXPECT_FLOAT_EQ(valueInTick, 0.25f);
    // The bit is dropped again, but the value stays readable.
    EXPECT_FALSE(rig.hostParameters.isChanged(5));
    EXPECT_FLOAT_EQ(rig.hostParameters.getValue(5), 0.25f);
    EXPECT_EQ(rig.mappings.parameters, 1);
    EXPECT_EQ(rig.mappings.lastIndex, 5);
    EXPECT_DOUBLE_EQ(rig.mappings.lastValue, 0.25);
}

TEST(SequencerModule, noteAndControllerEventsGoToTheControllerMappings)
{
    struct Case
    {
        UgEvent event;
        int noteOns, noteOffs, controllers;
        int channel, note, controller, value;
    };

    // In these events the first argument is the note or controller number and the second the
    // channel; the controller's value is in the integer. A -1 stands for a field the mappings
    // never received, as with the unknown event type in the last row.
    const Case cases[] = {
        {engineEvent(UgEvent::noteOn).setArg1(60).setArg2(3), 1, 0, 0, 3, 60, -1, -1},
        {engineEvent(UgEvent::noteOff).setArg1(61).setArg2(16), 0, 1, 0, 16, 61, -1, -1},
        {engineEvent(UgEvent::controller).setArg1(7).setArg2(1).setInt(100), 0, 0, 1, 1, -1, 7, 100},
        {engineEvent(12345).setArg1(7).setArg2(1), 0, 0, 0, -1, -1, -1, -1},
    };

    for (const auto& c : cases)
    {
        // A fresh rig for each case, so counters and last values do not carry over.
        SequencerRig rig;
        rig.builder.rebuild();
        rig.process(64, {c.event});

        EXPECT_EQ(rig.mappings.noteOns, c.noteOns);
        EXPECT_EQ(rig.mappings.noteOffs, c.noteOffs);
        EXPECT_EQ(rig.mappings.controllers, c.controllers);
        EXPECT_EQ(rig.mappings.lastChannel, c.channel);
        EXPECT_EQ(rig.mappings.lastNote, c.note);
        EXPECT_EQ(rig.mappings.lastController, c.controller);
        EXPECT_EQ(rig.mappings.lastCcValue, c.value);
        EXPECT_EQ(rig.mappings.parameters, 0);
    }
}

TEST(SequencerModule, innerEventsOfKindTwoReachTheOperatorWithThatIdDuringATick)
{
    SequencerRig rig;
    auto* probe = rig.add(0, 0);
    rig.builder.rebuild();
    rig.process(64);

    InnerEvent toProbe;
    toProbe.kind = SequencerModule::innerEventKind;
    toProbe.target = probe->getId();
    toProbe.value = 3.5;
    InnerEvent toNobody = toProbe;
    toNobody.target = 999;

    // The event without a matching operator goes first, so it must be passed over without holding
    // up the one behind it.
    ASSERT_EQ(rig.innerEvents.post(toNobody), 1);
    ASSERT_EQ(rig.innerEvents.post(toProbe), 1);
    rig.process(64);

    EXPECT_EQ(probe->innerEvents, 1);
    EXPECT_DOUBLE_EQ(probe->lastInnerValue, 3.5);
}

TEST(SequencerModule, aFailureInTheThirdTickOfATenTickChunkEndsOnlyThatTick)
{
    // 220 samples at 120 BPM and 44100 Hz hold ten ticks (one every 22.97 samples).
    enum class Failure
    {
        errorReturn,
        thrown
    };
    for (auto failure : {Failure::errorReturn, Failure::thrown})
    {
        SCOPED_TRACE(failure == Failure::thrown ? "thrown" : "error return");
        SequencerRig rig;
        auto* probe = rig.add(0, 0);
        rig.builder.rebuild();
        rig.transport(120.0, true, 0.0);

        // Stays at -1 if the measured branch never runs, which the check for zero would then
        // catch.
        std::int64_t allocationsInFailingTick = -1;
        probe->tickHook = [&](dataflow::CallState&)
        {
            if (probe->ticks != 3)
                return;
            if (failure == Failure::thrown)
                throw std::runtime_error("probe failed");

            // Counts around raiseError alone. The throwing case returns from the hook earlier and
            // is not measured, as throwing may itself use the heap.
            HeapCounter counter;
            probe->raiseError("probe failed", 0);
            allocationsInFailingTick = counter.allocations();
        };
        rig.process(220);

        EXPECT_EQ(probe->ticks, 10);
        // Ticks are numbered from 0, so the tenth has number 9; the failure neither shortened the
        // chunk nor repeated a tick.
        EXPECT_EQ(probe->lastTick, 9);
        // The position covers all 220 samples, so time also went on through the failing tick.
        EXPECT_NEAR(rig.sequencer->getPosition(), 220 * 2.0 / 44100.0, 1e-9);
        EXPECT_EQ(rig.consoleTexts(), std::vector<std::string>{"probe failed"});
        if (failure == Failure::errorReturn && HeapCounter::isAvailable())
        {
            EXPECT_EQ(allocationsInFailingTick, 0);
        }
    }
}

TEST(SequencerModule, aThrowRepeatedInEveryTickIsReportedOnceAChunk)
{
    SequencerRig rig;
    auto* probe = rig.add(0, 0);
    rig.builder.rebuild();
    probe->throwOnTick = true;
    rig.transport(120.0, true, 0.0);

    rig.process(220);
    // The probe counts a tick even when it throws in it, so the ten calls show that a failure does
    // not take the operator out of the run.
    EXPECT_EQ(probe->ticks, 10);
    EXPECT_EQ(rig.consoleTexts(), std::vector<std::string>{"probe failed"});

    // The host carries on where the chunk ended.
    probe->throwOnTick = false;
    // Continues exactly at the position reached, about 0.00998 quarter notes. Any other place
    // would be a jump with a tick of its own and would spoil the count of ten more: ticks 10 to 19
    // fall between samples 230 and 436.
    rig.transport(120.0, true, 220 * 2.0 / 44100.0);
    rig.process(220);
    EXPECT_EQ(probe->ticks, 20);
}

TEST(SequencerModule, aSnapshotThatFailsToInstallLeavesEveryOutletDisconnectedAndTheTickGoesOn)
{
    SequencerRig rig;
    auto* a = rig.add(0, 0);
    auto* b = rig.add(0, 100);
    rig.connect(a, 0, b, 0);
    // Set before the rebuild, so the failure happens while the snapshot is being installed, inside
    // the first tick.
    b->throwOnConnect = true;
    rig.builder.rebuild();

    rig.process(1);

    EXPECT_EQ(rig.consoleTexts(), std::vector<std::string>{"memory could not be shared"});
    // The cable was part of the snapshot, but a half-made installation must not leave a connection
    // behind.
    EXPECT_FALSE(a->getOutlet(0)->isConnected());
    EXPECT_FALSE(a->isAnyOutletConnected());
    // Both operators still tick in the very sample in which the installation failed.
    EXPECT_EQ(a->ticks, 1);
    EXPECT_EQ(b->ticks, 1);

    // Installed once: the next tick does not try again.
    rig.process(64);
    EXPECT_EQ(b->afterConnects, 1);
}

TEST(SequencerModule, aResetRequestDeliversPendingArgumentEditsAtTheNextTick)
{
    SequencerRig rig;
    rig.add(0, 0);
    rig.builder.rebuild();
    rig.process(64);

    // Set directly on the flag, without going through an edit; the next tick takes the request and
    // resets it to zero.
    rig.argumentsPending.store(1);
    rig.process(64);

    EXPECT_EQ(rig.argumentsPending.load(), 0);
}

TEST(SequencerModule, theValueHeapIsCollectedWhenItGrewByMoreThanOneHundredOrOnThe65thBlock)
{
    SequencerRig rig;
    rig.builder.rebuild();
    rig.values.makeFloat(1.0);
    // The very first block already collects, which gives the block count below its starting point.
    rig.process(64);
    EXPECT_EQ(rig.heap.getNumObjects(), 0);
    EXPECT_EQ(rig.sequencer->getHeapThreshold(), 100);

    rig.values.makeFloat(2.0);

    // One object is far below the limit of 100, so through these 64 blocks it stays; the following
    // block collects because of the count alone.
    for (int block = 0; block < 64; ++block)
        rig.process(64);
    EXPECT_EQ(rig.heap.getNumObjects(), 1);

    rig.process(64);
    EXPECT_EQ(rig.heap.getNumObjects(), 0);

    // 101 new objects exceed the limit by one, so a single block is enough and the count of blocks
    // does not matter.
    for (int i = 0; i < 101; ++i)
        rig.values.makeFloat(i);
    rig.process(64);
    EXPECT_EQ(rig.heap.getNumObjects(), 0);
}

TEST(SequencerModule, tickingARunningPatchNeitherAllocatesNorLocks)
{
    if (!HeapCounter::isAvailable())
        GTEST_SKIP() << "sanitizer build";

    SequencerRig rig;
    std::vector<ProbeOp*> probes;

    for (int i = 0; i < 16; ++i)
    {
        probes.push_back(rig.add(0, i * 50));
        probes.back()->sendOnTick = true;

        // Chains the probes so that values pass through all sixteen in a tick, each one feeding
        // the next lower one.
        if (i > 0)
            rig.connect(probes[(size_t)i - 1], 0, probes.back(), 1);
    }

    rig.builder.rebuild();
    double ppq = 0.0;
    // Eight blocks of warm-up, so that installing the snapshot and the first resets lie outside
    // the measurement.
    playFor(rig, 120.0, 44100.0, 512, 4096, ppq);

    // Built before the counter starts and reused for each block, so the vector's own memory is not
    // counted.
    const std::vector<UgEvent> events = {
        engineEvent(UgEvent::hostParameter).setTime(10).setInt(3).setFloat(0.5f),
        engineEvent(UgEvent::noteOn).setTime(20).setArg1(60).setArg2(1),
        engineEvent(UgEvent::controller).setTime(30).setArg1(1).setArg2(1).setInt(64),
    };
    InnerEvent inner;
    inner.kind = SequencerModule::innerEventKind;
    inner.target = probes[3]->getId();

    const int ticksBefore = probes.back()->ticks;
    HeapCounter counter;

    for (int block = 0; block < 100; ++block)
    {
        rig.innerEvents.post(inner);
        // Plays for the first 50 blocks and is stopped for the rest. The position moves on in both
        // halves, so the stopped half also covers a host that relocates in each block.
        rig.transport(120.0, block < 50, ppq);
        rig.sequencer->setBlockLength(512);
        // Goes straight to the engine with the block length set just before, which keeps the
        // measured stretch down to the calls seen here.
        rig.engine.process(nullptr, nullptr, 512, events, false);
        ppq += 512 * 2.0 / 44100.0;
    }

    EXPECT_EQ(counter.allocations(), 0);
    EXPECT_EQ(counter.locks(), 0);
    // 100 blocks of 512 samples hold over 2200 ticks at this tempo, stopped ones included, so the
    // thousand shows that the zero counts come from a patch that really ran.
    EXPECT_GT(probes.back()->ticks, ticksBefore + 1000);
    EXPECT_GT(probes.back()->received, 1000);
}
