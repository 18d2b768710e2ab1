/*
 * Shows the known plug-ins as a tree of folders, filtered and grouped by the user's settings. A
 * rebuild first collects the passing plug-ins into a temporary model of named groups, then syncs
 * the tree to it: the root level gets one folder per group, and each folder gets its plug-ins.
 * Nodes that are still wanted are reused, so their openness and selection survive. The openness of
 * the tree is read from the settings on construction, after a size check, and written back on
 * destruction.
 */
#include "mixer_ui/PluginsBrowser.h"

#include "foundation/resources/FontHolder.h"
#include "foundation/settings/Dictionary.h"
#include "hosting/graph/FilterGraph.h"
#include "mixer_ui/BrowserNode.h"
#include "mixer_ui/MixerTreeView.h"
#include "mixer_ui/PluginFilters.h"
#include "mixer_ui/PluginsBrowserContents.h"
#include "mixer_ui/PluginsBrowserFilterPanel.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/gfx/Icons.h"
#include "widgets/layout/TitleContainerComp.h"
#include "widgets/lookandfeel/StyleColours.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

// One snapshot of the wanted tree. The groups point into the types array, so that array must not
// change or be copied away from them while the groups are in use.
struct PluginsBrowser::Model
{
    struct Group
    {
        juce::String name;
        std::vector<const juce::PluginDescription*> plugins;
    };

    juce::Array<juce::PluginDescription> types;
    std::vector<Group> groups;
};

namespace
{
constexpr int titleButtonSize = 22;
constexpr int titleButtonGap = 6;

// The returned text is both the folder's title and the key that gathers plug-ins into it, so two
// plug-ins share a folder exactly when this gives equal strings. Grouping by format is the
// fallback for other settings.
juce::String groupName(const PluginFilters& filters, const juce::PluginDescription& d)
{
    switch (filters.groupBy)
    {
    case PluginFilters::byType:
        return d.isInstrument ? "Synth" : "FX";
    case PluginFilters::byCreator:
        return d.manufacturerName;
    case PluginFilters::byFavourite:
        return filters.isFavourite(d) ? "Favourite" : "Other";
    default:
        return d.pluginFormatName;
    }
}

// Folders come before plug-ins, then names run alphabetically without regard to case, so "alpha"
// precedes "Beta". Names that differ only in case count as equal here, and the stable sort keeps
// their order.
bool comesBefore(const BrowserNode* a, const BrowserNode* b)
{
    if (a->getKind() != b->getKind())
        return a->getKind() == BrowserNode::Kind::folder;
    return a->getName().compareIgnoreCase(b->getName()) < 0;
}
} // namespace

PluginsBrowser::PluginsBrowser(Dictionary& settingsGroup, MixerFrame::Controller& controllerToUse,
                               FilterGraph& graph, std::function<void()> openSettingsToUse)
    : settings(settingsGroup), controller(controllerToUse), formatManager(graph.getFormatManager()),
      knownPlugins(graph.getKnownPluginList()), openSettings(std::move(openSettingsToUse))
{
    folderIcon = loadIcon("framework/folder.svg", getStyleColour(15));
    pluginIcon = loadIcon("plugin/plugin.svg", getStyleColour(14));
    starIcon = loadIcon("framework/favourite.svg", juce::Colour(0xa0a0a0a0));
    favouriteStarIcon = loadIcon("framework/favourite.svg", getStyleColour(16));
    font = FontHolder::getInstance()->getDefaultFont();
    // The filters come first because the filter panel and the contents below are built on them, as
    // they are on the tree.
    filters = std::make_unique<PluginFilters>(settings);
    root = std::make_unique<FolderNode>(*this, "Plug-ins");

    tree = std::make_unique<MixerTreeView>();
    filterPanel = std::make_unique<FilterPanel>(*filters, *tree, knownPlugins, formatManager, controller);
    titleContainer = std::make_unique<TitleContainerComp>(new Contents(*filterPanel, *tree, *filters));

    settingsButton = component::makeSvgPushButton("plugin/settings.svg");
    settingsButton->setTooltip("Show the plug-in settings");
    settingsButton->addListener(this);
    auto& title = *titleContainer->getTitle();
    title.setTitle("Plug-in");
    title.setSubtitle("Palette");
    title.addComponent(
        settingsButton.get(),
        RowLayout::ItemSpec(titleButtonSize, titleButtonSize).setFromEnd(true).setGaps(titleButtonGap), 1);

    tree->setColour(juce::TreeView::backgroundColourId, juce::Colours::transparentBlack);
    tree->setOpaque(false);
    tree->setDefaultOpenness(true);
    tree->setRootItemVisible(false);
    tree->setRootItem(root.get());

    // The nodes must exist before the saved state is restored, since JUCE matches its entries to
    // items already in the tree.
    rebuild();

    if (auto* state = settings.getXml("treeState"))
        if (isUsableTreeState(*state))
            tree->restoreOpennessState(*state, true);
    // Done after the restore: the root item is hidden, so if it were left closed the pane would
    // show nothing and offer no way to open it.
    root->setOpen(true);

    addAndMakeVisible(*titleContainer);
    // Listening starts last, so that a notification finds the pane fully built.
    knownPlugins.addChangeListener(this);
    filters->addListener(this);
}

