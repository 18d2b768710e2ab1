#pragma once

#include "foundation/notification/ListenerList.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A check box: a box icon followed by a text, toggled by a left click or the
    Return key (never Space), unless disabled or read-only. A toggle by the
    user always notifies; the program chooses with setChecked. Message thread.
*/
class Checkbox : public juce::Component
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void checkboxChanged(Checkbox&, bool checked) = 0;
    };

    explicit Checkbox(const juce::String& text = {});

    /** Nothing when unchanged; else stores, repaints and tells the listeners when asked. */
    void setChecked(bool checked, bool notify);
    bool isChecked() const noexcept { return checked; }

    void setTextColour(juce::Colour colour);
    void setReadOnly(bool readOnly) noexcept { this->readOnly = readOnly; }

    void addListener(Listener* listener) { listeners.add(listener); }
    void removeListener(Listener* listener) { listeners.remove(listener); }

    void mouseUp(const juce::MouseEvent&) override;
    void enablementChanged() override;
    void paint(juce::Graphics&) override;
    bool keyPressed(const juce::KeyPress&) override;
    void focusGained(FocusChangeType) override;
    void focusLost(FocusChangeType) override;

private:
    void toggle();
    void sendChange();

    ListenerList<Listener> listeners;
    juce::String text;
    juce::Font font;
    juce::Colour textColour{0xff404040};
    int gap = 6;
    bool checked = false;
    bool focusedByTab = false;
    bool readOnly = false;

    JUCE_DECLARE_NON_COPYABLE(Checkbox)
};
