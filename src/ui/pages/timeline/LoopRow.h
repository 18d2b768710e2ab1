#pragma once

#include "foundation/notification/Broadcaster.h"
#include "widgets/buttons/MouseSourceFilter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <utility>

class ArrangerSettings;
class Body;
class VisibleTime;

/**
    The ruler's bottom row in the standalone program: the loop range of the
    arranger settings as a capsule, shown while the loop is enabled.

    The left button grabs an edge within 8 px of the pointer (the start edge
    when both are that close) or, between them, the whole range; the range
    follows the pointer live, snapped to the timeline's grid. The start stops
    at the last division line before the end and the end at the first one
    after the start, so the range is never empty; a moved range stops at 0
    with its length kept. The release records the whole drag as one undo
    step, and nothing when the range did not change.

    Made by the ruler; the body outlives it. Message thread.
*/
class LoopRow : public juce::Component, private Broadcaster::Listener
{
public:
    enum class Mode
    {
        none = 0,
        startEdge,
        range,
        endEdge
    };

    /** How far from an edge the pointer still grabs it. */
    static constexpr int edgeReach = 8;

    LoopRow(Body& body, VisibleTime& visibleTime);
    ~LoopRow() override;

    std::int64_t getStartX() const noexcept { return startX; }
    std::int64_t getEndX() const noexcept { return endX; }
    /** What the pointer at x would grab. */
    Mode zoneAt(int x) const noexcept;

    void paint(juce::Graphics&) override;
    void mouseMove(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;

private:
    void broadcasterChanged(Broadcaster&) override;
    void update();

    Body& body;
    ArrangerSettings& settings;
    VisibleTime& visibleTime;
    std::int64_t startX = 0, endX = 0;
    Mode mode = Mode::none;
    std::int64_t pressedTick = 0;
    std::pair<double, double> rangeAtPress{0.0, 0.0};
    std::int64_t lowestEnd = 0, highestStart = 0;
    MouseSourceFilter filter;

    JUCE_DECLARE_NON_COPYABLE(LoopRow)
};
