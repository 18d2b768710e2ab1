#pragma once

#include <juce_core/juce_core.h>

#include <memory>

class PersistableAttribute;

namespace dataflow
{
class CallState;
}

namespace controller
{

class Sink;
class Source;

/**
    What stands between a mapping's source and its sink: turns each source event
    into a value, a state, a trigger or an action for the sink, according to
    settings that are saved in the mapping's "Filter" element and edited on the
    filter's property sheet.

    Made by makeFilter() and owned by its mapping. Every filter has a process-wide
    id, never reused while the program runs, by which mapping events find it on
    the audio thread. The handlers run on the audio thread, read each setting once
    and call the sink at once; they allocate nothing and take no mutex. Everything
    else runs on the message thread.
*/
class Filter
{
public:
    Filter();

    virtual ~Filter();
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

    int getId() const noexcept { return id; }

    /** Appends one child per setting to the element. */
    virtual void saveState(juce::XmlElement& filterElement) const = 0;

    /** Reads the settings found among the children; missing ones keep their values. False stops at a
        setting that refuses its child. */
    virtual bool loadState(const juce::XmlElement& filterElement) = 0;

    /** Audio thread; the value normalised to 0..1. Does nothing unless overridden. */
    virtual void handleNumeric(double normalised, dataflow::CallState& state);
    virtual void handleBoolean(bool on, dataflow::CallState& state);
    virtual void handleTrigger(dataflow::CallState& state);

    /** The sink's text for what a normalised value would set; "" unless overridden. */
    virtual juce::String getValueText(double normalised) const;

    /** A source value worded as the mapping's target would show it after this filter; "" when it has no
        wording. */
    juce::String describeValue(double sourceValue) const { return getValueText(sourceValue); }

    virtual Sink& getSink() const = 0;

    /** The setting registered under that name, or null. */
    virtual PersistableAttribute* findSetting(const juce::String& name) const = 0;

private:
    const int id;
};

/**
    The filter for a pair of source and sink, chosen by the source's kind and the
    responses the sink claims, with its settings read from `state` when given.
    Null when no filter fits. Throws std::bad_cast when the sink claims a response
    it does not implement. Message thread.
*/
std::unique_ptr<Filter> makeFilter(Source& source, Sink& sink, const juce::XmlElement* state);

} // namespace controller
