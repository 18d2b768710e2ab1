#pragma once

#include "foundation/notification/ListenerList.h"
#include "widgets/controls/SingleValueControl.h"

/**
    The value model and input handling under the panel's bar sliders: a
    value within a range shown on a bar that the subclass draws. A press or a
    plain drag sets the value from the mouse position on the bar; Shift makes
    a drag a fine relative one; the wheel, the arrow keys (one step each) and
    an optional value box change it too. The bar and its hit margins are
    fractional. Listeners hear each gesture as a start, value changes and an
    end. Message thread.
*/
class AbstractRange : public SingleValueControl
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void rangeDragStarted(AbstractRange*) {}
        virtual void rangeValueChanged(AbstractRange*, double newValue) { juce::ignoreUnused(newValue); }
        virtual void rangeDragEnded(AbstractRange*) {}
    };

    /** The converter is borrowed and may be null. Horizontal (orientation 1) to begin with. */
    explicit AbstractRange(const LexicalConverter<double>* converter);

    void addListener(Listener* listener) { listeners.add(listener); }
    void removeListener(Listener* listener) { listeners.remove(listener); }

    void setBarBounds(juce::Rectangle<float> bounds);
    juce::Rectangle<float> getBarBounds() const noexcept { return barBounds; }
    void setHitMargins(float horizontal, float vertical);
    bool hitTestKnob(juce::Point<float> point) const;

    void stepUp() { step(1.0); }
    void stepDown() { step(-1.0); }

protected:
    void sendDragStarted() override;
    void sendValueChanged(double newValue) override;
    void sendDragEnded() override;
    bool pressHitsKnob(const juce::MouseEvent&) const override;
    bool isAbsoluteDrag() const override { return true; }
    double proportionAt(juce::Point<int> at) const override;
    // The read-only box only keeps the user from typing.
    bool appliesTextWhenReadOnly() const override { return true; }

private:
    ListenerList<Listener> listeners;
    juce::Rectangle<float> barBounds;
    float horizontalHitMargin = 0.0f;
    float verticalHitMargin = 0.0f;
};
