#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    The about box's content: the logo, the versions, the platform and form the
    program runs in, the build time and the acknowledgements of the libraries
    and fonts it is built with. A click on the box outside its text closes the
    dialog it is shown in.
*/
class AboutDialogComponent : public juce::Component
{
public:
    static constexpr int width = 400;
    static constexpr int height = 300;

    /** wrapperType: 1 the plug-in, 7 the standalone program; engineVersion: the audio engine's version text. */
    AboutDialogComponent(int wrapperType, const juce::String& engineVersion);
    ~AboutDialogComponent() override;

    /** The text as shown. */
    juce::String getText() const;

    void resized() override;
    void mouseUp(const juce::MouseEvent& event) override;

private:
    std::unique_ptr<juce::Component> logo;
    std::unique_ptr<juce::TextEditor> text;
};
