#include "graph/GraphTestSupport.h"

#include <gtest/gtest.h>

namespace
{

using graphtest::midi;
using IO = MivoAudioProcessorGraph::AudioGraphIOProcessor;

/** The first VST 2 instrument installed in the system folder, found the way a scan finds it. */
std::unique_ptr<juce::PluginDescription> findInstalledSynth(juce::AudioPluginFormatManager& formats)
{
    juce::AudioPluginFormat* vst = nullptr;
    for (auto* format : formats.getFormats())
        if (format->getName() == "VST")
            vst = format;
    if (vst == nullptr)
        return nullptr;

    auto files = juce::File("/usr/lib/vst").findChildFiles(juce::File::findFiles, false, "*.so");
    files.sort();
    for (const auto& file : files)
    {
        juce::OwnedArray<juce::PluginDescription> found;
        vst->findAllTypesForFile(found, file.getFullPathName());
        for (auto* description : found)
            if (description->isInstrument)
                return std::make_unique<juce::PluginDescription>(*description);
    }
    return nullptr;
}

TEST(RealPlugInHosting, AnInstalledSynthPlaysANoteThroughTheFilterGraph)
{
    graphtest::FilterGraphRig rig;
    rig.formats.addDefaultFormats();
    const auto synth = findInstalledSynth(rig.formats);
    if (synth == nullptr)
        GTEST_SKIP() << "no VST 2 instrument in /usr/lib/vst";

    rig.addIO(6, IO::midiInputNode);
    rig.addIO(2, IO::audioOutputNode);
    rig.graph->addNode(10, *synth);
    auto* instance = rig.graph->getPluginInstance(10);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->getPluginDescription().pluginFormatName, "VST");

    rig.graph->addConnections(6, midi, 10, midi, 1);
    rig.graph->addConnections(10, 0, 2, 0, std::min(2, instance->getTotalNumOutputChannels()));
    ASSERT_TRUE(rig.graph->isConnected(6, midi, 10, midi));
    ASSERT_TRUE(rig.graph->isConnected(10, 0, 2, 0));
    rig.graph->prepareToPlay(44100.0, 512);
    rig.graph->rebuild();

    float loudest = 0.0f;
    for (int block = 0; block < 20; ++block)
    {
        juce::AudioBuffer<float> audio(2, 512);
        audio.clear();
        juce::MidiBuffer events;
        if (block == 0)
            events.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8)100), 0);
        rig.graph->processBlock(audio, events);
        loudest = std::max(loudest, audio.getMagnitude(0, 512));
    }
    EXPECT_GT(loudest, 0.001f) << synth->name << " stayed silent";

    rig.graph->releaseResources();
}

} // namespace
