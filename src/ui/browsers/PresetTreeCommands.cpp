// The commands of the preset tree's context menu.

#include "core/presets/PresetCategoryList.h"
#include "foundation/files/FileSystem.h"
#include "foundation/files/Locations.h"
#include "foundation/settings/Settings.h"
#include "library/LibFolder.h"
#include "ui/browsers/PresetManagerComponent.h"
#include "ui/browsers/PresetNameValidators.h"
#include "ui/browsers/PresetTreeView.h"
#include "ui/browsers/PresetTreeViewItem.h"
#include "widgets/lookandfeel/GenericNameDialog.h"
#include "widgets/lookandfeel/ModalDialogCallback.h"
#include "widgets/lookandfeel/ShowModalDialog.h"
#include "widgets/popup/ShowAlertMessage.h"

namespace
{
constexpr int questionIcon = 1;
constexpr int warningIcon = 2;

using Kind = PresetTreeViewItem::Kind;

/** The item a reply is about, while it is still in its tree; replies arrive after menus and dialogs. */
class ItemHandle
{
public:
    // An item outside any tree has no owner view, so its handle answers null from the start.
    explicit ItemHandle(PresetTreeViewItem& item) : tree(item.getOwnerView()), item(&item) {}

    // The item pointer may dangle by now, so it is only looked up in the tree and handed out if
    // found. The SafePointer turns null when the tree itself is deleted, which is why it is tested
    // first.
    PresetTreeViewItem* get() const { return tree != nullptr && isItemInTree(*tree, item) ? item : nullptr; }

    // Works even when the item has gone, so it can serve as the component an alert is shown over.
    juce::TreeView* getTree() const { return tree.getComponent(); }

private:
    juce::Component::SafePointer<juce::TreeView> tree;
    PresetTreeViewItem* item;
};

void selectOnly(juce::TreeViewItem& item)
{
    // The second argument deselects every other item first, and the notification lets the tree's
    // items react as they would to a click.
    item.setSelected(true, true, juce::sendNotification);
}

/** The category list as the settings hold it now. */
PresetCategoryList readCategories(juce::PropertySet* settings)
{
    // Callers read the list again when a reply arrives, so changes made while a dialog was open
    // are not overwritten by an older copy.
    PresetCategoryList list;
    for (const auto& name : settings::getPresetCategories(settings))
        list.add(name);
    return list;
}

void writeCategories(juce::PropertySet* settings, const PresetCategoryList& list)
{
    juce::StringArray names;
    for (int i = 0; i < list.size(); ++i)
        names.add(list.get(i));
    // This replaces the stored list as a whole, so callers must pass the complete list and not
    // just the changed name.
    settings::setPresetCategories(settings, names);
}

/** After a rename: the parent lists its children again and the renamed one is selected (else the parent). */
void refreshAndSelect(PresetTreeViewItem& parent, const juce::String& childLabel)
{
    parent.refresh();
    // The child is looked up by its label because the item that was renamed may not survive the
    // refresh; callers should not use their old pointer after this.
    if (auto* child = parent.findChildWithLabel(childLabel))
        selectOnly(*child);
    else
        selectOnly(parent);
}

void removeFromParent(PresetTreeViewItem& item)
{
    if (auto* parent = item.getParentItem())
    {
        // The parent is selected while the item still exists, so the selection never rests on an
        // item being deleted.
        selectOnly(*parent);
        // The true deletes the item as well as detaching it, so the reference passed in is dead
        // afterwards. An item without a parent is left alone.
        parent->removeSubItem(item.getIndexInParent(), true);
    }
}

class RenameFolderDialogClosedCallback : public ModalDialogCallback
{
public:
    RenameFolderDialogClosedCallback(GenericNameDialog& d, juce::String parent, juce::File f,
                                     PresetTreeViewItem& item)
        : dialog(d), parentPath(std::move(parent)), folder(std::move(f)), handle(item)
    {
    }

