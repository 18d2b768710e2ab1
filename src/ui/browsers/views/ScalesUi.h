#pragma once

#include "foundation/notification/Broadcaster.h"
#include "timing/scales/Scale.h"
#include "ui/browsers/views/ScaleComp.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <bitset>
#include <functional>
#include <memory>
#include <vector>

class EditorBase;
class TitleContainerComp;

namespace scale
{
class ScaleFileChooser;
class Scales;
class ToolBar;

/**
    The sidebar's scales window, "Custom" / "Scales": one row per custom
    scale of the document, its name and its twelve degrees. Scales are made
    new in the scale editor (shown in the editor's hover box), edited there,
    duplicated, deleted, exported to and imported from ".scale" files, or
    copied from a built-in scale or from a file of the library folder
    "Scales". The window changes no scale itself: every change is one undo
    step through the editor's action handler, and the rows follow the
    library's broadcasts. Built-in scales are never listed.

    Everything borrowed must outlive the window. Message thread.
*/
class ScalesUi : public juce::Component, public Broadcaster::Listener, public juce::ListBoxModel
{
public:
    struct Services
    {
        EditorBase& editor; // the action handler, the key bindings and the hover box
        ScaleFileChooser& chooser;
        /** The library folder "Scales"; a file that is not a folder when there is none. */
        std::function<juce::File()> scalesFolder;
    };

    /** Add menu ids: "New", "Import", then the library folder's files and the built-in scales. */
    enum AddMenuItem
    {
        newItem = 1000,
        importItem = 1001,
        firstExternalItem = 1002,
        firstBuiltInItem = 60000
    };

    /** Row menu ids. */
    enum ContextMenuItem
    {
        editItem = 1,
        duplicateItem = 2,
        deleteItem = 3,
        exportItem = 4
    };

    /** The scales of the library folder read for one add menu; freed with the menu. */
    struct AddCallbackPacket
    {
        std::vector<std::unique_ptr<Scale>> scales;
    };

    class Contents;

    ScalesUi(Scales& scales, const Services& services);
    ~ScalesUi() override;

    /** Brings the rows in line with the library (see broadcasterChanged). */
    void refresh();

    /** The editor for the custom scale at the row; nothing when there is none. */
    void editScale(int row);
    /** The editor in the hover box, centred on the main component; index -1 for a new scale. */
    void showEditor(int index, const juce::String& name, std::bitset<12> mask);
    void duplicateSelected();
    void deleteSelected();
    void exportScale(int row);
    void importScales();
    /** Appends the scales of the files that give one, as one undo step, and selects them. */
    void importFiles(const juce::Array<juce::File>& files);

    /** The add menu as it opens now; the library folder's scales go into the packet. */
    juce::PopupMenu makeAddMenu(AddCallbackPacket& packet) const;
    void showAddMenu(juce::Component* target);
    void addMenuItemChosen(int result, const std::shared_ptr<AddCallbackPacket>& packet);

    juce::PopupMenu makeContextMenu() const;
    /** Does nothing when the window is gone. */
    static void contextMenuItemChosen(int result, juce::Component::SafePointer<ScalesUi> window, int row);

    juce::ListBox& getList() noexcept;
    Contents& getContents() noexcept { return *contents; }
    ToolBar& getToolBar() noexcept;
    /** The editor shown last, while it exists. */
    ScaleComp* getShownEditor() const noexcept { return shownEditor.getComponent(); }

    /** Column geometry for a row width: the name column's width and each degree column's. */
    static int nameColumnWidth(int rowWidth) noexcept { return rowWidth / 3; }
    static float degreeColumnWidth(int rowWidth) noexcept
    {
        return static_cast<float>(rowWidth - nameColumnWidth(rowWidth)) / 12.0f;
    }

    // Broadcaster::Listener
    void broadcasterChanged(Broadcaster& source) override;

    // juce::ListBoxModel
    int getNumRows() override { return static_cast<int>(rows.size()); }
    void paintListBoxItem(int row, juce::Graphics&, int width, int height, bool selected) override;
    void returnKeyPressed(int lastRowSelected) override;
    void deleteKeyPressed(int lastRowSelected) override;
    void listBoxItemClicked(int row, const juce::MouseEvent&) override;
    void listBoxItemDoubleClicked(int row, const juce::MouseEvent&) override;

    bool keyPressed(const juce::KeyPress&) override;
    void resized() override;

private:
    struct Row
    {
        juce::String name;
        std::bitset<12> mask;
    };

    class ScaleDialogCallback : public ScaleComp::Listener
    {
    public:
        ScaleDialogCallback(ScalesUi& w) : window(w) {}
        void scaleEdited(int index, const juce::String& name, const std::bitset<12>& mask) override;

    private:
        ScalesUi& window;
    };

    void addScale(const juce::String& name, std::bitset<12> mask);
    void selectLastRows(int count);

    Scales& scales;
    Services services;
    juce::Font font;
    std::vector<Row> rows;
    Contents* contents = nullptr;
    std::unique_ptr<TitleContainerComp> titled;
    ScaleDialogCallback callback{*this};
    juce::Component::SafePointer<ScaleComp> shownEditor;

    JUCE_DECLARE_NON_COPYABLE(ScalesUi)
};
} // namespace scale
