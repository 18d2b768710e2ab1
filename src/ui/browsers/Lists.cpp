/*
 * Puts a folder tree and a found-presets list side by side and keeps them in step with shared
 * state. A click on a view button only writes the view mode to the UI state; the broadcast that
 * follows updates the buttons and the list, so a mode changed elsewhere takes the same route. A
 * broadcast from the shortcuts refreshes the tooltips instead. The constructor starts from the
 * splitter position the last destructor stored, and the destructor also saves the open folders for
 * restoreTreeState() to read back.
 */
#include "ui/browsers/Lists.h"

#include "core/presets/PresetReader.h"
#include "foundation/settings/Shortcuts.h"
#include "ui/browsers/FoundPresetsList.h"
#include "ui/browsers/PresetBrowserSettings.h"
#include "ui/browsers/PresetTreeView.h"
#include "ui/browsers/PresetTreeViewItem.h"
#include "widgets/buttons/SvgRadioButton.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/layout/TitleContainerComp.h"
#include "widgets/lookandfeel/StyleColours.h"

namespace
{
constexpr int minimumPane = 40;
constexpr int buttonSize = 22;
constexpr const char* foldersKey = "PresetBrowserFolders";

int rememberedSplitterPosition = 200;
} // namespace

int Lists::getRememberedSplitterPosition() noexcept
{
    return rememberedSplitterPosition;
}

Lists::Lists(PresetManagerComponent& m)
    : manager(m), layout(1, 1, rememberedSplitterPosition, 0, minimumPane), settings(m.getSettings()),
      shortcuts(m.getEditor().getShortcuts()), uiState(m.getUiState())
{
    topItem = std::make_unique<PresetTreeViewItem>("Presets", "", PresetTreeViewItem::Kind::top, manager);

    // The tree and the list are handed to their title containers by release() below, so the plain
    // pointers tree and foundList are good only while treePane and listPane exist.
    auto treeView = std::make_unique<PresetTreeView>();
    tree = treeView.get();
    tree->setComponentID("tree");

    const bool listView = uiState.getViewMode() == PresetManagerComponent::UiState::listView;
    auto found =
        std::make_unique<FoundPresetsList>(manager.getFoundPresets(), manager, settings, shortcuts, listView);
    foundList = found.get();

    treePane = std::make_unique<TitleContainerComp>(treeView.release());
    splitterBar = std::make_unique<SplitterBar>(layout);
    listPane = std::make_unique<TitleContainerComp>(found.release());

    // The last argument comes back as buttonId in radioButtonSelected(), which passes it to
    // setViewMode() unchanged, so 0 and 1 have to match the view modes for grid and list.
    gridButton = component::makeSvgRadioButton("framework/grid.svg", 0, 0);
    listButton = component::makeSvgRadioButton("framework/list.svg", 0, 1);
    gridButton->setComponentID("grid");
    listButton->setComponentID("list");
    (listView ? listButton : gridButton)->setSelected(false);

    const bool saving = manager.getMode() == PresetManagerComponent::saveMode;
    treePane->getTitle()->setTitle(saving ? "Save" : "Folder");
    treePane->getTitle()->setSubtitle(saving ? "Destination Folder" : "Tree");
    listPane->getTitle()->setTitle("Preset");
    listPane->getTitle()->setSubtitle("List");
    const auto spec = RowLayout::ItemSpec(buttonSize, buttonSize).setFromEnd(true).setGaps(3);
    listPane->getTitle()->addComponent(listButton.get(), spec, 0);
    listPane->getTitle()->addComponent(gridButton.get(), spec, 1);

    tree->setRootItemVisible(false);
    topItem->setBankVisible(manager.getPresetStore().getHostBank() != nullptr);
    // With the root row hidden there is nothing for the user to click open, so the item is opened
    // here.
    topItem->setOpen(true);
    tree->setColour(juce::TreeView::backgroundColourId, getStyleColour(1));
    tree->setOpaque(false);
    tree->setRootItem(topItem.get());

    addAndMakeVisible(*treePane);
    addAndMakeVisible(*splitterBar);
    addAndMakeVisible(*listPane);
    gridButton->addListener(this);
    listButton->addListener(this);
    updateTooltips();
    shortcuts.addListener(this);
    uiState.addListener(this);
    splitterBar->addListener(this);
}

// Order matters: callbacks stop first, and the openness is read while the tree still has its root.
// The root is then detached before treePane goes, and topItem is deleted last because a TreeView
// does not own its root item.
Lists::~Lists()
{
    splitterBar->removeListener(this);
    shortcuts.removeListener(this);
    uiState.removeListener(this);
    gridButton->removeListener(this);
    listButton->removeListener(this);

    if (settings != nullptr)
        if (auto state = tree->getOpennessState(true))
            settings->setValue(foldersKey, state.get());

    rememberedSplitterPosition = layout.getActualPosition();

    listPane.reset();
    gridButton.reset();
    listButton.reset();
    tree->setRootItem(nullptr);
    treePane.reset();
    splitterBar.reset();
    topItem.reset();
}

// A missing or rejected state leaves the tree as it stands.
void Lists::restoreTreeState()
{
    // Bounded and checked first: the state is read back from a file anyone may have edited, and JUCE's parser
    // recurses once per level.
    if (auto state = presetbrowser::readXmlSetting(settings, foldersKey))
        tree->restoreOpennessState(*state, false);
}

void Lists::updateTooltips()
{
    gridButton->setTooltip(
        keyboard::appendKeyDescription("Show presets in a grid", shortcuts, "browser--show-as-grid"));
    listButton->setTooltip(
        keyboard::appendKeyDescription("Show presets in a list", shortcuts, "browser--show-as-list"));
}

void Lists::radioButtonSelected(mivo::RadioButton*, int, int buttonId)
{
    uiState.setViewMode(buttonId);
}

void Lists::broadcasterChanged(Broadcaster& source)
{
    if (&source == &shortcuts)
    {
        updateTooltips();
        return;
    }

    if (&source == &uiState)
    {
        const bool listView = uiState.getViewMode() == PresetManagerComponent::UiState::listView;
        (listView ? listButton : gridButton)->selectInGroup(false);
        foundList->setListView(listView);
    }
}

void Lists::resized()
{
    // The limit depends on the width, so it is renewed before each layout: at 300 px wide it is
    // 260. Dragging the splitter also leads here, through splitterDragged().
    layout.setMaximum(getWidth() - minimumPane);
    layout.setBounds(getLocalBounds());
    layout.layOut(treePane.get(), splitterBar.get(), listPane.get());
}