    void dialogClosed(bool confirmed) override
    {
        // The dialog stayed open for as long as the user liked, so the item is looked up again
        // before anything is done with it.
        auto* item = handle.get();
        if (!confirmed || item == nullptr)
            return;

        const auto name = dialog.getName();
        const juce::File target(parentPath + "/" + name);
        // The validator lets the unchanged name through, so it can arrive here and simply means
        // there is nothing to do.
        if (target == folder)
            return;

        // The name is checked again just before it is used on disk. A rejected name stops the
        // expression, so moveFileTo is not called and the same alert covers both cases.
        if (checkFolderName(name).isNotEmpty() || !folder.moveFileTo(target))
        {
            showAlertMessage(
                warningIcon,
                "Folder could not be renamed. Please ensure that you have permission to rename this "
                "folder.",
                nullptr, handle.getTree());
            return;
        }

        // getParentItem gives the general JUCE item type; the cast yields null for a missing
        // parent or one of another class, and then nothing is refreshed.
        if (auto* parent = dynamic_cast<PresetTreeViewItem*>(item->getParentItem()))
            refreshAndSelect(*parent, name);
    }

private:
    GenericNameDialog& dialog;
    juce::String parentPath;
    juce::File folder;
    ItemHandle handle;
};

class NewPresetCategoryDialogClosedCallback : public ModalDialogCallback
{
public:
    NewPresetCategoryDialogClosedCallback(PresetTreeViewItem& item, GenericNameDialog& d,
                                          juce::PropertySet* s)
        : handle(item), dialog(d), settings(s)
    {
    }

    void dialogClosed(bool confirmed) override
    {
        auto* item = handle.get();
        if (!confirmed || item == nullptr || settings == nullptr)
            return;

        // Read after the dialog has closed and not when it opened, so the new name is added to the
        // current list.
        auto list = readCategories(settings);
        // The validator compared the name with a list taken when the dialog opened; this test
        // covers a name added since then.
        if (!list.contains(dialog.getName()))
            list.add(dialog.getName());
        writeCategories(settings, list);
        item->refresh();
    }

private:
    ItemHandle handle;
    GenericNameDialog& dialog;
    juce::PropertySet* settings;
};

class RenameCategoryDialogClosedCallback : public ModalDialogCallback
{
public:
    RenameCategoryDialogClosedCallback(PresetTreeViewItem& item, GenericNameDialog& d, juce::String old,
                                       juce::PropertySet* s)
        : handle(item), dialog(d), oldName(std::move(old)), settings(s)
    {
    }

    void dialogClosed(bool confirmed) override
    {
        auto* item = handle.get();
        if (!confirmed || item == nullptr || settings == nullptr)
            return;

        const auto newName = dialog.getName();
        auto list = readCategories(settings);
        // When the list refuses the rename, neither the settings nor the tree is touched.
        if (!list.rename(oldName, newName))
            return;

        writeCategories(settings, list);
        // The parent is refreshed after the settings are written, so that its new children can be
        // read from the changed list.
        if (auto* parent = dynamic_cast<PresetTreeViewItem*>(item->getParentItem()))
            refreshAndSelect(*parent, newName);
    }

private:
    ItemHandle handle;
    GenericNameDialog& dialog;
    juce::String oldName;
    juce::PropertySet* settings;
};

class DeleteFolderCallback : public PopupAlertDialogCallback
{
public:
    explicit DeleteFolderCallback(PresetTreeViewItem& item) : handle(item) {}

    void callback(int result) override
    {
        auto* item = handle.get();
        // Only 1 goes ahead; every other result leaves the folder alone.
        if (result != 1 || item == nullptr)
            return;

        // The folder is asked for at reply time, and one that has vanished since the question ends
        // the command silently.
        const auto folder = item->getFolder();
        if (folder == juce::File() || !folder.isDirectory())
            return;

        // The folder goes to the trash and is not erased. If that fails, its item stays in the
        // tree, in step with the disk.
        if (!folder.moveToTrash())
        {
            showAlertMessage(
                warningIcon,
                "The folder could not be deleted. Please ensure that you have permission to delete "
                "this folder.",
                nullptr, handle.getTree());
            return;
        }

        // This deletes the item, so it has to be the last use of the pointer.
        removeFromParent(*item);
    }

private:
    ItemHandle handle;
};

class CategoryDeleteCallback : public PopupAlertDialogCallback
{
public:
    explicit CategoryDeleteCallback(PresetTreeViewItem& item) : handle(item) {}

