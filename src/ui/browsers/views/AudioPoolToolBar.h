#pragma once

#include "foundation/notification/Broadcaster.h"
#include "widgets/buttons/PushButton.h"
#include "widgets/buttons/ToggleButton.h"
#include "widgets/layout/RowLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class PoolDesktop;

namespace keyboard
{
class Shortcuts;
}
namespace mivo
{
class SvgPushButton;
class SvgToggleButton;
} // namespace mivo

namespace audio
{
class AudioPool;
class AudioPoolUi;
class RecordingPrompts;

/**
    The foot of the audio pool view: "POOL LOCATION" over the recording
    folder (shortened in its middle, the whole path as its tooltip) with
    buttons to open and to pick it, then the record toggle, show, export,
    delete and the recording settings. The record toggle never changes by
    itself: a click asks the pool, and the toggle shows whatever the pool
    then broadcasts. Message thread (or the recorder's thread under the
    message-manager lock).
*/
class AudioPoolToolBar : public juce::Component,
                         private mivo::PushButton::Listener,
                         private mivo::ToggleButton::Listener,
                         private Broadcaster::Listener
{
public:
    AudioPoolToolBar(AudioPoolUi& view, AudioPool& pool, keyboard::Shortcuts& shortcuts,
                     RecordingPrompts& prompts, PoolDesktop& desktop,
                     std::function<void()> openRecordingSettings);
    ~AudioPoolToolBar() override;

    void refreshFolderLabel();
    void updateTooltips();

    juce::Label& getFolderLabel() noexcept { return *folderLabel; }
    juce::Label& getHeaderLabel() noexcept { return *headerLabel; }
    mivo::SvgToggleButton& getRecordToggle() noexcept { return *recordToggle; }
    mivo::SvgPushButton& getOpenFolderButton() noexcept { return *openFolderButton; }
    mivo::SvgPushButton& getPickFolderButton() noexcept { return *pickFolderButton; }
    mivo::SvgPushButton& getShowButton() noexcept { return *showButton; }
    mivo::SvgPushButton& getExportButton() noexcept { return *exportButton; }
    mivo::SvgPushButton& getDeleteButton() noexcept { return *deleteButton; }
    mivo::SvgPushButton& getSettingsButton() noexcept { return *settingsButton; }

    void paint(juce::Graphics&) override;
    void resized() override;

private:
    void pushButtonClicked(mivo::PushButton* button) override;
    void toggleButtonClicked(mivo::ToggleButton* button) override;
    void broadcasterChanged(Broadcaster& source) override;

    AudioPoolUi& view;
    AudioPool& pool;
    keyboard::Shortcuts& shortcuts;
    RecordingPrompts& prompts;
    PoolDesktop& desktop;
    std::function<void()> openRecordingSettings;

    std::unique_ptr<juce::Label> headerLabel, folderLabel;
    std::unique_ptr<mivo::SvgPushButton> openFolderButton, pickFolderButton;
    std::unique_ptr<mivo::SvgToggleButton> recordToggle;
    std::unique_ptr<mivo::SvgPushButton> showButton, exportButton, deleteButton, settingsButton;
    RowLayout folderRow, buttonRow;

    JUCE_DECLARE_NON_COPYABLE(AudioPoolToolBar)
};
} // namespace audio
