/*
 * Drives whole blocks through the plug-in core by way of BlockRig and checks what comes out at its
 * edges: events at the sequencer module, MIDI handed back to the host, transport and signature,
 * and counts of voices, allocations and locks. A test typically sets up document or play head,
 * calls prepare to get past the start-up events, fills rig.midi, and reads the probe or the
 * returned buffer after process. One MIDI buffer serves as input and output, so it is cleared
 * before a later block is filled. Tests with a local play head detach it at their end, since the
 * rig outlives it.
 */
#include "BlockProcessingRig.h"
#include "core/transport/TransportInfoSource.h"
#include "root/TavGraphPlayHead.h"
#include "operators/MidiInputOperator.h"
#include "operators/MidiOutputOperator.h"
#include "patch/cables/CableId.h"
#include "patch/Patch.h"
#include "support/HeapCounter.h"
#include "timing/time/Metre.h"
#include "timing/midi/MidiSinkRegistry.h"
#include "timing/midi/MidiSource.h"
#include "timing/midi/MidiSourceRegistry.h"
#include "ugen/engine/UgEngine.h"
#include "ugen/engine/VoiceManager.h"
#include "values/attributes/MidiDeviceAttribute.h"

#include <gtest/gtest.h>

namespace
{
using Msg = juce::MidiMessage;

// Keeps buffer order and repeats, so a channel that was sent the message twice shows up twice.
std::vector<int> allNotesOffChannels(const juce::MidiBuffer& midi)
{
    std::vector<int> channels;
    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();
        if (message.isAllNotesOff())
            channels.push_back(message.getChannel());
    }
    return channels;
}

/** Voices whose sounding state a test sets by hand. */
class HandSetVoices : public VoiceManager
{
public:
    using VoiceManager::VoiceManager;

    // Neither override hands out a voice, so a voice starts sounding only through setSounding.
    int allocate(int, int, int, Allocation*) override { return 0; }
    int findVoices(int, int*) override { return 0; }
    void setSounding(int voice) { slot(voice).words[5] = stateSounding; }
};

TEST(BlockProcessing, TheVoicesInUseAreCountedAfterEachBlockForTheHeaderToRead)
{
    BlockRig rig;
    HandSetVoices voices(8);
    rig.core->getEngine().setVoiceManager(&voices);
    rig.prepare(256);
    const ProcessCoreCallback& header = *rig.core;

    voices.setSounding(1);
    voices.setSounding(4);
    // The count is a stored result: two voices already sound, but it stays at 0 until a block has
    // run.
    EXPECT_EQ(header.getNumActiveVoices(), 0) << "read before a block has counted them";

    rig.process(256);
    EXPECT_EQ(header.getNumActiveVoices(), 2);

    voices.setSounding(6);
    // Voice 1 goes and voice 6 comes, which leaves 4 and 6, again two.
    voices.freeVoice(1);
    rig.process(256);
    EXPECT_EQ(header.getNumActiveVoices(), 2);

    // Detaches the local voice manager before it is destroyed, and shows that without one the
    // count falls back to 0 instead of keeping its last value.
    rig.core->getEngine().setVoiceManager(nullptr);
    rig.process(256);
    EXPECT_EQ(header.getNumActiveVoices(), 0);
}

TEST(BlockProcessing, ABlockLongerThanThePreparedSizeIsCutIntoSlicesAndItsMidiShifted)
{
    BlockRig rig;
    ASSERT_NE(rig.probe, nullptr);
    rig.prepare(256);
    rig.core->startCounting();
    // The probe source answers in slice 2, counted from 0, at sample 88. In the whole block that
    // is 2 * 256 + 88 = 600, the same place as the host note added below.
    rig.core->injectSlice = 2;
    rig.core->injectSample = 88;

    rig.midi.addEvent(Msg::noteOn(1, 60, (juce::uint8)100), 600);
    const auto& out = rig.process(1000);

    // 1000 samples give three slices of 256 and a rest of 232.
    ASSERT_EQ(rig.core->numSlices, 4);
    EXPECT_EQ(rig.core->sliceLengths[0], 256);
    EXPECT_EQ(rig.core->sliceLengths[1], 256);
    EXPECT_EQ(rig.core->sliceLengths[2], 256);
    EXPECT_EQ(rig.core->sliceLengths[3], 232);

    const auto notes = rig.probe->of(UgEvent::noteOn);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].slice, 2);
    EXPECT_EQ(notes[0].time, 88);
    EXPECT_EQ(notes[0].arg1, 60);

    // What the third slice's post-slice work put at 88 comes back at 600; the input is gone.
    ASSERT_EQ(out.getNumEvents(), 1);
    const auto returned = *out.begin();
    EXPECT_EQ(returned.samplePosition, 600);
    EXPECT_EQ(returned.getMessage().getNoteNumber(), 64);
}

