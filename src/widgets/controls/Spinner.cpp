/*
 * Keeps one number and an editable text box in step: button presses, held-button ticks, arrow keys
 * and the wheel go through step, accepted typed text comes through setValueFromText, and both end
 * in setValue. There the number is clamped, snapped, stored and reported, and the box is refilled.
 * The textEdited flag marks typing not yet applied, and a refill clears it. The repeat timer and
 * the text box hold references to the spinner, so it must outlive them. StandardSpinner adds a
 * layout measured in twentieths of its height.
 */
#include "widgets/controls/Spinner.h"

#include "foundation/text/NumericHelpers.h"
#include "foundation/text/TextHelpers.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/gfx/Icons.h"
#include "widgets/lookandfeel/RYNLookAndFeel.h"

#include <cmath>

namespace
{
constexpr int firstRepeatMs = 250;
constexpr int fastestRepeatMs = 2;
constexpr double repeatAcceleration = 0.85;
} // namespace

/** The auto-repeat of a held stepper button. */
class Spinner::Callback : public juce::Timer
{
public:
    Callback(Spinner& owner, bool upwards) : spinner(owner), up(upwards) {}

    void timerCallback() override
    {
        const auto period = getTimerInterval();
        spinner.step(up);
        // The product is cut to whole milliseconds, so the periods run 250, 212, 180, 153 and so
        // on; at 2 the product 1.7 would become 1, and the floor holds it at 2.
        startTimer(juce::jmax(fastestRepeatMs, (int)(period * repeatAcceleration)));
    }

private:
    Spinner& spinner;
    bool up;
};

/** The spinner's text box: the arrow keys step, Return applies typed text first. */
class Spinner::SpinnerTextEditor : public mivo::StyledTextEditor
{
public:
    explicit SpinnerTextEditor(Spinner& owner) : spinner(owner) {}

    bool keyPressed(const juce::KeyPress& key) override
    {
        if (key.getKeyCode() == juce::KeyPress::upKey || key.getKeyCode() == juce::KeyPress::downKey)
        {
            // Consumed here, so the arrows step the value and do not move the caret.
            spinner.step(key.getKeyCode() == juce::KeyPress::upKey);
            return true;
        }

        if (key.getKeyCode() == juce::KeyPress::returnKey)
            spinner.commitText();

        return mivo::StyledTextEditor::keyPressed(key);
    }

private:
    Spinner& spinner;
};

Spinner::Spinner(std::unique_ptr<mivo::PushButton> up, std::unique_ptr<mivo::PushButton> down,
                 const LexicalConverter<double>* converterToUse)
    : converter(converterToUse), upButton(std::move(up)), downButton(std::move(down)),
      textBox(std::make_unique<SpinnerTextEditor>(*this))
{
    textBox->setSelectAllWhenFocused(true);
    textBox->setPopupMenuEnabled(false);

    // The buttons refuse the keyboard focus, so that it is the text box, which handles the arrow
    // keys, that takes it.
    for (auto* button : {upButton.get(), downButton.get()})
        if (button != nullptr)
            button->setWantsKeyboardFocus(false);

    refillText();

    for (auto* button : {upButton.get(), downButton.get()})
        if (button != nullptr)
            button->addListener(this);

    textBox->addListener(this);

    for (auto* button : {upButton.get(), downButton.get()})
        if (button != nullptr)
            addAndMakeVisible(*button);

    addAndMakeVisible(*textBox);
}

Spinner::~Spinner()
{
    // The listeners are detached before the children go, so that a child being destroyed cannot
    // call back into a spinner that is partly torn down.
    textBox->removeListener(this);

    for (auto* button : {upButton.get(), downButton.get()})
        if (button != nullptr)
            button->removeListener(this);

    textBox.reset();
    downButton.reset();
    upButton.reset();
    repeat.reset();
}

juce::TextEditor& Spinner::getTextBox() const noexcept
{
    return *textBox;
}

juce::Timer* Spinner::getRepeatTimer() const noexcept
{
    return repeat.get();
}

void Spinner::setValue(double x, bool notify)
{
    const auto v = snapToInterval(x, minimum, maximum, interval);

    // NaN on either side counts as a change, so setting NaN twice notifies twice.
    if (v != value || std::isnan(v) || std::isnan(value))
    {
        // Stored before the listeners run, so that getValue already gives them the new number.
        value = v;

        if (notify)
            listeners.call([this, v](Listener& l) { l.spinnerValueChanged(*this, v); });
    }

    // Runs even without a change: at 9999 with that maximum, typing 12000 clamps back to 9999,
    // nobody is notified, but the box must still drop the 12000.
    refillText();
}

void Spinner::setMinimum(double x, bool notify)
{
    minimum = x;

    // A minimum at or below the value does not snap it to the grid that now starts there; that
    // waits for the next setValue.
    if (x > value)
        setValue(x, notify);
}

void Spinner::setMaximum(double x, bool notify)
{
    maximum = x;

    if (x < value)
        setValue(x, notify);
}

void Spinner::setInterval(double x, bool notify)
{
    if (!(interval > 0.0) || interval == x)
        return;

    interval = x;
    // Setting the value to itself moves it onto the new grid and reports it if that changed it.
    setValue(value, notify);
}

void Spinner::setDecimals(int newDecimals)
{
    if (newDecimals == decimals)
        return;

    decimals = newDecimals;
    value = snapToInterval(value, minimum, maximum, interval);
    refillText();
}

void Spinner::setSuffix(const juce::String& newSuffix)
{
    if (newSuffix == suffix)
        return;

    suffix = newSuffix;
    refillText();
}

