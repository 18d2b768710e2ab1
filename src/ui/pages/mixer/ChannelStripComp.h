#pragma once

#include "foundation/notification/Broadcaster.h"
#include "hosting/mixer/Track.h"
#include "ui/pages/mixer/MixerFrame.h"
#include "widgets/buttons/ToggleButton.h"
#include "widgets/controls/AbstractRotary.h"
#include "widgets/perframe/PerFrame.h"

#include <memory>

class Meter;
class MeterFrameDelay;
class PanSlider;
class TextSlider;
class VuSlider;
namespace mivo
{
class SvgToggleButton;
class TextToggleButton;
} // namespace mivo

/**
    The bottom block of a track's column: mute and solo, pan knob and box,
    volume fader and box, two meters and the MIDI capture toggle, in three
    layouts by width. A knob or fader drag changes its node live and is
    recorded once at its end (melding with quick repeats); mute and solo are
    undoable clicks; MIDI capture takes no undo step. Every frame the controls
    follow the nodes, so undo, automation and mappings show. Every control is
    a mapping target of the track. Message thread.
*/
class ChannelStripComp : public juce::Component,
                         public AbstractRotary::Listener,
                         private mivo::ToggleButton::Listener,
                         private PerFrame::Listener,
                         private mixer::Track::Listener,
                         private Broadcaster::Listener
{
public:
    ChannelStripComp(mixer::Track& track, const MixerFrame::Services& services, MeterFrameDelay& delay);
    ~ChannelStripComp() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    void rotaryDragStarted(AbstractRotary* rotary) override;
    void rotaryValueChanged(AbstractRotary* rotary, double newValue) override;
    void rotaryDragEnded(AbstractRotary* rotary) override;
    /** Brings every control to the nodes. */
    void onFrame() override;

    Meter& getLeftMeter() noexcept { return *leftMeter; }
    Meter& getRightMeter() noexcept { return *rightMeter; }
    PanSlider& getPanKnob() noexcept { return *panKnob; }
    TextSlider& getPanBox() noexcept { return *panBox; }
    VuSlider& getFader() noexcept { return *fader; }
    TextSlider& getVolumeBox() noexcept { return *volumeBox; }
    mivo::TextToggleButton& getMuteButton() noexcept { return *muteButton; }
    mivo::TextToggleButton& getSoloButton() noexcept { return *soloButton; }
    mivo::SvgToggleButton& getMidiCaptureButton() noexcept { return *midiCaptureButton; }
    /** Whether the dB scale is drawn at this width. */
    bool showsScale() const noexcept { return getWidth() > 94; }

private:
    void toggleStateChanged(mivo::ToggleButton* button, bool on) override;
    void trackChanged(mixer::Track*) override;
    void broadcasterChanged(Broadcaster& source) override;
    void updateTooltips();
    void place(juce::Component& c, juce::Rectangle<int> bounds);
    void takeOut(juce::Component& c);

    mixer::Track& track;
    const MixerFrame::Services& services;
    MeterFrameDelay& delay;
    juce::AudioProcessor* panNode;
    juce::AudioProcessor* volumeNode;
    juce::AudioProcessor* muteSoloNode;
    int meterNodeId;
    std::unique_ptr<Meter> leftMeter, rightMeter;
    std::unique_ptr<PanSlider> panKnob;
    std::unique_ptr<TextSlider> panBox;
    std::unique_ptr<VuSlider> fader;
    std::unique_ptr<TextSlider> volumeBox;
    std::unique_ptr<mivo::TextToggleButton> muteButton, soloButton;
    std::unique_ptr<mivo::SvgToggleButton> midiCaptureButton;
    juce::Colour colour;
    double dragStartValue = 0.0;

    JUCE_DECLARE_NON_COPYABLE(ChannelStripComp)
};
