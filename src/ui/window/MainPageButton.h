#pragma once

#include "widgets/buttons/RadioButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{

/**
    The text button of one page in a page bar: radio group 1, its button id the
    page id. The context page's button may carry a round swatch of the open
    sequencer's colour before its label. Message thread.
*/
class MainPageButton : public mivo::RadioButton
{
public:
    MainPageButton(const juce::String& label, int pageId);

    void setLabel(const juce::String& newLabel);
    const juce::String& getLabel() const noexcept { return label; }

    void setSwatch(juce::Colour colour);
    void clearSwatch();
    bool hasSwatch() const noexcept { return swatchShown; }
    juce::Colour getSwatch() const noexcept { return swatch; }

    /** What the page bar gives the button: the label's width plus room for the swatch or a small margin. */
    int getWantedWidth() const;

    void paint(juce::Graphics&) override;
    /** Return tells the listeners like a click, also when the page is shown already. */
    bool keyPressed(const juce::KeyPress&) override;

protected:
    /** Tells the listeners even when selected: choosing the shown page points the properties at it again. */
    void buttonClicked() override;

private:
    juce::String label;
    juce::Font font;
    bool swatchShown = false;
    juce::Colour swatch;
};

} // namespace ui
