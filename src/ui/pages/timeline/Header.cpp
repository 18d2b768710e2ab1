/*
 * Stacks the meter panels above the lane headers in the column left of the lanes, and lays them
 * out again when the layout switches broadcast a change.
 */
#include "ui/pages/timeline/Header.h"

#include "core/WrapperType.h"
#include "ui/pages/timeline/HeaderContent.h"
#include "ui/pages/timeline/HeaderMeterPanels.h"
#include "widgets/lookandfeel/Theme.h"

Header::Header(Body& body, Body::Layout& l, ArrangeFrame::Operations& operations)
    : layout(l), meterPanels(std::make_unique<MeterPanels>(body, l, operations)),
      content(std::make_unique<Content>(body, operations))
{
    setOpaque(true);
    addAndMakeVisible(*meterPanels);
    addAndMakeVisible(*content);
    layout.addListener(this);
}

Header::~Header()
{
    // Stops listening first, so no change arrives while the parts are being destroyed.
    layout.removeListener(this);
    content.reset();
    meterPanels.reset();
}

int Header::getRulerHeight() const noexcept
{
    return Body::rulerHeight(isStandaloneWrapper(), layout.isLoopEnabled(), layout.isInternalSync());
}

void Header::broadcasterChanged(Broadcaster&)
{
    resized();
    repaint();
}

void Header::resized()
{
    const int w = getWidth(), h = getHeight();
    // A ruler height of 80 puts the dividing line on row 80 and the list at 81; the cap keeps the
    // list's height from going negative.
    const int top = std::min(h, getRulerHeight() + 1);
    meterPanels->setBounds(0, 0, w, 56);
    content->setBounds(0, top, w, h - top);
}

void Header::paint(juce::Graphics& g)
{
    auto* theme = Theme::getInstance();
    g.fillAll(theme->getColour(7));
    g.setColour(theme->getColour(0));
    g.fillRect(0, getRulerHeight(), getWidth(), 1);
}