void Spinner::setEscapeAndReturnKeysConsumed(bool consumed)
{
    textBox->setEscapeAndReturnKeysConsumed(consumed);
}

void Spinner::commitText()
{
    // Without this test the value would be read back from its own rounded display: 2.46 shown with
    // one decimal reads 2.5.
    if (textEdited)
        setValueFromText(textBox->getText());
}

void Spinner::setValueFromText(const juce::String& text)
{
    if (converter != nullptr)
    {
        if (const auto parsed = converter->fromText(text))
            setValue(*parsed, true);

        // A refused text stays in the box, still marked as edited, until the next refill.
        return;
    }

    // Text without a number counts as 0 and is then clamped, so with a minimum of 10 it gives 10.
    setValue(text::parseDouble(text).value_or(0.0), true);
}

juce::String Spinner::formatValue() const
{
    // The converter supplies the whole text; decimals and suffix are not used with it.
    if (converter != nullptr)
        return converter->toText(value);

    juce::String number;

    // The cast cuts towards zero: 2.9 shows as 2 and -2.9 as -2.
    if (decimals == 0)
        number = juce::String((juce::int64)value);
    else if (decimals < 0)
        number = juce::String(value);
    else
        number = juce::String(value, decimals);

    return number + suffix;
}

void Spinner::refillText()
{
    // Passing false suppresses the change callback, which would otherwise mark the refill as
    // typing.
    textBox->setText(formatValue(), false);
    textEdited = false;
}

void Spinner::step(bool up)
{
    // Starts from the stored value, not from the box: with 5 stored and 42 typed but not applied,
    // a step of 1 up gives 6.
    setValue(up ? value + stepSize : value - stepSize, true);
}

void Spinner::startRepeat(bool up)
{
    repeat = std::make_unique<Callback>(*this, up);
    repeat->startTimer(firstRepeatMs);
}

void Spinner::pushButtonDown(mivo::PushButton* button)
{
    const bool up = button == upButton.get();
    // The step notifies listeners, and one of them may delete this spinner; the pointer then turns
    // null and no member is touched afterwards.
    const SafePointer<Spinner> self(this);
    step(up);

    if (self != nullptr)
        startRepeat(up);
}

void Spinner::pushButtonUp(mivo::PushButton*)
{
    repeat.reset();
}

void Spinner::textEditorReturnKeyPressed(juce::TextEditor&)
{
    setValueFromText(textBox->getText());
    // Selected again so that the next typing replaces the number.
    textBox->selectAll();
}

void Spinner::textEditorFocusLost(juce::TextEditor&)
{
    setValueFromText(textBox->getText());
    // Setting the caret to where it already is drops the selection, so no highlight remains once
    // the focus has gone.
    textBox->setCaretPosition(textBox->getCaretPosition());
}

void Spinner::textEditorTextChanged(juce::TextEditor&)
{
    textEdited = true;
}

void Spinner::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // One step per wheel event, whatever the size of the movement; a purely horizontal one has
    // deltaY 0 and does nothing.
    if (wheel.deltaY > 0.0f)
        step(true);
    else if (wheel.deltaY < 0.0f)
        step(false);
}

void Spinner::enablementChanged()
{
    setTextEditorEnabled(*textBox, isEnabled());
    repaint();
}

void Spinner::resized()
{
    layoutChildren();
}

StandardSpinner::StandardSpinner(const LexicalConverter<double>* converter)
    : Spinner(makeStepperButton(false), makeStepperButton(true), converter)
{
}

void StandardSpinner::layoutChildren()
{
    const auto bounds = getLocalBounds();
    // At 80 by 20, u is 1 and s is 8: the buttons start at x 70.5, one from y 2 to 10 and the
    // other from 10 to 18, and the text box gets the left 66 pixels.
    const auto u = (float)bounds.getHeight() / 20.0f;
    const auto s = std::floor(8.0f * u);
    const auto buttonX = (float)(bounds.getX() + bounds.getWidth()) - s - 1.5f;

    if (auto* up = getUpButton())
        up->setBounds(juce::Rectangle<float>(buttonX, 2.0f * u, s, s).getSmallestIntegerContainer());

    if (auto* down = getDownButton())
        down->setBounds(juce::Rectangle<float>(buttonX, 10.0f * u, s, s).getSmallestIntegerContainer());

    // The jmin stops the width at 0 when the spinner is narrower than the 14 units kept for the
    // buttons.
    getTextBox().setBounds(bounds.getX(), bounds.getY(),
                           bounds.getWidth() - juce::jmin(bounds.getWidth(), (int)(14.0f * u)),
                           bounds.getHeight());
}

void StandardSpinner::paint(juce::Graphics& g)
{
    const auto u = (float)getHeight() / 20.0f;
    // The half-pixel offsets centre the one-pixel outline on whole pixels.
    const juce::Rectangle<float> pad((float)getWidth() - 11.0f * u + 0.5f, 0.5f, 11.0f * u, 19.0f * u);

    g.setColour(juce::Colour(0xffe0e0e0));
    g.fillRoundedRectangle(pad, 5.5f);
    g.setColour(juce::Colour(0xff383838));
    g.drawRoundedRectangle(pad, 5.5f, 1.0f);
}

std::unique_ptr<mivo::PushButton> makeStepperButton(bool down)
{
    auto button = std::make_unique<mivo::SvgPushButton>();
    button->setInset(1.25f);

    const juce::String path = down ? "plugin/stepper-down.svg" : "plugin/stepper-up.svg";
    const juce::uint32 greys[] = {0xff404040, 0xff484848, 0xff505050};

    for (int state = 0; state < 3; ++state)
        button->setImage(state, loadIcon(path, juce::Colour(greys[state])));

    return button;
}
