/*
 * Builds and paints the tree's items and turns a selection into a request to the finder. An item's
 * kind decides its icon, whether it can open, which children it gets and what the finder is asked
 * for. Children exist only while their parent is open: itemOpennessChanged creates and deletes
 * them, so openPath must open an item before it can look below it, and a pointer kept across such
 * a change needs isItemInTree. A drop on a user folder hands the dragged text and the item's path
 * to PresetMover.
 */
#include "ui/browsers/PresetTreeViewItem.h"

#include "core/presets/PresetReader.h"
#include "foundation/files/FileSystem.h"
#include "foundation/resources/FontHolder.h"
#include "foundation/settings/Settings.h"
#include "foundation/text/NumericHelpers.h"
#include "library/FindPresets.h"
#include "library/FolderPresets.h"
#include "library/RecentPresets.h"
#include "ui/browsers/FoundPresetsList.h"
#include "ui/browsers/PresetManagerComponent.h"
#include "ui/browsers/PresetMover.h"
#include "widgets/gfx/Icons.h"
#include "widgets/lookandfeel/RYNLookAndFeel.h"
#include "widgets/lookandfeel/RYNTreeView.h"
#include "widgets/lookandfeel/StyleColours.h"

#include <mutex>

namespace
{
/** The four drawables every item shares, made once and freed at shutdown. */
class Icons : public juce::DeletedAtShutdown
{
public:
    Icons()
        : folder(loadIcon("framework/folder.svg", getStyleColour(15))),
          categories(loadIcon("framework/categories.svg", juce::Colour(0xffaed581))),
          favourite(loadIcon("framework/favourite.svg", getStyleColour(16))),
          recent(loadIcon("framework/recent.svg", juce::Colour(0xffff79c6)))
    {
    }

    // Resets the singleton's static pointer, which would otherwise still point at the deleted
    // object.
    ~Icons() override { clearSingletonInstance(); }

    std::unique_ptr<juce::Drawable> folder, categories, favourite, recent;

    JUCE_DECLARE_SINGLETON(Icons, false)
};

JUCE_IMPLEMENT_SINGLETON(Icons)

juce::Drawable* iconFor(PresetTreeViewItem::Kind kind)
{
    // Created on the first call. Items keep the returned drawables as plain pointers and do not
    // own them.
    auto* icons = Icons::getInstance();
    switch (kind)
    {
    case PresetTreeViewItem::Kind::categories:
    case PresetTreeViewItem::Kind::category:
        return icons->categories.get();
    case PresetTreeViewItem::Kind::favourites:
        return icons->favourite.get();
    case PresetTreeViewItem::Kind::recents:
        return icons->recent.get();
    default:
        return icons->folder.get();
    }
}

bool holdsAFolder(const juce::File& folder)
{
    if (!folder.isDirectory())
        return false;
    // One entry is enough to know that the item can open, so the loop returns at the first folder
    // and never lists the rest.
    for (const auto& entry : juce::RangedDirectoryIterator(folder, false, "*", juce::File::findDirectories))
    {
        juce::ignoreUnused(entry);
        return true;
    }
    return false;
}

bool contains(const juce::TreeViewItem& parent, const juce::TreeViewItem* item)
{
    // Searches depth first. The wanted item is only compared by address and never dereferenced, so
    // it may already have been deleted.
    for (int i = 0; i < parent.getNumSubItems(); ++i)
    {
        auto* child = parent.getSubItem(i);
        if (child == item || contains(*child, item))
            return true;
    }
    return false;
}
} // namespace

bool isItemInTree(const juce::TreeView& tree, const juce::TreeViewItem* item)
{
    auto* root = tree.getRootItem();
    return root != nullptr && item != nullptr && (root == item || contains(*root, item));
}

PresetTreeViewItem::PresetTreeViewItem(const juce::String& l, const juce::String& p, Kind k,
                                       PresetManagerComponent& m)
    : manager(m), path(p), label(l), kind(k), font(FontHolder::getInstance()->getDefaultFont()),
      icon(iconFor(k))
{
    // Lets paintItem draw left of the item's own indent, which the selection background needs to
    // span the whole row.
    setDrawsInLeftMargin(true);
    setLinesDrawnForSubItems(false);
    // Needs kind, path and manager to be set, since for user folders it looks at the disk.
    updateMightContainSubItems();
}

juce::File PresetTreeViewItem::getFolder() const
{
    return presetfinder::resolveUserFolder(path, manager.getFileSystem());
}

