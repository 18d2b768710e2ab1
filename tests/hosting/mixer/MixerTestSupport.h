#pragma once

#include "core/WrapperType.h"
#include "foundation/notification/AsyncBroadcaster.h"
#include "foundation/notification/Broadcaster.h"
#include "foundation/undo/ActionHandler.h"
#include "hosting/graph/FilterGraph.h"
#include "hosting/graph/InternalPluginFormat.h"
#include "hosting/mixer/Mixer.h"
#include "hosting/mixer/nodes/CvOutFormat.h"
#include "hosting/mixer/nodes/MasterVolumeNode.h"
#include "hosting/mixer/nodes/MixerFormats.h"
#include "mappings/base/SinkProviders.h"
#include "support/BroadcastCounter.h"
#include "timing/midi/MidiSinkRegistry.h"
#include "timing/midi/MidiSourceRegistry.h"
#include "timing/pools/MidiPool.h"

#include <juce_events/juce_events.h>

#include <memory>

namespace mixertest
{

class NoActions : public ActionHandler
{
public:
    void addToHistory(std::shared_ptr<AbstractAction>, bool) override {}
    bool performAction(std::shared_ptr<AbstractAction>, bool) override { return false; }
};

/** The plug-in formats of the program's own nodes, as the processor core registers them. */
struct ProgramFormats : juce::AudioPluginFormatManager
{
    ProgramFormats()
    {
        addFormat(new InternalPluginFormat());
        addFormat(new mixer::nodes::MixerFormats());
        addFormat(new mixer::nodes::CvOutFormat());
    }
};

/** Counts the filter graph's rebuilds and clears. */
struct GraphChangeCounter : FilterGraph::Listener
{
    void processorChanged(FilterGraph&, juce::AudioProcessor*) override {}
    void sampleRateChanged(FilterGraph&, double) override {}
    void graphChanged(FilterGraph&) override { ++count; }
    int count = 0;
};

/**
    A mixer with the core objects it is built from, on a real plug-in graph of
    32 outputs; the test thread is the message thread.
*/
struct MixerHarness
{
    MixerHarness() { graph.addListener(&graphChanges); }
    ~MixerHarness() { graph.removeListener(&graphChanges); }

    /** Runs the message loop briefly, so that a pending rewire happens. */
    void settle() { juce::MessageManager::getInstance()->runDispatchLoopUntil(30); }

    juce::ScopedJuceInitialiser_GUI juce;
    AsyncBroadcaster asyncBroadcaster{40};
    MidiSourceRegistry sources{nullptr};
    MidiSinkRegistry sinks{nullptr};
    midi::Pool pool;
    juce::TimeSliceThread jobs{"jobs"};
    NoActions actions;
    juce::KnownPluginList known;
    ProgramFormats formats;
    FilterGraph graph{0, 32, known, formats, nullptr};
    GraphChangeCounter graphChanges;
    controller::SinkProviders sinkProviders;
    mixer::Mixer mixer{asyncBroadcaster, sources, sinks, nullptr, graph, sinkProviders, pool, jobs, actions};
};

/** Makes the program the given wrapper type while it lives, then restores the one before. */
struct ScopedWrapperType
{
    explicit ScopedWrapperType(int type) : previous(getProgramWrapperType()) { setProgramWrapperType(type); }
    ~ScopedWrapperType() { setProgramWrapperType(previous); }
    int previous;
};

/** A mixer harness of the plug-in (wrapper type 1) or the standalone program (7). */
struct WrappedMixerHarness : ScopedWrapperType, MixerHarness
{
    explicit WrappedMixerHarness(int wrapperType) : ScopedWrapperType(wrapperType) {}
};

/** The master node's state text at a volume; by default, at its defaults. */
inline juce::String masterStateText(float volume = 0.8f)
{
    mixer::nodes::MasterVolumeNode node;
    node.setParameterValue(0, volume);
    return getPluginStateText(node);
}

using testsupport::BroadcastCounter;

inline std::unique_ptr<juce::XmlElement> parse(const juce::String& text)
{
    return juce::parseXML(text);
}

inline std::unique_ptr<juce::XmlElement> loadFixture(const char* name)
{
    return juce::parseXML(juce::File(TAV_TEST_DATA_DIR).getChildFile(name));
}

inline juce::String singleLine(const juce::XmlElement& element)
{
    return element.toString(juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

/** The eight fixed node ids of a track element, from base to base + 7. */
inline juce::String fixedIds(int base)
{
    juce::String text;
    const char* tags[] = {"TrackAudioInNodeId", "TrackMidiInNodeId", "PannerNodeId",
                          "VolumeNodeId",       "MuteSoloNodeId",    "DigitalLevelMeterNodeId",
                          "TrackAudioOutNodeId"};
    for (int i = 0; i < 7; ++i)
        text << "<" << tags[i] << ">" << (base + i) << "</" << tags[i] << ">";
    return text;
}

/** A "Track" element with the id, the fixed ids from base, and the extra children given. */
inline juce::String trackXml(const juce::String& id, int base, const juce::String& extra = {})
{
    return "<Track Id=\"" + id + "\">" + fixedIds(base) + extra + "</Track>";
}

} // namespace mixertest
