#pragma once

#include "hosting/mixer/PluginScanner.h"
#include "ui/options/ExpandableView.h"
#include "widgets/perframe/PerFrame.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class EditorBaseImpl;
namespace components
{
class ProgressBar;
}
namespace filesystem
{
class FileSystem;
}
namespace keyboard
{
class Shortcuts;
}
namespace logging
{
class InstanceLog;
}
namespace mixer
{
class MixerAppSettings;
}

namespace ui
{
class AudioUnitPluginGroup;
class BlacklistGroup;
class GenericPluginGroup;
class InstalledPluginsGroup;
class ProcessingGroup;
class ScannerOptionsGroup;

/**
    The "Plug-ins" page: the processing switches, the installed plug-ins, the
    scanner's options, a group per plug-in format with its folders, the
    blocklist, and at the bottom the panel that starts and stops a scan and
    shows its progress. What the user sets is kept under the settings key
    "Plugins", written when the page goes and before every scan. A scan
    outlives the page. All services outlive the page (the frame ticks only
    until forgetFrameTicks()). Message thread.
*/
class PluginsOptionsDialog : public juce::Component,
                             private juce::Button::Listener,
                             private mixer::PluginScanner::Listener,
                             private PerFrame::Listener,
                             private Broadcaster::Listener,
                             private juce::Timer
{
public:
    /** Shown from the end of a finished scan until the progress widgets go. */
    static constexpr int finishedDisplayMs = 1500;
    static constexpr int panelHeight = 104;

    PluginsOptionsDialog(juce::AudioPluginFormatManager& formatManager, juce::KnownPluginList& knownList,
                         juce::PropertySet* settings, mixer::PluginScanner& scanner, PerFrame& perFrame,
                         filesystem::FileSystem& fileSystem, logging::InstanceLog* log,
                         keyboard::Shortcuts& shortcuts, mixer::MixerAppSettings& processing);
    ~PluginsOptionsDialog() override;

    /** The editor that owns the frame ticks is being destroyed: never touch them again. */
    void forgetFrameTicks();

    void saveSettings();
    void startScan();
    void stopScan() { scanner.cancel(); }
    bool isFormatEnabled(const juce::String& formatName) const;
    bool shouldSearchStandardFolders(const juce::String& formatName) const;
    juce::FileSearchPath getAdditionalFolders(const juce::String& formatName) const;
    /** The percentage shown for a progress of 0 to 1, truncated: 0.999 reads "99%". */
    static juce::String percentText(double progress);
    /** The formats and folders a scan started now would get. */
    mixer::PluginScanner::ScanJob makeScanJob() const;

    ExpandableView& getView() noexcept { return *view; }
    juce::Viewport& getViewport() noexcept { return *viewport; }
    ProcessingGroup& getProcessingGroup() noexcept { return *processingGroup; }
    InstalledPluginsGroup& getInstalledGroup() noexcept { return *installedGroup; }
    ScannerOptionsGroup& getScannerGroup() noexcept { return *scannerGroup; }
    GenericPluginGroup* getFormatGroup(const juce::String& formatName) const;
    BlacklistGroup& getBlocklistGroup() noexcept { return *blocklistGroup; }
    juce::Component& getScanningPanel() noexcept;
    juce::TextButton& getScanButton() noexcept { return *scanButton; }
    juce::Label& getScanStatus() noexcept { return *scanStatus; }
    juce::Label& getScanPercentage() noexcept { return *scanPercentage; }
    juce::Label& getScanTitle() noexcept { return *scanTitle; }
    components::ProgressBar& getProgressBar() noexcept { return *scanProgressBar; }

    void resized() override;

    /** The frame tick and the end of the finished display, for tests that drive them. */
    void onFrame() override { updateProgress(); }
    void timerCallback() override;

private:
    class ScanningPanel;

    void scanStateChanged(mixer::PluginScanner&, int newState) override { updateScanState(newState); }
    void buttonClicked(juce::Button*) override;
    void broadcasterChanged(Broadcaster&) override;
    void restoreSettings();
    void updateScanState(int state);
    void updateProgress();
    void showProgress();
    void hideProgress();
    void updateLayout();
    void updateViewSize();

    PerFrame* perFrame;
    juce::PropertySet* settings;
    juce::AudioPluginFormatManager& formatManager;
    juce::KnownPluginList& knownList;
    mixer::PluginScanner& scanner;
    filesystem::FileSystem& fileSystem;
    logging::InstanceLog* log;
    bool hasAudioUnit = false, hasVst = false, hasVst3 = false, hasLadspa = false;

    std::unique_ptr<ExpandableView> view;
    std::unique_ptr<juce::Viewport> viewport;
    std::unique_ptr<juce::TextButton> scanButton;
    std::unique_ptr<ScanningPanel> scanningPanel;
    std::unique_ptr<juce::Label> scanTitle, scanStatus;
    std::unique_ptr<components::ProgressBar> scanProgressBar;
    std::unique_ptr<juce::Label> scanPercentage;

    std::unique_ptr<ProcessingGroup> processingGroup;
    std::unique_ptr<InstalledPluginsGroup> installedGroup;
    std::unique_ptr<ScannerOptionsGroup> scannerGroup;
    std::unique_ptr<AudioUnitPluginGroup> audioUnitGroup;
    std::unique_ptr<GenericPluginGroup> vstGroup, vst3Group, ladspaGroup;
    std::unique_ptr<BlacklistGroup> blocklistGroup;

    JUCE_DECLARE_NON_COPYABLE(PluginsOptionsDialog)
};

/** The page with the editor's services in the order the options dialog hands them; owned by the caller. */
PluginsOptionsDialog* createPluginsOptionsDialog(juce::AudioPluginFormatManager& formatManager,
                                                 juce::KnownPluginList& knownList,
                                                 juce::PropertySet* settings, mixer::PluginScanner& scanner,
                                                 PerFrame& perFrame, filesystem::FileSystem& fileSystem,
                                                 logging::InstanceLog* log, keyboard::Shortcuts& shortcuts,
                                                 mixer::MixerAppSettings& processing);
} // namespace ui
