/*
 * Plays a real synthesiser plugin through the whole core and measures the sound at the main
 * outputs, skipping when the plugin is not installed. A preset is built as text around the
 * plugin's description and loaded under the document lock; the core is then prepared, the message
 * thread is given time to rewire the mixer, and blocks are processed. Notes come from MIDI in the
 * audio call or from a step sequencer added to the patch. Both tests run a sounding and a silent
 * variant, so sound is shown to come from the connection or steps under test and not from another
 * route.
 */
#include "CoreRig.h"
#include "core/document/DocumentState.h"
#include "core/transport/Player.h"
#include "hosting/graph/FilterGraph.h"
#include "hosting/graph/MivoAudioProcessorGraph.h"
#include "patch/Patch.h"
#include "patch/cables/CableId.h"
#include "patch/operators/Operator.h"
#include "patterns/PatternKinds.h"
#include "patterns/Patterns.h"
#include "patterns/RtPlaylist.h"
#include "root/PluginProcess.h"
#include "sequencers/StepSequencerOperator.h"
#include "values/grids/RowAttr.h"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>

namespace
{
using corerig::makeCore;
using corerig::pumpMessages;

const char* trackId = "5d0c1f7a-3e2b-4c6d-8a9f-0b1c2d3e4f50";

/** The system's DPF synthesiser as a scan describes it; nothing when it is not installed. */
std::optional<juce::PluginDescription> installedSynth()
{
    juce::VSTPluginFormat vst;
    juce::OwnedArray<juce::PluginDescription> found;
    vst.findAllTypesForFile(found, "/usr/lib/vst/Kars-vst.so");
    // A file may hold several plugins or none; only the first is considered, and one that is not
    // an instrument counts as not installed, since it could not answer a note.
    if (found.isEmpty() || !found.getFirst()->isInstrument)
        return std::nullopt;
    return *found.getFirst();
}

juce::String module(int id, int type, const juce::String& name, const juce::String& device)
{
    return "<Module Id=\"" + juce::String(id) + "\" Type=\"" + juce::String(type) + "\"><Name>" + name +
           "</Name><Device>" + device + "</Device></Module>";
}

/** A preset with one track on the master holding the synthesiser, first in its chain and taking MIDI, and a
    patch whose MIDI output plays the track what its MIDI input takes from the host; without the cable, the
    patch plays nothing. */
juce::String preset(const juce::PluginDescription& synth, bool withCable)
{
    // The ids tie the parts together: 101 is the track's MIDI input node and 150 the synthesiser's
    // node, both looked up in the graph later. Modules 1 and 2 are the ends of the optional cable.
    juce::String text = R"(<Program Version="1" Application="Tavrelion" Name="Synth"><Parameters/><Mixer>
<Track Id="TRACK"><Name>Keys</Name><TrackAudioInNodeId>100</TrackAudioInNodeId>
<TrackMidiInNodeId>101</TrackMidiInNodeId><PannerNodeId>102</PannerNodeId><VolumeNodeId>103</VolumeNodeId>
<MuteSoloNodeId>104</MuteSoloNodeId><DigitalLevelMeterNodeId>105</DigitalLevelMeterNodeId>
<TrackAudioOutNodeId>106</TrackAudioOutNodeId><TrackMidiDeviceInNodeId>107</TrackMidiDeviceInNodeId>
<MidiIn>4</MidiIn><AudioOutNodeId>5</AudioOutNodeId><AudioOutChannelId>0</AudioOutChannelId>
<Node><Id>150</Id><PluginId>PLUGINID</PluginId><Name>NAME</Name><Class>VST</Class><State></State>
<Bypass>0</Bypass><AcceptsMidi>1</AcceptsMidi><AcceptsMidiFromPlugin>0</AcceptsMidiFromPlugin>
<Identity>IDENTITY</Identity></Node></Track></Mixer>
<Patch>MODULES CABLE</Patch></Program>)";
    const juce::String cable = R"(<Cable><FromId>1</FromId><FromParamId>0</FromParamId><ToId>2</ToId>
<ToParamId>0</ToParamId><Type>1</Type></Cable>)";
    // The replacements run one after another over the whole text and respect case, so the capital
    // marks do not touch tags such as Track or Name, but a value already inserted is searched for
    // the later marks. The identity is nested XML, so it must come without a declaration, which is
    // not allowed inside an element. Module 2 gets the track's id as its device, which is how the
    // output points at that track.
    return text.replace("TRACK", trackId)
        .replace("PLUGINID", synth.createIdentifierString())
        .replace("NAME", synth.name)
        .replace("IDENTITY",
                 synth.createXml()->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader()))
        .replace("MODULES", module(1, 6, "MIDI input", "Host") + module(2, 7, "MIDI output", trackId))
        .replace("CABLE", withCable ? cable : juce::String());
}

