#pragma once

#include <juce_events/juce_events.h>

/**
    The descriptive attributes of the current preset and its location (the
    tagged path of its file, "[Host]" for a state a host restored without a
    file, or empty). Every setter that changes a text sends one asynchronous
    change message; setting the same text sends none. Message thread.
*/
class PresetAttributes : public juce::ChangeBroadcaster
{
public:
    static constexpr const char* defaultName = "untitled preset";

    PresetAttributes() = default;

    juce::String getName() const { return name; }
    juce::String getAuthor() const { return author; }
    juce::String getTags() const { return tags; }
    juce::String getNotes() const { return notes; }
    juce::String getLocation() const { return location; }

    void setName(const juce::String& text);
    void setAuthor(const juce::String& text);
    void setTags(const juce::String& text);
    void setNotes(const juce::String& text);
    void setLocation(const juce::String& text);

    /** The attributes of a new document by that author; one change message when anything changed. */
    void reset(const juce::String& newAuthor);

private:
    void assign(juce::String& member, const juce::String& text);

    juce::String name{defaultName};
    juce::String author;
    juce::String tags;
    juce::String notes;
    juce::String location;

    JUCE_DECLARE_NON_COPYABLE(PresetAttributes)
};