    void callback(int result) override
    {
        auto* item = handle.get();
        if (result != 1 || item == nullptr)
            return;

        if (auto* settings = item->getManager().getSettings())
        {
            auto list = readCategories(settings);
            // The label is the key into the list and belongs to the item, so this must come before
            // removeFromParent deletes it.
            list.remove(item->getLabel());
            writeCategories(settings, list);
        }
        removeFromParent(*item);
    }

private:
    ItemHandle handle;
};

// The callback must be built on the same dialog that is passed here, because it reads the typed
// name from that dialog when it closes.
void showNameDialog(PresetTreeViewItem& item, const juce::String& title, GenericNameDialog* dialog,
                    std::shared_ptr<ModalDialogCallback> callback)
{
    showModalDialog(title, dialog, item.getOwnerView(), item.getManager().getEditor().getUiScale(),
                    std::move(callback), true, false, false, juce::DocumentWindow::closeButton);
}
} // namespace

juce::PopupMenu PresetTreeViewItem::makeMenu() const
{
    juce::PopupMenu menu;
    switch (kind)
    {
    case Kind::factory:
        menu.addItem(restoreFactoryPresetsItem, "Restore Factory Presets");
        break;
    case Kind::user:
    case Kind::userFolder:
        menu.addItem(newFolderItem, "New Folder");
        // The top user item shares this case for its other commands but cannot be renamed or
        // deleted itself.
        if (kind == Kind::userFolder)
        {
            menu.addItem(renameFolderItem, "Rename Folder");
            menu.addItem(deleteFolderItem, "Delete Folder");
        }
        menu.addSeparator();
        menu.addItem(showDirectoryItem, filesystem::showDirectoryLabel());
        break;
    case Kind::categories:
        menu.addItem(newCategoryItem, "New Category");
        break;
    case Kind::category:
        menu.addItem(renameCategoryItem, "Rename Category");
        menu.addItem(deleteCategoryItem, "Delete Category");
        break;
    // Other kinds get an empty menu, which itemClicked takes as a sign to show nothing.
    default:
        break;
    }
    return menu;
}

void PresetTreeViewItem::itemClicked(const juce::MouseEvent& event)
{
    if (!event.mods.isRightButtonDown())
        return;

    auto menu = makeMenu();
    auto* tree = getOwnerView();
    if (menu.getNumItems() == 0 || tree == nullptr)
        return;

    // The menu answers after this method has returned, when the item may be gone. The lambda
    // therefore holds a shared handle and not this.
    auto handle = std::make_shared<ItemHandle>(*this);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(tree).withMousePosition(),
                       [handle](int result)
                       {
                           if (auto* item = handle->get())
                               item->menuItemChosen(result);
                       });
}

void PresetTreeViewItem::menuItemChosen(int result)
{
    // The result is matched against the item's kind before anything runs: deleteFolderItem on the
    // top user item gives false, for example. A dismissed menu returns 0 and ends in the default
    // case. A new command needs an entry here as well as in makeMenu and in the switch below.
    const auto allowed = [this, result]
    {
        switch (result)
        {
        case restoreFactoryPresetsItem:
            return kind == Kind::factory;
        case newFolderItem:
        case showDirectoryItem:
            return kind == Kind::user || kind == Kind::userFolder;
        case renameFolderItem:
        case deleteFolderItem:
            return kind == Kind::userFolder;
        case newCategoryItem:
            return kind == Kind::categories;
        case renameCategoryItem:
        case deleteCategoryItem:
            return kind == Kind::category;
        default:
            return false;
        }
    }();
    if (!allowed)
        return;

    switch (result)
    {
    case restoreFactoryPresetsItem:
        manager.restoreDeletedFactoryPresets();
        // Called directly once the restore is done, so that its work sees the restored presets.
        selectionChanged();
        break;
    case newFolderItem:
        showNewFolderDialog();
        break;
    case renameFolderItem:
        showRenameFolderDialog();
        break;
    case deleteFolderItem:
        askDeleteFolder();
        break;
    case showDirectoryItem:
        showDirectory();
        break;
    case newCategoryItem:
        showNewCategoryDialog();
        break;
    case renameCategoryItem:
        showRenameCategoryDialog();
        break;
    case deleteCategoryItem:
        askDeleteCategory();
        break;
    default:
        break;
    }
}

