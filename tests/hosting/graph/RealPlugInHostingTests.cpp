/*
 * Runs the filter graph with real VST 2 plug-ins from the system folder instead of stubs, and
 * skips a test when the plug-in it needs is not installed. Each test registers the default
 * formats, finds a description on disk, adds it as a node and works on the instance the graph
 * created. The audio tests also wire the node to input and output nodes, prepare and rebuild the
 * graph, then render blocks and measure the loudest output. The others cover state and program
 * files, parameter access while the instance lock is held, and the editor window's position.
 */
#include "graph/GraphTestSupport.h"
#include "hosting/graph/PluginProgramFile.h"
#include "hosting/graph/PluginWindow.h"
#include "mappings/base/PluginSink.h"
#include "mappings/base/Tag.h"
#include "patch/dataflow/CallState.h"
#include "support/HeapCounter.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace
{

using graphtest::midi;
using IO = MivoAudioProcessorGraph::AudioGraphIOProcessor;

/** The first VST 2 instrument installed in the system folder, found the way a scan finds it. */
std::unique_ptr<juce::PluginDescription> findInstalledSynth(juce::AudioPluginFormatManager& formats)
{
    // Stays null when the build has no VST 2 hosting, and the caller then skips as it does when no
    // synthesiser is found.
    juce::AudioPluginFormat* vst = nullptr;
    for (auto* format : formats.getFormats())
        if (format->getName() == "VST")
            vst = format;
    if (vst == nullptr)
        return nullptr;

    auto files = juce::File("/usr/lib/vst").findChildFiles(juce::File::findFiles, false, "*.so");
    // Sorting makes the choice independent of the order in which the folder lists its files.
    files.sort();
    for (const auto& file : files)
    {
        juce::OwnedArray<juce::PluginDescription> found;
        vst->findAllTypesForFile(found, file.getFullPathName());
        // The array owns the descriptions it found, so the match is copied out before the array
        // goes away.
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
    // A mono synthesiser gets one connection and any other at most two, since the output node is
    // wired as stereo here.
    rig.graph->addConnections(10, 0, 2, 0, std::min(2, instance->getTotalNumOutputChannels()));
    ASSERT_TRUE(rig.graph->isConnected(6, midi, 10, midi));
    ASSERT_TRUE(rig.graph->isConnected(10, 0, 2, 0));
    rig.graph->prepareToPlay(44100.0, 512);
    rig.graph->rebuild();

    float loudest = 0.0f;
    // Twenty blocks of 512 samples are 10,240 samples, about 0.23 seconds at 44.1 kHz. The note
    // starts in the first block and is never released, so a slow attack still has that whole time
    // to be heard.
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


//==============================================================================
/** The description of the one plug-in in a file of the system folder; null when it is not installed. */
std::unique_ptr<juce::PluginDescription> describeInstalled(juce::AudioPluginFormatManager& formats,
                                                           const juce::String& path)
{
    // A missing file is told apart by path first, so no format is asked to scan it.
    if (!juce::File(path).exists())
        return nullptr;
    for (auto* format : formats.getFormats())
        if (format->getName() == "VST")
        {
            juce::OwnedArray<juce::PluginDescription> found;
            format->findAllTypesForFile(found, path);
            if (!found.isEmpty())
                return std::make_unique<juce::PluginDescription>(*found[0]);
        }
    return nullptr;
}

/** One plug-in of each installed package: its two synthesisers and an effect of each package. */
struct InstalledPlugIn
{
    const char* path;
    bool synth;
};
// The position in this table sets both the node id and the output pair: entry p becomes node 10 +
// p and plays on channels 2p and 2p + 1.
const InstalledPlugIn packagePlugIns[] = {
    {"/usr/lib/vst/Kars-vst.so", true},
    {"/usr/lib/vst/ZynAddSubFX.so", true},
    {"/usr/lib/vst/3BandEQ-vst.so", false},
    {"/usr/lib/vst/ZynDistortion.so", false},
    {"/usr/lib/vst/lsp-plugins/comp-delay-stereo.so", false},
};

TEST(RealPlugInHosting, ThePackagesSynthesisersSoundAndTheirEffectsProcessOnOneAndTwoRenderThreads)
{
    for (int processors : {1, 4})
    {
        // Two outputs per plug-in, so that each is heard on its own.
        graphtest::FilterGraphRig rig(nullptr, 2, 2 * static_cast<int>(std::size(packagePlugIns)));
        rig.formats.addDefaultFormats();
        rig.graph->getProcessingGraph().setProcessorCount(processors);
        rig.addIO(1, IO::audioInputNode);
        rig.addIO(2, IO::audioOutputNode);
        rig.addIO(6, IO::midiInputNode);

        int nodeId = 10;
        for (const auto& plugIn : packagePlugIns)
        {
            const auto description = describeInstalled(rig.formats, plugIn.path);
            // The skip returns from the whole test, so a single missing plug-in also ends it for
            // the remaining entries and processor counts.
            if (description == nullptr)
                GTEST_SKIP() << plugIn.path << " is not installed";
            rig.graph->addNode(nodeId, *description);
            auto* instance = rig.graph->getPluginInstance(nodeId);
            ASSERT_NE(instance, nullptr) << plugIn.path;
            if (plugIn.synth)
                rig.graph->addConnections(6, midi, nodeId, midi, 1);
            else
                rig.graph->addConnections(1, 0, nodeId, 0, std::min(2, instance->getTotalNumInputChannels()));
            // Node 12, for example, starts at output channel 4. Keeping the pairs apart stops one
            // loud plug-in from hiding a silent one.
            rig.graph->addConnections(nodeId, 0, 2, 2 * (nodeId - 10), std::min(2, instance->getTotalNumOutputChannels()));
            ++nodeId;
        }
        rig.graph->prepareToPlay(44100.0, 512);
        rig.graph->rebuild();
        const auto threads = rig.graph->getProcessingGraph().getNumRenderThreads();
        // Confirms that the second pass really renders on two threads; otherwise both passes could
        // test the same path.
        ASSERT_EQ(threads, processors == 1 ? 1 : 2);

        const auto outputs = 2 * static_cast<int>(std::size(packagePlugIns));
        std::vector<float> loudest(std::size(packagePlugIns), 0.0f);
        // A note every 16 blocks, for up to five seconds: a synthesiser still loading its sounds on a
        // thread of its own misses the notes that come before it is ready.
        const auto allSounded = [&] { return *std::min_element(loudest.begin(), loudest.end()) > 0.001f; };
        const auto startedAt = juce::Time::getMillisecondCounter();
        // Ends as soon as every plug-in has been heard, or after five seconds. The unsigned
        // difference stays right even if the millisecond counter wraps round.
        for (int block = 0; !allSounded() && juce::Time::getMillisecondCounter() - startedAt < 5000; ++block)
        {
            juce::AudioBuffer<float> audio(outputs, 512);
            audio.clear();
            // The phase runs on from block * 512 + i, so the sine continues across block borders
            // without a jump. Only the first two channels are inputs; the buffer has ten because
            // the outputs share it.
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    audio.setSample(c, i, 0.5f * std::sin(0.05f * static_cast<float>(block * 512 + i)));
            juce::MidiBuffer events;
            if (block % 16 == 0)
                events.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8)100), 0);
            rig.graph->processBlock(audio, events);
            // Measures the first channel of each pair, the one that a mono plug-in also fills.
            for (size_t p = 0; p < loudest.size(); ++p)
                loudest[p] = std::max(loudest[p], audio.getMagnitude(static_cast<int>(2 * p), 0, 512));
            // The pause leaves time to threads that load sounds; without it the loop would spin
            // through its notes much faster.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        for (size_t p = 0; p < loudest.size(); ++p)
            EXPECT_GT(loudest[p], 0.001f) << packagePlugIns[p].path << " on " << threads << " render threads";

        rig.graph->releaseResources();
    }
}

TEST(RealPlugInHosting, APlugInsStateAndProgramFileRoundTrip)
{
    graphtest::FilterGraphRig rig;
    rig.formats.addDefaultFormats();
    const auto description = describeInstalled(rig.formats, "/usr/lib/vst/3BandEQ-vst.so");
    if (description == nullptr)
        GTEST_SKIP() << "3BandEQ is not installed";
    rig.graph->addNode(10, *description);
    auto* eq = rig.graph->getPluginInstance(10);
    ASSERT_NE(eq, nullptr);
    auto* low = eq->getParameters()[0];
    ASSERT_NE(low, nullptr);

    low->setValue(0.25f);
    // State and program file are both taken at 0.25. The parameter is then moved to 0.75 before
    // each restore, so a restore that does nothing cannot pass.
    const auto state = getPluginStateText(*eq);
    testsupport::TempFolder folder("fxp");
    const auto program = folder.get().getChildFile("eq.fxp");
    ASSERT_TRUE(programfile::saveToFile(eq, program, false));
    juce::MemoryBlock saved;
    ASSERT_TRUE(program.loadFileAsData(saved));
    EXPECT_TRUE(programfile::isWellFormed(saved.getData(), saved.getSize(), eq->getCurrentProgram()));

    low->setValue(0.75f);
    rig.graph->setNodeState(10, state);
    EXPECT_NEAR(low->getValue(), 0.25f, 0.001f);

    low->setValue(0.75f);
    ASSERT_TRUE(programfile::loadFromFile(eq, program));
    EXPECT_NEAR(low->getValue(), 0.25f, 0.001f);

    // A cut-off copy of the same file is refused and changes nothing.
    low->setValue(0.75f);
    const auto cut = folder.get().getChildFile("cut.fxp");
    // Two bytes short, so the sizes declared in the file reach past its end. The value must stay
    // at the 0.75 set just before.
    ASSERT_TRUE(cut.replaceWithData(saved.getData(), saved.getSize() - 2));
    EXPECT_FALSE(programfile::loadFromFile(eq, cut));
    EXPECT_NEAR(low->getValue(), 0.75f, 0.001f);
}

TEST(RealPlugInHosting, TheAudioThreadReachesAPlugInsParametersWithoutTheHostsInstanceLock)
{
    graphtest::FilterGraphRig rig;
    rig.formats.addDefaultFormats();
    const auto description = describeInstalled(rig.formats, "/usr/lib/vst/3BandEQ-vst.so");
    if (description == nullptr)
        GTEST_SKIP() << "3BandEQ is not installed";
    rig.graph->addNode(10, *description);
    auto* eq = rig.graph->getPluginInstance(10);
    auto* low = eq->getParameters()[0];
    auto* mid = eq->getParameters()[1];
    low->setValue(0.75f);
    mid->setValue(0.75f);
    // Bound to parameter 1, while the direct graph calls below use parameter 0, so the two routes
    // are checked on separate parameters.
    controller::PluginSink sink(eq, 1, controller::Tag());

    // JUCE's own parameter object would lock the instance: a message-thread call into the plug-in
    // holds that lock for as long as it runs, and the audio thread would wait for it.
    ASSERT_TRUE(rig.graph->tryEnter());
    std::int64_t locks = -1;
    double readBack = -1.0;
    {
        const HeapCounter counter;
        EXPECT_TRUE(rig.graph->setParameter(10, 0, 0.25f));
        // An index past the parameters and a node that does not exist must both be refused, and
        // inside the counted scope, so the failing paths may not lock either.
        EXPECT_FALSE(rig.graph->setParameter(10, 1000, 0.5f));
        EXPECT_FALSE(rig.graph->setParameter(11, 0, 0.5f));
        dataflow::CallState tick(dataflow::CallState::defaultDepthLimit, dataflow::CallState::defaultCallLimit,
                                 true, 0, 0);
        sink.setValue(0.5, tick);
        // Read inside the scope as well, so that reading through the sink is held to the same rule
        // as writing.
        readBack = sink.getValue();
        locks = counter.locks();
    }
    rig.graph->exit();

    // The lock count means something only where the counting hooks are built in; the values below
    // are checked in either case.
    if (HeapCounter::isAvailable())
    {
        EXPECT_EQ(locks, 0);
    }
    EXPECT_NEAR(low->getValue(), 0.25f, 0.001f);
    EXPECT_NEAR(mid->getValue(), 0.5f, 0.001f);
    EXPECT_NEAR(readBack, 0.5, 0.001);
}

TEST(RealPlugInHosting, AnEditorWindowReopensWhereItWasMoved)
{
    GRAPHTEST_REQUIRE_DISPLAY();
    graphtest::FilterGraphRig rig;
    rig.formats.addDefaultFormats();
    const auto description = describeInstalled(rig.formats, "/usr/lib/vst/3BandEQ-vst.so");
    if (description == nullptr)
        GTEST_SKIP() << "3BandEQ is not installed";
    rig.graph->addNode(10, *description);
    juce::Component keyTarget;

    rig.graph->showEditor(10, &keyTarget, true);
    // Fetches the window that showEditor has opened, so that its place can be examined.
    auto* window = rig.graph->getOrCreateWindow(rig.graph->getNode(10), &keyTarget, false, true);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getName(), rig.graph->getPluginInstance(10)->getName());
    // A first opening lands anywhere from 100 to 499 on each axis, so the test accepts that range
    // and not one exact point.
    EXPECT_TRUE(juce::isPositiveAndBelow(window->getX() - 100, 400));
    EXPECT_TRUE(juce::isPositiveAndBelow(window->getY() - 100, 400));
    EXPECT_GT(window->getContentComponent()->getWidth(), 0);

    // The position to be remembered. It lies inside the range of a first opening, so only the
    // exact comparison at the end proves that it was restored.
    window->setTopLeftPosition(321, 234);
    // For looking at the window: TAV_HOLD_WINDOW_MS keeps it open that long under the display.
    rig.loop.runUntil([] { return false; },
                      juce::SystemStats::getEnvironmentVariable("TAV_HOLD_WINDOW_MS", "200").getIntValue());
    window->closeButtonPressed();

    rig.graph->showEditor(10, &keyTarget, true);
    // The window is looked up again after closing; the earlier pointer is not used past that
    // point.
    window = rig.graph->getOrCreateWindow(rig.graph->getNode(10), &keyTarget, false, true);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getPosition(), juce::Point<int>(321, 234));
    // keyTarget is declared after the rig and so is destroyed first. Closing here ends the windows
    // while the component they were given still exists.
    rig.graph->closeAllWindows();
}

} // namespace
