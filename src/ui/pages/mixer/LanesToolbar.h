#pragma once

#include "foundation/notification/Broadcaster.h"
#include "ui/pages/mixer/MixerFrame.h"
#include "widgets/buttons/PushButton.h"
#include "widgets/buttons/ToggleButton.h"
#include "widgets/layout/RowLayout.h"

#include <memory>

class SeperatorComp;
namespace mivo
{
class SvgPushButton;
class SvgToggleButton;
} // namespace mivo

/**
    The strip along the top of the mixer page: toggles for the browser pane,
    the sends, the routings, the channel strips and the master, the record
    button (which always shows the audio pool's recording flag, never its own
    guess) and the button that opens the recording settings. The toggles and
    the configuration mirror each other both ways. Message thread.
*/
class LanesToolbar : public juce::Component,
                     private mivo::ToggleButton::Listener,
                     private mivo::PushButton::Listener,
                     private Broadcaster::Listener
{
public:
    LanesToolbar(const MixerFrame::Services& services, MixerFrame::Configuration& configuration);
    ~LanesToolbar() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    mivo::SvgToggleButton& getBrowserButton() noexcept { return *browser; }
    mivo::SvgToggleButton& getSendsButton() noexcept { return *sends; }
    mivo::SvgToggleButton& getRoutingsButton() noexcept { return *routings; }
    mivo::SvgToggleButton& getStripsButton() noexcept { return *strips; }
    mivo::SvgToggleButton& getMasterButton() noexcept { return *master; }
    mivo::SvgToggleButton& getRecordButton() noexcept { return *record; }
    mivo::SvgPushButton& getSettingsButton() noexcept { return *settings; }

private:
    void toggleStateChanged(mivo::ToggleButton* button, bool on) override;
    void toggleButtonClicked(mivo::ToggleButton* button) override;
    void pushButtonClicked(mivo::PushButton* button) override;
    void broadcasterChanged(Broadcaster& source) override;
    void syncToConfiguration();
    void updateTooltips();

    const MixerFrame::Services& services;
    MixerFrame::Configuration& configuration;
    RowLayout row;
    std::unique_ptr<SeperatorComp> separator;
    std::unique_ptr<mivo::SvgToggleButton> browser, sends, routings, strips, master, record;
    std::unique_ptr<mivo::SvgPushButton> settings;

    JUCE_DECLARE_NON_COPYABLE(LanesToolbar)
};
