/*
 * Records a key press and shows its name beside a clear button. Capturing is tied to the modal
 * state: startCapture enters it and starts the caret timer, and endCapture leaves it and stops the
 * timer. A click or the keyboard focus begins a capture; an accepted key, Escape, clearing or
 * input elsewhere ends it. Keys are stored through setKeyPress, which notifies only on a real
 * change.
 */
#include "widgets/controls/KeyMapDisplay.h"

#include "foundation/resources/FontHolder.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/gfx/Icons.h"
#include "widgets/lookandfeel/StyleColours.h"

#include <cmath>

namespace components
{

namespace
{
constexpr int blinkMilliseconds = 500;
} // namespace

/** Toggles the caret while capture runs. */
class KeyMapDisplay::Interval : public juce::Timer
{
public:
    // Borrows the owner, which holds this timer and destroys it when capture ends or in its own
    // destructor.
    explicit Interval(KeyMapDisplay& ownerToUse) : owner(ownerToUse) { startTimer(blinkMilliseconds); }
    ~Interval() override { stopTimer(); }
    void timerCallback() override { owner.blink(); }

private:
    KeyMapDisplay& owner;
};

KeyMapDisplay::KeyMapDisplay(KeyFilter* keyFilter)
    : filter(keyFilter), clearButton(std::make_unique<mivo::SvgPushButton>())
{
    auto* fonts = FontHolder::getInstance();
    // Without a font holder a default font stands in; withHeight replaces its size of 15 in either
    // case.
    font = (fonts != nullptr ? fonts->getRegularFont() : juce::Font(15.0f)).withHeight(fontSizeForStep(-2));

    clearButton->setImage(0, loadIcon("plugin/full-close.svg", getStyleColour(9)));
    clearButton->setImage(1, loadIcon("plugin/full-close.svg", getStyleColour(10)));
    clearButton->setImage(2, loadIcon("plugin/full-close.svg", getStyleColour(10)));
    setWantsKeyboardFocus(true);
    // The button must not take the keyboard focus, because keys are read by this component.
    clearButton->setWantsKeyboardFocus(false);
    addAndMakeVisible(*clearButton);
    clearButton->addListener(this);
}

KeyMapDisplay::~KeyMapDisplay()
{
    clearButton->removeListener(this);

    // The display may be destroyed during a capture, so the modal state is left here too.
    if (isCurrentlyModal(false))
        exitModalState(0);

    interval.reset();
}

void KeyMapDisplay::setKeyPress(juce::KeyPress newKey, bool notify)
{
    if (newKey == key)
        return;

    key = newKey;
    // Measured once per key, so that blinking the caret needs no text layout.
    textWidth = font.getStringWidth(getShownText());
    repaint();

    if (notify)
        listeners.call([this](Listener& l) { l.keyPressChanged(key); });
}

void KeyMapDisplay::clear()
{
    // An invalid key means none is set, so clearing twice notifies once; capture ends either way.
    if (key.isValid())
        setKeyPress(juce::KeyPress(), true);

    endCapture();
}

void KeyMapDisplay::setFlag(int index, bool on)
{
    if (index >= 0 && index < (int)flags.size())
        flags[(size_t)index] = on;
}

bool KeyMapDisplay::getFlag(int index) const
{
    return index >= 0 && index < (int)flags.size() && flags[(size_t)index];
}

juce::String KeyMapDisplay::getShownText() const
{
    return key.isValid() ? key.getTextDescription().toUpperCase() : juce::String();
}

juce::Rectangle<int> KeyMapDisplay::getTextArea() const
{
    // At 100 x 24 the radius is 12 and the button 16, so the text gets 62 px, from 12 to 74. The
    // button starts at 78.
    return {cornerRadius, 0, getWidth() - buttonSize - cornerRadius - 10, getHeight()};
}

void KeyMapDisplay::paint(juce::Graphics& g)
{
    const auto w = (float)getWidth(), h = (float)getHeight();
    const auto r = (float)cornerRadius;
    const bool focused = hasKeyboardFocus(true);

    g.setColour(findColour(juce::TextEditor::backgroundColourId, false));
    g.fillRoundedRectangle(1.0f, 1.0f, w - 2.0f, h - 2.0f, r);

    const auto outline = findColour(
        focused ? juce::TextEditor::focusedOutlineColourId : juce::TextEditor::outlineColourId, false);

    if (!outline.isTransparent())
    {
        g.setColour(outline);
        g.drawRoundedRectangle(0.5f, 0.5f, w - 1.0f, h - 1.0f, r, focused ? 1.2f : 1.0f);
    }

    if (caretVisible)
    {
        const auto caretHeight = std::ceil(font.getHeight());
        // The caret stands one pixel after the text, or at the text's left edge when there is no
        // key.
        const auto x = r + (key.isValid() ? (float)textWidth + 1.0f : 0.0f);
        g.setColour(findColour(juce::CaretComponent::caretColourId, false));
        g.fillRect(x, (h - caretHeight) / 2.0f, 2.0f, caretHeight);
    }

    if (key.isValid())
    {
        g.setColour(findColour(juce::TextEditor::textColourId, false));
        g.setFont(font);
        g.drawText(getShownText(), getTextArea(), juce::Justification::centredLeft, true);
    }
}

void KeyMapDisplay::resized()
{
    cornerRadius = std::min(getWidth() / 2, getHeight() / 2);
    buttonSize = 2 * cornerRadius - 8;
    clearButton->setBounds(getWidth() - buttonSize - 6, (getHeight() - buttonSize) / 2, buttonSize,
                           buttonSize);
}

void KeyMapDisplay::mouseUp(const juce::MouseEvent& e)
{
    if (getLocalBounds().contains(e.getPosition()) && !isCurrentlyModal(false))
        startCapture();
}

void KeyMapDisplay::focusGained(FocusChangeType)
{
    // A click that brings the focus starts capture here; the mouseUp that follows finds the
    // component modal and does nothing.
    if (isEnabled() && !isCurrentlyModal(false))
        startCapture();

    repaint();
}

void KeyMapDisplay::focusLost(FocusChangeType)
{
    repaint();
}

// Called by JUCE when the user clicks elsewhere during capture; the key stays as it was.
void KeyMapDisplay::inputAttemptWhenModal()
{
    endCapture();
}

bool KeyMapDisplay::keyPressed(const juce::KeyPress& pressed)
{
    const int code = pressed.getKeyCode();

    // Left unhandled, Tab can still move the focus.
    if (code == juce::KeyPress::tabKey && !flags[acceptTab])
        return false;

    // Cancels the capture and keeps the present key.
    if (code == juce::KeyPress::escapeKey && !flags[acceptEscape])
    {
        endCapture();
        return true;
    }

    const bool deleting = code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey;

    // Unless their flags accept them as keys, Delete, Backspace and Return remove the stored key.
    if ((deleting && !flags[acceptDeleteAndBackspace]) ||
        (code == juce::KeyPress::returnKey && !flags[acceptReturn]))
    {
        clear();
        return true;
    }

    auto taken = pressed;

    // The filter sees only keys that passed the tests above. It may replace the key, or return
    // nothing, which leaves the press unhandled and the capture running.
    if (filter != nullptr)
    {
        const auto filtered = filter->filterKey(pressed);

        if (!filtered.has_value())
            return false;

        taken = *filtered;
    }

    // Listeners hear of the key while capture is still active.
    setKeyPress(taken, true);
    endCapture();
    return true;
}

void KeyMapDisplay::pushButtonClicked(mivo::PushButton*)
{
    clear();
}

void KeyMapDisplay::startCapture()
{
    if (isCurrentlyModal(false))
        return;

    caretVisible = true;
    // Taking the focus can call focusGained, which finds the component already modal and does not
    // start again. The last argument keeps JUCE from deleting the component when the modal state
    // ends.
    enterModalState(true, nullptr, false);
    repaint();
    interval = std::make_unique<Interval>(*this);
}

// Can be called without a capture, as clear does: each step then has nothing to undo except the
// repaint.
void KeyMapDisplay::endCapture()
{
    interval.reset();
    caretVisible = false;

    if (isCurrentlyModal(false))
        exitModalState(0);

    repaint();
}

void KeyMapDisplay::blink()
{
    caretVisible = !caretVisible;
    repaint();
}

} // namespace components
