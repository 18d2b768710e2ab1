#pragma once

#include "foundation/notification/ListenerList.h"
#include "foundation/text/LexicalConverter.h"
#include "widgets/buttons/PushButton.h"
#include "widgets/controls/StyledTextEditor.h"

#include <memory>

/**
    A number in a text box with optional increment and decrement buttons.
    Values are clamped into [minimum, maximum] and snapped to minimum + k ×
    interval (interval 0: no snapping); the buttons, the arrow keys, the wheel
    and the auto-repeat of a held button step by the step size. A held button
    repeats after 250 ms, each period 0.85 of the last, never under 2 ms.

    Typed text is applied on Return and when the text box loses the focus;
    any programmatic change of the value refills the text box and discards
    text typed and not yet applied. With a converter the value is shown and
    parsed through it (a refused text leaves the value alone). Subclasses
    place the children (layoutChildren) and paint. Message thread.
*/
class Spinner : public juce::Component, public mivo::PushButton::Listener, public juce::TextEditor::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void spinnerValueChanged(Spinner&, double newValue) = 0;
    };

    /** Takes the buttons (either may be null); the converter is borrowed and may be null. */
    Spinner(std::unique_ptr<mivo::PushButton> upButton, std::unique_ptr<mivo::PushButton> downButton,
            const LexicalConverter<double>* converter);
    ~Spinner() override;

    /** Clamps and snaps; tells the listeners when asked and the value changed; always refills the text box.
     */
    void setValue(double value, bool notify);
    double getValue() const noexcept { return value; }

    /** Moves the value up to a minimum above it; a lower minimum leaves the value alone. */
    void setMinimum(double minimum, bool notify);
    /** Moves the value down to a maximum below it. */
    void setMaximum(double maximum, bool notify);
    /** Takes effect only while the interval is above 0: once 0, snapping stays off. */
    void setInterval(double interval, bool notify);
    double getMinimum() const noexcept { return minimum; }
    double getMaximum() const noexcept { return maximum; }
    double getInterval() const noexcept { return interval; }

    void setStepSize(double step) noexcept { stepSize = step; }
    double getStepSize() const noexcept { return stepSize; }

    /** -1 plain number, 0 integer (truncated), above 0 that many decimals. */
    void setDecimals(int decimals);
    void setSuffix(const juce::String& suffix);
    const juce::String& getSuffix() const noexcept { return suffix; }

    /** Whether Return and Escape stop in the text box (the default) or also reach the surroundings. */
    void setEscapeAndReturnKeysConsumed(bool consumed);

    /** Applies text typed and not yet applied. */
    void commitText();

    /** Through the converter, else the leading number (0 without one), then setValue with notify. */
    void setValueFromText(const juce::String& text);
    /** The converter's text, else the number with the suffix. */
    juce::String formatValue() const;

    mivo::PushButton* getUpButton() const noexcept { return upButton.get(); }
    mivo::PushButton* getDownButton() const noexcept { return downButton.get(); }
    juce::TextEditor& getTextBox() const noexcept;

    /** The running auto-repeat timer, null while no button is held. */
    juce::Timer* getRepeatTimer() const noexcept;

    void addListener(Listener* listener) { listeners.add(listener); }
    void removeListener(Listener* listener) { listeners.remove(listener); }

    /** Places the buttons and the text box. */
    virtual void layoutChildren() = 0;

    void pushButtonDown(mivo::PushButton*) override;
    void pushButtonUp(mivo::PushButton*) override;
    void textEditorReturnKeyPressed(juce::TextEditor&) override;
    void textEditorFocusLost(juce::TextEditor&) override;
    void textEditorTextChanged(juce::TextEditor&) override;

    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void enablementChanged() override;
    void resized() override;

private:
    class Callback;
    class SpinnerTextEditor;

    void step(bool up);
    void refillText();
    void startRepeat(bool up);

    const LexicalConverter<double>* converter;
    ListenerList<Listener> listeners;
    double value = 0.0;
    double minimum = 0.0;
    double maximum = 9999.0;
    double interval = 1.0;
    double stepSize = 1.0;
    std::unique_ptr<Callback> repeat;
    juce::String suffix;
    int decimals = -1;
    std::unique_ptr<mivo::PushButton> upButton, downButton;
    std::unique_ptr<SpinnerTextEditor> textBox;
    bool textEdited = false;

    JUCE_DECLARE_NON_COPYABLE(Spinner)
};

/** The spinner with two small stepper buttons at its right, on a light rounded pad. */
class StandardSpinner : public Spinner
{
public:
    explicit StandardSpinner(const LexicalConverter<double>* converter = nullptr);

    void layoutChildren() override;
    void paint(juce::Graphics&) override;
};

/** A stepper button: the up or down arrow in three greys for normal, over and pressed. */
std::unique_ptr<mivo::PushButton> makeStepperButton(bool down);
