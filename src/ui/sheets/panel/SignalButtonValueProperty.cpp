/*
 * Draws a momentary button as a rounded square and turns its down and up events into press and
 * release calls on the operator, listening to the button from construction to destruction.
 */
#include "ui/sheets/panel/SignalButtonValueProperty.h"

#include "operators/panel/ButtonOperators.h"

void SignalButtonValueProperty::SimpleButton::paint(juce::Graphics& g)
{
    static const juce::uint32 colours[] = {normalColour, overColour, pressedColour};
    const auto state = juce::jlimit(0, 2, getVisualState());
    const auto area = getLocalBounds().reduced(3);
    const auto inset = juce::Rectangle<int>(area.getX(), area.getY(), juce::jmax(getWidth() - 6, 0),
                                            juce::jmax(getHeight() - 6, 0));
    g.setColour(juce::Colour(colours[state]));
    g.fillRoundedRectangle(inset.toFloat(), cornerSizeFor(getLocalBounds()));
}

// A 23 by 23 button leaves 17 inside the inset, so the corner is 8.5; at 46 by 46, half of 40
// would be 20 and the cap gives 12.
float SignalButtonValueProperty::SimpleButton::cornerSizeFor(juce::Rectangle<int> bounds)
{
    const int w = juce::jmax(bounds.getWidth() - 6, 0);
    const int h = juce::jmax(bounds.getHeight() - 6, 0);
    return juce::jmin(static_cast<float>(juce::jmin(w, h)) / 2.0f, 12.0f);
}

// The base has taken b over by the time button is bound, so the reference comes back from
// getEditorComponent; the cast relies on b's declared type.
SignalButtonValueProperty::SignalButtonValueProperty(SignalButtonOperator& op,
                                                     std::unique_ptr<SimpleButton> b)
    : PropertyEditor("Value", 1, std::move(b), 23, 23), op(op),
      button(static_cast<SimpleButton&>(*getEditorComponent()))
{
    button.addListener(this);
}

SignalButtonValueProperty::~SignalButtonValueProperty()
{
    button.removeListener(this);
}

void SignalButtonValueProperty::resized()
{
    const auto area = getEditorBounds();
    const int side = juce::jmax(area.getHeight() - 1, 0);
    button.setBounds(area.getX(), area.getY(), side, side);
}

void SignalButtonValueProperty::pushButtonDown(mivo::PushButton*)
{
    op.press();
}

void SignalButtonValueProperty::pushButtonUp(mivo::PushButton*)
{
    op.release();
}