TEST(BlockProcessing, ABlockWithinThePreparedSizeIsProcessedInPlaceAndLosesItsInput)
{
    BlockRig rig;
    rig.prepare(512);
    rig.core->startCounting();
    rig.core->injectSlice = 0;
    rig.core->injectSample = 7;
    rig.midi.addEvent(Msg::noteOn(1, 60, (juce::uint8)100), 3);

    const auto& out = rig.process(512);

    // The host's note 60 goes in at sample 3 and must not come back; the only event returned is
    // the injected note 64 at sample 7.
    EXPECT_EQ(rig.core->numSlices, 1);
    ASSERT_EQ(out.getNumEvents(), 1);
    EXPECT_EQ((*out.begin()).samplePosition, 7);
    EXPECT_EQ((*out.begin()).getMessage().getNoteNumber(), 64);
}

// One MIDI message and the event expected for it. For notes arg1 is the pitch and intValue stays
// 0; for controllers arg1 is the controller number and intValue its value. In both, arg2 is the
// channel, counted from 1.
struct EventCase
{
    const char* name;
    Msg message;
    int type, time, intValue, arg1, arg2;
};

TEST(BlockProcessing, HostMidiBecomesEngineEventsAtTheSequencerModule)
{
    // The expected value makes the trip to a 0 to 1 float and back through a truncating cast, so
    // any loss from rounding is part of the expectation.
    const float value64 = 64.0f / 127.0f;
    const EventCase cases[] = {
        {"note on", Msg::noteOn(3, 61, (juce::uint8)90), UgEvent::noteOn, 10, 0, 61, 3},
        {"note off", Msg::noteOff(16, 62), UgEvent::noteOff, 11, 0, 62, 16},
        {"note on with velocity 0", Msg::noteOn(2, 63, (juce::uint8)0), UgEvent::noteOff, 12, 0, 63, 2},
        {"controller", Msg::controllerEvent(5, 7, 64), UgEvent::controller, 13, (int)(value64 * 127.0f), 7,
         5},
        {"controller at full", Msg::controllerEvent(1, 1, 127), UgEvent::controller, 14, 127, 1, 1},
    };

    for (const auto& c : cases)
    {
        // A new rig for each case keeps held notes or queued events of one case out of the next.
        BlockRig rig;
        ASSERT_NE(rig.probe, nullptr);
        rig.prepare(512);
        rig.midi.addEvent(c.message, c.time);
        rig.process(512);

        const auto got = rig.probe->of(c.type);
        ASSERT_EQ(got.size(), 1u) << c.name;
        const auto& e = got[0];
        // The probe takes this time from the offset of the engine chunk that follows the event, so
        // a match means the engine was cut exactly at the message's sample.
        EXPECT_EQ(e.time, c.time) << c.name;
        EXPECT_EQ(e.intValue, c.intValue) << c.name;
        EXPECT_EQ(e.arg1, c.arg1) << c.name;
        EXPECT_EQ(e.arg2, c.arg2) << c.name;
    }
}

TEST(BlockProcessing, AHostParameterChangeReachesTheSequencerModuleAsEvent10001)
{
    BlockRig rig;
    ASSERT_NE(rig.probe, nullptr);
    rig.prepare(512);
    // The arguments are parameter index, sample offset in the block and value. The change is
    // posted before the block and delivered within it at sample 17.
    rig.core->changeParameter(5, 17, 0.5f);
    rig.process(512);

    const auto got = rig.probe->of(UgEvent::hostParameter);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].time, 17);
    EXPECT_EQ(got[0].intValue, 5);
    EXPECT_EQ(got[0].floatValue, 0.5f);
    EXPECT_EQ(rig.core->getRuntime().getHostParameterChanges().getValue(5), 0.5f);
}

