#pragma once

#include "foundation/notification/ListenerList.h"
#include "widgets/buttons/PushButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <optional>

namespace mivo
{
class SvgPushButton;
}

namespace components
{

/**
    The field in which the user assigns a computer key (with modifiers): a
    rounded text field showing the key's description in capitals, with a small
    clear button at its right end. A click, or gaining the keyboard focus while
    enabled, starts capture: the field goes modal, a caret blinks every 500 ms
    and the next key press becomes the new key. Escape, Return, Delete,
    Backspace and Tab end or pass capture unless the option flags accept them
    as keys. Owners hear of changes through the Listener. Message thread.
*/
class KeyMapDisplay : public juce::Component, public mivo::PushButton::Listener
{
public:
    /** Decides which key a press stands for. */
    class KeyFilter
    {
    public:
        virtual ~KeyFilter() = default;
        /** The key to store in place of the press, or nothing to refuse it (capture then goes on). */
        virtual std::optional<juce::KeyPress> filterKey(const juce::KeyPress& key) = 0;
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void keyPressChanged(const juce::KeyPress& key) = 0;
    };

    /** The option flags of setFlag: which special keys are captured as keys instead of acting. */
    enum Flag
    {
        acceptTab = 0,
        acceptEscape = 1,
        acceptReturn = 2,
        acceptDeleteAndBackspace = 3
    };

    /** Takes ownership of the filter, which may be null. */
    explicit KeyMapDisplay(KeyFilter* filter = nullptr);
    ~KeyMapDisplay() override;

    /** Stores and shows the key unless it is the current one; tells the listeners when notify is set. */
    void setKeyPress(juce::KeyPress key, bool notify);
    juce::KeyPress getKeyPress() const { return key; }

    /** Sets the invalid key (with notification) when a key is set, then ends capture. */
    void clear();

    void setFlag(int index, bool on);
    bool getFlag(int index) const;

    /** Appends, duplicates allowed; safe during a notification. */
    void addListener(Listener* listener) { listeners.add(listener); }
    /** Removes every entry of the listener; safe during a notification. */
    void removeListener(Listener* listener) { listeners.remove(listener); }

    /** Whether capture runs (the display is modal). */
    bool isCapturing() const { return isCurrentlyModal(false); }
    bool isCaretVisible() const noexcept { return caretVisible; }

    /** The upper-cased description shown, and the area it is drawn in. */
    juce::String getShownText() const;
    juce::Rectangle<int> getTextArea() const;
    int getCornerRadius() const noexcept { return cornerRadius; }
    mivo::SvgPushButton& getClearButton() noexcept { return *clearButton; }

    void paint(juce::Graphics&) override;
    void resized() override;
    void mouseUp(const juce::MouseEvent&) override;
    void focusGained(FocusChangeType) override;
    void focusLost(FocusChangeType) override;
    void inputAttemptWhenModal() override;
    bool keyPressed(const juce::KeyPress&) override;
    void pushButtonClicked(mivo::PushButton*) override;

private:
    class Interval;

    void startCapture();
    void endCapture();
    void blink();

    std::unique_ptr<KeyFilter> filter;
    std::unique_ptr<Interval> interval;
    bool caretVisible = false;
    juce::Font font;
    juce::KeyPress key;
    int textWidth = 0;
    int buttonSize = 0;
    int cornerRadius = 0;
    std::unique_ptr<mivo::SvgPushButton> clearButton;
    ListenerList<Listener> listeners;
    std::array<bool, 4> flags{};

    JUCE_DECLARE_NON_COPYABLE(KeyMapDisplay)
};

} // namespace components
