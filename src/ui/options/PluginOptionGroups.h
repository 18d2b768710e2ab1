#pragma once

#include "ui/options/ExpandableView.h"
#include "widgets/buttons/DisclosureButton.h"
#include "widgets/controls/Checkbox.h"
#include "widgets/controls/SearchComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

class Paragraph;
namespace components
{
class PathChooser;
}
namespace keyboard
{
class Shortcuts;
}
namespace mixer
{
class MixerAppSettings;
}
namespace ryn
{
class ListBox;
}

/*
    The groups of the plug-in options page's stack. Each lays out its own
    children and broadcasts when the user changes its height. Message thread.
*/
namespace ui
{
/** "Processing": the multi-core and delay-compensation switches, applied at once. */
class ProcessingGroup : public ExpandableView::Group, private Checkbox::Listener
{
public:
    explicit ProcessingGroup(mixer::MixerAppSettings& processing);
    ~ProcessingGroup() override;

    int getRequiredHeight() override { return 88; }
    void resized() override;

    Checkbox& getMulticore() noexcept { return *multicore; }
    Checkbox& getDelayCompensation() noexcept { return *delayCompensation; }

private:
    void checkboxChanged(Checkbox&, bool checked) override;

    mixer::MixerAppSettings& processing;
    std::unique_ptr<juce::Label> heading;
    std::unique_ptr<Checkbox> multicore, delayCompensation;
};

/** "Installed Plug-ins": the count, "Clear", and behind the disclosure button a filter and the sorted list.
 */
class InstalledPluginsGroup : public ExpandableView::Group,
                              private juce::Button::Listener,
                              private juce::ChangeListener,
                              private DisclosureButton::Listener,
                              public juce::ListBoxModel,
                              private SearchComponent::Listener,
                              private juce::AsyncUpdater
{
public:
    explicit InstalledPluginsGroup(juce::KnownPluginList& knownList);
    ~InstalledPluginsGroup() override;

    int getRequiredHeight() override { return disclosure->isOpen() ? 300 : 62; }
    /** Opens or closes without a broadcast, as restoring the settings does. */
    void restoreOpen(bool open);
    bool isOpen() const noexcept { return disclosure->isOpen(); }

    void resized() override;
    int getNumRows() override { return (int)rows.size(); }
    void paintListBoxItem(int row, juce::Graphics&, int width, int height, bool selected) override;

    /** Filters at once (what the asynchronous update does after typing). */
    void applyFilter() { handleAsyncUpdate(); }
    const juce::PluginDescription* getRow(int row) const;
    /** The text drawn after a row's name, from the two spaces on. */
    static juce::String rowSuffix(const juce::PluginDescription&);

    juce::Label& getCountLabel() noexcept { return *countLabel; }
    juce::TextButton& getClearButton() noexcept { return *clearButton; }
    DisclosureButton& getDisclosure() noexcept { return *disclosure; }
    ryn::ListBox& getList() noexcept { return *list; }
    SearchComponent& getSearch() noexcept { return *search; }

    /** The answer to the clear question: 1 ("Yes") clears the installed plug-ins, the blocklist stays. */
    static void answerClear(juce::KnownPluginList& knownList, int result);

private:
    void updateList();
    void rebuildRows();
    void handleAsyncUpdate() override;
    void searchTextChanged(SearchComponent*, const juce::String&) override { triggerAsyncUpdate(); }
    void searchUpKeyPressed(SearchComponent*) override;
    void searchDownKeyPressed(SearchComponent*) override;
    void buttonClicked(juce::Button*) override;
    void changeListenerCallback(juce::ChangeBroadcaster*) override;
    void disclosureChanged(DisclosureButton*, bool open) override;
    void showOpenChildren(bool open);

    juce::KnownPluginList& knownList;
    std::unique_ptr<juce::Label> heading, countLabel;
    std::unique_ptr<juce::TextButton> clearButton;
    std::unique_ptr<DisclosureButton> disclosure;
    std::unique_ptr<ryn::ListBox> list;
    juce::Font rowFont;
    std::unique_ptr<SearchComponent> search;
    std::vector<juce::PluginDescription> descriptions;
    std::vector<const juce::PluginDescription*> rows;
};

/** "Plug-in Scanner": whether scans run in the separate scan server. */
class ScannerOptionsGroup : public ExpandableView::Group
{
public:
    ScannerOptionsGroup();
    ~ScannerOptionsGroup() override;
    int getRequiredHeight() override { return 100; }
    void resized() override;
    Checkbox& getSeparateProcess() noexcept { return *separateProcess; }

private:
    std::unique_ptr<juce::Label> heading;
    std::unique_ptr<Checkbox> separateProcess;
    std::unique_ptr<Paragraph> paragraph;
};

/** "Audio Units": only with a format manager that holds such a format. */
class AudioUnitPluginGroup : public ExpandableView::Group
{
public:
    AudioUnitPluginGroup();
    int getRequiredHeight() override { return 58; }
    void resized() override;
    Checkbox& getFind() noexcept { return *find; }

private:
    std::unique_ptr<juce::Label> heading;
    std::unique_ptr<Checkbox> find;
};

/** One format ("VST", "VST3", "LADSPA"): whether to find it, its standard folders and additional ones. */
class GenericPluginGroup : public ExpandableView::Group, private Checkbox::Listener
{
public:
    GenericPluginGroup(const juce::String& formatName, keyboard::Shortcuts& shortcuts);
    ~GenericPluginGroup() override;