TEST(BlockProcessing, AControllerBoundToAHostParameterSetsItAtItsSample)
{
    BlockRig rig;
    // The binding names a controller number but no channel; the message below arrives on channel 3
    // and still moves parameter 7.
    rig.core->getMidiControlMap().assign(MidiControlId::controller(21), 7);
    rig.prepare(512);
    rig.midi.addEvent(Msg::controllerEvent(3, 21, 127), 40);
    rig.process(512);

    EXPECT_EQ(rig.core->getParameterManager().getValue(7), 1.0f);
    const auto got = rig.probe->of(UgEvent::hostParameter);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].intValue, 7);
    EXPECT_EQ(got[0].time, 40);
    // The binding does not swallow the message: the controller event arrives as well as the
    // parameter change.
    EXPECT_EQ(rig.probe->of(UgEvent::controller).size(), 1u);
}

TEST(BlockProcessing, AllNotesOffPitchWheelAndPressureNeverBecomeControllerEvents)
{
    BlockRig rig;
    rig.prepare(512);
    // In MIDI, all notes off is itself a controller message, number 123, so it would pass as an
    // ordinary controller if it were not told apart.
    rig.midi.addEvent(Msg::allNotesOff(1), 0);
    rig.midi.addEvent(Msg::pitchWheel(1, 9000), 1);
    rig.midi.addEvent(Msg::channelPressureChange(1, 50), 2);
    rig.midi.addEvent(Msg::aftertouchChange(1, 60, 50), 3);
    rig.midi.addEvent(Msg::programChange(1, 4), 4);
    rig.process(512);

    // The total is checked rather than one type, so a stray note or parameter event would fail as
    // well.
    EXPECT_EQ(rig.probe->count, 0);
}

TEST(BlockProcessing, TheSustainPedalHoldsNoteOffsUntilItsRelease)
{
    BlockRig rig;
    rig.prepare(512);
    rig.midi.addEvent(Msg::controllerEvent(1, 64, 127), 10);
    rig.midi.addEvent(Msg::noteOn(1, 60, (juce::uint8)100), 20);
    rig.midi.addEvent(Msg::noteOff(1, 60), 30);
    // The note is released a second time while the pedal is down. The later count of three shows
    // that both releases end in a single note-off.
    rig.midi.addEvent(Msg::noteOff(1, 60), 35);
    rig.process(512);
    EXPECT_TRUE(rig.probe->of(UgEvent::noteOff).empty());

    rig.midi.clear();
    // Note 67 is on channel 2 while the pedal was pressed on channel 1, and its note-off is held
    // all the same. It comes out with its own channel when the pedal rises at sample 100.
    rig.midi.addEvent(Msg::noteOn(2, 67, (juce::uint8)100), 5);
    rig.midi.addEvent(Msg::noteOff(2, 67), 6);
    rig.midi.addEvent(Msg::controllerEvent(1, 64, 0), 100);
    // Comes after the pedal's release and so passes at once, at its own sample 200.
    rig.midi.addEvent(Msg::noteOff(1, 61), 200);
    rig.process(512);

    const auto offs = rig.probe->of(UgEvent::noteOff);
    ASSERT_EQ(offs.size(), 3u);
    // Slices are counted on from prepare, so the second block is slice 1.
    EXPECT_EQ(offs[0].slice, 1);
    EXPECT_EQ(offs[0].time, 100);
    EXPECT_EQ(offs[0].arg1, 60);
    EXPECT_EQ(offs[1].time, 100);
    EXPECT_EQ(offs[1].arg1, 67);
    EXPECT_EQ(offs[1].arg2, 2);
    EXPECT_EQ(offs[2].time, 200);
    EXPECT_EQ(offs[2].arg1, 61);
}

