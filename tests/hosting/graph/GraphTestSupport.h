/*
 * Supplies graph tests with a fake plug-in, a format that creates it and a filter graph ready to
 * hold it. A StubSetup is plain data that decides what a StubInstance reports and does to its
 * audio. StubFormat keeps setups by file name and builds an instance from the one that a
 * description's file points to. FilterGraphRig registers that format and the one for I/O nodes
 * before it makes the graph. A test therefore installs a setup through the rig's stubs, adds the
 * returned description to the graph under an id, and fetches the live instance back by that id.
 */
#pragma once

#include "hosting/graph/FilterGraph.h"
#include "hosting/graph/InternalPluginFormat.h"
#include "support/MessageLoop.h"
#include "support/WindowFixture.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace graphtest
{

/** The graph's MIDI channel index, as connections name it. */
constexpr int midi = MivoAudioProcessorGraph::midiChannelIndex;

/** What a stub plug-in looks like and does. */
struct StubSetup
{
    juce::String name = "Stub";
    // StubFormat registers a setup under this string, so two setups installed side by side need
    // different files.
    juce::String file = "/stubs/stub.so";
    juce::String format = "Stub";
    juce::String manufacturer = "Tests";
    juce::String category = "Effect";
    bool instrument = false;
    // A count of 0 leaves the stub without a bus on that side.
    int inputs = 2;
    int outputs = 2;
    /** False: the main buses keep exactly the channel counts above. */
    bool flexibleBuses = true;
    bool acceptsMidi = false;
    bool producesMidi = false;
    float gain = 1.0f;
    /** Reported and really applied to the audio. */
    int latency = 0;
    /** False: the latency is only reported, whatever it is, as a broken plug-in may. */
    bool appliesLatency = true;
    bool withEditor = false;
};

/** A plug-in instance for graph tests: scales its audio by a gain, delays it by its latency and
    passes its MIDI on. */
class StubInstance : public juce::AudioPluginInstance
{
public:
    // The base class is built before the setup member exists, so the buses have to come from the
    // argument.
    explicit StubInstance(const StubSetup& s) : juce::AudioPluginInstance(buses(s)), setup(s)
    {
        setLatencySamples(setup.latency);
    }

    // Changes the output count of a live stub and keeps its inputs. The delay lines keep their old
    // number until the next prepareToPlay.
    void setOutputs(int outputs) { setPlayConfigDetails(getTotalNumInputChannels(), outputs, 44100.0, 512); }

    const juce::String getName() const override { return setup.name; }
    void prepareToPlay(double, int) override
    {
        // One line per channel, on whichever side has more, since a block carries inputs and
        // outputs in the same buffer. Each line is as long as the applied latency and starts
        // silent, so preparing again also forgets the audio still in flight.
        delayLines.assign(
            static_cast<size_t>(std::max(getTotalNumInputChannels(), getTotalNumOutputChannels())),
            std::vector<float>(static_cast<size_t>(appliedLatency()), 0.0f));
        delayPosition = 0;
    }
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>& audio, juce::MidiBuffer&) override
    {
        audio.applyGain(setup.gain);
        // Without latency the lines are empty, and the modulo below would divide by zero.
        if (appliedLatency() == 0)
            return;
        size_t position = delayPosition;
        for (int c = 0; c < audio.getNumChannels(); ++c)
        {
            auto& line = delayLines[static_cast<size_t>(c)];
            auto* data = audio.getWritePointer(c);
            // Every channel starts at the same place in its own line; carrying the position over
            // from the previous channel would shift the channels against each other.
            position = delayPosition;
            for (int i = 0; i < audio.getNumSamples(); ++i)
            {
                // The swap hands out the sample stored one full turn ago and stores the new one in
                // its place. With a latency of 3, the input a, b, c, d comes out as 0, 0, 0, a.
                std::swap(data[i], line[position]);
                position = (position + 1) % line.size();
            }
        }
        // Kept for the next block, so the delay runs on across block borders whatever the block
        // lengths are.
        delayPosition = position;
    }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return setup.acceptsMidi; }
    bool producesMidi() const override { return setup.producesMidi; }
    bool isBusesLayoutSupported(const BusesLayout& layout) const override
    {
        if (setup.flexibleBuses)
            return true;
        return layout.getMainInputChannels() == setup.inputs &&
               layout.getMainOutputChannels() == setup.outputs;
    }
    juce::AudioProcessorEditor* createEditor() override
    {
        return setup.withEditor ? new Editor(*this) : nullptr;
    }
    bool hasEditor() const override { return setup.withEditor; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock& block) override
    {
        // Not `block = state`: copying an empty block hands memcpy a null pointer.
        block.replaceAll(state.getData(), state.getSize());
    }
    void setStateInformation(const void* data, int size) override
    {
        // Replaces the whole state and counts the call, so a test can tell a restore of identical
        // bytes from no restore at all.
        state = juce::MemoryBlock(data, static_cast<size_t>(size));
        ++stateCalls;
    }
    void fillInPluginDescription(juce::PluginDescription& d) const override
    {
        d.name = setup.name;
        d.fileOrIdentifier = setup.file;
        d.pluginFormatName = setup.format;
        d.manufacturerName = setup.manufacturer;
        d.category = setup.category;
        d.isInstrument = setup.instrument;
        // The id depends on the name alone, so stubs that share a name share an id even when their
        // files differ.
        d.uniqueId = d.deprecatedUid = setup.name.hashCode();
        // These are the current channel counts, not those of the setup, so they follow setOutputs.
        d.numInputChannels = getTotalNumInputChannels();
        d.numOutputChannels = getTotalNumOutputChannels();
    }

    const StubSetup setup;
    juce::MemoryBlock state;
    int stateCalls = 0;