/** The loudest sample at the core's main outputs over a second of blocks, a note played in the first. */
float loudestAfterANote(PluginProcess& core)
{
    juce::AudioBuffer<float> audio(2, 512);
    juce::MidiBuffer midi;
    float loudest = 0.0f;
    // 86 blocks of 512 samples are 44032 samples, just under a second at the 44100 Hz set by the
    // caller.
    for (int block = 0; block < 86; ++block)
    {
        // The buffer carries input in and output out, so without clearing, each block would feed
        // its own sound back into the next.
        audio.clear();
        midi.clear();
        // The note starts 16 samples into the first block and no note-off follows, so it is held
        // for the whole measurement.
        if (block == 0)
            midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8)110), 16);
        core.processBlock(audio, midi);
        loudest = std::max(loudest, audio.getMagnitude(0, 512));
    }
    return loudest;
}

TEST(PresetToSynth, APresetsPatchPlaysItsTracksSynthesiserHeardAtTheMasterOutput)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto synth = installedSynth();
    if (!synth)
        GTEST_SKIP() << "no DPF synthesiser in /usr/lib/vst";

    for (bool withCable : {true, false})
    {
        SCOPED_TRACE(withCable ? "the patch plays the track" : "no cable");
        auto core = makeCore(juce::AudioProcessor::wrapperType_Standalone);
        // Must come before the load, because node 150 in the preset asks for this plugin and its
        // instance is expected as soon as the load returns.
        core->getHosting().getKnownPluginList().addType(*synth);
        {
            const auto root = juce::parseXML(preset(*synth, withCable));
            ASSERT_NE(root, nullptr);
            const std::lock_guard<std::recursive_mutex> lock(core->getDocumentMutex());
            core->getDocumentState().loadXml(*root, "[User]/Synth.xml");
        }
        auto& graph = core->getHosting().getFilterGraph();
        auto* instance = graph.getPluginInstance(150);
        ASSERT_NE(instance, nullptr) << "the synthesiser was not made";
        EXPECT_EQ(instance->getPluginDescription().fileOrIdentifier, synth->fileOrIdentifier);

        core->setPlayConfigDetails(0, 2, 44100.0, 512);
        core->prepareToPlay(44100.0, 512);
        pumpMessages(100); // the mixer's rewiring is coalesced on the message thread
        // Checked in both variants, so silence without the cable cannot be put down to a missing
        // MIDI connection between the track and the synthesiser.
        ASSERT_TRUE(graph.isConnected(101, MivoAudioProcessorGraph::midiChannelIndex, 150,
                                      MivoAudioProcessorGraph::midiChannelIndex));

        // The limits lie far apart: 0.001 is about -60 dB of full scale and 1.0e-6 about -120 dB,
        // so a quiet patch still counts as heard and rounding noise still counts as silence.
        const auto loudest = loudestAfterANote(*core);
        if (withCable)
            EXPECT_GT(loudest, 0.001f) << "the note was not heard";
        else
            EXPECT_LT(loudest, 1.0e-6f) << "something else played the track";

        core->releaseResources();
    }
}

/** A mono step sequencer in the standalone program, cabled into a MIDI output set to the preset's track,
    played by the program's own transport. A new pattern has sixteen steps of pitch 60 and gate 90, all off:
    it plays nothing until steps are switched on, and then the track's synthesiser is heard at the master. */
