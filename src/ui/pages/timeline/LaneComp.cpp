/*
 * Paints the shared background of a timeline lane and repaints it when the visible time or the
 * lane's switch broadcasts. Painting goes from the fill to the bottom line, then the bar lines,
 * then the subclass's contents on top. The switch may be null, which every use here has to check.
 */
#include "ui/pages/timeline/LaneComp.h"

#include "arrangement/EnablementProxy.h"
#include "arrangement/Lane.h"
#include "foundation/resources/FontHolder.h"
#include "ui/pages/timeline/Body.h"
#include "ui/pages/timeline/VisibleTime.h"
#include "widgets/lookandfeel/Theme.h"

#include <cmath>

LaneComp::LaneComp(arrange::Lane& l, Body& b, VisibleTime& time)
    : visibleTime(time), font(FontHolder::getInstance()->getSemiboldFont().withHeight(fontSizeForStep(-1))),
      lane(l), body(b)
{
    const auto& context = body.getContext();
    enablement = arrange::makeEnablementProxy(&lane, context.patch, context.curves, context.subscriptions);
    // An opaque component must cover all its pixels, so paint has to keep its full background
    // fill.
    setOpaque(true);
    setInterceptsMouseClicks(false, false);
    visibleTime.addListener(this);

    if (enablement != nullptr)
        enablement->addListener(this);
}

LaneComp::~LaneComp()
{
    visibleTime.removeListener(this);

    if (enablement != nullptr)
        enablement->removeListener(this);
}

bool LaneComp::isLaneEnabled() const
{
    return enablement == nullptr || enablement->isEnabled();
}

void LaneComp::broadcasterChanged(Broadcaster&)
{
    repaint();
}

void LaneComp::paint(juce::Graphics& g)
{
    auto* theme = Theme::getInstance();
    g.fillAll(theme->getColour(5));

    const auto lines = theme->getColour(6);
    g.setColour(lines);
    // A lane of height 0 gets no line, as bottom is then 0.
    const int bottom = std::min(getHeight(), 1);
    g.fillRect(0, getHeight() - bottom, getWidth(), bottom);

    const auto clip = g.getClipBounds();

    for (const auto& [tick, line] : visibleTime.getGridLines())
    {
        // Level 0 is the bar level; beats and finer lines are not drawn in lanes.
        if (line.level != 0)
            continue;

        const int x = (int)std::lround(line.x);
        if (x >= clip.getX() && x < clip.getRight())
            g.fillRect(x, 0, 1, getHeight());
    }

    paintContents(g);
}
