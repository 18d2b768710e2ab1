/*
 * Chooses and draws the ruler's position labels and turns presses on them into caret moves,
 * zooming and scrolling. Labels are picked afresh for each paint from the visible time's grid
 * lines, coarse levels first, and paint relies on that order to handle one level at a time. A drag
 * works in steps, each measured from the position and zoom that the previous event stored.
 */
#include "ui/pages/timeline/MarkersComp.h"

#include "core/WrapperType.h"
#include "core/transport/Player.h"
#include "timing/time/MusicalTime.h"
#include "ui/pages/timeline/Body.h"
#include "ui/pages/timeline/RulerComp.h"
#include "ui/pages/timeline/VisibleTime.h"
#include "widgets/lookandfeel/StyleColours.h"

#include <cmath>
#include <utility>
#include <vector>

namespace
{
struct Label
{
    // Points into the visible time's grid lines, so a Label must not be kept beyond the call that
    // collects it.
    const juce::String* text;
    int start; // truncated start x
    int end;   // exclusive, with the 10 px of room after the text
};

// The ranges are half open: 10 to 30 and 30 to 50 do not overlap.
bool overlapsAny(const std::vector<std::pair<int, int>>& taken, int start, int end)
{
    for (const auto& [s, e] : taken)
        if (start < e && s < end)
            return true;
    return false;
}
} // namespace

MarkersComp::MarkersComp(Body& b, VisibleTime& time)
    : body(b), visibleTime(time), zoom(b.getZoom()), baseColour(getStyleColour(5))
{
    setMouseCursor(juce::MouseCursor::UpDownLeftRightResizeCursor);
    visibleTime.addListener(this);
}

MarkersComp::~MarkersComp()
{
    visibleTime.removeListener(this);
}

std::vector<MarkersComp::DrawnLabel> MarkersComp::labelsToDraw(int clipLeft) const
{
    std::vector<DrawnLabel> drawn;
    std::vector<std::pair<int, int>> accepted;
    std::vector<Label> labels;

    for (int level = 0; level <= 2; ++level)
    {
        labels.clear();

        for (const auto& [tick, line] : visibleTime.getGridLines())
        {
            if (!line.labelled || line.level != level)
                continue;

            // A label 30 px wide on a line at 100 starts at 85 and ends at 125 with its room. One
            // of the same width at 120 would start at 105, so the two collide.
            const double s = tick == 0 ? line.x : line.x + std::ceil(-line.labelWidth / 2.0);
            const int e = (int)(s + line.labelWidth) + 10;
            if (e < clipLeft)
                continue;
            labels.push_back({&line.label, (int)s, e});
        }

        // Finer labels only show when all of them fit: a crowded level hides itself and every finer one.
        if (level > 0)
            for (const auto& label : labels)
            {
                // Returning here keeps the coarser levels, which are already in drawn, and nothing
                // of this one, whose labels are only added after all have passed.
                if (overlapsAny(accepted, label.start, label.end))
                    return drawn;
                accepted.emplace_back(label.start, label.end);
            }

        for (const auto& label : labels)
            drawn.push_back({*label.text, level, label.start});
    }

    return drawn;
}

void MarkersComp::paint(juce::Graphics& g)
{
    const auto labels = labelsToDraw(g.getClipBounds().getX());

    for (size_t begin = 0; begin < labels.size();)
    {
        const int level = labels[begin].level;
        auto end = begin;
        while (end < labels.size() && labels[end].level == level)
            ++end;

        g.setFont(VisibleTime::labelFont(level));
        g.setColour(level == 0 ? baseColour : baseColour.darker(level == 1 ? 0.2f : 0.3f));
        // The limit starts over for each level, so labels are cut only by others of their own
        // level.
        int limit = getWidth();

        // Right to left, each label cut 6 px before the one drawn to its right.
        for (auto i = end; i > begin; --i)
        {
            const auto& label = labels[i - 1];
            juce::Graphics::ScopedSaveState state(g);
            // The limit turns negative when the label to the right starts left of x = 6; a clip
            // width must not.
            g.reduceClipRegion(0, 0, std::max(limit, 0), getHeight());
            g.drawSingleLineText(label.text, label.x, baseline, juce::Justification::left);
            limit = label.x - 6;
        }

        begin = end;
    }
}

void MarkersComp::mouseDown(const juce::MouseEvent& e)
{
    if (!filter.beginPress(e))
        return;

    lastPosition = e.position;
    lastZoom = zoom.getZoom();
    body.setCaretPosition(snappedTickAt(body, e.x), false);
    body.hold();
}

void MarkersComp::mouseDrag(const juce::MouseEvent& e)
{
    if (!filter.isTracked(e))
        return;

    const auto moved = e.position - lastPosition;
    // Movement counts double and is capped at 50, which bounds the zoom step to 50 / 250. At zoom
    // 4, moving 10 px down gives cy = 20 and a new zoom of 4 - 4 * 20 / 250 = 3.68.
    const double cx = juce::jlimit(-50.0, 50.0, 2.0 * moved.x);
    const double cy = juce::jlimit(-50.0, 50.0, 2.0 * moved.y);

    zoom.setZoomAround(lastZoom - lastZoom * cy / 250.0, e.position.x, false);
    // The offset is read after the zoom step, so the scroll adds to the view that step left.
    zoom.setOffset(zoom.getOffset() - cx, true);
    lastZoom = zoom.getZoom();
    lastPosition = e.position;

    // Lets a long drag go on past the screen edge; JUCE ends this mode when the button is
    // released.
    if (e.source.canDoUnboundedMovement())
        e.source.enableUnboundedMouseMovement(true, false);
}

void MarkersComp::mouseUp(const juce::MouseEvent& e)
{
    if (!filter.endPress(e))
        return;

    body.release();
}

void MarkersComp::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (!isStandaloneWrapper() || e.mods.isRightButtonDown())
        return;

    // Grid positions are ticks but the player is given quarters, hence the conversion.
    if (auto* player = Player::getStandalonePlayer())
        player->setPosition(metre::ticksToQuarters(snappedTickAt(body, e.x)));
}
