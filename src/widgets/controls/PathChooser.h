#pragma once

#include "widgets/buttons/PushButton.h"
#include "widgets/lookandfeel/ListBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace keyboard
{
class Shortcuts;
}

namespace components
{

/**
    Edits an ordered list of folders (the plug-in folders of the options): a
    list with add and remove buttons under it, a folder chooser behind the add
    button, removal by Delete or Backspace, select-all by its key binding,
    and folders dropped from the desktop. After every change the list is
    cleaned: a folder equal to or inside another listed folder goes (of two
    equal ones the later), and so does every folder that does not exist.

    The owner fills it with setPaths and reads the result with getPaths.
    Message thread only.
*/
class PathChooser : public juce::Component,
                    public juce::ListBoxModel,
                    public mivo::PushButton::Listener,
                    public juce::FileDragAndDropTarget
{
public:
    /** Asks the user for a folder: the native dialog, or a stand-in in tests. */
    class FolderChooser
    {
    public:
        virtual ~FolderChooser() = default;
        /** Calls picked with the chosen folder later or at once, or never when the user cancels. */
        virtual void chooseFolder(const juce::String& title, const juce::File& start,
                                  std::function<void(const juce::File&)> picked) = 0;
    };

    /** Takes the buttons and the icon (which may be null); borrows the key bindings. Null chooser: the native
     * one. */
    PathChooser(std::unique_ptr<mivo::PushButton> addButton, std::unique_ptr<mivo::PushButton> removeButton,
                std::unique_ptr<juce::Drawable> folderIcon, keyboard::Shortcuts& shortcuts,
                std::unique_ptr<FolderChooser> chooser = nullptr);
    ~PathChooser() override;

    /** Replaces the list, then cleans it. */
    void setPaths(const juce::FileSearchPath& paths);
    juce::FileSearchPath getPaths() const { return paths; }

    /** Opens the chooser titled "Pick plug-in folder" at the folder last chosen by any chooser. */
    void addFolder();
    /** Removes the selected rows. */
    void removeSelected();

    juce::ListBox& getListBox() noexcept { return listBox; }
    mivo::PushButton& getAddButton() noexcept { return *addButton; }
    mivo::PushButton& getRemoveButton() noexcept { return *removeButton; }

    void resized() override;
    bool keyPressed(const juce::KeyPress& key) override;

    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics&, int width, int height, bool selected) override;
    void deleteKeyPressed(int lastRowSelected) override;

    void pushButtonClicked(mivo::PushButton* button) override;

    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void fileDragEnter(const juce::StringArray& files, int x, int y) override;
    void fileDragExit(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;

private:
    void clean();
    void addIfNew(const juce::File& folder);

    keyboard::Shortcuts& shortcuts;
    juce::FileSearchPath paths;
    ryn::ListBox listBox{{}, this};
    std::unique_ptr<mivo::PushButton> addButton;
    std::unique_ptr<mivo::PushButton> removeButton;
    std::unique_ptr<juce::Drawable> folderIcon;
    std::unique_ptr<FolderChooser> folderChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PathChooser)
};

} // namespace components
