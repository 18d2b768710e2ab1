/*
 * Lists the known plug-ins as a tree of folders, filtered and grouped as the filters say. A change
 * of the known list passes through refreshTypes, which copies the types and numbers the new list,
 * and then rebuild; a filter change needs only the rebuild. rebuild first computes the wanted
 * groups as plain indexes (buildModel) and then alters the existing tree to match (syncTree,
 * syncPlugins, relink), so items that stay keep their state. The indexes refer to the current
 * types array, so they hold only until the next refreshTypes.
 */
#include "ui/pages/mixer/PluginsBrowser.h"

#include "foundation/resources/FontHolder.h"
#include "foundation/settings/Dictionary.h"
#include "hosting/graph/FilterGraph.h"
#include "ui/pages/mixer/BrowserNode.h"
#include "ui/pages/mixer/MixerTreeView.h"
#include "ui/pages/mixer/PluginFilters.h"
#include "ui/pages/mixer/PluginsBrowserContents.h"
#include "ui/pages/mixer/PluginsBrowserFilterPanel.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/gfx/Icons.h"
#include "widgets/layout/TitleContainerComp.h"
#include "widgets/lookandfeel/StyleColours.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

// The wanted tree as plain data, without items. Groups stand in the order their first plug-in
// appears in the types; sorting for display is left to relink.
struct PluginsBrowser::Model
{
    struct Group
    {
        juce::String name;
        /** Indexes into the browser's types, in the known list's order. */
        std::vector<int> plugins;
    };

    std::vector<Group> groups;
};

