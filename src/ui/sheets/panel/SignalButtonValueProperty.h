#pragma once

#include "widgets/buttons/PushButton.h"
#include "widgets/properties/PropertyEditor.h"

class SignalButtonOperator;

/**
    The "Value" row of a momentary button's sheet: a square that presses the
    button as the panel does. Pressing it asks the operator for a press,
    releasing it for a release; the operator's next tick sends them. Neither
    changes an attribute or makes an undo step. The operator must outlive the
    row. Message thread.
*/
class SignalButtonValueProperty : public PropertyEditor, public mivo::PushButton::Listener
{
public:
    /** A rounded square 3 px inside its bounds, in the colour of its state. */
    class SimpleButton : public mivo::PushButton
    {
    public:
        static constexpr juce::uint32 normalColour = 0xff606060;
        static constexpr juce::uint32 overColour = 0xff707070;
        static constexpr juce::uint32 pressedColour = 0xff00bc42;

        void paint(juce::Graphics& g) override;
        /** The corner size at these bounds: half the smaller inset side, at most 12. */
        static float cornerSizeFor(juce::Rectangle<int> bounds);
    };

    /** Takes ownership of the button, which must be a SimpleButton (as a mappable one). */
    SignalButtonValueProperty(SignalButtonOperator& op, std::unique_ptr<SimpleButton> button);
    ~SignalButtonValueProperty() override;

    SimpleButton& getButton() const noexcept { return button; }

    void resized() override;
    void pushButtonDown(mivo::PushButton*) override;
    void pushButtonUp(mivo::PushButton*) override;

private:
    SignalButtonOperator& op;
    SimpleButton& button;
};