TEST(BlockProcessing, APanicSendsAllNotesOffOnEveryChannelOnceToTheHost)
{
    BlockRig rig;
    rig.prepare(256);
    rig.core->getRuntime().requestPanic();
    // Notes in the slice cut it into several engine chunks.
    rig.midi.addEvent(Msg::noteOn(1, 60, (juce::uint8)100), 50);
    rig.midi.addEvent(Msg::noteOff(1, 60), 120);

    // 1000 samples run as four slices, so a panic handled per slice or per chunk would repeat the
    // channels. The comparison accepts 1 to 16 once, in rising order.
    const auto first = allNotesOffChannels(rig.process(1000));
    std::vector<int> expected;
    for (int c = 1; c <= 16; ++c)
        expected.push_back(c);
    EXPECT_EQ(first, expected);

    rig.midi.clear();
    // The request is used up by the first block.
    EXPECT_TRUE(allNotesOffChannels(rig.process(1000)).empty());
}

TEST(BlockProcessing, EventsPostedWhileSuspendedReachTheEngineAfterResumption)
{
    BlockRig rig;
    rig.prepare(512);
    rig.core->suspendProcessing(true);
    rig.core->changeParameter(2, 0, 0.75f);
    rig.process(512);
    // The block ran while suspended without delivering the change. It has to wait in the queue,
    // not be lost or handed over here.
    EXPECT_EQ(rig.probe->count, 0);

    rig.core->suspendProcessing(false);
    rig.process(512);
    ASSERT_EQ(rig.probe->of(UgEvent::hostParameter).size(), 1u);
}

TEST(BlockProcessing, MissingTempoAndSignatureBecome120BpmAndFourFour)
{
    BlockRig rig;
    ScriptedPlayHead head;
    // A tempo of 0 and a signature of 0/0 are values a bar length cannot be worked out from, so
    // the transport must show its defaults instead.
    head.position.setBpm(0.0);
    head.position.setTimeSignature(juce::AudioPlayHead::TimeSignature{0, 0});
    rig.core->setPlayHead(&head);
    rig.prepare(512);
    rig.process(512);

    EXPECT_EQ(rig.transport().tempo, 120.0f);
    EXPECT_EQ(rig.transport().numerator, 4);
    EXPECT_EQ(rig.transport().denominator, 4);
    rig.core->setPlayHead(nullptr);
}

TEST(BlockProcessing, ALoopingHostPositionWrapsAtTheLoopEndInALaterSlice)
{
    BlockRig rig;
    ScriptedPlayHead head;
    head.position.setIsPlaying(true);
    head.position.setBpm(120.0);
    head.position.setPpqPosition(15.9);
    head.position.setIsLooping(true);
    head.position.setLoopPoints(juce::AudioPlayHead::LoopPoints{8.0, 16.0});
    rig.core->setPlayHead(&head);

    // 0.2 quarter notes at 120 BPM and 1000 Hz is 100 samples: the second slice.
    rig.prepare(100, 1000.0);
    rig.core->startCounting();
    rig.process(200);

    // The transport holds the last slice's position. That slice starts at 15.9 + 0.2 = 16.1, which
    // is 0.1 past the loop end and so becomes 8.0 + 0.1.
    EXPECT_NEAR(rig.transport().position, 8.1, 1e-9);
    EXPECT_TRUE(rig.transport().looping);
    rig.core->setPlayHead(nullptr);
}

TEST(BlockProcessing, AHostThatRepeatsItsPositionIsAdvancedAsIfItHadMoved)
{
    BlockRig rig;
    ScriptedPlayHead head;
    head.position.setIsPlaying(true);
    head.position.setBpm(120.0);
    head.position.setPpqPosition(4.0);
    rig.prepare(512);
    // Set only after prepare, so that block 0 is the first to see position 4.0. Otherwise the
    // preparing block would have used it up and block 0 would already count as a repeat.
    rig.core->setPlayHead(&head);

    // Quarter notes in one block: 512 / 44100 seconds at two quarters a second, about 0.0232. The
    // expected positions are 4.0, 4.0232 and 4.0464.
    const double perBlock = 512.0 / 44100.0 * 2.0;
    for (int block = 0; block < 3; ++block)
    {
        rig.process(512);
        EXPECT_NEAR(rig.transport().position, 4.0 + block * perBlock, 1e-9) << block;
    }
    rig.core->setPlayHead(nullptr);
}