    int getRequiredHeight() override { return find->isChecked() ? 222 : 58; }
    void resized() override;

    const juce::String& getFormatName() const noexcept { return formatName; }
    Checkbox& getFind() noexcept { return *find; }
    Checkbox& getSearchStandard() noexcept { return *searchStandard; }
    components::PathChooser& getFolders() noexcept { return *folders; }

    void restoreSettings(bool enabled, bool searchStandardFolders, const juce::FileSearchPath& paths);

private:
    void checkboxChanged(Checkbox&, bool checked) override;
    void showFolderControls(bool shown);

    juce::String formatName;
    std::unique_ptr<juce::Label> heading;
    std::unique_ptr<Checkbox> find, searchStandard;
    std::unique_ptr<juce::Label> foldersLabel;
    std::unique_ptr<components::PathChooser> folders;
};

/** "Blocklist": the plug-ins that failed to load or crashed; removable one by one, by Delete or all. */
class BlacklistGroup : public ExpandableView::Group,
                       private juce::Button::Listener,
                       private juce::ChangeListener,
                       private DisclosureButton::Listener,
                       public juce::ListBoxModel
{
public:
    explicit BlacklistGroup(juce::KnownPluginList& knownList);
    ~BlacklistGroup() override;

    int getRequiredHeight() override { return disclosure->isOpen() ? 282 : 118; }
    void restoreOpen(bool open);
    bool isOpen() const noexcept { return disclosure->isOpen(); }

    void resized() override;
    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked(int row, const juce::MouseEvent&) override;
    void deleteKeyPressed(int lastRowSelected) override;

    juce::Label& getCountLabel() noexcept { return *countLabel; }
    juce::TextButton& getClearButton() noexcept { return *clearButton; }
    DisclosureButton& getDisclosure() noexcept { return *disclosure; }
    ryn::ListBox& getList() noexcept { return *list; }

private:
    void updateCount();
    void buttonClicked(juce::Button*) override;
    void changeListenerCallback(juce::ChangeBroadcaster*) override;
    void disclosureChanged(DisclosureButton*, bool open) override;
    void showList(bool open);

    juce::KnownPluginList& knownList;
    std::unique_ptr<juce::Label> heading, countLabel;
    std::unique_ptr<Paragraph> paragraph;
    std::unique_ptr<juce::TextButton> clearButton;
    std::unique_ptr<DisclosureButton> disclosure;
    std::unique_ptr<ryn::ListBox> list;
    juce::Font rowFont;
    std::unique_ptr<juce::Drawable> removeIcon;
};
} // namespace ui
