#pragma once

#include "foundation/AsyncBroadcaster.h"
#include "foundation/Broadcaster.h"
#include "hosting/mixer/Mixer.h"
#include "patch/ActionHandler.h"
#include "support/BroadcastCounter.h"
#include "timing/MidiPool.h"
#include "timing/MidiSinkRegistry.h"
#include "timing/MidiSourceRegistry.h"

#include <juce_events/juce_events.h>

#include <memory>

namespace mixertest
{

class NoActions : public ActionHandler
{
public:
    bool performAction(std::shared_ptr<AbstractAction>, bool) override { return false; }
};

/** A mixer with the core objects it is built from; the test thread is the message thread. */
struct MixerHarness
{
    juce::ScopedJuceInitialiser_GUI juce;
    AsyncBroadcaster asyncBroadcaster{40};
    MidiSourceRegistry sources{nullptr};
    MidiSinkRegistry sinks{nullptr};
    midi::Pool pool;
    juce::TimeSliceThread jobs{"jobs"};
    NoActions actions;
    mixer::Mixer mixer{asyncBroadcaster, sources, sinks, nullptr, pool, jobs, actions};
};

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

#include "core/WrapperType.h"
#include "hosting/graph/FilterGraph.h"
#include "hosting/graph/InternalPluginFormat.h"
#include "hosting/mixer/nodes/CvOutFormat.h"
#include "hosting/mixer/nodes/MixerFormats.h"
#include "mappings/base/SinkProviders.h"
#include "support/MessageLoop.h"

namespace mixertest
{

/** Makes the program the given wrapper type for one test, then restores the one before. */
struct ScopedWrapperType
{
    explicit ScopedWrapperType(int type) : previous(getProgramWrapperType()) { setProgramWrapperType(type); }
    ~ScopedWrapperType() { setProgramWrapperType(previous); }
    int previous;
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
    A mixer on a real plug-in graph of 32 outputs whose format manager knows
    the program's own formats, as the processor core sets it up. The test
    thread is the message thread.
*/
struct GraphMixerHarness
{
    explicit GraphMixerHarness(int wrapperType) : wrapper(wrapperType)
    {
        formats.addFormat(new InternalPluginFormat());
        formats.addFormat(new mixer::nodes::MixerFormats());
        formats.addFormat(new mixer::nodes::CvOutFormat());
        graph = std::make_unique<FilterGraph>(0, 32, known, formats, nullptr);
        graph->addListener(&changes);
        mixer = std::make_unique<mixer::Mixer>(asyncBroadcaster, sources, sinks, nullptr, *graph,
                                               sinkProviders, pool, jobs, actions);
    }

    ~GraphMixerHarness()
    {
        mixer.reset();
        graph->removeListener(&changes);
    }

    /** Lets a pending rewire run. */
    void settle()
    {
        loop.runUntil([] { return false; }, 30);
    }

    ScopedWrapperType wrapper;
    testsupport::MessageLoop loop;
    AsyncBroadcaster asyncBroadcaster{40};
    MidiSourceRegistry sources{nullptr};
    MidiSinkRegistry sinks{nullptr};
    midi::Pool pool;
    juce::TimeSliceThread jobs{"jobs"};
    NoActions actions;
    juce::KnownPluginList known;
    juce::AudioPluginFormatManager formats;
    controller::SinkProviders sinkProviders;
    GraphChangeCounter changes;
    std::unique_ptr<FilterGraph> graph;
    std::unique_ptr<mixer::Mixer> mixer;
};

} // namespace mixertest