// Stores the answer, so that mightContainSubItems costs no disk access when the tree asks. It is
// renewed at construction and at each opening or closing.
void PresetTreeViewItem::updateMightContainSubItems()
{
    switch (kind)
    {
    case Kind::top:
        mightContain = true;
        break;
    case Kind::user:
    case Kind::userFolder:
        mightContain = holdsAFolder(getFolder());
        break;
    case Kind::categories:
        mightContain = !settings::getPresetCategories(manager.getSettings()).isEmpty();
        break;
    default:
        mightContain = false;
        break;
    }
}

void PresetTreeViewItem::addChild(const juce::String& childLabel, const juce::String& childPath,
                                  Kind childKind)
{
    // The parent takes ownership of the new item, and clearSubItems deletes it.
    addSubItem(new PresetTreeViewItem(childLabel, childPath, childKind, manager));
}

void PresetTreeViewItem::addRoots()
{
    // When saving, only User and, if made visible, Bank are offered.
    const bool saving = manager.getMode() == PresetManagerComponent::saveMode;
    if (!saving)
    {
        addChild("Favourites", "[Fvrt]", Kind::favourites);
        addChild("Recents", "[Rcnt]", Kind::recents);
        addChild("Factory", "[Fact]", Kind::factory);
    }
    if (bankVisible)
        addChild("Bank", "[BkCk]", Kind::bank);
    addChild("User", "[User]", Kind::user);
    if (!saving)
        addChild("Categories", "[Ctgr]", Kind::categories);
}

void PresetTreeViewItem::addFolders()
{
    const auto folder = getFolder();
    // A missing folder leaves the item open without children.
    if (!folder.isDirectory())
        return;

    // Lists one level only; deeper folders are read when their parent is opened. The order is the
    // one the iterator delivers.
    for (const auto& entry : juce::RangedDirectoryIterator(folder, false, "*", juce::File::findDirectories))
    {
        const auto name = entry.getFile().getFileName();
        // The path grows by one name per level: a folder "Bass" below "[User]" becomes
        // "[User]/Bass".
        addChild(name, path + "/" + name, Kind::userFolder);
    }
}

void PresetTreeViewItem::addCategories()
{
    for (const auto& name : settings::getPresetCategories(manager.getSettings()))
        addChild(name, "[Ctgr]/" + name, Kind::category);
}

void PresetTreeViewItem::itemOpennessChanged(bool isNowOpen)
{
    // Done on closing too, so that a folder which has gained or lost its subfolders shows the
    // right state while closed.
    updateMightContainSubItems();

    if (!isNowOpen)
    {
        // Deletes the children, and with them everything below.
        clearSubItems();
        return;
    }

    clearSubItems();
    switch (kind)
    {
    case Kind::top:
        addRoots();
        break;
    case Kind::user:
    case Kind::userFolder:
        addFolders();
        break;
    case Kind::categories:
        addCategories();
        break;
    default:
        break;
    }
}

void PresetTreeViewItem::refresh()
{
    // Closing first is essential: setOpen(true) on an item that is already open changes nothing,
    // so itemOpennessChanged would not run and the old children would stay.
    setOpen(false);
    setOpen(true);
}

void PresetTreeViewItem::paintItem(juce::Graphics& g, int width, int height)
{
    if (isSelected())
    {
        const auto* tree = dynamic_cast<RYNTreeView*>(getOwnerView());
        const bool focused = tree != nullptr && tree->hasKeyboardFocus(true);
        // The background starts at the tree's left edge, not at the indent. With the item at 40
        // and a width of 200, x is -40 and the rectangle is 240 wide, ending at 200 as the item
        // does.
        const int x = -getItemPosition(false).getX();
        drawListRowBackground(g, juce::Rectangle<int>(x, 0, width - x, height).toFloat(), focused);
    }

    g.setColour(getStyleColour(5));
    g.setFont(font);
    g.drawText(label, 26, 0, width - 26, height, juce::Justification::centredLeft, true);

    if (icon != nullptr)
    {
        // The icon is fitted into the square from 2 to 20, which leaves a gap before the text at
        // 26.
        const auto area = fitRectangle(icon->getDrawableBounds(), {2.0f, 2.0f, 18.0f, 18.0f}, 3);
        icon->drawWithin(g, area, juce::RectanglePlacement::stretchToFit, 1.0f);
    }
}

void PresetTreeViewItem::itemSelectionChanged(bool isNowSelected)
{
    // Deselection asks for nothing; the item selected instead makes its own request.
    if (isNowSelected)
        selectionChanged();
}

