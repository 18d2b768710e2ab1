/*
 * Builds a whole plug-in core with makeCore, as a standalone or a VST plug-in, and checks that its
 * parts are connected: graph nodes, sequencer module, mappings, patch edits, recent presets and
 * editor keys. Tests that render install a play head, prepare the core, pump the message thread
 * before the first block, then call processBlock and move the play head on by hand. The pumping
 * matters because some changes cross between threads asynchronously and would otherwise not have
 * arrived when they are checked.
 */
#include "CoreRig.h"
#include "TestHome.h"
#include "arrangement/AutomationCurveSourceProvider.h"
#include "core/runtime/SequencerModule.h"
#include "root/PluginProcess.h"
#include "foundation/settings/Settings.h"
#include "hosting/graph/FilterGraph.h"
#include "hosting/mixer/NodeIds.h"
#include "hosting/mixer/nodes/Metronome.h"
#include "library/RecentPresets.h"
#include "mappings/ControllerMappings.h"
#include "mappings/base/SinkProviders.h"
#include "mappings/base/SourceProviders.h"
#include "mappings/sinks/ExternalParameterSinkProvider.h"
#include "operators/KeyIdentity.h"
#include "operators/KeyPressEvents.h"
#include "operators/KeyStates.h"
#include "patch/settings/MetronomeSettings.h"
#include "patch/Patch.h"
#include "support/HeapCounter.h"

#include <gtest/gtest.h>

namespace
{
using corerig::makeCore;
using corerig::metronomeOf;
using corerig::pumpMessages;

/** Plays from the start at 120 BPM in 4/4. */
class RunningPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying(true);
        info.setBpm(120.0);
        info.setTimeSignature(juce::AudioPlayHead::TimeSignature{4, 4});
        info.setPpqPosition(ppq);
        // At 120 BPM a quarter lasts 22050 samples at 44100 Hz, so a ppq of 2.0 gives sample
        // 44100. The two positions agree only at the rate the tests prepare with.
        info.setTimeInSamples((juce::int64)(ppq * 22050.0));
        return info;
    }

    // Position in quarters. Nothing in this class advances it, so each test adds 512 / 22050,
    // about 0.023, after a block.
    double ppq = 0.0;
};

class PluginProcessWiringTest : public ::testing::Test
{
protected:
    // Keeps JUCE's message system alive for the whole test. As a fixture member it outlives the
    // cores and editors created in the test bodies.
    juce::ScopedJuceInitialiser_GUI juce;
};

TEST_F(PluginProcessWiringTest, TheDefaultNodesEnterThePlugInGraphOnceAndReachTheObjectsThatDriveThem)
{
    for (auto type : {juce::AudioProcessor::wrapperType_Standalone, juce::AudioProcessor::wrapperType_VST})
    {
        const bool standalone = type == juce::AudioProcessor::wrapperType_Standalone;
        auto core = makeCore(type);
        core->createDefaultMixerNodes();
        // Called twice on purpose: the checks below must hold after a repeated call too.
        core->createDefaultMixerNodes();

        auto& graph = core->getHosting().getFilterGraph();
        // Every fixed id must be present, except that the metronome's is expected only in the
        // standalone. For VST the right-hand side is false for that one id and true for the
        // others.
        for (int id = 1; id <= mixer::nodeids::lastFixed; ++id)
            EXPECT_EQ(graph.hasNode(id), id != mixer::nodeids::metronome || standalone) << id;

        // The sequencer module tells the CV output node of every block.
        auto* cvNode =
            dynamic_cast<SequencerModule::BlockClient*>(graph.getPluginInstance(mixer::nodeids::cvOutput));
        // The cast gives null both for a missing node and for one of the wrong type, so this check
        // covers either before the pointer is used.
        ASSERT_NE(cvNode, nullptr);
        ASSERT_NE(core->getRuntime().getSequencerModule(), nullptr);
        // Compares addresses, not types: the module must hold the very instance that sits in the
        // graph, or the block calls would go to an object that is never rendered.
        EXPECT_EQ(core->getRuntime().getSequencerModule()->getCvOutput(), cvNode);

        if (!standalone)
            continue;

        // The metronome follows its settings section.
        auto* metronome =
            dynamic_cast<mixer::nodes::Metronome*>(graph.getPluginInstance(mixer::nodeids::metronome));
        ASSERT_NE(metronome, nullptr);
        // No messages are pumped between these changes and the checks, so the settings have to
        // reach the node synchronously.
        metronomeOf(*core).setEnabled(true);
        metronomeOf(*core).setVolume(0.25);
        EXPECT_TRUE(metronome->isEnabled());
        EXPECT_FLOAT_EQ(metronome->getVolume(), 0.25f);
        metronomeOf(*core).setEnabled(false);
        EXPECT_FALSE(metronome->isEnabled());
    }
}

