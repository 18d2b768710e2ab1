#pragma once

#include "widgets/properties/PropertyEditor.h"

/**
    An action row: a text button, 8 pixels shorter than the row and as wide
    as its text, whose click goes to the controller. Message thread.
*/
class ButtonProperty : public PropertyEditor, private juce::Button::Listener
{
public:
    /** What the button does. */
    class Controller
    {
    public:
        virtual ~Controller() = default;
        virtual void buttonClicked() = 0;
    };

    /** Takes ownership of the controller. */
    ButtonProperty(const juce::String& name, int flags, int preferredWidth, const juce::String& buttonText,
                   std::unique_ptr<Controller> controller);
    ~ButtonProperty() override;

    juce::TextButton& getButton() const noexcept { return button; }

    void resized() override;

private:
    void buttonClicked(juce::Button*) override { controller->buttonClicked(); }

    std::unique_ptr<Controller> controller;
    juce::TextButton& button;
};
