#pragma once

#include "ui/pages/timeline/Body.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>

class LoopRow;
class MarkersComp;
class TempoChangesComp;
class TimeSigChangesComp;
class VisibleTime;

/**
    The strip above the lanes. From the top: the time-signature row, the tempo
    row, the markers row and the loop row, over the tick lines of the visible
    grid that it paints itself.

    Which rows are there follows the program and the layout switches: the
    standalone program shows all four (the loop row only while the loop is
    enabled); a plug-in has no tempo or loop row and shows the time-signature
    row only with internal sync. The rows are placed whenever the ruler is
    resized, which the body does on every switch change.

    Made by the body, which outlives it with its layout and visible time.
    Message thread.
*/
class RulerComp : public juce::Component, private Broadcaster::Listener
{
public:
    static constexpr int timeSigRowHeight = 32;
    static constexpr int tempoRowHeight = 24;
    static constexpr int markersRowHeight = 36;
    static constexpr int loopRowHeight = 6;

    RulerComp(Body& body, Body::Layout& layout, VisibleTime& visibleTime);
    ~RulerComp() override;

    /** Null in a plug-in. */
    LoopRow* getLoopRow() const noexcept { return loopRow.get(); }
    MarkersComp& getMarkers() const noexcept { return *markers; }
    TimeSigChangesComp& getTimeSigRow() const noexcept { return *timeSigRow; }
    TempoChangesComp& getTempoRow() const noexcept { return *tempoRow; }

    /** Whether the program and the switches show the loop row now. */
    bool isLoopRowShown() const noexcept;

    void paint(juce::Graphics&) override;
    void resized() override;

private:
    void broadcasterChanged(Broadcaster&) override { repaint(); }
    void place(juce::Component& row, bool shown, juce::Rectangle<int> bounds);

    Body& body;
    Body::Layout& layout;
    VisibleTime& visibleTime;
    const bool standalone;
    std::unique_ptr<LoopRow> loopRow;
    std::unique_ptr<TimeSigChangesComp> timeSigRow;
    std::unique_ptr<TempoChangesComp> tempoRow;
    std::unique_ptr<MarkersComp> markers;

    JUCE_DECLARE_NON_COPYABLE(RulerComp)
};

/**
    The tick under a ruler x: the body's tick there snapped to the nearest
    division line of the timeline's grid (bar lines included), never below 0.
    Every ruler row presses, clicks and menus at this tick.
*/
std::int64_t snappedTickAt(const Body& body, int x) noexcept;
