/*
 * Lists the partsets of one kind in a tree, applies a leaf as soon as it is selected, and deletes
 * or restores leaves. Each leaf carries a tagged path: "[FPrt]/n" for a factory partset,
 * "[Part]/kind/file.xml" for a user file, and that tag decides how it is deleted. The leaves are
 * built whenever the root item opens, from the factory XML, the hidden list and the folder on
 * disk, so every change ends in relist(), which closes and reopens the root. Menus and the delete
 * question answer later, so they hold the browser through safe pointers. The hidden list reaches
 * the registry only in the destructor.
 */
#include "ui/browsers/PartsetBrowserComponent.h"

#include "core/presets/PartsetDescriptor.h"
#include "core/presets/PartsetRegistry.h"
#include "core/presets/PresetService.h"
#include "foundation/files/FileSystem.h"
#include "foundation/resources/FontHolder.h"
#include "foundation/settings/Shortcuts.h"
#include "foundation/text/NumericHelpers.h"
#include "library/LibFolder.h"
#include "widgets/gfx/Icons.h"
#include "widgets/layout/TitleContainerComp.h"
#include "widgets/lookandfeel/RYNTreeView.h"
#include "widgets/lookandfeel/StyleColours.h"
#include "widgets/popup/HoverBox.h"
#include "widgets/popup/ShowAlertMessage.h"
#include "widgets/properties/EditorBase.h"

namespace
{
constexpr int bottomHeight = 40;
constexpr int partsetRowHeight = 23;
constexpr int questionIcon = 1;
/** A folder holding more partsets than anyone could pick from is listed only this far. */
constexpr int maxListedFiles = 1024;

// restoreItem and deleteItem may share 1 because they belong to different menus, the root's and a
// leaf's. Ids start above 0, which JUCE returns when a menu is dismissed without a choice.
enum MenuItem
{
    restoreItem = 1,
    showDirectoryItem = 2,
    deleteItem = 1
};

const juce::Colour textColour{0xfff0f0f0};

/** Row, text and icon of both kinds of item. */
void paintRow(juce::Graphics& g, juce::TreeViewItem& item, const juce::String& text,
              const juce::Drawable* icon, const juce::Font& font, int width, int height)
{
    if (item.isSelected())
    {
        auto* tree = item.getOwnerView();
        // Passing true counts focus held by a child of the tree as well, so the selection keeps
        // its stronger colour wherever inside the tree the focus sits.
        const bool focused = tree != nullptr && tree->hasKeyboardFocus(true);
        g.setColour(juce::Colour(focused ? 0xff6686ae : 0xff8099b7));
        g.fillRect(0, 0, width, height);
    }

    g.setColour(textColour);
    g.setFont(font);
    g.drawText(text, 28, 0, width - 28, height, juce::Justification::centredLeft, true);

    if (icon != nullptr)
    {
        // The icon is a square with 4 px above and below: a row 23 px high gives a side of 15, so
        // it spans x 8 to 23 and leaves 5 px before the text at 28. The jmax keeps the side from
        // going negative in a very low row.
        const auto side = (float)juce::jmax(0, height - 8);
        icon->drawWithin(g, fitRectangle(icon->getDrawableBounds(), {8.0f, 4.0f, side, side}, 3),
                         juce::RectanglePlacement::stretchToFit, 1.0f);
    }
}

/** One partset: selecting it applies it. */
class NodePartsetTreeViewItem : public juce::TreeViewItem
{
public:
    NodePartsetTreeViewItem(PartsetBrowserComponent& b, juce::String n, juce::String p)
        : browser(b), name(std::move(n)), path(std::move(p)),
          font(FontHolder::getInstance()->getDefaultFont())
    {
        setLinesDrawnForSubItems(false);
    }

    const juce::String& getName() const noexcept { return name; }
    const juce::String& getPath() const noexcept { return path; }

    bool mightContainSubItems() override { return false; }
    int getItemHeight() const override { return partsetRowHeight; }
    // The text starts at 28, so 32 leaves 4 px to spare after it.
    int getItemWidth() const override { return font.getStringWidth(name) + 32; }

