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

    /** wrapperType: 1 the plug-in, 7 the standalone program; engineVersion: the audio engine's version text.
     */
    AboutDialogComponent(int wrapperType, const juce::String& engineVersion);
    ~AboutDialogComponent() override;

    /** The text as shown. */
    juce::String getText() const;

    /** The form the program runs in, by wrapper type: "VST" (1), "standalone application" (7), ... */
    static juce::String platformLabel(int wrapperType);
    /** The whole text for a wrapper type and engine version, with the build's time ("09:05:07") and date
        ("Jan 15 2021"). */
    static juce::String buildText(int wrapperType, const juce::String& engineVersion,
                                  const juce::String& buildTime, const juce::String& buildDate);

    void resized() override;
    void mouseUp(const juce::MouseEvent& event) override;

private:
    std::unique_ptr<juce::Component> logo;
    std::unique_ptr<juce::TextEditor> text;
};