TEST(BlockProcessing, TheTransportSummaryAndGraphPlayHeadFollowTheSlice)
{
    BlockRig rig;
    ScriptedPlayHead head;
    head.position.setIsPlaying(true);
    head.position.setBpm(90.0);
    head.position.setPpqPosition(2.5);
    head.position.setTimeSignature(juce::AudioPlayHead::TimeSignature{7, 8});
    head.position.setPpqPositionOfLastBarStart(0.0);
    rig.prepare(512);
    rig.core->setPlayHead(&head);
    rig.process(512);

    const auto info = rig.core->getRuntime().getTransportInfoSource().getTransportInfo();
    EXPECT_TRUE(info.playing);
    EXPECT_EQ(info.position, 2.5);

    const auto seen = rig.core->getRuntime().getGraphPlayHead().getPosition();
    ASSERT_TRUE(seen.hasValue());
    EXPECT_EQ(seen->getBpm().orFallback(0.0), 90.0);
    EXPECT_EQ(seen->getTimeSignature()->numerator, 7);

    // A host without internal sync sets the signature: 7/8 is 3.5 quarter notes a bar.
    EXPECT_EQ(rig.core->getRuntime().getSignature().barLength, 3.5);
    EXPECT_EQ(rig.core->getRuntime().getSignature().bpm, 90.0);
    rig.core->setPlayHead(nullptr);
}

TEST(BlockProcessing, TheStandaloneSignatureFollowsTheDocumentsMetre)
{
    BlockRig rig(juce::AudioProcessor::wrapperType_Standalone);
    rig.core->getDocumentParts().getMetre().setTempo(0, 90.0);
    rig.core->getDocumentParts().getMetre().setTimeSignature(0, metre::TimeSignature(3, 4));
    // The edits above reach the processing side through this snapshot, so it has to follow them.
    rig.core->getDocumentParts().rebuildMetreSnapshot();
    ScriptedPlayHead head;
    head.position.setIsPlaying(true);
    head.position.setPpqPosition(7.0);
    rig.prepare(512);
    rig.core->setPlayHead(&head);
    rig.process(512);

    // The play head gives neither tempo nor signature, so these values can come only from the
    // document. In 3/4 the bars start at 0, 3 and 6, and position 7.0 lies in the one from 6.
    const auto sig = rig.core->getRuntime().getSignature();
    EXPECT_EQ(sig.bpm, 90.0);
    EXPECT_EQ(sig.numerator, 3);
    EXPECT_EQ(sig.barLength, 3.0);
    EXPECT_EQ(sig.barStart, 6.0);
    rig.core->setPlayHead(nullptr);
}

TEST(BlockProcessing, AMetreEditedWhileStoppedReachesTheStandaloneSignatureInTheNextBlock)
{
    BlockRig rig(juce::AudioProcessor::wrapperType_Standalone);
    auto& metre = rig.core->getDocumentParts().getMetre();
    metre.setTempo(0, 120.0);
    rig.core->getDocumentParts().rebuildMetreSnapshot();
    ScriptedPlayHead head;
    head.position.setIsPlaying(false);
    head.position.setPpqPosition(0.0);
    rig.prepare(512);
    rig.core->setPlayHead(&head);
    rig.process(512);
    // Confirms the starting tempo, so that the later 129 is known to be a change.
    ASSERT_EQ(rig.core->getRuntime().getSignature().bpm, 120.0);

    // The position stays inside bar 1, so only the new metre can bring the change.
    metre.setTempo(0, 129.0);
    metre.setTimeSignature(0, metre::TimeSignature(3, 4));
    rig.core->getDocumentParts().rebuildMetreSnapshot();
    rig.process(512);

    const auto sig = rig.core->getRuntime().getSignature();
    EXPECT_EQ(sig.bpm, 129.0);
    EXPECT_EQ(sig.numerator, 3);
    EXPECT_EQ(sig.barLength, 3.0);
    rig.core->setPlayHead(nullptr);
}

