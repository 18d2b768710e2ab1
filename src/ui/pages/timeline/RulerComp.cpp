/*
 * Stacks the ruler's rows above the lanes and draws the tick lines behind them. resized decides
 * from the wrapper type and the layout switches which rows are children and where they go, while
 * paint reads the grid lines from the visible time, whose broadcasts trigger a repaint.
 * snappedTickAt turns a mouse x into a grid tick.
 */
#include "ui/pages/timeline/RulerComp.h"

#include "core/WrapperType.h"
#include "ui/pages/timeline/LoopRow.h"
#include "ui/pages/timeline/MarkersComp.h"
#include "ui/pages/timeline/TempoChangesComp.h"
#include "ui/pages/timeline/TimeSigChangesComp.h"
#include "ui/pages/timeline/VisibleTime.h"
#include "widgets/lookandfeel/Theme.h"

#include <cmath>

std::int64_t snappedTickAt(const Body& body, int x) noexcept
{
    const auto tick = body.getBarTimeline().snapToGrid(body.xToTick(x), body.getGridDivision());
    // An x left of the timeline's start would otherwise give a negative tick.
    return std::max<std::int64_t>(tick, 0);
}

RulerComp::RulerComp(Body& b, Body::Layout& l, VisibleTime& time)
    : body(b), layout(l), visibleTime(time), standalone(isStandaloneWrapper()),
      timeSigRow(std::make_unique<TimeSigChangesComp>(b, time)),
      tempoRow(std::make_unique<TempoChangesComp>(b, time)), markers(std::make_unique<MarkersComp>(b, time))
{
    setOpaque(true);
    if (standalone)
        loopRow = std::make_unique<LoopRow>(b, time);

    addAndMakeVisible(*markers);
    visibleTime.addListener(this);
}

RulerComp::~RulerComp()
{
    visibleTime.removeListener(this);
    markers.reset();
    tempoRow.reset();
    timeSigRow.reset();
    loopRow.reset();
}

bool RulerComp::isLoopRowShown() const noexcept
{
    return standalone && layout.isLoopEnabled();
}

void RulerComp::place(juce::Component& row, bool shown, juce::Rectangle<int> bounds)
{
    if (!shown)
    {
        // The row leaves the children but stays owned by the ruler, so a later resize can bring it
        // back.
        removeChildComponent(&row);
        return;
    }

    if (row.getParentComponent() != this)
        addAndMakeVisible(row);
    row.setBounds(bounds);
}

void RulerComp::resized()
{
    const int w = getWidth();
    const bool timeSigShown = standalone || layout.isInternalSync();
    // Standalone gives 32 + 24 = 56; a plug-in gives 32 with internal sync and 0 without. The loop
    // row, standalone only, then starts at 56 + 36 + 2 = 94.
    const int markersTop =
        standalone ? timeSigRowHeight + tempoRowHeight : (timeSigShown ? timeSigRowHeight : 0);

    place(*timeSigRow, timeSigShown, {0, 0, w, timeSigRowHeight});
    place(*tempoRow, standalone, {0, timeSigRowHeight, w, tempoRowHeight});

    markers->setBounds(0, markersTop, w, markersRowHeight);

    if (loopRow != nullptr)
        place(*loopRow, isLoopRowShown(), {0, markersTop + markersRowHeight + 2, w, loopRowHeight});
}

void RulerComp::paint(juce::Graphics& g)
{
    g.fillAll(Theme::getInstance()->getColour(7));

    // While the loop row is shown, the lines end its height above the bottom edge.
    const int bottom = isLoopRowShown() ? getHeight() - loopRowHeight : getHeight();
    const auto clip = g.getClipBounds();
    g.setColour(juce::Colour(0xff757575));

    for (const auto& [tick, line] : visibleTime.getGridLines())
    {
        const auto x = (int)std::lround(line.x);
        if (x < clip.getX() || x > clip.getRight())
            continue;

        const int length = line.labelled ? 12 : 6;
        g.fillRect(x, bottom - length, 1, length);
    }
}