    void paintItem(juce::Graphics& g, int width, int height) override
    {
        // Icons 2 and 3 are the plain and the selected preset icon; the root item uses 0 and 1 in
        // the same way.
        paintRow(g, *this, name, browser.getIcon(isSelected() ? 3 : 2), font, width, height);
    }

    // Runs however the leaf came to be selected, by mouse, keyboard or selectRow(). In a multiple
    // selection each newly selected leaf is applied in turn; deselecting one undoes nothing.
    void itemSelectionChanged(bool isNowSelected) override
    {
        if (isNowSelected)
            browser.applyPartset(path);
    }

    void itemDoubleClicked(const juce::MouseEvent& event) override
    {
        if (event.mods.isLeftButtonDown())
            browser.closeHoverBox();
    }

    void itemClicked(const juce::MouseEvent& event) override
    {
        if (!event.mods.isRightButtonDown() || getOwnerView() == nullptr)
            return;

        // The menu returns at once and its callback runs later, when a relist may have deleted
        // this leaf or the browser may have closed. The callback therefore captures no "this",
        // only safe pointers, and acts on whatever is selected by then.
        juce::PopupMenu menu;
        menu.addItem(deleteItem, "Delete");
        juce::Component::SafePointer<juce::TreeView> tree(getOwnerView());
        juce::Component::SafePointer<PartsetBrowserComponent> owner(&browser);
        menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(tree.getComponent()),
                           [tree, owner](int result)
                           {
                               if (result == deleteItem && tree != nullptr && owner != nullptr)
                                   owner->askToDeleteSelection();
                           });
    }

private:
    PartsetBrowserComponent& browser;
    const juce::String name;
    // The leaf's identity for applying and deleting; the name is only for display.
    const juce::String path;
    juce::Font font;
};

/** Answers the delete question. */
class PartsetDeleteConfirmation : public PopupAlertDialogCallback
{
public:
    explicit PartsetDeleteConfirmation(PartsetBrowserComponent& b) : browser(&b) {}
    // The answer can arrive after the browser has gone, in which case the safe pointer is null and
    // nothing is deleted.
    void callback(int result) override
    {
        if (result == 1 && browser != nullptr)
            browser->deleteSelection();
    }

private:
    juce::Component::SafePointer<PartsetBrowserComponent> browser;
};
} // namespace

//==============================================================================
/** Return closes, Delete and Backspace ask to delete, everything else is the tree's. */
class PartsetBrowserComponent::PartsetTreeView : public RYNTreeView
{
public:
    explicit PartsetTreeView(PartsetBrowserComponent& b) : browser(b) {}

    // Return is taken before the base class sees it, since a JUCE tree would use it to open or
    // close the selected item. Keys that the tree leaves unhandled, such as Escape, climb to the
    // browser's own keyPressed().
    bool keyPressed(const juce::KeyPress& key) override
    {
        if (key.isKeyCode(juce::KeyPress::returnKey))
        {
            browser.closeHoverBox();
            return true;
        }
        if (key.isKeyCode(juce::KeyPress::deleteKey) || key.isKeyCode(juce::KeyPress::backspaceKey))
        {
            browser.askToDeleteSelection();
            return true;
        }
        return RYNTreeView::keyPressed(key);
    }

private:
    PartsetBrowserComponent& browser;
};

/** The kind's title, over its partsets: the factory ones first, then the user's files. */
class PartsetBrowserComponent::RootPartsetTreeViewItem : public juce::TreeViewItem
{
public:
    explicit RootPartsetTreeViewItem(PartsetBrowserComponent& b)
        : browser(b), font(FontHolder::getInstance()->getDefaultFont())
    {
        setLinesDrawnForSubItems(false);
    }

    bool mightContainSubItems() override { return true; }
    int getItemHeight() const override { return partsetRowHeight; }
    int getItemWidth() const override { return font.getStringWidth(browser.getDescriptor().getTitle()) + 32; }

    void paintItem(juce::Graphics& g, int width, int height) override
    {
        paintRow(g, *this, browser.getDescriptor().getTitle(), browser.getIcon(isSelected() ? 1 : 0), font,
                 width, height);
    }