namespace
{
constexpr int titleButtonSize = 22;
constexpr int titleButtonGap = 6;

// The text returned is both the folder's title and the key by which syncTree finds the folder
// again. The default case serves grouping by format and also any other number read from the
// settings.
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

bool comesBefore(const BrowserNode* a, const BrowserNode* b)
{
    return BrowserNode::comesBefore(*a, *b);
}

/**
    Makes the item's children exactly the kept ones and the made ones in sorted order. The kept ones
    are in sorted order already (each sync leaves them so), so only the made ones are sorted and then
    merged in. Children taken off are detached from the end, where JUCE's list removes without moving
    the rest; the ones not kept are deleted.
*/
void relink(juce::TreeViewItem& item, const std::vector<BrowserNode*>& kept,
            std::vector<std::unique_ptr<BrowserNode>>& made)
{
    // The kept items are a subset of the present children, so equal counts mean that none has to
    // go.
    if (made.empty() && static_cast<int>(kept.size()) == item.getNumSubItems())
        return; // kept in order: nothing goes, nothing comes
    std::vector<BrowserNode*> fresh;
    fresh.reserve(made.size());
    for (auto& node : made)
        fresh.push_back(node.get());
    std::sort(fresh.begin(), fresh.end(), comesBefore);
    // std::merge writes through the iterator and does not grow the vector, so it gets its full
    // size first. With A and D kept and C and B made, fresh becomes B, C and wanted becomes A, B,
    // C, D.
    std::vector<BrowserNode*> wanted(kept.size() + fresh.size());
    std::merge(kept.begin(), kept.end(), fresh.begin(), fresh.end(), wanted.begin(), comesBefore);

    const std::unordered_set<const juce::TreeViewItem*> keep(kept.begin(), kept.end());
    for (int i = item.getNumSubItems(); --i >= 0;)
    {
        // The pointer takes over the child because removeSubItem is told not to delete it. A kept
        // child is released again, any other is destroyed at the end of the pass.
        std::unique_ptr<juce::TreeViewItem> child(item.getSubItem(i));
        item.removeSubItem(i, false);
        if (keep.count(child.get()) > 0)
            child.release();
    }
    // Ownership passes to the tree item through addSubItem, so the unique_ptrs must let go or the
    // nodes would be deleted twice. The raw pointers in wanted remain valid.
    for (auto& node : made)
        node.release();
    for (auto* node : wanted)
        item.addSubItem(node);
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

    // The types must be loaded before the first rebuild, which reads them, and the folders must
    // exist before the stored openness can be applied to them.
    refreshTypes();
    rebuild();

    if (auto* state = settings.getXml("treeState"))
        if (isUsableTreeState(*state))
            tree->restoreOpennessState(*state, true);
    // The root row is hidden, so if the restored state had left it closed the user would see an
    // empty tree with no way to open it.
    root->setOpen(true);

    addAndMakeVisible(*titleContainer);
    // Listening starts last, when all that a rebuild touches has been created.
    knownPlugins.addChangeListener(this);
    filters->addListener(this);
}

PluginsBrowser::~PluginsBrowser()
{
    settingsButton->removeListener(this);
    filters->removeListener(this);
    knownPlugins.removeChangeListener(this);
    // The openness is read while the tree still has its root item, before anything is taken apart.
    if (auto state = tree->getOpennessState(true))
        settings.setXml("treeState", *state);

    // The order follows the references: the filter panel uses the filters and the tree, so it goes
    // before both. The tree view does not own its root item, so the root is unhooked before either
    // is destroyed. The filters go last, and their destructor writes the filter settings.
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

bool PluginsBrowser::isUsableTreeState(const juce::XmlElement& state)
{
    // JUCE's own walks over such a state recurse and its selection restore searches the whole tree for
    // each entry, so only a state of the size this pane writes (one entry per folder and selected row, a
    // few levels deep) is handed on.
    std::vector<std::pair<const juce::XmlElement*, int>> pending{{&state, 1}};
    // The walk uses its own list of pending elements instead of recursion, so a deeply nested
    // state cannot exhaust the stack here. The state itself counts as depth 1.
    int count = 0;
    int selections = 0;
    // Only direct children named SELECTED are counted, and the count stops as soon as the limit is
    // passed.
    for (auto* selected : state.getChildWithTagNameIterator("SELECTED"))
    {
        juce::ignoreUnused(selected);
        if (++selections > maxTreeStateSelections)
            return false;
    }
    while (!pending.empty())
    {
        // This copies the pair, since pop_back destroys the entry and the emplace_back calls below
        // may move the rest.
        const auto [element, depth] = pending.back();
        pending.pop_back();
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
    // Calling an empty std::function throws, so the button does nothing when no callback was
    // given.
    if (button == settingsButton.get() && openSettings)
        openSettings();
}

void PluginsBrowser::changeListenerCallback(juce::ChangeBroadcaster*)
{
    refreshTypes();
    rebuild();
}

// Rebuilds the tables that belong to one copy of the known list: identifiers runs parallel to
// types, and indexOfIdentifier leads back from a string to its index. If two types share an
// identifier, emplace keeps the lower index.
void PluginsBrowser::refreshTypes()
{
    types = knownPlugins.getTypes();
    identifiers.clear();
    identifiers.reserve(static_cast<size_t>(types.size()));
    indexOfIdentifier.clear();
    for (int i = 0; i < types.size(); ++i)
    {
        identifiers.push_back(types.getReference(i).createIdentifierString());
        indexOfIdentifier.emplace(identifiers.back(), i);
    }
    // The new number makes the indexes remembered by existing plug-in items out of date, so that
    // syncPlugins looks them up again.
    ++typesGeneration;
}

void PluginsBrowser::rebuild()
{
    syncTree(buildModel());
}

// Sorts the passing types into groups in one pass. With formats VST3, AU, VST3 and grouping by
// format, the result is VST3 with indexes 0 and 2, then AU with index 1. A group is created only
// by a plug-in that passes, so there are no empty folders.
PluginsBrowser::Model PluginsBrowser::buildModel() const
{
    Model model;
    // Maps to positions rather than pointers, because growing the groups vector may move its
    // elements.
    std::unordered_map<juce::String, size_t> groupIndex;
    for (int i = 0; i < types.size(); ++i)
    {
        const auto& type = types.getReference(i);
        if (!filters->passes(type))
            continue;
        const auto name = groupName(*filters, type);
        auto found = groupIndex.find(name);
        if (found == groupIndex.end())
        {
            found = groupIndex.emplace(name, model.groups.size()).first;
            model.groups.push_back({name, {}});
        }
        model.groups[found->second].plugins.push_back(i);
    }
    return model;
}

// Matches folders by name, so a group that is still wanted keeps its folder, with the folder's
// openness and items. Changing the grouping usually replaces the folders, as the names then
// differ.
void PluginsBrowser::syncTree(const Model& model)
{
    std::unordered_map<juce::String, BrowserNode*> existing;
    for (int i = 0; i < root->getNumSubItems(); ++i)
        if (auto* node = dynamic_cast<BrowserNode*>(root->getSubItem(i)))
            existing.emplace(node->getName(), node);

    // Runs parallel to model.groups, whether a folder is reused or new; the last loop relies on
    // this.
    std::vector<FolderNode*> folders;
    std::vector<std::unique_ptr<BrowserNode>> made;
    for (const auto& group : model.groups)
    {
        auto found = existing.find(group.name);
        if (found != existing.end())
        {
            folders.push_back(dynamic_cast<FolderNode*>(found->second));
            found->second = nullptr; // claimed
            continue;
        }
        made.push_back(std::make_unique<FolderNode>(*this, group.name));
        // The raw pointer outlives the unique_ptr, because relink hands the same node to the tree.
        folders.push_back(static_cast<FolderNode*>(made.back().get()));
    }
    // Collected by walking the root and not the model, because relink needs the kept folders in
    // their present, sorted order.
    std::vector<BrowserNode*> kept;
    for (int i = 0; i < root->getNumSubItems(); ++i)
    {
        auto* node = dynamic_cast<BrowserNode*>(root->getSubItem(i));
        auto found = node != nullptr ? existing.find(node->getName()) : existing.end();
        if (found != existing.end() && found->second == nullptr)
            kept.push_back(node);
    }
    relink(*root, kept, made);

    // This comes after relink, when the unwanted folders are gone; each pointer in folders belongs
    // to a kept or new one.
    for (size_t g = 0; g < model.groups.size(); ++g)
        syncPlugins(*folders[g], model.groups[g].plugins);
}

// Brings one folder's items in line with the wanted indexes. If it holds items for types 0 and 3
// and the wanted indexes are 3 and 4, item 3 is claimed, item 4 is made, and item 0 is neither, so
// relink deletes it.
void PluginsBrowser::syncPlugins(FolderNode& folder, const std::vector<int>& typeIndexes)
{
    // Each item is found by its type's index (its identifier string looked up once per new type
    // list), so that a rebuild for a filter change hashes no strings.
    itemOfType.assign(static_cast<size_t>(types.size()), nullptr);
    for (int i = 0; i < folder.getNumSubItems(); ++i)
    {
        auto* node = dynamic_cast<PluginNode*>(folder.getSubItem(i));
        if (node == nullptr)
            continue;
        int index = node->getTypeIndex(typesGeneration);
        // A negative index sends the item to the string lookup. If its plug-in has left the known
        // list it stays at -1 and is not kept below.
        if (index < 0)
        {
            const auto found = indexOfIdentifier.find(node->getIdentifier());
            index = found != indexOfIdentifier.end() ? found->second : -1;
            node->setTypeIndex(index, typesGeneration);
        }
        // The first item found for a type wins. A second one with the same index fails the
        // comparison below and is removed.
        if (index >= 0 && itemOfType[static_cast<size_t>(index)] == nullptr)
            itemOfType[static_cast<size_t>(index)] = node;
    }

    std::vector<std::unique_ptr<BrowserNode>> made;
    std::vector<bool> claimed(static_cast<size_t>(types.size()), false);
    for (const int index : typeIndexes)
    {
        if (itemOfType[static_cast<size_t>(index)] != nullptr)
        {
            claimed[static_cast<size_t>(index)] = true;
            continue;
        }
        auto node = std::make_unique<PluginNode>(*this, types.getReference(index),
                                                 identifiers[static_cast<size_t>(index)]);
        // Stored with the current generation, so the second loop and later filter changes need no
        // lookup for this item.
        node->setTypeIndex(index, typesGeneration);
        made.push_back(std::move(node));
    }
    std::vector<BrowserNode*> kept;
    for (int i = 0; i < folder.getNumSubItems(); ++i)
        if (auto* node = dynamic_cast<PluginNode*>(folder.getSubItem(i)))
        {
            const int index = node->getTypeIndex(typesGeneration);
            // Kept items are those that stand for their type and are wanted by this group. Reading
            // them in the folder's own order gives relink the sorted list it expects.
            if (index >= 0 && itemOfType[static_cast<size_t>(index)] == node &&
                claimed[static_cast<size_t>(index)])
                kept.push_back(node);
        }
    relink(folder, kept, made);
}
