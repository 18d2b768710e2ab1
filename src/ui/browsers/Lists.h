#pragma once

#include "foundation/notification/Broadcaster.h"
#include "ui/browsers/PresetManagerComponent.h"
#include "widgets/buttons/RadioButton.h"
#include "widgets/layout/SplitterBar.h"
#include "widgets/layout/SplitterLayout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class FoundPresetsList;
class PresetTreeView;
class PresetTreeViewItem;
class TitleContainerComp;
namespace mivo
{
class SvgRadioButton;
}

/**
    The preset manager's lists pane: the library's folder tree on the left,
    the found presets on the right, a splitter between them (40 px from
    either edge at most; its place is remembered in memory until the program
    ends), and two buttons over the found presets that switch them between
    grid and list. Keeps the tree's open folders and scroll position in
    "PresetBrowserFolders". Message thread.
*/
class Lists : public juce::Component,
              private mivo::RadioButton::Listener,
              private Broadcaster::Listener,
              private SplitterBar::Listener
{
public:
    /** The splitter's place a new pane starts at: 200 at first, then where the last pane left it. */
    static int getRememberedSplitterPosition() noexcept;

    explicit Lists(PresetManagerComponent& manager);
    /** Writes the tree's state to "PresetBrowserFolders" and remembers the splitter's place. */
    ~Lists() override;

    /** Opens the folders "PresetBrowserFolders" names and scrolls as it was, selecting nothing. */
    void restoreTreeState();

    PresetTreeViewItem& getTopItem() noexcept { return *topItem; }
    PresetTreeView& getTree() noexcept { return *tree; }
    FoundPresetsList& getFoundPresetsList() noexcept { return *foundList; }
    SplitterLayout& getLayout() noexcept { return layout; }
    mivo::SvgRadioButton& getGridButton() noexcept { return *gridButton; }
    mivo::SvgRadioButton& getListButton() noexcept { return *listButton; }

    void resized() override;

private:
    void radioButtonSelected(mivo::RadioButton*, int groupId, int buttonId) override;
    void broadcasterChanged(Broadcaster& source) override;
    void splitterDragStarted(SplitterBar*) override {}
    void splitterDragged(SplitterBar*, int) override { resized(); }
    void splitterDragEnded(SplitterBar*) override {}
    void updateTooltips();

    PresetManagerComponent& manager;
    std::unique_ptr<PresetTreeViewItem> topItem;
    SplitterLayout layout;
    PresetTreeView* tree = nullptr;
    FoundPresetsList* foundList = nullptr;
    std::unique_ptr<TitleContainerComp> treePane;
    std::unique_ptr<SplitterBar> splitterBar;
    std::unique_ptr<TitleContainerComp> listPane;
    juce::PropertySet* settings;
    keyboard::Shortcuts& shortcuts;
    PresetManagerComponent::UiState& uiState;
    std::unique_ptr<mivo::SvgRadioButton> gridButton, listButton;

    JUCE_DECLARE_NON_COPYABLE(Lists)
};
