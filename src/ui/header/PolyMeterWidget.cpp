/*
 * Polls the core's active voice count on each frame and paints the number beside an icon. onFrame
 * stores the count and asks for a repaint; paint only reads the stored value.
 */
#include "ui/header/PolyMeterWidget.h"

#include "core/runtime/ProcessCoreCallback.h"
#include "ui/header/MeterLayout.h"
#include "widgets/gfx/Icons.h"

PolyMeterWidget::PolyMeterWidget(PerFrame& frames)
    : perFrame(frames), icon(loadIcon("framework/voices.svg", juce::Colour(0xff202020))), font(meterlayout::font())
{
    perFrame.addListener(this);
}

PolyMeterWidget::~PolyMeterWidget()
{
    // The frame source is held by reference, so it must outlive this widget for the removal to
    // work.
    perFrame.removeListener(this);
}

void PolyMeterWidget::onFrame()
{
    // Before the manager hands the core over there is nothing to count.
    auto* core = getProcessCoreCallback();

    if (core == nullptr)
        return;

    const auto voices = core->getNumActiveVoices();

    if (voices == shownVoices)
        return;

    shownVoices = voices;
    repaint();
}

void PolyMeterWidget::paint(juce::Graphics& g)
{
    meterlayout::paint(g, getLocalBounds(), icon.get(), juce::String(shownVoices), font, juce::Colour(0xff202020));
}
