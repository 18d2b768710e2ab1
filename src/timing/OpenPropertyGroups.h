#pragma once

#include <juce_core/juce_core.h>

/**
    Which groups of a property sheet are open, remembered by the object the
    sheet shows and saved with it as one "El" child per open group:

    @code
    <OpenPropertyGroups><El>General</El><El>Tracks</El></OpenPropertyGroups>
    @endcode

    The groups open by default are open until the user changes them or a
    saved list replaces them. Message thread.
*/
class OpenPropertyGroups
{
public:
    /** Adds a group to the defaults and makes the open groups the defaults again. */
    void addDefaultOpenGroup(const juce::String& group);

    bool isOpen(const juce::String& group) const { return open.contains(group); }
    void setOpen(const juce::String& group, bool shouldBeOpen);
    const juce::StringArray& getOpenGroups() const noexcept { return open; }

    void saveToXml(juce::XmlElement& element) const;
    /** Replaces the open groups with the texts of the element's "El" children. */
    void loadFromXml(const juce::XmlElement& element);

private:
    juce::StringArray defaults;
    juce::StringArray open;
};