TEST_F(PluginProcessWiringTest, TheCoreRendersThePlugInGraphAfterThePatchInEverySlice)
{
    auto core = makeCore(juce::AudioProcessor::wrapperType_Standalone);
    RunningPlayHead playHead;
    core->setPlayHead(&playHead);
    metronomeOf(*core).setEnabled(true);
    metronomeOf(*core).setVolume(1.0);

    core->setPlayConfigDetails(0, 2, 44100.0, 512);
    core->prepareToPlay(44100.0, 512);
    pumpMessages(100); // the mixer's rewiring is coalesced on the message thread

    juce::AudioBuffer<float> audio(2, 512);
    juce::MidiBuffer midi;
    float peak = 0.0f;
    // Eight blocks are 4096 samples, about 0.19 of a quarter, so only the beat at position 0 falls
    // inside them.
    for (int block = 0; block < 8; ++block)
    {
        // Starts each block from silence, so that the peak cannot be the previous block's output
        // measured again.
        audio.clear();
        core->processBlock(audio, midi);
        peak = std::max(peak, audio.getMagnitude(0, 0, 512));
        playHead.ppq += 512.0 / 22050.0;
    }

    // The first beat's click comes out of the main outputs.
    EXPECT_GT(peak, 0.01f);
    core->releaseResources();
    // The core holds a plain pointer to the play head, which is declared after it and so destroyed
    // first. Clearing it keeps the core from being left with a dangling pointer.
    core->setPlayHead(nullptr);
}

TEST_F(PluginProcessWiringTest, RenderingTheMixerNodesNeitherAllocatesNorLocksOnTheAudioThread)
{
    // Without a working counter, the zeros expected at the end would prove nothing, so the test is
    // skipped instead of passed.
    if (!HeapCounter::isAvailable())
        GTEST_SKIP() << "sanitizer build";

    auto core = makeCore(juce::AudioProcessor::wrapperType_Standalone);
    RunningPlayHead playHead;
    core->setPlayHead(&playHead);
    metronomeOf(*core).setEnabled(true);
    core->setPlayConfigDetails(0, 2, 44100.0, 512);
    core->prepareToPlay(44100.0, 512);
    pumpMessages(100);

    juce::AudioBuffer<float> audio(2, 512);
    juce::MidiBuffer midi;
    // Reserved in advance because run also adds events while the counter is active, and a growing
    // buffer would be an allocation of the test's own.
    midi.ensureSize(4096);
    auto run = [&]
    {
        midi.clear();
        // All three events lie inside the 512 samples, and the note ends in the block that starts
        // it, so no note is held over into the next run.
        midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8)100), 10);
        midi.addEvent(juce::MidiMessage::controllerEvent(1, 7, 90), 20);
        midi.addEvent(juce::MidiMessage::noteOff(1, 60), 300);
        core->processBlock(audio, midi);
        playHead.ppq += 512.0 / 22050.0;
    };

    run(); // first blocks take their snapshots and settle the metre
    run();
    HeapCounter counter;
    for (int block = 0; block < 16; ++block)
        run();
    EXPECT_EQ(counter.allocations(), 0);
    EXPECT_EQ(counter.locks(), 0);

    core->releaseResources();
    core->setPlayHead(nullptr);
}