TEST(BlockProcessing, HostSignaturesGiveTheirBarLengths)
{
    const struct
    {
        int numerator, denominator;
        // In quarter notes, numerator * 4 / denominator: 3/16 gives 0.75. These results are exact
        // in binary, which allows comparing without a tolerance.
        double barLength;
    } cases[] = {{6, 8, 3.0}, {7, 8, 3.5}, {3, 16, 0.75}, {4, 4, 4.0}};

    for (auto c : cases)
    {
        BlockRig rig;
        ScriptedPlayHead head;
        head.position.setTimeSignature(juce::AudioPlayHead::TimeSignature{c.numerator, c.denominator});
        rig.core->setPlayHead(&head);
        rig.prepare(512);
        rig.process(512);
        EXPECT_EQ(rig.core->getRuntime().getSignature().barLength, c.barLength)
            << c.numerator << "/" << c.denominator;
        rig.core->setPlayHead(nullptr);
    }
}

TEST(BlockProcessing, TheHostSourceGetsTheSliceMidiButNotAnOverlongSysex)
{
    BlockRig rig;
    rig.prepare(512);

    std::vector<juce::uint8> shortSysex(100, 0x11), longSysex(5000, 0x22);
    rig.midi.addEvent(Msg::createSysExMessage(shortSysex.data(), (int)shortSysex.size()), 1);
    rig.midi.addEvent(Msg::createSysExMessage(longSysex.data(), (int)longSysex.size()), 2);
    rig.midi.addEvent(Msg::noteOn(1, 60, (juce::uint8)100), 3);
    rig.process(512);

    auto host = rig.core->getRuntime().getMidiSourceRegistry().find("Host");
    ASSERT_NE(host, nullptr);
    std::vector<int> sizes;
    for (const auto metadata : host->events)
        sizes.push_back(metadata.numBytes);
    // The short message counts 102 bytes, its 100 data bytes plus the start and end bytes. The
    // 5000-byte one is left out, and the note behind it still arrives with its 3 bytes.
    EXPECT_EQ(sizes, (std::vector<int>{102, 3}));

    // The dropped message leaves exactly one line in the print buffer.
    const auto console = rig.core->getRuntime().getPrintBuffer().readAll();
    ASSERT_EQ(console.size(), 1u);
    EXPECT_NE(console[0].second.find("system exclusive"), std::string::npos);
}

TEST(BlockProcessing, WhatThePatchSendsToTheHostOutputComesBackAtItsSample)
{
    BlockRig rig;
    rig.prepare(256);
    auto host = rig.core->getRuntime().getMidiSinkRegistry().find("Host");
    ASSERT_NE(host, nullptr);
    ASSERT_NE(rig.core->getRuntime().getMidiOutputModule(), nullptr);

    // Sent straight to the sink before the block, without a patch. The last two arguments are the
    // channel, 2, and the sample, 40, at which the note must return.
    host->sendNoteOn(60, 100, 2, 40);
    const auto& out = rig.process(256);

    ASSERT_EQ(out.getNumEvents(), 1);
    const auto returned = *out.begin();
    EXPECT_EQ(returned.samplePosition, 40);
    EXPECT_TRUE(returned.getMessage().isNoteOn());
    EXPECT_EQ(returned.getMessage().getChannel(), 2);
}

TEST(BlockProcessing, ANoteFromTheHostPassesAMidiInputToMidiOutputPatchAndComesBackAtItsTick)
{
    BlockRig rig;
    auto& patch = rig.core->getDocumentParts().getPatch();
    auto* input = dynamic_cast<MidiInputOperator*>(patch.createAndActivateOperator(
        patch.nextFreeId(), patch.nextSerial(), MidiInputOperator::typeId, 0, -1, 0, 0, nullptr));
    ASSERT_NE(input, nullptr);
    auto* output = dynamic_cast<MidiOutputOperator*>(
        patch.createAndActivateOperator(patch.nextFreeId(), patch.nextSerial(), 7, 0, -1, 100, 0, nullptr));
    ASSERT_NE(output, nullptr);
    input->getDeviceAttribute().setValue("Host");
    output->getDeviceAttribute().setValue("Host");

    // Tries the cable kinds 0 to 2 and keeps the first one the patch accepts, so the test does not
    // depend on which number fits these ports.
    bool cabled = false;
    for (int kind = 0; kind < 3 && !cabled; ++kind)
    {
        const patch::CableId cable(input->getId(), 0, output->getId(), 0, kind);
        cabled = patch.isCableValid(cable) && patch.addCable(cable);
    }
    ASSERT_TRUE(cabled);
    // The operators and cable were added to the document, and the runtime plays a snapshot of it,
    // so it is rebuilt before the first block.
    rig.core->getDocumentParts().rebuildRuntimeSnapshot();
    rig.prepare(512);

    rig.midi.addEvent(Msg::noteOn(1, 60, (juce::uint8)100), 100);
    const auto& out = rig.process(512);

    // At 120 BPM and 44.1 kHz a tick (1/960 quarter note) lasts about 23 samples.
    std::vector<int> notes;
    for (const auto metadata : out)
        if (metadata.getMessage().isNoteOn() && metadata.getMessage().getNoteNumber() == 60)
            notes.push_back(metadata.samplePosition);
    // Exactly one note 60 may return; a second would mean that the host's input came back beside
    // the patch's output.
    ASSERT_EQ(notes.size(), 1u);
    // The note may wait for the next tick but may not come early. One tick is 22.97 samples, so it
    // lands before sample 124.
    EXPECT_GE(notes[0], 100);
    EXPECT_LT(notes[0], 100 + 24);
}