    // Rebuilds the leaves from scratch on opening and drops them on closing, so they match the
    // disk and the hidden list as of the last opening. clearSubItems() deletes the old leaves, so
    // no pointer to one may be kept across this call.
    void itemOpennessChanged(bool isNowOpen) override
    {
        clearSubItems();
        if (!isNowOpen)
            return;

        if (auto factory = browser.getFactoryPartsets())
        {
            // Numbers count every factory partset, hidden ones included, because the hidden list
            // stores these paths. With three partsets and "[FPrt]/2" hidden, the leaves are
            // "[FPrt]/1" and "[FPrt]/3"; counting only the visible ones would make the stored path
            // point at another partset.
            int number = 0;
            for (auto* partset : factory->getChildIterator())
            {
                const auto path = "[FPrt]/" + juce::String(++number);
                if (!browser.isDeletedFactoryPartset(path))
                    addSubItem(
                        new NodePartsetTreeViewItem(browser, partset->getStringAttribute("Name"), path));
            }
        }

        const auto folder = browser.getUserFolder();
        // Without a folder on disk the kind shows its factory leaves alone.
        if (!folder.isDirectory())
            return;

        auto files = folder.findChildFiles(juce::File::findFiles, false, "*.xml");
        // findChildFiles() promises no order, so sorting comes before the cut at maxListedFiles:
        // of 1030 files the first 1024 by path, ignoring case, are listed and the last 6 left out.
        std::sort(files.begin(), files.end(),
                  [](const juce::File& a, const juce::File& b)
                  { return a.getFullPathName().compareIgnoreCase(b.getFullPathName()) < 0; });

        // For a kind named "Kind", the file "Warm.xml" is shown as "Warm" and gets the path
        // "[Part]/Kind/Warm.xml", which deleteSelection() resolves back to the file.
        const auto kind = "[Part]/" + browser.getDescriptor().getName() + "/";
        for (int i = 0; i < juce::jmin(files.size(), maxListedFiles); ++i)
            addSubItem(new NodePartsetTreeViewItem(browser, files[i].getFileNameWithoutExtension(),
                                                   kind + files[i].getFileName()));
    }

    void itemClicked(const juce::MouseEvent& event) override
    {
        if (!event.mods.isRightButtonDown() || getOwnerView() == nullptr)
            return;

        juce::PopupMenu menu;
        menu.addItem(restoreItem, "Restore Factory Partsets");
        menu.addSeparator();
        menu.addItem(showDirectoryItem, "Show Directory");
        juce::Component::SafePointer<juce::TreeView> tree(getOwnerView());
        juce::Component::SafePointer<PartsetBrowserComponent> owner(&browser);
        menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(tree.getComponent()),
                           [tree, owner](int result)
                           {
                               if (tree == nullptr || owner == nullptr)
                                   return;
                               // A dismissed menu gives 0, which matches neither item.
                               if (result == restoreItem)
                                   owner->restoreFactoryPartsets();
                               else if (result == showDirectoryItem)
                                   owner->showDirectory();
                           });
    }

private:
    PartsetBrowserComponent& browser;
    juce::Font font;
};

