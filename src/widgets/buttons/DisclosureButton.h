#pragma once

#include "widgets/buttons/ButtonListeners.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    The show/hide toggle in front of a collapsible group: a click (any button,
    anywhere on it) flips it and tells the listeners. It starts closed.
    Message thread.
*/
class DisclosureButton : public juce::Component
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void disclosureChanged(DisclosureButton*, bool open) = 0;
    };

    /** The icons are drawn inset by this many pixels on every side. */
    explicit DisclosureButton(int inset);
    ~DisclosureButton() override;

    void setIconColour(juce::Colour colour);
    void setIconOverColour(juce::Colour colour);

    /** Nothing happens when the state stays; otherwise repaints and, when asked, tells every listener. */
    void setOpen(bool open, bool notify);
    bool isOpen() const noexcept { return open; }

    /** Appends, duplicates allowed; safe during a notification (first called by the next one). */
    void addListener(Listener* listener) { listeners.add(listener); }
    /** Removes every entry of the listener; safe during a notification. */
    void removeListener(Listener* listener) { listeners.remove(listener); }

    void paint(juce::Graphics&) override;
    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;

private:
    mivo::ButtonListeners<Listener> listeners;
    int inset;
    bool hover = false;
    bool open = false;
    std::unique_ptr<juce::Drawable> show, hide, showOver, hideOver;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DisclosureButton)
};
