#pragma once

#include "foundation/notification/ListenerList.h"
#include "widgets/controls/SingleValueControl.h"

/**
    The value model and input handling under every single-value knob and
    slider: relative or absolute drags over the knob area, which may be grown
    by a hit margin, a focus outline only when the focus came by Tab, and a
    style value for the subclass's painting. Listeners hear a gesture as a
    start, any number of value changes and an end. Message thread.
*/
class AbstractRotary : public SingleValueControl
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void rotaryDragStarted(AbstractRotary*) {}
        virtual void rotaryValueChanged(AbstractRotary*, double newValue) { juce::ignoreUnused(newValue); }
        virtual void rotaryDragEnded(AbstractRotary*) {}
    };

    /** The converter is borrowed and may be null. Vertical (orientation 0) to begin with. */
    explicit AbstractRotary(const LexicalConverter<double>* converter);

    /** Duplicates are kept; a listener added during a notification is first called by the next one. */
    void addListener(Listener* listener) { listeners.add(listener); }
    /** Every registration of the listener; safe from inside a notification. */
    void removeListener(Listener* listener) { listeners.remove(listener); }

    /** 1 absolute (the value follows the mouse within the knob), anything else relative. */
    void setDragMode(int newDragMode) { dragMode = newDragMode; }
    int getDragMode() const noexcept { return dragMode; }
    void setHitMargin(int margin);
    int getHitMargin() const noexcept { return hitMargin; }
    void setKnobBounds(juce::Rectangle<int> bounds);
    juce::Rectangle<int> getKnobBounds() const noexcept { return knobBounds; }
    /** A style value that subclasses read when they paint. */
    void setStyleFlags(int flags);
    int getStyleFlags() const noexcept { return styleFlags; }

    /** Focus came by Tab, the rotary is enabled and has the focus itself. */
    bool shouldDrawFocus() const;
    /** Whether the point lies on the knob grown by the hit margin (false while the knob is not painted). */
    bool hitTestKnob(juce::Point<int> point) const;

    void stepUp(int steps) { step(steps); }
    void stepDown(int steps) { step(-steps); }

    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;

protected:
    void sendDragStarted() override;
    void sendValueChanged(double newValue) override;
    void sendDragEnded() override;
    bool pressHitsKnob(const juce::MouseEvent&) const override;
    bool isAbsoluteDrag() const override { return dragMode == 1; }
    double proportionAt(juce::Point<int> at) const override;

private:
    ListenerList<Listener> listeners;
    juce::Rectangle<int> knobBounds;
    int dragMode = 0;
    int hitMargin = 0;
    bool focusFromKeyboard = false;
    int styleFlags = 0;
};