TEST_F(PluginProcessWiringTest, AnAutomationCurveDrivesTheHostParameterItIsMappedTo)
{
    auto core = makeCore(juce::AudioProcessor::wrapperType_VST);
    // The first segment's 3840 ticks are the four quarters used in the final check, so a quarter
    // is 960 ticks. The second segment has no length and only supplies the value at which the
    // first one arrives.
    auto curves =
        juce::parseXML("<AutomationCurves><Curve Id=\"5\"><Name>Cutoff</Name>"
                       "<CurveSegment><Start>0.25</Start><Curvature>0.5</Curvature><Length>3840</Length>"
                       "</CurveSegment><CurveSegment><Start>0.75</Start><Curvature>0</Curvature>"
                       "<Length>0</Length></CurveSegment></Curve></AutomationCurves>");
    ASSERT_TRUE(core->getDocumentSections().find("AutomationCurves")->load(*curves));
    // Source tag 5 is the Id of the curve loaded above, and sink tag 3 is the parameter index read
    // back at the end.
    ASSERT_TRUE(core->getDocumentParts().getControllerMappings().addMapping(
        controller::makeAutomationCurveSourceTag(5), controller::makeExternalParameterSinkTag(3), true,
        nullptr));
    pumpMessages(100); // the curves reach the audio thread through an asynchronous update

    RunningPlayHead playHead;
    core->setPlayHead(&playHead);
    core->setPlayConfigDetails(0, 2, 44100.0, 512);
    core->prepareToPlay(44100.0, 512);

    juce::AudioBuffer<float> audio(2, 512);
    juce::MidiBuffer midi;
    for (int block = 0; block < 4; ++block)
    {
        core->processBlock(audio, midi);
        playHead.ppq += 512.0 / 22050.0;
    }
    pumpMessages(50);

    // A straight line from 0.25 to 0.75 over four quarters, evaluated up to the last tick played.
    const double quarters = 4 * 512.0 / 22050.0;
    // Four blocks cover 2048 / 22050, about 0.093 quarters, which gives roughly 0.2616. One tick
    // changes the value by about 0.00013, so the tolerance allows a few ticks of difference but
    // would not accept a curve stuck at 0.25.
    EXPECT_NEAR(core->getParameterValue(3), 0.25 + 0.5 * quarters / 4.0, 1.0e-3);
    // The neighbouring parameter has no mapping, so it must stay at 0.
    EXPECT_NEAR(core->getParameterValue(4), 0.0f, 1.0e-6f);
    core->releaseResources();
    core->setPlayHead(nullptr);
}

TEST_F(PluginProcessWiringTest, MappingSourcesAndTargetsAreRegisteredUnderTheirOwnerIds)
{
    auto core = makeCore(juce::AudioProcessor::wrapperType_VST);

    auto& sources = core->getMappingProviders().getSourceProviders();
    // The fixed count together with the ids below means that an additional provider fails the test
    // until it is listed here.
    EXPECT_EQ(sources.size(), 5);
    for (auto* id : {"midiCC", "midiNote", "keyPress", "automationCurve", "performanceParameter"})
        EXPECT_NE(sources.find(id), nullptr) << id;

    auto& sinks = core->getMappingProviders().getSinkProviders();
    EXPECT_EQ(sinks.size(), 4);
    for (auto* id : {"performanceParameter", "playCells", "transport", "mixer"})
        EXPECT_NE(sinks.find(id), nullptr) << id;
}