//==============================================================================
PartsetBrowserComponent::PartsetBrowserComponent(const PartsetDescriptor& kind, juce::StringArray deleted,
                                                 std::shared_ptr<const juce::XmlElement> factory, int id,
                                                 PresetService* presetLoader, PartsetRegistry& partsets,
                                                 const filesystem::FileSystem& files, EditorBase& owner)
    : descriptor(kind), deletedFactoryPartsets(std::move(deleted)), factoryPartsets(std::move(factory)),
      partsetId(id), loader(presetLoader), registry(partsets), fileSystem(files), editor(owner)
{
    shadower.setOwner(this);

    auto tree = std::make_unique<PartsetTreeView>(*this);
    // The title container receives the tree through release(), so treeView is good only as long as
    // titleContainer exists.
    treeView = tree.get();
    treeView->setComponentID("partsets");
    treeView->setColour(juce::TreeView::backgroundColourId, getStyleColour(1));
    treeView->setOpenCloseButtonsVisible(false);
    titleContainer = std::make_unique<TitleContainerComp>(tree.release());

    // The same two drawings are loaded in two tints, grey for a plain row and near-white for a
    // selected one; paintItem() picks them by these positions.
    icons[0] = loadIcon("framework/folder.svg", juce::Colour(0xff808381));
    icons[1] = loadIcon("framework/folder.svg", juce::Colour(0xfffefefe));
    icons[2] = loadIcon("framework/preset.svg", juce::Colour(0xff808381));
    icons[3] = loadIcon("framework/preset.svg", juce::Colour(0xfffefefe));

    setOpaque(true);
    titleContainer->getTitle()->setTitle(descriptor.getTitle());
    titleContainer->getTitle()->setSubtitle("Settings");
    addAndMakeVisible(*titleContainer);

    treeView->setRootItemVisible(true);
    treeView->setExplicitFocusOrder(1);
    treeView->setMultiSelectEnabled(true);
    root = std::make_unique<RootPartsetTreeViewItem>(*this);
    // Opening the root builds the leaves, which needs the descriptor, the factory partsets, the
    // hidden list and the file system to be set already. The tree shows no open and close buttons,
    // so the root is opened here.
    root->setOpen(true);
    treeView->setRootItem(root.get());

    for (auto* button : {&okButton, &cancelButton})
    {
        button->setWantsKeyboardFocus(true);
        button->addListener(this);
        addAndMakeVisible(*button);
    }

    setSize(230, 300);
}

PartsetBrowserComponent::~PartsetBrowserComponent()
{
    // However the browser closes, the factory partsets hidden in it stay hidden.
    registry.setDeletedList(descriptor.getName(), deletedFactoryPartsets);

    okButton.removeListener(this);
    cancelButton.removeListener(this);
    // The TreeView does not own its root item, so the root is detached before the container goes
    // with the tree, and deleted after it.
    treeView->setRootItem(nullptr);
    titleContainer.reset();
    root.reset();
}

juce::TreeView& PartsetBrowserComponent::getTreeView() noexcept
{
    return *treeView;
}

const juce::Drawable* PartsetBrowserComponent::getIcon(int index) const
{
    // An index outside 0 to 3 gives null, and paintRow() then draws the row without an icon.
    return juce::isPositiveAndBelow(index, 4) ? icons[index].get() : nullptr;
}

bool PartsetBrowserComponent::isDeletedFactoryPartset(const juce::String& path) const
{
    return deletedFactoryPartsets.contains(path, true);
}

// Gives an empty File when the path does not resolve, and does not create the folder, so callers
// check isDirectory() first.
juce::File PartsetBrowserComponent::getUserFolder() const
{
    // resolve() keeps the kind's folder inside the library's "Partsets", whatever the kind is called.
    const auto resolved = fileSystem.resolve("[Part]/" + descriptor.getName());
    return resolved.isEmpty() ? juce::File() : juce::File(resolved);
}

juce::StringArray PartsetBrowserComponent::getListedNames() const
{
    juce::StringArray names;
    // The static_cast relies on the root having only partset leaves beneath it, so a new kind of
    // child item would have to change this loop and the one in getListedPaths().
    for (int i = 0; i < root->getNumSubItems(); ++i)
        names.add(static_cast<NodePartsetTreeViewItem*>(root->getSubItem(i))->getName());
    return names;
}

juce::StringArray PartsetBrowserComponent::getListedPaths() const
{
    juce::StringArray paths;
    for (int i = 0; i < root->getNumSubItems(); ++i)
        paths.add(static_cast<NodePartsetTreeViewItem*>(root->getSubItem(i))->getPath());
    return paths;
}

// An index with no leaf does nothing. A leaf that is already selected sends no change and so is
// not applied a second time.
void PartsetBrowserComponent::selectRow(int leaf)
{
    if (auto* item = root->getSubItem(leaf))
        item->setSelected(true, true, juce::sendNotification);
}

void PartsetBrowserComponent::applyPartset(const juce::String& path)
{
    // The service reports its own failures; the path is copied since applying may repaint the tree.
    if (loader != nullptr)
        loader->loadPartset(registry, editor.getActionHandler(), partsetId, juce::String(path));
}

