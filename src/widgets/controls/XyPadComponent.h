#pragma once

#include "foundation/notification/ListenerList.h"
#include "widgets/buttons/MouseSourceFilter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>
#include <vector>

/**
    A two-dimensional controller: a rectangle in which circular handles are
    dragged, each standing for an x and a y value in configurable ranges (y
    grows upwards). With one handle a press anywhere makes it jump there;
    with several, a press must hit one. Stored values always lie within their
    range and on its interval grid. Knows nothing of attributes: it reports
    gestures through its Listener. Follows one pointer at a time. Message
    thread.
*/
class XyPadComponent : public juce::Component
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void dragStarted(XyPadComponent*, int /*index*/) {}
        virtual void pointMoved(XyPadComponent*, int index, double x, double y) = 0;
        virtual void dragEnded(XyPadComponent*, int /*index*/) {}
    };

    /** count handles, all at (0, 0). */
    explicit XyPadComponent(int count);

    void setStyle(juce::Colour outline, juce::Colour background, juce::Colour point, float pointRadius);

    /** Store the range, then re-apply point 0 through setPoint with the notify flag. */
    void setXRange(double minimum, double maximum, double interval, bool notify);
    void setYRange(double minimum, double maximum, double interval, bool notify);

    /** Clamps and snaps to the ranges; nothing when both values stay; repaints, and tells the listeners
        when notify is set. */
    void setPoint(int index, double x, double y, bool notify);
    double getPointX(int index) const;
    double getPointY(int index) const;
    int getNumPoints() const noexcept { return (int)points.size(); }

    /** The handle's centre in pixels. */
    juce::Point<float> getPointPosition(int index) const;
    float getDistanceToPoint(int index, juce::Point<int> position) const;
    double snapX(double x) const;
    double snapY(double y) const;

    /** The area the handles' centres move in. */
    juce::Rectangle<float> getInnerArea() const noexcept { return inner; }

    /** Appends, duplicates allowed; safe during a notification. */
    void addListener(Listener* listener) { listeners.add(listener); }
    /** Removes every entry of the listener; safe during a notification. */
    void removeListener(Listener* listener) { listeners.remove(listener); }

    void paint(juce::Graphics&) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;

protected:
    /** The mouse handlers in terms of the event's source index, position and left button. */
    void pointerDown(int sourceIndex, juce::Point<int> position, bool leftButton);
    void pointerDrag(int sourceIndex, juce::Point<int> position, bool leftButton);
    void pointerUp(int sourceIndex, bool leftButton);

private:
    struct Range
    {
        double minimum = 0.0;
        double maximum = 1.0;
        double interval = 0.0;
    };

    void updateInnerArea();
    int hitTestPoint(juce::Point<int> position) const;
    void moveToPixel(int index, juce::Point<float> position);

    std::vector<std::pair<double, double>> points;
    Range xRange, yRange;
    juce::Colour outlineColour, backgroundColour, pointColour;
    float pointRadius = 20.0f;
    juce::Rectangle<float> inner;
    int draggedIndex = -1;
    MouseSourceFilter pointer;
    ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE(XyPadComponent)
};
