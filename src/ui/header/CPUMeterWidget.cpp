/*
 * Shows the processing load as a percentage, polled from an atomic in the shared audio state on
 * each frame tick and drawn through the common meter layout.
 */
#include "ui/header/CPUMeterWidget.h"

#include "core/runtime/AudioState.h"
#include "ui/header/MeterLayout.h"
#include "widgets/gfx/Icons.h"

CPUMeterWidget::CPUMeterWidget(PerFrame& frames, AudioState& state)
    : perFrame(frames),
      audioState(state),
      icon(loadIcon("framework/usage.svg", juce::Colour(0xff202020))),
      font(meterlayout::font())
{
    perFrame.addListener(this);
}

CPUMeterWidget::~CPUMeterWidget()
{
    perFrame.removeListener(this);
}

juce::String CPUMeterWidget::getText() const
{
    return juce::String(shownLoad) + "%";
}

void CPUMeterWidget::onFrame()
{
    // The cast drops any fraction, so 12.9 would show as 12%. Relaxed order is enough because no
    // other data is read on the strength of this value.
    const auto load = static_cast<int>(audioState.cpuLoad.load(std::memory_order_relaxed));

    if (load == shownLoad)
        return;

    shownLoad = load;
    repaint();
}

void CPUMeterWidget::paint(juce::Graphics& g)
{
    meterlayout::paint(g, getLocalBounds(), icon.get(), getText(), font, juce::Colour(0xff202020));
}
