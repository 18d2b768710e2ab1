/*
 * Draws the preset name and turns clicks, wheel moves and the Return key into numbered UI
 * commands, with 0 as the argument. The text comes in through setText, while hover and focus
 * events set flags that paint reads to pick the text colour and the underline.
 */
#include "ui/header/ProgramNameComponent.h"

#include "core/document/UICommandHandler.h"
#include "foundation/resources/FontHolder.h"
#include "widgets/lookandfeel/StyleColours.h"

ProgramNameComponent::ProgramNameComponent(UICommandHandler& handler)
    : commands(handler), font(FontHolder::getInstance()->getBoldFont().withHeight(fontSizeForStep(2)))
{
    setWantsKeyboardFocus(true);
}

void ProgramNameComponent::setText(const juce::String& newText)
{
    if (newText == text)
        return;

    text = newText;
    repaint();
}

void ProgramNameComponent::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // With Shift held the horizontal delta counts instead. Only its sign matters: 0.1 and 2.0 both
    // send 1001 once, and -0.1 sends 1002.
    const auto d = e.mods.isShiftDown() ? wheel.deltaX : wheel.deltaY;
    commands.handleCommand(d >= 0.0f ? 1001 : 1002, 0);
}

void ProgramNameComponent::mouseUp(const juce::MouseEvent& e)
{
    // Releasing outside the component cancels the click.
    if (e.mods.isLeftButtonDown() && getLocalBounds().contains(e.getPosition()))
        commands.handleCommand(1020, 0);
}

bool ProgramNameComponent::keyPressed(const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::returnKey)
        return false;

    commands.handleCommand(1020, 0);
    return true;
}

void ProgramNameComponent::mouseEnter(const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void ProgramNameComponent::mouseExit(const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void ProgramNameComponent::focusGained(FocusChangeType cause)
{
    // Focus gained by a click must not show the underline.
    focusedByKeyboard = cause == focusChangedByTabKey;
    repaint();
}

void ProgramNameComponent::focusLost(FocusChangeType)
{
    // The keyboard flag may stay set, because paint also checks for actual focus.
    repaint();
}

void ProgramNameComponent::paint(juce::Graphics& g)
{
    g.setFont(font);
    g.setColour(getStyleColour(hover ? 6 : 5));
    g.drawText(text, getLocalBounds(), juce::Justification::centred, true);

    if (focusedByKeyboard && isEnabled() && hasKeyboardFocus(true))
    {
        // Centres the line under the text: a 120 px name in a 200 px component starts at (200 -
        // 120) * 0.5 = 40.
        const auto width = font.getStringWidthFloat(text);
        g.setColour(getStyleColour(3));
        g.fillRect((static_cast<float>(getWidth()) - width) * 0.5f, static_cast<float>(getHeight() - 2), width, 1.0f);
    }
}
