#pragma once

#include "ui/header/Widget.h"
#include "widgets/perframe/PerFrame.h"

#include <memory>

struct AudioState;

/** The processing load in whole percent next to an icon; repaints only when the shown number changes. */
class CPUMeterWidget : public Widget, public PerFrame::Listener, public UsesProcessCoreCallback
{
public:
    CPUMeterWidget(PerFrame& perFrame, AudioState& audioState);
    ~CPUMeterWidget() override;

    int getShownLoad() const noexcept { return shownLoad; }
    juce::String getText() const;

    void onFrame() override;
    void paint(juce::Graphics&) override;

private:
    PerFrame& perFrame;
    AudioState& audioState;
    std::unique_ptr<juce::Drawable> icon;
    juce::Font font;
    int shownLoad = 0;
};
