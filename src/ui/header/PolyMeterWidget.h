#pragma once

#include "ui/header/Widget.h"
#include "widgets/perframe/PerFrame.h"

#include <memory>

/** The engine's voices in use next to an icon; repaints only when the count changes. */
class PolyMeterWidget : public Widget, public PerFrame::Listener, public UsesProcessCoreCallback
{
public:
    explicit PolyMeterWidget(PerFrame& perFrame);
    ~PolyMeterWidget() override;

    int getShownVoices() const noexcept { return shownVoices; }

    void onFrame() override;
    void paint(juce::Graphics&) override;

private:
    PerFrame& perFrame;
    int shownVoices = 0;
    std::unique_ptr<juce::Drawable> icon;
    juce::Font font;
};
