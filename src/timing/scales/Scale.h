#pragma once

#include "foundation/notification/Broadcaster.h"
#include "timing/scales/ScaleMask.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace scale
{

/**
    A named set of pitch classes above a root. The setters do not notify: the
    edit action that calls them broadcasts afterwards. Message thread.
*/
class Scale : public Broadcaster
{
public:
    /** Stores both as given. */
    Scale(const juce::String& name, Mask mask);

    const juce::String& getName() const noexcept { return name; }
    Mask getMask() const noexcept { return mask; }

    void setName(const juce::String& newName) { name = newName; }
    /** The root always belongs to a scale: bit 0 is set whatever the argument. */
    void setMask(Mask newMask) noexcept;

    /** A new "Scale" element: "Name", "Version", "AppVersion" and one "Degree" per set bit. */
    static std::unique_ptr<juce::XmlElement> toXml(const Scale& scale);

    /**
        The scale of a "Scale" element (the tag itself is not checked); null for
        null. Degrees outside 0..11 are skipped and the root is always set, so a
        read scale is never empty.
    */
    static std::unique_ptr<Scale> fromXml(const juce::XmlElement* element);

private:
    juce::String name;
    Mask mask;
};

} // namespace scale