PluginsBrowser::~PluginsBrowser()
{
    // Listening stops before anything is torn down, so no notification can reach a half-destroyed
    // pane.
    settingsButton->removeListener(this);
    filters->removeListener(this);
    knownPlugins.removeChangeListener(this);
    // Read while the nodes still hang on the tree, since the state is gathered from them.
    if (auto state = tree->getOpennessState(true))
        settings.setXml("treeState", *state);

    // Parts go before the objects they were built on: the container before the panel, the panel
    // before the tree and the filters. The tree does not own its root item, so it must let go of
    // it before the root is deleted.
    settingsButton.reset();
    titleContainer.reset();
    filterPanel.reset();
    tree->setRootItem(nullptr);
    tree.reset();
    root.reset();
    filters.reset();
}

juce::String PluginsBrowser::favouriteKey(const juce::PluginDescription& description)
{
    return PluginFilters::favouriteKey(description);
}

// Walks the state with its own stack instead of recursion, so a very deep state cannot exhaust the
// call stack here. It stops at the first element that breaks a limit.
bool PluginsBrowser::isUsableTreeState(const juce::XmlElement& state)
{
    // JUCE's own walks over such a state recurse and its selection restore searches the whole tree for
    // each entry, so only a state of the size this pane writes (one entry per folder and selected row, a
    // few levels deep) is handed on.
    std::vector<std::pair<const juce::XmlElement*, int>> pending{{&state, 1}};
    int count = 0;
    while (!pending.empty())
    {
        // Copied out of the vector, because pop_back destroys the entry.
        const auto [element, depth] = pending.back();
        pending.pop_back();
        // The state itself is depth 1 and the first element counted, so one with three childless
        // children ends at count 4. A value equal to its limit still passes.
        if (depth > maxTreeStateDepth || ++count > maxTreeStateElements)
            return false;
        if (element->getStringAttribute("id").length() > maxTreeStateIdLength)
            return false;
        for (auto* child : element->getChildIterator())
            pending.emplace_back(child, depth + 1);
    }
    return true;
}

void PluginsBrowser::resized()
{
    titleContainer->setBounds(getLocalBounds());
}

juce::Drawable* PluginsBrowser::getIcon(Icon icon) const noexcept
{
    switch (icon)
    {
    case Icon::folder:
        return folderIcon.get();
    case Icon::plugin:
        return pluginIcon.get();
    case Icon::star:
        return starIcon.get();
    case Icon::favouriteStar:
        return favouriteStarIcon.get();
    }
    return nullptr;
}

void PluginsBrowser::pushButtonClicked(mivo::PushButton* button)
{
    // The callback may be empty, and calling an empty std::function throws.
    if (button == settingsButton.get() && openSettings)
        openSettings();
}

void PluginsBrowser::rebuild()
{
    // The -1 selects the root level. The model stays alive until the sync has finished, as its
    // groups are read throughout.
    const auto model = buildModel();
    syncTree(*root, model, -1);
}