void PresetTreeViewItem::showNewFolderDialog()
{
    const auto folder = getFolder();
    auto* tree = getOwnerView();
    // Without a folder there is nowhere to create one, and without a tree there is nothing to show
    // the dialog over.
    if (folder == juce::File() || tree == nullptr)
        return;

    // The leading :: below selects the free function; without it the name would find this member,
    // which takes no arguments. The reply ignores the new folder it is given and just refreshes
    // this item, if it is still in the tree.
    auto handle = std::make_shared<ItemHandle>(*this);
    ::showNewFolderDialog(folder, *tree, manager.getEditor().getUiScale(),
                          [handle](const juce::File&)
                          {
                              if (auto* item = handle->get())
                                  item->refresh();
                          });
}

void PresetTreeViewItem::showRenameFolderDialog()
{
    const auto folder = getFolder();
    if (folder == juce::File())
        return;

    // The validator and the callback both get this path, so the name that was checked and the
    // target of the rename are built from the same parent.
    const auto parentPath = folder.getParentDirectory().getFullPathName();
    auto* dialog =
        new GenericNameDialog(label, std::make_unique<RenameFolderNameValidator>(label, parentPath), "Name:");
    showNameDialog(*this, "Rename Folder", dialog,
                   std::make_shared<RenameFolderDialogClosedCallback>(*dialog, parentPath, folder, *this));
}

void PresetTreeViewItem::askDeleteFolder()
{
    // Nothing is deleted here; DeleteFolderCallback does the work once the answer is in.
    showYesNoAlert(questionIcon, "Would you like to delete this folder and all of its contents?",
                   new DeleteFolderCallback(*this), getOwnerView());
}

void PresetTreeViewItem::showDirectory()
{
    const auto folder = getFolder();
    if (folder != juce::File() && folder.isDirectory())
        library::revealInFileManager(folder);
}

void PresetTreeViewItem::showNewCategoryDialog()
{
    // The validator works on a copy of the categories as they are now, while the callback reads
    // the settings afresh when the dialog closes.
    auto* dialog = new GenericNameDialog(
        {}, std::make_unique<NewGroupNameValidator>(settings::getPresetCategories(manager.getSettings())),
        "Name:");
    showNameDialog(
        *this, "New Category Name", dialog,
        std::make_shared<NewPresetCategoryDialogClosedCallback>(*this, *dialog, manager.getSettings()));
}

void PresetTreeViewItem::showRenameCategoryDialog()
{
    // The label is used three times: as the dialog's starting text, as the old name the validator
    // lets through, and as the entry the callback looks for in the list. The callback keeps its
    // own copy, so it does not need the item for that.
    auto* dialog = new GenericNameDialog(label,
                                         std::make_unique<RenameGroupNameValidator>(
                                             label, settings::getPresetCategories(manager.getSettings())),
                                         "Name:");
    showNameDialog(
        *this, "Rename Category", dialog,
        std::make_shared<RenameCategoryDialogClosedCallback>(*this, *dialog, label, manager.getSettings()));
}

void PresetTreeViewItem::askDeleteCategory()
{
    // As with folders, the question only hands over to a callback, which takes the category out of
    // the settings and then out of the tree.
    showYesNoAlert(questionIcon, "Would you like to delete this category?", new CategoryDeleteCallback(*this),
                   getOwnerView());
}
