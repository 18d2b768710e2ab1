#pragma once

#include "root/PluginProcess.h"
#include "operators/MidiInputOperator.h"
#include "operators/MidiOutputOperator.h"
#include "patch/cables/CableId.h"
#include "patch/Patch.h"
#include "values/attributes/MidiDeviceAttribute.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

/** Hosting our own plug-in, and others, through JUCE's VST 2 host. */

/** Hosts VST 2 plug-ins through JUCE's VST 2 host, as the mixer does. */
class VstHost : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
    juce::VSTPluginFormat format;

    std::unique_ptr<juce::AudioPluginInstance> load(const juce::String& path,
                                                    juce::PluginDescription* descriptionOut = nullptr)
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile(found, path);
        if (found.isEmpty())
            return nullptr;
        if (descriptionOut != nullptr)
            *descriptionOut = *found[0];
        juce::String error;
        return format.createInstanceFromDescription(*found[0], 44100.0, 512, error);
    }

    /** Runs blocks with one note held from the first; answers the loudest sample. */
    static float play(juce::AudioPluginInstance& plugin, int blocks)
    {
        plugin.setPlayConfigDetails(0, plugin.getTotalNumOutputChannels(), 44100.0, 512);
        plugin.prepareToPlay(44100.0, 512);
        juce::AudioBuffer<float> buffer(juce::jmax(2, plugin.getTotalNumOutputChannels()), 512);
        float loudest = 0.0f;
        for (int b = 0; b < blocks; ++b)
        {
            juce::MidiBuffer midi;
            if (b == 0)
                midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8)100), 0);
            buffer.clear();
            plugin.processBlock(buffer, midi);
            loudest = juce::jmax(loudest, buffer.getMagnitude(0, 512));
        }
        plugin.releaseResources();
        return loudest;
    }
};

/** The plug-in's own state. It applies a state given on the host's thread
    on its own message thread, so a change shows after a moment: this waits
    up to three seconds for a chunk that satisfies the test.
*/
inline juce::MemoryBlock waitForChunk(juce::AudioPluginInstance& plugin,
                                      const std::function<bool(const juce::MemoryBlock&)>& wanted)
{
    juce::MemoryBlock chunk;
    for (int attempt = 0; attempt < 150; ++attempt)
    {
        chunk.reset();
        juce::VSTPluginFormat::getChunkData(&plugin, chunk, true);
        if (wanted(chunk))
            break;
        juce::Thread::sleep(20);
    }
    return chunk;
}

inline juce::String programNameOf(const juce::MemoryBlock& chunk)
{
    auto program = juce::AudioProcessor::getXmlFromBinary(chunk.getData(), (int)chunk.getSize());
    return program != nullptr ? program->getStringAttribute("Name") : juce::String();
}

/** The state of a document named "Echo" whose patch passes the "Host" MIDI
    input to the "Host" MIDI output, made by an instance in this process.
*/
inline juce::MemoryBlock makeEchoState()
{
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_VST);
    std::unique_ptr<PluginProcess> core(static_cast<PluginProcess*>(createPluginFilter()));
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);

    auto& patch = core->getDocumentParts().getPatch();
    auto* input = dynamic_cast<MidiInputOperator*>(patch.createAndActivateOperator(
        patch.nextFreeId(), patch.nextSerial(), MidiInputOperator::typeId, 0, -1, 0, 0, nullptr));
    auto* output = dynamic_cast<MidiOutputOperator*>(
        patch.createAndActivateOperator(patch.nextFreeId(), patch.nextSerial(), 7, 0, -1, 100, 0, nullptr));
    if (input == nullptr || output == nullptr)
        return {};
    input->getDeviceAttribute().setValue("Host");
    output->getDeviceAttribute().setValue("Host");
    for (int kind = 0; kind < 3; ++kind)
    {
        const patch::CableId cable(input->getId(), 0, output->getId(), 0, kind);
        if (patch.isCableValid(cable) && patch.addCable(cable))
            break;
    }
    core->getDocumentState().getPresetAttributes().setName("Echo");

    juce::MemoryBlock state;
    core->getStateInformation(state);
    return state;
}

/** Plays blocks of 512 samples with a note on at sample 100 of each until the
    plug-in gives the note back (at most four); answers where it came back.
*/
inline std::vector<int> echoedNotePositions(juce::AudioPluginInstance& plugin)
{
    plugin.setPlayConfigDetails(0, 2, 44100.0, 512);
    plugin.prepareToPlay(44100.0, 512);
    juce::AudioBuffer<float> buffer(2, 512);
    std::vector<int> echoed;
    for (int block = 0; block < 4 && echoed.empty(); ++block)
    {
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8)100), 100);
        buffer.clear();
        plugin.processBlock(buffer, midi);
        for (const auto metadata : midi)
            if (metadata.getMessage().isNoteOn() && metadata.getMessage().getNoteNumber() == 60)
                echoed.push_back(metadata.samplePosition);
    }
    plugin.releaseResources();
    return echoed;
}
