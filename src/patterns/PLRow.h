#pragma once

#include "foundation/notification/Broadcaster.h"
#include "values/attributes/PropertiesSettings.h"

#include <juce_graphics/juce_graphics.h>

namespace pattern
{

/**
    One scene of the playlist: a row of the play view, addressed by its id.

    A new row is named "Scene", 100 pixels high, coloured with the palette's
    first entry, and opens the "General" group of its property sheet. Name and
    colour changes broadcast on the row's own Broadcaster; size changes notify
    nobody, since the play view sets them while the user drags.

    Rows are shared (lookups hand out the pointer) but the playlist is the owner
    that matters: its row disposer tells the listeners before the row leaves
    it. Message thread.
*/
class PLRow : public Broadcaster
{
public:
    /** Pixels along the row axis of a new scene. */
    static constexpr int defaultSize = 100;

    explicit PLRow(int id);

    int getId() const noexcept { return id; }

    const juce::String& getName() const noexcept { return name; }
    /** Broadcasts only when the name differs. */
    void setName(const juce::String& newName);

    int getSize() const noexcept { return size; }
    /** Stores without notifying. */
    void setSize(int newSize) noexcept { size = newSize; }

    juce::Colour getColour() const noexcept { return colour; }
    /** Broadcasts only when the colour differs. */
    void setColour(juce::Colour newColour);

    /** Which groups of the scene's property sheet are open; owned by the row. */
    PropertiesSettings& getPropertiesSettings() noexcept { return propertySettings; }
    const PropertiesSettings& getPropertiesSettings() const noexcept { return propertySettings; }

private:
    const int id;
    juce::String name{"Scene"};
    int size = defaultSize;
    juce::Colour colour;
    PropertiesSettings propertySettings;

    JUCE_DECLARE_NON_COPYABLE(PLRow)
};

} // namespace pattern