TEST_F(PluginProcessWiringTest, AnOpenGraphTransactionHoldsPatchEditsBackUntilItCloses)
{
    auto core = makeCore(juce::AudioProcessor::wrapperType_VST);
    auto& patch = core->getDocumentParts().getPatch();

    // The flag delays the runtime's update, not the edit itself: the operator is created in the
    // patch at once, but gets no place in the tick order yet.
    core->getDocumentParts().getTransactionFlag().set(true);
    const int id = patch.nextFreeId();
    ASSERT_NE(patch.createAndActivateOperator(id, patch.nextSerial(), 6, 0, -1, 0, 0, nullptr), nullptr);
    pumpMessages(50);
    // Messages have been pumped by now, so -1 shows that the update is held back and not merely
    // still waiting for its turn.
    EXPECT_EQ(core->getRuntime().getTickOrder().getPosition(id), -1);

    core->getDocumentParts().getTransactionFlag().set(false);
    pumpMessages(50);
    // No further edit is made after the flag is cleared, so closing the transaction must itself be
    // enough to bring the operator in.
    EXPECT_NE(core->getRuntime().getTickOrder().getPosition(id), -1);
}

TEST_F(PluginProcessWiringTest, RecentPresetsKeepWhatAnotherInstanceSavedAndAreWrittenAtTeardown)
{
    auto settings = settings::openSettingsFile();
    settings::setRecentPresets(settings.get(), "\"[User]/old.xml\"");
    settings::saveSettings(*settings);

    {
        auto core = makeCore(juce::AudioProcessor::wrapperType_VST);

        // Another instance adds an entry meanwhile.
        auto other = settings::openSettingsFile();
        // Saved after the core was created, so the core can learn of theirs.xml only by reading
        // the file again when it adds its own entry.
        settings::setRecentPresets(other.get(), "\"[User]/theirs.xml\",\"[User]/old.xml\"");
        settings::saveSettings(*other);

        EXPECT_TRUE(core->addToRecentPresets("[User]/mine.xml"));
        EXPECT_EQ(core->getEditorState().getRecentPresets().toString(),
                  "\"[User]/mine.xml\",\"[User]/theirs.xml\",\"[User]/old.xml\"");
    }

    // The core has been destroyed at the end of the scope above. The file is opened anew because
    // the first settings object was loaded before the other entries were written.
    EXPECT_EQ(settings::getRecentPresets(settings::openSettingsFile().get()),
              "\"[User]/mine.xml\",\"[User]/theirs.xml\",\"[User]/old.xml\"");
}

TEST_F(PluginProcessWiringTest, TheEditorHandsUnusedKeysToTheKeyOperatorsAndTakesOnlyWatchedOnes)
{
    auto core = makeCore(juce::AudioProcessor::wrapperType_VST);
    std::unique_ptr<juce::AudioProcessorEditor> editor(core->createEditor());
    const juce::KeyPress watched('k'), ignored('j'), held('h');
    // The two keys go into separate registries, and the editor must take a key found in either.
    // For the third it returns false, which lets JUCE offer the key elsewhere.
    core->getRuntime().getKeyPressEvents().registerKey(keyIdentity::of(watched));
    core->getRuntime().getKeyStates().registerKey(keyIdentity::of(held));

    EXPECT_TRUE(editor->keyPressed(watched));
    EXPECT_TRUE(editor->keyPressed(held));
    EXPECT_FALSE(editor->keyPressed(ignored));

    // The press reaches the key operators at the next tick.
    core->getRuntime().getKeyPressEvents().drain();
    EXPECT_TRUE(core->getRuntime().getKeyPressEvents().wasPressed(keyIdentity::of(watched)));
    EXPECT_FALSE(core->getRuntime().getKeyPressEvents().wasPressed(keyIdentity::of(ignored)));
    // No release is simulated, so the key still counts as down. The drain above concerns only the
    // press events.
    EXPECT_TRUE(core->getRuntime().getKeyStates().isDown(keyIdentity::of(held)));

    // JUCE expects this call before an editor is destroyed. The editor then goes before the core,
    // which was declared first.
    core->editorBeingDeleted(editor.get());
}

} // namespace
