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