TEST(PresetToSynth, AStepSequencerOnTheStandaloneTransportPlaysItsTracksSynthesiserOnceStepsAreOn)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto synth = installedSynth();
    if (!synth)
        GTEST_SKIP() << "no DPF synthesiser in /usr/lib/vst";

    for (bool stepsOn : {true, false})
    {
        SCOPED_TRACE(stepsOn ? "every step on" : "the new pattern as it is");
        Player player;
        // Set before the core is made and withdrawn only after it is destroyed, so the core never
        // outlives the player registered here.
        Player::setStandalonePlayer(&player);
        auto core = makeCore(juce::AudioProcessor::wrapperType_Standalone);
        core->getHosting().getKnownPluginList().addType(*synth);
        {
            // Loaded without the cable, so the preset's MIDI input leads nowhere and the sequencer
            // added below is the only source of notes.
            const auto root = juce::parseXML(preset(*synth, false));
            ASSERT_NE(root, nullptr);
            const std::lock_guard<std::recursive_mutex> lock(core->getDocumentMutex());
            core->getDocumentState().loadXml(*root, "[User]/Synth.xml");
        }

        auto& patch = core->getDocumentParts().getPatch();
        // The id comes from the patch because the preset has already taken 1 and 2; a clash would
        // make the lookup of operator 2 below ambiguous.
        auto* sequencer =
            patch.createAndActivateOperator(patch.nextFreeId(), patch.nextSerial(), 1, 0, -1, 0, 0, nullptr);
        ASSERT_NE(sequencer, nullptr);
        auto* output = patch.getOperator(2);
        ASSERT_TRUE(output != nullptr && output->getType() == 7);
        auto& pattern = dynamic_cast<MonoStepSequencerPattern&>(
            *dynamic_cast<pattern::RtPlaylist::Sequencer*>(sequencer)->getPatterns()->find(0));
        for (int step = 0; step < 16; ++step)
        {
            // The three values are read before this step is switched on, so both variants check an
            // untouched pattern. Pitch and gate are already set, which is why the trigger alone is
            // enough to make the step play.
            EXPECT_EQ(pattern.triggerRow()->getValue(step), 0.0) << "step " << step << " of a new pattern";
            EXPECT_EQ(pattern.pitchRow()->getValue(step), 60.0);
            EXPECT_EQ(pattern.gateRow()->getValue(step), 90.0);
            if (stepsOn)
                pattern.triggerRow()->setValue(step, 1);
        }
        const patch::CableId cable(sequencer->getId(), 100, output->getId(), 0, 1);
        // The validity check runs first, and addCable is reached only if it passes.
        ASSERT_TRUE(patch.isCableValid(cable) && patch.addCable(cable));
        // The operator and cable were added straight to the patch and not by a load, so the
        // snapshot has to be rebuilt before blocks are processed.
        core->getDocumentParts().rebuildRuntimeSnapshot();

        // The transport must be attached and running before the first block, since the MIDI buffer
        // stays empty and only its movement can advance the steps.
        core->setPlayHead(&player);
        player.setPlayingNow(true);
        core->setPlayConfigDetails(0, 2, 48000.0, 512);
        core->prepareToPlay(48000.0, 512);
        pumpMessages(100); // the mixer's rewiring is coalesced on the message thread

        juce::AudioBuffer<float> audio(2, 512);
        juce::MidiBuffer midi;
        float loudest = 0.0f;
        // 94 blocks of 512 samples are 48128 samples, just over a second at 48000 Hz.
        for (int block = 0; block < 94; ++block)
        {
            audio.clear();
            midi.clear();
            core->processBlock(audio, midi);
            loudest = std::max(loudest, audio.getMagnitude(0, 512));
        }
        if (stepsOn)
            EXPECT_GT(loudest, 0.001f) << "the sequencer's notes were not heard";
        else
            EXPECT_LT(loudest, 1.0e-6f) << "a pattern without a step on played";

        core->releaseResources();
        // The order of the teardown matters: the play head is detached while the core still
        // exists, the core is destroyed, and the shared player pointer is cleared last, before the
        // local player goes out of scope. The next variant then starts with a new player and core.
        core->setPlayHead(nullptr);
        core.reset();
        Player::setStandalonePlayer(nullptr);
    }
}

} // namespace
