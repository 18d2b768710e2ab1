#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class EditorBase;
class PartsetDescriptor;
class PartsetRegistry;
class PresetService;
namespace filesystem
{
class FileSystem;
}

/**
    The small pop-up in which the user picks a partial preset ("partset") of
    one kind: the factory partsets of the kind that the user has not deleted,
    then the kind's partset files in the library, by name. Selecting one
    applies it to the document at once (as one undoable step, through the
    preset service); OK, Cancel, a double click and Escape close the hover box
    it is shown in. Message thread.
*/
class PartsetBrowserComponent : public juce::Component, private juce::ListBoxModel
{
public:
    /** Nothing is owned but the copy of the deleted list and a share of the factory partsets (which may be
        null); the rest must outlive the browser. A null loader lists without loading. */
    PartsetBrowserComponent(const PartsetDescriptor& descriptor, juce::StringArray deletedFactoryPartsets,
                            std::shared_ptr<const juce::XmlElement> factoryPartsets, int partsetId,
                            PresetService* loader, PartsetRegistry& registry,
                            const filesystem::FileSystem& fileSystem, EditorBase& editor);
    ~PartsetBrowserComponent() override;

    /** The names listed, in order. */
    juce::StringArray getListedNames() const;
    /** The tagged path of each listed partset ("[FPrt]/n", "[Part]/kind/file.xml"), in order. */
    juce::StringArray getListedPaths() const;
    const PartsetDescriptor& getDescriptor() const noexcept { return descriptor; }
    juce::StringArray getDeletedFactoryPartsets() const { return deletedFactoryPartsets; }

    /** Selects a listed row, which applies that partset; for the keyboard and for tests. */
    void selectRow(int row);

    void paint(juce::Graphics&) override;
    void resized() override;
    bool keyPressed(const juce::KeyPress&) override;

private:
    struct Entry
    {
        juce::String name;
        juce::String path;
    };

    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics&, int width, int height, bool selected) override;
    void selectedRowsChanged(int lastRowSelected) override;
    void listBoxItemDoubleClicked(int row, const juce::MouseEvent&) override;
    void returnKeyPressed(int lastRowSelected) override;

    void listPartsets();
    void closeHoverBox();

    const PartsetDescriptor& descriptor;
    juce::StringArray deletedFactoryPartsets;
    std::shared_ptr<const juce::XmlElement> factoryPartsets;
    const int partsetId;
    PresetService* loader;
    PartsetRegistry& registry;
    const filesystem::FileSystem& fileSystem;
    EditorBase& editor;

    std::vector<Entry> entries;
    std::unique_ptr<juce::ListBox> list;
    juce::TextButton okButton{"OK"}, cancelButton{"Cancel"};

    JUCE_DECLARE_NON_COPYABLE(PartsetBrowserComponent)
};
