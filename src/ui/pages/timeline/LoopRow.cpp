/*
 * Shows the loop range as a capsule and lets the mouse change it. A press picks what is grabbed
 * and fixes the limits, each drag event writes a new range to the settings, and the release
 * records one action from the old range to the new. The pixel positions are never set by the drag
 * itself: they are derived again in update() when the settings or the visible time broadcast.
 */
#include "ui/pages/timeline/LoopRow.h"

#include "patch/settings/ArrangerSettings.h"
#include "patch/settings/ChangeSettingsAction.h"
#include "timing/time/MusicalTime.h"
#include "ui/pages/timeline/Body.h"
#include "ui/pages/timeline/VisibleTime.h"
#include "widgets/lookandfeel/Theme.h"

#include <cstdlib>

LoopRow::LoopRow(Body& b, VisibleTime& time) : body(b), settings(b.getArrangerSettings()), visibleTime(time)
{
    settings.addListener(this);
    visibleTime.addListener(this);
    update();
}

LoopRow::~LoopRow()
{
    visibleTime.removeListener(this);
    settings.removeListener(this);
}

void LoopRow::broadcasterChanged(Broadcaster&)
{
    update();
}

// Zoom is in ticks per pixel and the offset in pixels: with zoom 4 and offset 100, tick 1920 lands
// at 1920 / 4 - 100 = 380.
void LoopRow::update()
{
    const auto& zoom = body.getZoom();
    const auto z = (float)zoom.getZoom();
    const auto o = (std::int64_t)zoom.getOffset();
    const auto range = settings.getLoopRange();

    startX = (std::int64_t)((float)metre::quartersToTicks(range.first) / z) - o;
    endX = (std::int64_t)((float)metre::quartersToTicks(range.second) / z) - o;
    repaint();
}

LoopRow::Mode LoopRow::zoneAt(int x) const noexcept
{
    // The start is tested first: with edges at 100 and 110, x from 92 to 108 grabs the start and
    // 109 to 118 the end.
    if (std::llabs(x - startX) <= edgeReach)
        return Mode::startEdge;
    if (std::llabs(x - endX) <= edgeReach)
        return Mode::endEdge;
    if (startX <= x && x <= endX)
        return Mode::range;
    return Mode::none;
}

void LoopRow::paint(juce::Graphics& g)
{
    Theme::fillCapsule(
        g, juce::Rectangle<float>((float)startX, 1.0f, (float)(endX - startX), (float)getHeight() - 2.0f));
}

void LoopRow::mouseMove(const juce::MouseEvent& e)
{
    setMouseCursor(zoneAt(e.x) != Mode::none ? juce::MouseCursor::LeftRightResizeCursor
                                             : juce::MouseCursor::NormalCursor);
}

void LoopRow::mouseDown(const juce::MouseEvent& e)
{
    if (!e.mods.isLeftButtonDown() || !filter.beginPress(e))
        return;

    // Every accepted press holds the body, even one that grabs nothing, and mouseUp gives the hold
    // back.
    body.hold();
    rangeAtPress = settings.getLoopRange();
    const auto startTick = metre::quartersToTicks(rangeAtPress.first);
    const auto endTick = metre::quartersToTicks(rangeAtPress.second);
    const int division = body.getGridDivision();
    mode = zoneAt(e.x);

    switch (mode)
    {
    case Mode::startEdge:
        pressedTick = startTick;
        // The limit can be fixed at the press because the opposite edge stays put during an edge
        // drag.
        highestStart = std::max<std::int64_t>(0, body.getBarTimeline().previousDivision(endTick, division));
        break;
    case Mode::endEdge:
        pressedTick = endTick;
        lowestEnd = body.getBarTimeline().nextDivision(startTick, division);
        break;
    case Mode::range:
        pressedTick = startTick;
        break;
    case Mode::none:
        break;
    }
}

void LoopRow::mouseDrag(const juce::MouseEvent& e)
{
    if (!e.mods.isLeftButtonDown() || !filter.isTracked(e) || mode == Mode::none)
        return;

    const double z = body.getZoom().getZoom();
    // Measured from the tick at the press, not from the last snapped range, so rounding does not
    // add up: tick 960 dragged 30 px at zoom 4 gives 1080 before snapping.
    const auto candidate = body.getBarTimeline().snapToGrid(
        (std::int64_t)((double)pressedTick + z * e.getDistanceFromDragStartX()), body.getGridDivision());
    auto range = settings.getLoopRange();

    if (mode == Mode::startEdge)
        range.first = metre::ticksToQuarters(std::min(std::max<std::int64_t>(candidate, 0), highestStart));
    else if (mode == Mode::endEdge)
        range.second = metre::ticksToQuarters(std::max(candidate, std::max<std::int64_t>(lowestEnd, 0)));
    else
    {
        // Dragging the range 4 to 8 quarters past the left end gives 0 to 4.
        const double length = range.second - range.first;
        range.first = metre::ticksToQuarters(std::max<std::int64_t>(candidate, 0));
        range.second = range.first + length;
    }

    settings.setLoopRange(range);
}

void LoopRow::mouseUp(const juce::MouseEvent& e)
{
    if (!e.mods.isLeftButtonDown() || !filter.endPress(e))
        return;

    const auto now = settings.getLoopRange();

    if (mode != Mode::none && now != rangeAtPress)
    {
        // The action refers to the settings and not to this row, so it does not depend on the
        // row's lifetime.
        auto& section = settings;
        body.getContext().actions.performAction(
            std::make_shared<ChangeSettingsAction<ArrangerSettings::Range>>(
                [&section](ArrangerSettings::Range r) { section.setLoopRange(r); }, rangeAtPress, now),
            false);
    }

    body.release();
}
