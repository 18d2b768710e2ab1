/*
 * Runs the plug-in page: a scrolling stack of option groups above a fixed panel with the scan
 * button and the progress. The stored choices go into the groups at construction and are written
 * back at each scan start and at destruction. A scan pairs each enabled format with its folders
 * and hands this job to the scanner, whose state then decides what the button and the progress
 * show. A group that changes height reaches this page through the view, which leads to a new
 * layout. The scanner, the plug-in list and the format manager are only referenced and must
 * outlive the page.
 */
#include "ui/options/PluginsOptionsDialog.h"

#include "foundation/resources/FontHolder.h"
#include "ui/options/PluginOptionGroups.h"
#include "ui/options/PluginsPageSettings.h"
#include "widgets/controls/PathChooser.h"
#include "widgets/controls/ProgressBar.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/lookandfeel/Theme.h"
#include "widgets/popup/ShowAlertMessage.h"

namespace ui
{
namespace
{
// Compares the exact name. The answers decide once, at construction, which format groups exist; a
// format that is not in the manager leaves its group null, which the rest of the page checks for.
bool hasFormatNamed(juce::AudioPluginFormatManager& manager, const char* name)
{
    for (int i = 0; i < manager.getNumFormats(); ++i)
        if (manager.getFormat(i)->getName() == name)
            return true;
    return false;
}
} // namespace

// Paints the background only. The progress widgets are added to it and taken out again while the
// scan button stays.
class PluginsOptionsDialog::ScanningPanel : public juce::Component
{
public:
    void paint(juce::Graphics& g) override
    {
        g.fillAll(Theme::getInstance()->getColour(2).withMultipliedSaturation(1.2f));
    }
};

PluginsOptionsDialog::PluginsOptionsDialog(juce::AudioPluginFormatManager& formatManagerToUse,
                                           juce::KnownPluginList& knownListToUse,
                                           juce::PropertySet* settingsToUse,
                                           mixer::PluginScanner& scannerToUse, PerFrame& perFrameToUse,
                                           filesystem::FileSystem& fileSystemToUse,
                                           logging::InstanceLog* logToUse, keyboard::Shortcuts& shortcuts,
                                           mixer::MixerAppSettings& processing)
    : perFrame(&perFrameToUse), settings(settingsToUse), formatManager(formatManagerToUse),
      knownList(knownListToUse), scanner(scannerToUse), fileSystem(fileSystemToUse), log(logToUse),
      hasAudioUnit(hasFormatNamed(formatManagerToUse, "AudioUnit")),
      hasVst(hasFormatNamed(formatManagerToUse, "VST")), hasVst3(hasFormatNamed(formatManagerToUse, "VST3")),
      hasLadspa(hasFormatNamed(formatManagerToUse, "LADSPA")), view(std::make_unique<ExpandableView>()),
      viewport(std::make_unique<juce::Viewport>(juce::String())),
      scanButton(std::make_unique<juce::TextButton>(juce::String())),
      scanningPanel(std::make_unique<ScanningPanel>()), scanTitle(makeLabel("Scanning Plug-ins", 1)),
      scanStatus(makeLabel("Trying: plugin.vst")),
      scanProgressBar(std::make_unique<components::ProgressBar>()), scanPercentage(makeLabel("13%"))
{
    processingGroup = std::make_unique<ProcessingGroup>(processing);
    installedGroup = std::make_unique<InstalledPluginsGroup>(knownList);
    scannerGroup = std::make_unique<ScannerOptionsGroup>();
    if (hasAudioUnit)
        audioUnitGroup = std::make_unique<AudioUnitPluginGroup>();
    if (hasVst)
        vstGroup = std::make_unique<GenericPluginGroup>("VST", shortcuts);
    if (hasVst3)
        vst3Group = std::make_unique<GenericPluginGroup>("VST3", shortcuts);
    if (hasLadspa)
        ladspaGroup = std::make_unique<GenericPluginGroup>("LADSPA", shortcuts);
    blocklistGroup = std::make_unique<BlacklistGroup>(knownList);

    // False keeps the viewport from deleting the view, which the unique pointer owns.
    viewport->setViewedComponent(view.get(), false);
    addAndMakeVisible(*viewport);
    for (ExpandableView::Group* group : std::initializer_list<ExpandableView::Group*>{
             processingGroup.get(), installedGroup.get(), scannerGroup.get(), audioUnitGroup.get(),
             vstGroup.get(), vst3Group.get(), ladspaGroup.get(), blocklistGroup.get()})
        if (group != nullptr)
            view->addGroup(group);
    view->addListener(this);

    scanPercentage->setFont(FontHolder::getInstance()->getRegularFont().withHeight(fontSizeForStep(-2)));

    if (settings != nullptr)
        restoreSettings();

    // Gives the button its text and, if a scan is already running when the page opens, picks up
    // its progress. With an idle scanner the finished texts may be set too, but they stay unseen
    // because the widgets have not been added to the panel.
    updateScanState(scanner.getState());
    scanButton->addListener(this);
    scanningPanel->addAndMakeVisible(*scanButton);
    addAndMakeVisible(*scanningPanel);
    scanner.addListener(this);
    perFrame->addListener(this);
}

// Stops the callbacks first, then saves, then takes the groups apart. Saving reads the groups'
// boxes and must come before the resets. The view holds plain pointers to the groups, so it lets
// go of them before they are deleted. A running scan is not stopped here.
PluginsOptionsDialog::~PluginsOptionsDialog()
{
    view->removeListener(this);
    if (perFrame != nullptr)
        perFrame->removeListener(this);
    scanner.removeListener(this);
    scanButton->removeListener(this);
    saveSettings();

    view->removeAllGroups();
    blocklistGroup.reset();
    ladspaGroup.reset();
    vst3Group.reset();
    vstGroup.reset();
    audioUnitGroup.reset();
    scannerGroup.reset();
    installedGroup.reset();
    processingGroup.reset();
}

// The caller owns the returned page.
PluginsOptionsDialog* createPluginsOptionsDialog(juce::AudioPluginFormatManager& formatManager,
                                                 juce::KnownPluginList& knownList,
                                                 juce::PropertySet* settings, mixer::PluginScanner& scanner,
                                                 PerFrame& perFrame, filesystem::FileSystem& fileSystem,
                                                 logging::InstanceLog* log, keyboard::Shortcuts& shortcuts,
                                                 mixer::MixerAppSettings& processing)
{
    return new PluginsOptionsDialog(formatManager, knownList, settings, scanner, perFrame, fileSystem, log,
                                    shortcuts, processing);
}

// For when the source of the frame ticks goes before this page does. The destructor then skips
// removing the listener, which would touch a dead object.
void PluginsOptionsDialog::forgetFrameTicks()
{
    perFrame = nullptr;
}

// Null for a format that the manager does not hold and for a name not listed here. "AudioUnit" is
// among those, as its group has no folders; isFormatEnabled deals with it separately.
GenericPluginGroup* PluginsOptionsDialog::getFormatGroup(const juce::String& formatName) const
{
    if (formatName == "VST")
        return vstGroup.get();
    if (formatName == "VST3")
        return vst3Group.get();
    if (formatName == "LADSPA")
        return ladspaGroup.get();
    return nullptr;
}

// Needs non-null settings, which the constructor checks. Only the formats that have a group are
// asked for, and at() below relies on an entry for each of those names. Nothing here broadcasts,
// so the layout waits for the first resized.
void PluginsOptionsDialog::restoreSettings()
{
    juce::StringArray names;
    for (auto* group : {vstGroup.get(), vst3Group.get(), ladspaGroup.get()})
        if (group != nullptr)
            names.add(group->getFormatName());

    const auto stored = PluginsPageSettings::read(settings, names);
    installedGroup->restoreOpen(stored.installedOpened);
    scannerGroup->getSeparateProcess().setChecked(stored.useSeparateProcess, false);
    blocklistGroup->restoreOpen(stored.blocklistOpened);
    if (audioUnitGroup != nullptr)
        audioUnitGroup->getFind().setChecked(stored.audioUnitEnabled, false);
    for (auto* group : {vstGroup.get(), vst3Group.get(), ladspaGroup.get()})
        if (group != nullptr)
        {
            const auto& choices = stored.formats.at(group->getFormatName());
            group->restoreSettings(choices.enabled, choices.searchStandardFolders, choices.additionalFolders);
        }
}

void PluginsOptionsDialog::saveSettings()
{
    if (settings == nullptr)
        return;

    PluginsPageSettings current;
    current.installedOpened = installedGroup->isOpen();
    current.useSeparateProcess = scannerGroup->getSeparateProcess().isChecked();
    current.blocklistOpened = blocklistGroup->isOpen();
    // Without the group this is false, just as when the box is off, so write is also told whether
    // the group exists.
    current.audioUnitEnabled = audioUnitGroup != nullptr && audioUnitGroup->getFind().isChecked();
    for (auto* group : {vstGroup.get(), vst3Group.get(), ladspaGroup.get()})
        if (group != nullptr)
            current.formats[group->getFormatName()] = {group->getFind().isChecked(),
                                                       group->getSearchStandard().isChecked(),
                                                       group->getFolders().getPaths()};
    current.write(*settings, audioUnitGroup != nullptr);
}

// False for a format without a group, which keeps such formats out of every scan.
bool PluginsOptionsDialog::isFormatEnabled(const juce::String& formatName) const
{
    if (formatName == "AudioUnit")
        return audioUnitGroup != nullptr && audioUnitGroup->getFind().isChecked();
    auto* group = getFormatGroup(formatName);
    return group != nullptr && group->getFind().isChecked();
}

bool PluginsOptionsDialog::shouldSearchStandardFolders(const juce::String& formatName) const
{
    auto* group = getFormatGroup(formatName);
    return group != nullptr && group->getSearchStandard().isChecked();
}

juce::FileSearchPath PluginsOptionsDialog::getAdditionalFolders(const juce::String& formatName) const
{
    auto* group = getFormatGroup(formatName);
    return group != nullptr ? group->getFolders().getPaths() : juce::FileSearchPath();
}

// The job follows the order of the format manager and holds plain pointers to its formats. An
// enabled format is added even if its path stays empty, so an empty job means that no format was
// chosen, not that folders are missing.
mixer::PluginScanner::ScanJob PluginsOptionsDialog::makeScanJob() const
{
    mixer::PluginScanner::ScanJob job;
    for (int i = 0; i < formatManager.getNumFormats(); ++i)
    {
        auto* format = formatManager.getFormat(i);
        const auto name = format->getName();
        if (!format->canScanForPlugins() || !isFormatEnabled(name))
            continue;

        // Standard folders come first, then the additional ones that are not yet in the path:
        // standard A with additional A and B gives A, B. For Audio Units the path stays empty, as
        // the system finds them through its registry and not by folder.
        juce::FileSearchPath path;
        if (shouldSearchStandardFolders(name))
            path = format->getDefaultLocationsToSearch();
        const auto additional = getAdditionalFolders(name);
        for (int k = 0; k < additional.getNumPaths(); ++k)
            path.addIfNotAlreadyThere(additional[k]);
        job.emplace_back(format, path);
    }
    return job;
}

// Saves first, so the choices are already in the settings before any plug-in is loaded. If the
// start succeeds, button and progress are left to updateScanState.
void PluginsOptionsDialog::startScan()
{
    saveSettings();
    const auto job = makeScanJob();
    if (job.empty())
    {
        showAlertMessage(
            2,
            "No plug-in formats have been selected. Please select one or more plug-in formats to scan "
            "for.",
            nullptr, nullptr);
        return;
    }

    const bool started = scanner.start(job, scannerGroup->getSeparateProcess().isChecked(), &fileSystem, log);
    if (!started)
    {
        // The server never ran: nothing was scanned, so nothing may read as finished. The scanner has told
        // the user why already.
        stopTimer();
        hideProgress();
        scanButton->setButtonText("Scan");
    }
}

// Asks the scanner and not the button's text, so it also stops a scan that was already running
// when the page was opened.
void PluginsOptionsDialog::buttonClicked(juce::Button* button)
{
    if (button != scanButton.get())
        return;
    if (scanner.getState() == mixer::PluginScanner::idle)
        startScan();
    else
        stopScan();
}

void PluginsOptionsDialog::updateScanState(int state)
{
    juce::String text;
    if (state == mixer::PluginScanner::idle)
    {
        text = "Scan";
        // A cancelled scan loses its progress display at once; one that ran to its end shows 100%
        // until the timer takes it away.
        if (scanner.wasCancelled())
        {
            hideProgress();
        }
        else
        {
            scanPercentage->setText("100%", juce::dontSendNotification);
            scanStatus->setText("Scan finished", juce::dontSendNotification);
            scanProgressBar->setProgress(1.0);
            startTimer(finishedDisplayMs);
        }
    }
    else
    {
        // A new scan may begin while the last one still shows as finished. Its timer would
        // otherwise fire in the middle and hide the new progress.
        stopTimer();
        text = "Stop";
        showProgress();
        updateProgress();
    }
    scanButton->setButtonText(text);
}

void PluginsOptionsDialog::updateProgress()
{
    // Keeps a late call from overwriting the finished display with the values of an idle scanner.
    if (scanner.getState() == mixer::PluginScanner::idle)
        return;

    const double p = scanner.getProgress();
    const auto name = mixer::lastPathComponent(scanner.getCurrentPluginName());
    scanProgressBar->setProgress(p);
    scanPercentage->setText(percentText(p), juce::dontSendNotification);
    scanStatus->setText(name.isNotEmpty() ? "Found " + name : juce::String(), juce::dontSendNotification);
}

// Cuts off instead of rounding, so 0.999 gives "99%" and "100%" waits for a progress of 1.
juce::String PluginsOptionsDialog::percentText(double progress)
{
    return juce::String((int)(progress * 100.0)) + "%";
}

void PluginsOptionsDialog::showProgress()
{
    for (auto* widget : std::initializer_list<juce::Component*>{scanTitle.get(), scanStatus.get(),
                                                                scanProgressBar.get(), scanPercentage.get()})
        scanningPanel->addAndMakeVisible(widget);
}

// Only takes the widgets out of the panel; they keep their bounds and texts for the next
// showProgress.
void PluginsOptionsDialog::hideProgress()
{
    for (auto* widget : std::initializer_list<juce::Component*>{scanTitle.get(), scanStatus.get(),
                                                                scanProgressBar.get(), scanPercentage.get()})
        scanningPanel->removeChildComponent(widget);
}

// A JUCE timer repeats until it is stopped, and hiding is needed only once.
void PluginsOptionsDialog::timerCallback()
{
    stopTimer();
    hideProgress();
}

void PluginsOptionsDialog::broadcasterChanged(Broadcaster& source)
{
    if (&source == view.get())
        updateLayout();
}

// The visible width leaves out a vertical scroll bar that is showing, so the result depends on the
// scroll bar's present state.
void PluginsOptionsDialog::updateViewSize()
{
    view->setSize(viewport->getMaximumVisibleWidth(), view->getRequiredHeight());
}

void PluginsOptionsDialog::updateLayout()
{
    // Leaves 108 pixels for the scanning panel, which resized places by panelHeight; the two have
    // to be changed together.
    viewport->setBounds(0, 0, getWidth(), getHeight() - 108);
    // Suppose a group opens and the view outgrows the viewport: the bar appears, the visible width
    // falls from 400 to 392, and the second pass narrows the view so that nothing lies under the
    // bar.
    const int before = viewport->getMaximumVisibleWidth();
    updateViewSize();
    // A scroll bar that came or went changes the width the groups get.
    if (viewport->getMaximumVisibleWidth() != before)
        updateViewSize();
    // Called directly because setSize does nothing when the size is unchanged, and the groups may
    // still need placing.
    view->resized();
}

void PluginsOptionsDialog::resized()
{
    updateLayout();

    const int w = getWidth();
    scanningPanel->setBounds(0, getHeight() - panelHeight, w, panelHeight);
    // Positions from here on are relative to the panel and are set even while the widgets are out
    // of it. The status and the bar end at w - 52, which leaves 12 pixels before the percentage.
    scanTitle->setBounds(8, 4, w - 16, 20);
    scanStatus->setBounds(8, 30, w - 60, 16);
    scanProgressBar->setBounds(8, 50, w - 60, 4);
    scanPercentage->setBounds(w - 40, 44, w - 8, 16);
    scanButton->setBounds(w - 80, 70, 68, 24);
}
} // namespace ui

// Defined here because turning a ScanningPanel into a Component needs its full class, which only
// this source has.
juce::Component& ui::PluginsOptionsDialog::getScanningPanel() noexcept
{
    return *scanningPanel;
}
