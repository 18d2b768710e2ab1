#pragma once

#include "foundation/notification/Broadcaster.h"
#include "ui/pages/mixer/MixerFrameController.h"
#include "ui/pages/mixer/PluginsBrowser.h"
#include "widgets/buttons/DisclosureButton.h"
#include "widgets/buttons/PushButton.h"
#include "widgets/buttons/RadioButton.h"
#include "widgets/buttons/ToggleButton.h"
#include "widgets/controls/SearchComponent.h"

#include <array>
#include <memory>

/**
    The panel above the plug-in browser's tree: the search field with a
    disclosure that shows or hides the option rows, each row led by a
    grouping button (radio group 35): the formats ("AU", "VST", "VST3",
    "LADSPA", each only when such a format is registered), the types
    ("Synth", "FX"), the creator (a menu of "All" and the makers) and the
    classes ("Favourite", "Other"). A toggle is on while what it stands for
    is shown.

    Typing filters the tree (asynchronously) and selects the first row whose
    name holds the text; Up and Down move the tree's selection and Return
    adds the selected plug-in. The controller's focusPluginSearch puts the
    keyboard focus in the search field. Message thread; the filters, tree,
    list, format manager and controller outlive the panel.
*/
class PluginsBrowser::FilterPanel : public juce::Component,
                                    private mivo::RadioButton::Listener,
                                    private mivo::ToggleButton::Listener,
                                    private SearchComponent::Listener,
                                    private Broadcaster::Listener,
                                    private DisclosureButton::Listener,
                                    private mivo::PushButton::Listener,
                                    private MixerFrame::Controller::EventHandler,
                                    private juce::AsyncUpdater
{
public:
    class GroupButton;
    class FilterButton;
    class CreatorButton;

    static constexpr int groupRadioId = 35;
    static constexpr int collapsedHeight = 32;
    static constexpr int expandedHeight = 126;
    /** The format names the format toggles stand for, in row order. */
    static constexpr std::array<const char*, 4> formatNames{"AudioUnit", "VST", "VST3", "LADSPA"};

    FilterPanel(PluginFilters& filters, MixerTreeView& tree, juce::KnownPluginList& knownPlugins,
                juce::AudioPluginFormatManager& formatManager, MixerFrame::Controller& controller);
    ~FilterPanel() override;

    bool keyPressed(const juce::KeyPress& key) override;
    void resized() override;

    /** The makers of the known plug-ins, exact duplicates removed, sorted ignoring case. */
    juce::StringArray getCreatorNames() const;
    /** "All" (result -1), then each name (results 1, 2 ...). */
    static juce::PopupMenu makeCreatorMenu(const juce::StringArray& names);
    /** What a creator menu's result does: -1 all makers, 1 .. n one of the names, anything else nothing. */
    void applyCreatorChoice(int result, const juce::StringArray& names);
    /** The asynchronous part of a search: stores the trimmed text and selects the first matching row. */
    void applySearch();

    // The handlers of the controls, the filters and the controller; public so that a caller holding the
    // panel may drive one directly.
    void broadcasterChanged(Broadcaster& source) override;
    void disclosureChanged(DisclosureButton*, bool open) override;
    void radioButtonSelected(mivo::RadioButton*, int groupId, int buttonId) override;
    void toggleStateChanged(mivo::ToggleButton*, bool on) override;
    void pushButtonClicked(mivo::PushButton* button) override;
    void handleAsyncUpdate() override { applySearch(); }
    void searchTextChanged(SearchComponent*, const juce::String&) override { triggerAsyncUpdate(); }
    void searchUpKeyPressed(SearchComponent*) override;
    void searchDownKeyPressed(SearchComponent*) override;
    void searchReturnKeyPressed(SearchComponent*) override;
    void focusPluginSearch() override;

    SearchComponent& getSearch() noexcept { return *search; }
    DisclosureButton& getDisclosure() noexcept { return *disclosure; }
    GroupButton& getGroupButton(int index) noexcept { return *groupButtons[static_cast<size_t>(index)]; }
    /** Null when the format manager lacks the format (index into formatNames). */
    FilterButton* getFormatToggle(int index) noexcept
    {
        return formatToggles[static_cast<size_t>(index)].get();
    }
    FilterButton& getSynthToggle() noexcept { return *synthToggle; }
    FilterButton& getFxToggle() noexcept { return *fxToggle; }
    FilterButton& getFavouriteToggle() noexcept { return *favouriteToggle; }
    FilterButton& getOtherToggle() noexcept { return *otherToggle; }
    CreatorButton& getCreatorButton() noexcept { return *creatorButton; }

private:
    void showOptions(bool shown);
    void updateCreatorButton();
    std::vector<mivo::Button*> getOptionControls() const;

    MixerFrame::Controller& controller;
    PluginFilters& filters;
    MixerTreeView& tree;
    juce::KnownPluginList& knownPlugins;
    juce::AudioPluginFormatManager& formatManager;
    std::unique_ptr<DisclosureButton> disclosure;
    std::unique_ptr<SearchComponent> search;
    bool optionsShown = false;
    std::array<std::unique_ptr<GroupButton>, 4> groupButtons;
    std::array<std::unique_ptr<FilterButton>, 4> formatToggles;
    std::unique_ptr<FilterButton> synthToggle, fxToggle;
    std::unique_ptr<CreatorButton> creatorButton;
    std::unique_ptr<FilterButton> favouriteToggle, otherToggle;

    JUCE_DECLARE_NON_COPYABLE(FilterPanel)
};