// Groups appear in order of first use: creators A, B, A give group 0 with two plug-ins and group 1
// with one. Only plug-ins that pass the filters open a group, so no folder is empty.
PluginsBrowser::Model PluginsBrowser::buildModel() const
{
    Model model;
    // Filled once, before any pointer into it is taken; adding to it later could move its
    // elements.
    model.types = knownPlugins.getTypes();
    // Maps a name to a position, not to a pointer, because a growing groups vector may move its
    // elements.
    std::unordered_map<juce::String, size_t> groupIndex;
    for (const auto& type : model.types)
    {
        if (!filters->passes(type))
            continue;
        const auto name = groupName(*filters, type);
        auto found = groupIndex.find(name);
        if (found == groupIndex.end())
        {
            found = groupIndex.emplace(name, model.groups.size()).first;
            model.groups.push_back({name, {}});
        }
        model.groups[found->second].plugins.push_back(&type);
    }
    // Returned by move or built in place, so the array keeps its storage and the pointers in the
    // groups stay valid.
    return model;
}

// Makes the children of one item match the model, then calls itself once for each folder. An index
// below zero means the item is the root and its children are folders; otherwise it is the group
// whose plug-ins belong under the item.
void PluginsBrowser::syncTree(juce::TreeViewItem& item, const Model& model, int folderIndex)
{
    std::unordered_map<juce::String, BrowserNode*> folders, plugins;
    for (int i = 0; i < item.getNumSubItems(); ++i)
        if (auto* node = dynamic_cast<BrowserNode*>(item.getSubItem(i)))
        {
            if (node->getKind() == BrowserNode::Kind::folder)
                folders.emplace(node->getName(), node);
            else
                plugins.emplace(node->getUniqueName(), node);
        }

    // The wanted children: the ones that stay (keeping their openness and selection) and new ones.
    std::vector<BrowserNode*> wanted;
    // Owns the new nodes until the tree takes them, so they are freed if something throws before
    // that.
    std::vector<std::unique_ptr<BrowserNode>> made;
    auto claim =
        [&](std::unordered_map<juce::String, BrowserNode*>& existing, const juce::String& key, auto&& make)
    {
        auto found = existing.find(key);
        if (found != existing.end())
        {
            wanted.push_back(found->second);
            // A node can be claimed once only; a second entry with the same key gets a new node
            // instead of putting the same one into the tree twice.
            existing.erase(found);
            return;
        }
        made.push_back(make());
        wanted.push_back(made.back().get());
    };
    if (folderIndex < 0)
        for (const auto& group : model.groups)
            claim(folders, group.name, [&] { return std::make_unique<FolderNode>(*this, group.name); });
    else
        for (const auto* type : model.groups[static_cast<size_t>(folderIndex)].plugins)
        {
            const auto identifier = type->createIdentifierString();
            claim(plugins, identifier,
                  [&] { return std::make_unique<PluginNode>(*this, *type, identifier); });
        }
    std::stable_sort(wanted.begin(), wanted.end(), comesBefore);

    // When the children are already the wanted ones in the wanted order, the tree is left
    // untouched. A new node always makes the lists differ, so none is left behind in the list of
    // new nodes.
    bool same = static_cast<int>(wanted.size()) == item.getNumSubItems();
    for (size_t i = 0; same && i < wanted.size(); ++i)
        same = item.getSubItem(static_cast<int>(i)) == wanted[i];
    if (!same)
    {
        // Taken off from the end, where JUCE's list removes without moving the rest, then put back in the
        // wanted order; the ones no longer wanted are deleted on the way.
        const std::unordered_set<const juce::TreeViewItem*> keep(wanted.begin(), wanted.end());
        for (int i = item.getNumSubItems(); --i >= 0;)
        {
            std::unique_ptr<juce::TreeViewItem> child(item.getSubItem(i));
            item.removeSubItem(i, false);
            // Removal does not delete the item, so the pointer takes it over: a wanted node is
            // released to be added again below, and another dies at the end of this pass.
            if (keep.count(child.get()) > 0)
                child.release();
        }
        // Ownership passes to the item, which deletes its sub-items, so the list of new nodes must
        // give them up.
        for (auto& node : made)
            node.release();
        for (auto* node : wanted)
            item.addSubItem(node);
    }

    if (folderIndex >= 0)
        return;
    // Sorting has changed the order, so folders are found again by name. Group names are distinct
    // and each was claimed above, so the lookup succeeds for every group.
    std::unordered_map<juce::String, BrowserNode*> byName;
    for (auto* node : wanted)
        byName.emplace(node->getName(), node);
    for (size_t g = 0; g < model.groups.size(); ++g)
        syncTree(*byName.at(model.groups[g].name), model, static_cast<int>(g));
}