TEST(BlockProcessing, TheHostMidiSourceAndOutputAreRegistered)
{
    BlockRig rig;
    EXPECT_TRUE(rig.core->getRuntime().getMidiSourceRegistry().contains("Host"));
    EXPECT_TRUE(rig.core->getRuntime().getMidiSinkRegistry().contains("Host"));
}

TEST(BlockProcessing, TheAudioThreadNeitherAllocatesNorLocks)
{
    if (!HeapCounter::isAvailable())
        GTEST_SKIP() << "sanitizer build";

    BlockRig rig;
    ScriptedPlayHead head;
    head.position.setIsPlaying(true);
    head.position.setBpm(128.0);
    head.position.setPpqPosition(1.0);
    rig.core->setPlayHead(&head);
    rig.prepare(256);

    auto fill = [&](int round)
    {
        rig.midi.clear();
        // The pedal goes down in even rounds and up in odd ones, so both holding and releasing
        // notes run before counting starts. The fourth round leaves it up.
        rig.midi.addEvent(Msg::controllerEvent(1, 64, round % 2 == 0 ? 127 : 0), 0);
        for (int i = 0; i < 40; ++i)
        {
            rig.midi.addEvent(Msg::noteOn(1 + i % 16, 30 + i, (juce::uint8)90), i * 20);
            rig.midi.addEvent(Msg::noteOff(1 + i % 16, 30 + i), i * 20 + 5);
            rig.midi.addEvent(Msg::controllerEvent(1, 1 + i % 100, i), i * 20 + 7);
        }
    };

    // Warm-up blocks, so that storage which grows on first use has grown before the counter
    // exists.
    for (int round = 0; round < 4; ++round)
    {
        fill(round);
        rig.process(1000);
    }

    // Requested before counting, so that the panic's work falls into the measured blocks.
    rig.core->getRuntime().requestPanic();
    HeapCounter counter;
    for (int round = 0; round < 20; ++round)
    {
        rig.midi.clear();
        for (int i = 0; i < 40; ++i)
        {
            rig.midi.addEvent(Msg::noteOn(1 + i % 16, 30 + i, (juce::uint8)90), i * 20);
            rig.midi.addEvent(Msg::noteOff(1 + i % 16, 30 + i), i * 20 + 5);
            // Even rounds send controller 64 with value 0, odd rounds controller 7 with value 127.
            rig.midi.addEvent(Msg::controllerEvent(1, round % 2 == 0 ? 64 : 7, 127 * (round % 2)),
                              i * 20 + 7);
        }
        // Calls the core directly, as rig.process would resize the buffer inside the measured
        // stretch. The buffer keeps its 1000 samples from the warm-up, so a block is still cut
        // into slices.
        rig.core->processBlock(rig.buffer, rig.midi);
        // Posted after the block, so the change waits in the queue for the next round.
        rig.core->changeParameter(round % 256, 3, 0.01f * (float)round);
    }
    // Both counts are read before the expectations, whose own work could otherwise be counted.
    const auto allocations = counter.allocations();
    const auto locks = counter.locks();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(locks, 0);
    rig.core->setPlayHead(nullptr);
}

} // namespace