void PresetTreeViewItem::selectionChanged()
{
    // The details and the pending selection belong to the previous location, so both are dropped
    // before the new request.
    manager.clearPresetDetails();
    manager.getFoundPresetsList().selectWhenFound({});

    auto& finder = manager.getFinder();
    const auto bank = manager.getPresetStore().getHostBank();

    switch (kind)
    {
    case Kind::user:
    case Kind::userFolder:
        finder.searchFolder(path);
        break;
    case Kind::factory:
        finder.listFactoryPresets();
        break;
    case Kind::bank:
        finder.listHostBank(bank);
        break;
    case Kind::category:
        finder.search(presetfinder::FilterKind::keywords, label, bank);
        break;
    case Kind::favourites:
        finder.findPaths(manager.getFavourites(), bank);
        break;
    case Kind::recents:
    {
        auto& recent = manager.getRecentPresets();
        // Without settings, the recent presets already in memory are used as they are.
        if (auto* settings = manager.getSettings())
        {
            // Another instance may have recorded recent presets; this program's own unwritten settings go to
            // the file first, so that reading it again loses none of them.
            if (auto* file = dynamic_cast<juce::PropertiesFile*>(settings))
            {
                settings::saveSettings(*file);
                settings::reloadSettings(*file);
            }
            recent.restore(settings::getRecentPresets(settings));
        }

        URLs list;
        for (int i = 0; i < recent.size(); ++i)
            list.add(recent.get(i));
        finder.findPaths(list, bank);
        break;
    }
    case Kind::top:
    case Kind::categories:
        // These two only group other items and have no presets of their own to show.
        finder.stopAndClear();
        break;
    }

    manager.updateOkButton();
}

void PresetTreeViewItem::openPath(const juce::StringArray& parts, int depth)
{
    // Ends the walk for an empty list of parts or a depth outside it.
    if (!juce::isPositiveAndBelow(depth, parts.size()))
        return;

    const auto& part = parts[depth];
    for (int i = 0; i < getNumSubItems(); ++i)
    {
        auto* child = dynamic_cast<PresetTreeViewItem*>(getSubItem(i));
        // Roots are matched by their tag, deeper items by their visible name. For the parts
        // "[User]", "Bass", "Deep", depth 0 finds the child with path "[User]", then depth 1 the
        // one labelled "Bass" and depth 2 "Deep".
        if (child == nullptr || (depth == 0 ? child->path != part : child->label != part))
            continue;

        // Opening creates the child's own children, which the next depth searches. The last part
        // is opened too, then selected with a notification, so that its presets are requested.
        child->setOpen(true);
        if (depth + 1 == parts.size())
            child->setSelected(true, true, juce::sendNotification);
        else
            child->openPath(parts, depth + 1);
        return;
    }
}

// Looks at direct children only, so an item that is closed finds nothing.
PresetTreeViewItem* PresetTreeViewItem::findChildWithLabel(const juce::String& childLabel) const
{
    for (int i = 0; i < getNumSubItems(); ++i)
        if (auto* child = dynamic_cast<PresetTreeViewItem*>(getSubItem(i));
            child != nullptr && child->label == childLabel)
            return child;
    return nullptr;
}

bool PresetTreeViewItem::isInterestedInDragSource(const juce::DragAndDropTarget::SourceDetails& details)
{
    if (kind != Kind::user && kind != Kind::userFolder)
        return false;
    const auto description = details.description.toString();
    // The first line of the text is the location the presets are listed from. A drag starting with
    // "[User]/Bass" is therefore refused by the item with that path but accepted by "[User]/Lead".
    return description.isNotEmpty() && description.upToFirstOccurrenceOf("\n", false, false) != path;
}

void PresetTreeViewItem::itemDropped(const juce::DragAndDropTarget::SourceDetails& details, int)
{
    const auto description = details.description.toString();
    if (description.isEmpty() || (kind != Kind::user && kind != Kind::userFolder))
        return;

    // Asks for the keys held at this moment, not those of the last mouse or key event, so Shift
    // may be pressed late in the drag.
    const bool copyOnly = juce::ModifierKeys::getCurrentModifiersRealtime().isShiftDown();
    PresetMover::start(description, path, copyOnly, manager.getEditor().getMainComponent(),
                       manager.getFileSystem(), manager.getFoundPresetsList(), manager.getPresetStore(),
                       manager.getFoundPresets());
}
