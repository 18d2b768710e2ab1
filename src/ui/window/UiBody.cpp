/*
 * Splits the window's area below the header between two optional children and paints what they
 * leave uncovered, and runs a lamp that polls an activity callback on each frame tick.
 */
#include "ui/window/UiBody.h"

#include "widgets/lookandfeel/Theme.h"

namespace ui
{

UiBody::UiBody()
{
    setOpaque(true);
}

UiBody::~UiBody()
{
    statusBar.reset();
    sidebarContainer.reset();
}

void UiBody::setContent(std::unique_ptr<juce::Component> sidebar, std::unique_ptr<juce::Component> status)
{
    sidebarContainer = std::move(sidebar);
    statusBar = std::move(status);

    if (sidebarContainer != nullptr)
        addAndMakeVisible(*sidebarContainer);
    if (statusBar != nullptr)
        addAndMakeVisible(*statusBar);

    // Adding children does not trigger a layout, so a body that already has its size must place
    // them here.
    resized();
}

void UiBody::resized()
{
    const int w = getWidth(), h = getHeight();

    if (statusBar != nullptr)
        statusBar->setBounds(0, std::max(0, h - statusBarHeight), w, std::min(h, statusBarHeight));
    // At height 600 the status bar starts at 578 and the sidebar ends at 577, so the fill from
    // paint() shows through as the one-pixel line.
    if (sidebarContainer != nullptr)
        sidebarContainer->setBounds(0, 0, w, std::max(0, h - statusBarHeight - 1));
}

void UiBody::paint(juce::Graphics& g)
{
    g.fillAll(Theme::getInstance()->getColour(0));
}

IndicatorComp::IndicatorComp(PerFrame& tick, std::function<bool()> take)
    : frameTick(tick), takeActivity(std::move(take))
{
    if (takeActivity)
        takeActivity();
    frameTick.addListener(this);
    setInterceptsMouseClicks(false, false);
}

IndicatorComp::~IndicatorComp()
{
    frameTick.removeListener(this);
}

void IndicatorComp::onFrame()
{
    // Reading clears the flag, so call this once per tick; a quiet tick turns the lamp off.
    const bool active = takeActivity && takeActivity();

    if (active != lit)
    {
        lit = active;
        repaint();
    }
}

void IndicatorComp::paint(juce::Graphics& g)
{
    g.setColour(juce::Colour(lit ? litColour : darkColour));
    g.fillEllipse(getLocalBounds().toFloat());
}

} // namespace ui
