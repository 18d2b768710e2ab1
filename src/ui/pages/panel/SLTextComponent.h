#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace panel
{

/**
    A single-line text that only displays, justified left (0), centred (1) or
    right (any other value), vertically centred and ending in an ellipsis
    when too wide; over the edit backdrop while its page is in edit mode.
    Message thread.
*/
class SLTextComponent : public juce::Component
{
public:
    struct Content
    {
        juce::String text;
        float fontSize = 14.0f;
        int fontStyle = 1;
        int justification = 0;
        bool editMode = false;
        juce::Colour textColour;
    };

    void setContent(const Content& newContent);
    const Content& getContent() const noexcept { return content; }

    /** The JUCE justification the field gives. */
    static juce::Justification justificationFor(int justification);

    void paint(juce::Graphics&) override;

private:
    Content content;
};

} // namespace panel
