#pragma once

#include "foundation/notification/Broadcaster.h"
#include "foundation/parameters/MeterBallistics.h"
#include "widgets/controls/AbstractRotary.h"
#include "widgets/perframe/PerFrame.h"

#include <memory>

class ActionHandler;
class TextSlider;
class VuSlider;
namespace controller
{
class LocalMappings;
}
namespace keyboard
{
class Shortcuts;
}
namespace mixer
{
class Mixer;
namespace nodes
{
class DigitalLevelMeterNode;
class MasterVolumeNode;
} // namespace nodes
} // namespace mixer

/**
    The column in which a dB scale is drawn: each label a tick at the
    column's right edge and its text right-aligned beside it, at the label's
    height on the meter scale whose top is +10 dB.
*/
struct MeterScaleLabeller
{
    juce::Graphics& g;
    int x, y, width, height;

    void drawLabel(const juce::String& text, float dB) const;
    /** The labels every strip and the master show: -70, -40, -30, -20, -10, 0 and +10. */
    void drawStandardLabels() const;
};

/** One master channel's meter: the ballistics of its peak cell, repainted only when they move. */
class MasterMeter : public juce::Component, private PerFrame::Listener
{
public:
    MasterMeter(std::atomic<float>& peakCell, PerFrame& perFrame, MeterBallistics::Clock clock = {});
    ~MasterMeter() override;

    void paint(juce::Graphics& g) override;

    float getShownLevel() const noexcept { return shownLevel; }
    float getShownPeak() const noexcept { return shownPeak; }
    /** One display frame; the frame tick calls it. */
    void onFrame() override;

private:
    MeterBallistics ballistics;
    PerFrame& perFrame;
    float shownLevel = 0.0f;
    float shownPeak = 0.0f;
};

/**
    The master's column at the right of the mixer body: its two meters and,
    when taller than 100 px, the master fader, its value box and the dB scale.
    A fader or box drag sets the master volume live and is recorded once, at
    its end, as one undo step back to the value before; both follow the
    volume on every frame. The fader is a mapping target ("mixer",
    "volume"). Message thread.
*/
class MasterPanel : public juce::Component,
                    public AbstractRotary::Listener,
                    private PerFrame::Listener,
                    private Broadcaster::Listener
{
public:
    static constexpr int compactHeight = 100;

    /** Without local mappings the fader is no mapping target. */
    MasterPanel(mixer::Mixer& mixer, PerFrame& perFrame, ActionHandler& actionHandler,
                keyboard::Shortcuts& shortcuts, controller::LocalMappings* localMappings);
    ~MasterPanel() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    void rotaryDragStarted(AbstractRotary* rotary) override;
    void rotaryValueChanged(AbstractRotary* rotary, double newValue) override;
    void rotaryDragEnded(AbstractRotary* rotary) override;
    /** Brings the fader and the box to the master volume. */
    void onFrame() override;

    /** Zeroes both meter peaks. */
    void resetMeters();

    MasterMeter& getLeftMeter() noexcept { return *leftMeter; }
    MasterMeter& getRightMeter() noexcept { return *rightMeter; }
    VuSlider& getFader() noexcept { return *fader; }
    TextSlider& getValueBox() noexcept { return *valueBox; }

private:
    void broadcasterChanged(Broadcaster& source) override;
    float readVolume() const;
    void updateTooltips();

    mixer::Mixer& mixer;
    PerFrame& perFrame;
    ActionHandler& actionHandler;
    keyboard::Shortcuts& shortcuts;
    mixer::nodes::MasterVolumeNode* volumeNode;
    mixer::nodes::DigitalLevelMeterNode* meterNode;
    std::unique_ptr<MasterMeter> leftMeter, rightMeter;
    std::unique_ptr<VuSlider> fader;
    std::unique_ptr<TextSlider> valueBox;
    double dragStartValue = 0.0;

    JUCE_DECLARE_NON_COPYABLE(MasterPanel)
};