// setOpen() does nothing when the state stays the same, so the root has to close before it can
// open and rebuild its leaves. The old leaves are deleted on the way, and the selection goes with
// them.
void PartsetBrowserComponent::relist()
{
    root->setOpen(false);
    root->setOpen(true);
}

void PartsetBrowserComponent::askToDeleteSelection()
{
    auto* first = treeView->getSelectedItem(0);
    // The root comes before its leaves in the selection order, so a selection that includes it is
    // refused as a whole, even when leaves are selected too.
    if (first == nullptr || first == root.get())
        return;

    const auto question = treeView->getNumSelectedItems() == 1
                              ? "Are you sure you want to remove the selected partset?"
                              : "Are you sure you want to remove the selected partsets?";
    showYesNoAlert(questionIcon, question, new PartsetDeleteConfirmation(*this), treeView);
}

void PartsetBrowserComponent::deleteSelection()
{
    // The paths are copied out before anything is deleted, since relist() destroys the leaves. The
    // selection is read now, when the answer comes, not when the question was asked. The
    // dynamic_cast passes over the root, which is no partset.
    juce::StringArray paths;
    for (int i = 0; i < treeView->getNumSelectedItems(); ++i)
        if (auto* leaf = dynamic_cast<NodePartsetTreeViewItem*>(treeView->getSelectedItem(i)))
            paths.add(leaf->getPath());

    for (const auto& path : paths)
    {
        if (path.startsWith("[Part]"))
        {
            const auto resolved = fileSystem.resolve(path);
            // A path that does not resolve, or whose file has gone in the meantime, is passed
            // over. The result of moveToTrash() is not needed, as relist() reads the folder again
            // and a file that stayed put shows up once more.
            if (const juce::File file(resolved); resolved.isNotEmpty() && file.existsAsFile())
                file.moveToTrash();
        }
        else if (path.startsWith("[FPrt]") && !deletedFactoryPartsets.contains(path, true))
        {
            // Hiding only records the path, as the factory partsets are shared and read-only here;
            // the check above keeps each path in the list once.
            deletedFactoryPartsets.add(path);
        }
    }
    relist();
}

void PartsetBrowserComponent::restoreFactoryPartsets()
{
    // Affects only the hidden list: user files that went to the trash do not come back.
    deletedFactoryPartsets.clear();
    relist();
}

void PartsetBrowserComponent::showDirectory()
{
    if (const auto folder = getUserFolder(); folder != juce::File() && folder.isDirectory())
        library::revealInFileManager(folder);
}

void PartsetBrowserComponent::paint(juce::Graphics& g)
{
    g.fillAll(getStyleColour(0));
}

void PartsetBrowserComponent::resized()
{
    // At the initial 230 by 300 the tree pane gets 230 by 260, OK spans x 86 to 150 and Cancel 158
    // to 222, both from y 268 to 292, which leaves 8 px between them, to the right and below. The
    // jmax keeps the pane's height from going negative when the browser is lower than the button
    // strip.
    const int w = getWidth();
    const int h = getHeight();
    titleContainer->setBounds(0, 0, w, juce::jmax(0, h - bottomHeight));
    okButton.setBounds(w - 144, h - 32, 64, 24);
    cancelButton.setBounds(w - 72, h - 32, 64, 24);
}

bool PartsetBrowserComponent::keyPressed(const juce::KeyPress& key)
{
    if (key.isKeyCode(juce::KeyPress::escapeKey))
    {
        closeHoverBox();
        return true;
    }
    return false;
}

// OK and Cancel do the same: partsets are applied on selection, so OK has nothing left to commit,
// and Cancel takes nothing back.
void PartsetBrowserComponent::buttonClicked(juce::Button*)
{
    closeHoverBox();
}

// Buttons, double click, Return and Escape all end here. None of them has to save anything, since
// the destructor hands over the hidden list.
void PartsetBrowserComponent::closeHoverBox()
{
    // Ending the box's modal state lets the modal manager delete it (and this) once the click has been
    // handled, never from inside it.
    if (auto* box = findParentComponentOfClass<HoverBox>())
        closeModalComponent(box);
}
