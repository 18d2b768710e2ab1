#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class EditorBase;
class PartsetDescriptor;
class PartsetRegistry;
class PresetService;
class TitleContainerComp;
namespace filesystem
{
class FileSystem;
}

/**
    The small pop-up in which the user picks a partial preset ("partset") of
    one kind: a tree whose root carries the kind's title and whose leaves are
    the factory partsets of the kind that the user has not deleted, then the
    kind's partset files in the library, by name. Selecting a leaf applies it
    to the document at once (as one undoable step, through the preset
    service); OK, Cancel, a double click, Return and Escape close the hover
    box it is shown in. Leaves can be deleted (user files to the trash,
    factory partsets hidden) and the factory partsets restored.

    The factory partsets it hides go back to the partset registry when the
    browser goes, however it closes, so that they stay hidden. Message thread.
*/
class PartsetBrowserComponent : public juce::Component, private juce::Button::Listener
{
public:
    /** Nothing is owned but the copy of the deleted list and a share of the factory partsets (which may be
        null); the rest must outlive the browser. A null loader lists without loading. */
    PartsetBrowserComponent(const PartsetDescriptor& descriptor, juce::StringArray deletedFactoryPartsets,
                            std::shared_ptr<const juce::XmlElement> factoryPartsets, int partsetId,
                            PresetService* loader, PartsetRegistry& registry,
                            const filesystem::FileSystem& fileSystem, EditorBase& editor);
    /** Hands the deleted factory partsets to the registry. */
    ~PartsetBrowserComponent() override;

    /** The names of the leaves, in order. */
    juce::StringArray getListedNames() const;
    /** The tagged path of each leaf ("[FPrt]/n", "[Part]/kind/file.xml"), in order. */
    juce::StringArray getListedPaths() const;
    const PartsetDescriptor& getDescriptor() const noexcept { return descriptor; }
    juce::StringArray getDeletedFactoryPartsets() const { return deletedFactoryPartsets; }
    juce::TreeView& getTreeView() noexcept;

    /** Selects the leaf at that index alone, which applies its partset. */
    void selectRow(int leaf);

    /** Asks whether to delete the selected partsets, when the first selected item is a leaf. */
    void askToDeleteSelection();
    /** What Yes to that question does: user files to the trash, factory partsets hidden, the tree listed
     * anew. */
    void deleteSelection();
    /** Lists every factory partset again. */
    void restoreFactoryPartsets();
    /** The folder of the kind's partset files, in the desktop's file manager (no shell in between). */
    void showDirectory();
    /** Closes the hover box the browser is shown in, if any. */
    void closeHoverBox();

    void applyPartset(const juce::String& path);
    void relist();
    juce::File getUserFolder() const;
    const juce::Drawable* getIcon(int index) const;
    std::shared_ptr<const juce::XmlElement> getFactoryPartsets() const { return factoryPartsets; }
    bool isDeletedFactoryPartset(const juce::String& path) const;

    void paint(juce::Graphics&) override;
    void resized() override;
    bool keyPressed(const juce::KeyPress&) override;
    void inputAttemptWhenModal() override {}

private:
    class PartsetTreeView;
    class RootPartsetTreeViewItem;

    void buttonClicked(juce::Button*) override;

    juce::DropShadower shadower{juce::DropShadow(juce::Colour(0x90000000), 4, {0, 0})};
    const PartsetDescriptor& descriptor;
    juce::StringArray deletedFactoryPartsets;
    std::shared_ptr<const juce::XmlElement> factoryPartsets;
    const int partsetId;
    PresetService* loader;
    PartsetRegistry& registry;
    const filesystem::FileSystem& fileSystem;
    EditorBase& editor;

    std::unique_ptr<RootPartsetTreeViewItem> root;
    std::unique_ptr<TitleContainerComp> titleContainer;
    PartsetTreeView* treeView = nullptr;
    juce::TextButton okButton{"OK"}, cancelButton{"Cancel"};
    std::unique_ptr<juce::Drawable> icons[4];

    JUCE_DECLARE_NON_COPYABLE(PartsetBrowserComponent)
};
