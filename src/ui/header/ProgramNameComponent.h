#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class UICommandHandler;

/**
    The current preset's name in the header. A left click or Return opens the
    preset manager (UI command 1020); the wheel selects the previous preset
    (1001) when moved up or not at all, the next one (1002) when moved down.
    Message thread.
*/
class ProgramNameComponent : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit ProgramNameComponent(UICommandHandler& commands);

    void setText(const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }

    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void mouseUp(const juce::MouseEvent&) override;
    bool keyPressed(const juce::KeyPress&) override;
    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;
    void paint(juce::Graphics&) override;

private:
    UICommandHandler& commands;
    juce::Font font;
    juce::String text;
    bool hover = false;
    bool focusedByKeyboard = false;
};