private:
    struct Editor : juce::AudioProcessorEditor
    {
        explicit Editor(juce::AudioProcessor& p) : juce::AudioProcessorEditor(p) { setSize(200, 120); }
        void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::black); }
    };

    // Static because it runs while the base class is still being constructed, when no member may
    // be read.
    static BusesProperties buses(const StubSetup& s)
    {
        BusesProperties properties;
        if (s.inputs > 0)
            properties =
                properties.withInput("Input", juce::AudioChannelSet::canonicalChannelSet(s.inputs), true);
        if (s.outputs > 0)
            properties =
                properties.withOutput("Output", juce::AudioChannelSet::canonicalChannelSet(s.outputs), true);
        return properties;
    }

    // The delay that processBlock really adds. It is 0 for a stub that only reports its latency,
    // while getLatencySamples still gives the number in the setup.
    int appliedLatency() const { return setup.appliesLatency ? setup.latency : 0; }

    std::vector<std::vector<float>> delayLines;
    size_t delayPosition = 0;
};

// Builds a temporary instance and lets it describe itself, so the description matches what a
// created stub would report.
inline juce::PluginDescription describe(const StubSetup& setup)
{
    juce::PluginDescription description;
    StubInstance(setup).fillInPluginDescription(description);
    return description;
}

/** The format "Stub": plug-ins live at the files registered with it; a description whose file is not
    registered no longer exists. */
class StubFormat : public juce::AudioPluginFormat
{
public:
    std::map<juce::String, StubSetup> installed;

    juce::PluginDescription install(const StubSetup& setup)
    {
        // Installing a second setup under the same file replaces the first; instances that already
        // exist keep their own copy.
        installed[setup.file] = setup;
        return describe(setup);
    }

    juce::String getName() const override { return "Stub"; }
    void findAllTypesForFile(juce::OwnedArray<juce::PluginDescription>&, const juce::String&) override {}
    bool fileMightContainThisPluginType(const juce::String&) override { return true; }
    juce::String getNameOfPluginFromIdentifier(const juce::String& id) override { return id; }
    bool pluginNeedsRescanning(const juce::PluginDescription&) override { return false; }
    bool doesPluginStillExist(const juce::PluginDescription& d) override
    {
        // Erasing a file from the installed map is enough to make its plug-in count as gone.
        return installed.count(d.fileOrIdentifier) > 0;
    }
    bool canScanForPlugins() const override { return false; }
    bool isTrivialToScan() const override { return true; }
    juce::StringArray searchPathsForPlugins(const juce::FileSearchPath&, bool, bool) override { return {}; }
    juce::FileSearchPath getDefaultLocationsToSearch() override { return {}; }
    bool requiresUnblockedMessageThreadDuringCreation(const juce::PluginDescription&) const override
    {
        // False lets JUCE create the stub synchronously on the message thread.
        return false;
    }

protected:
    // Calls back before it returns, with either an instance or an error text. Only the file of the
    // description is looked at: the instance follows the registered setup, even if the
    // description's other fields differ.
    void createPluginInstance(const juce::PluginDescription& d, double, int,
                              PluginCreationCallback callback) override
    {
        auto found = installed.find(d.fileOrIdentifier);
        if (found == installed.end())
            callback(nullptr, "No stub plug-in in " + d.fileOrIdentifier);
        else
            callback(std::make_unique<StubInstance>(found->second), {});
    }
};

using testsupport::ignoreXErrors;

/** Window tests need an X display (the test script gives them Xvfb). */
#define GRAPHTEST_REQUIRE_DISPLAY()                                                                          \
    if (!testsupport::haveDisplay())                                                                         \
    GTEST_SKIP() << "no X display"

/** A filter graph of 0 inputs and 2 outputs over the graph-io and stub formats, on a live message thread. */
struct FilterGraphRig
{
    explicit FilterGraphRig(logging::InstanceLog* log = nullptr, int inputs = 0, int outputs = 2)
    {
        ignoreXErrors();
        // The format manager takes ownership of both formats, which is why they are created with a
        // bare new and stubs is kept as a plain pointer.
        formats.addFormat(new InternalPluginFormat());
        stubs = new StubFormat();
        formats.addFormat(stubs);
        graph = std::make_unique<FilterGraph>(inputs, outputs, known, formats, log);
    }

    // Gives null when the processor under the id is not a stub, for instance an I/O node.
    StubInstance* stubAt(int nodeId) const
    {
        return dynamic_cast<StubInstance*>(graph->getPluginInstance(nodeId));
    }

    /** Adds an I/O node of the given type under the id. */
    void addIO(int nodeId, int type) { graph->addNode(nodeId, *InternalPluginFormat().getDescription(type)); }

    // Members are destroyed in reverse order: the graph goes first, then the formats and the
    // plug-in list it was given, and the message loop last. Keep the loop on top and the graph at
    // the bottom.
    testsupport::MessageLoop loop;
    juce::KnownPluginList known;
    juce::AudioPluginFormatManager formats;
    StubFormat* stubs = nullptr;
    std::unique_ptr<FilterGraph> graph;
};

} // namespace graphtest
