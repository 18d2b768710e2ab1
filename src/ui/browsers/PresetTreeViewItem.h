#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PresetManagerComponent;

/**
    One location of the preset library in the preset manager's tree, named
    by a tagged path: the hidden top item, the roots Favourites, Recents,
    Factory, Bank, User and Categories, the user's folders below User and the
    categories below Categories. Children are built anew at every opening,
    so an opened item shows the folders and categories as they are then.
    Selecting an item asks the manager's finder for its presets; a right
    click opens its commands (new, rename, delete and reveal folders, the
    categories, restoring the factory presets). Message thread.
*/
class PresetTreeViewItem : public juce::TreeViewItem
{
public:
    enum class Kind
    {
        top = 0,
        factory = 1,
        bank = 2,
        user = 3,
        userFolder = 4,
        categories = 5,
        category = 6,
        favourites = 7,
        recents = 8
    };

    /** The context menu's result numbers. */
    enum MenuItem
    {
        restoreFactoryPresetsItem = 1,
        newFolderItem = 2,
        renameFolderItem = 3,
        deleteFolderItem = 4,
        showDirectoryItem = 5,
        newCategoryItem = 6,
        renameCategoryItem = 7,
        deleteCategoryItem = 8
    };

    PresetTreeViewItem(const juce::String& label, const juce::String& path, Kind kind,
                       PresetManagerComponent& manager);

    const juce::String& getPath() const noexcept { return path; }
    const juce::String& getLabel() const noexcept { return label; }
    Kind getKind() const noexcept { return kind; }
    PresetManagerComponent& getManager() noexcept { return manager; }

    /** The top item only, before it is first opened: whether the Bank root is added. */
    void setBankVisible(bool visible) noexcept { bankVisible = visible; }
    /** Closes and opens the item again, which rebuilds its children. */
    void refresh();
    /**
        Opens the tree along the parts of a location and selects its last
        part: at depth 0 a child whose path is the part, deeper a child whose
        label is (exactly). Stops where no child matches, selecting nothing.
    */
    void openPath(const juce::StringArray& parts, int depth);

    /** The sub-item with that label (exactly), or null. */
    PresetTreeViewItem* findChildWithLabel(const juce::String& childLabel) const;

    /** The menu's entries for this item's kind: result numbers and texts, separators as 0. */
    juce::PopupMenu makeMenu() const;
    /** Runs a menu result on this item; 0 and numbers not in its menu do nothing. */
    void menuItemChosen(int result);

    /** The folder of a user item inside the library; none for other kinds. */
    juce::File getFolder() const;

    /** Runs what a selection of the item does again (the finder's request, the OK button). */
    void selectionChanged();

    bool mightContainSubItems() override { return mightContain; }
    juce::String getUniqueName() const override { return label; }
    void itemOpennessChanged(bool isNowOpen) override;
    void paintItem(juce::Graphics&, int width, int height) override;
    void itemSelectionChanged(bool isNowSelected) override;
    int getItemHeight() const override { return 22; }
    void itemClicked(const juce::MouseEvent&) override;
    /** Presets dragged from the found presets, onto User or a user folder they are not listed from. */
    bool isInterestedInDragSource(const juce::DragAndDropTarget::SourceDetails&) override;
    /** Moves the dragged presets here (copies them with Shift held, and always those in banks). */
    void itemDropped(const juce::DragAndDropTarget::SourceDetails&, int insertIndex) override;

private:
    void updateMightContainSubItems();
    void addChild(const juce::String& childLabel, const juce::String& childPath, Kind childKind);
    void addRoots();
    void addFolders();
    void addCategories();

    void showNewFolderDialog();
    void showRenameFolderDialog();
    void askDeleteFolder();
    void showDirectory();
    void showNewCategoryDialog();
    void showRenameCategoryDialog();
    void askDeleteCategory();

    PresetManagerComponent& manager;
    const juce::String path;
    const juce::String label;
    const Kind kind;
    bool mightContain = false;
    bool bankVisible = false;
    juce::Font font;
    juce::Drawable* icon = nullptr;

    JUCE_DECLARE_NON_COPYABLE(PresetTreeViewItem)
};

/** Whether the item is in the tree now (it goes when its parent closes); for replies that arrive later. */
bool isItemInTree(const juce::TreeView& tree, const juce::TreeViewItem* item);
