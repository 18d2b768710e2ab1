#pragma once

#include "foundation/files/URLs.h"
#include "ui/browsers/PresetView.h"
#include "ui/browsers/SortedPresets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class PresetManagerComponent;
namespace keyboard
{
class Shortcuts;
}
namespace presetfinder
{
class Presets;
}

/** The table of the list view: repaints its selection when the focus comes or goes (the selection's colour
    shows it) and drags a badge. */
class PresetTableListBox : public juce::TableListBox
{
public:
    PresetTableListBox(SortedPresets& sorted);
    void focusGained(FocusChangeType) override;
    void focusLost(FocusChangeType) override;
    juce::ScaledImage createSnapshotOfRows(const juce::SparseSet<int>& rows, int& x, int& y) override;

private:
    void repaintSelectedRows();
    SortedPresets& sorted;
};

/**
    The found presets as a table of Name, Author and Modified, sorted by a
    click on a column header, with multiple selection and drags onto the
    tree. Its column layout (widths, hidden columns, sort) is kept in
    "PresetBrowserListView" when it goes. Selections survive new batches and
    new sort orders. Message thread (and the finder's thread while it holds
    the message-manager lock).
*/
class ListWrapper : public PresetView, private juce::TableListBoxModel, private Broadcaster::Listener
{
public:
    enum ColumnId
    {
        nameColumn = 1,
        authorColumn = 2,
        modifiedColumn = 3
    };
    static constexpr int rowHeight = 22;
    /** Narrower, the Modified column shows the date only. */
    static constexpr int compactDateWidth = 116;

    ListWrapper(presetfinder::Presets& presets, URLs& favourites, juce::PropertySet* settings);
    /** Writes the column layout to "PresetBrowserListView" when there are settings. */
    ~ListWrapper() override;

    PresetTableListBox& getTable() noexcept { return *table; }
    const SortedPresets& getSortedPresets() const noexcept { return sortedPresets; }
    /** The text the Modified cell shows for a preset at a column width. */
    static juce::String getModifiedText(const presetfinder::PresetEntry& preset, int width);

    int getNumSelected() const override;
    const PresetDescriptor& getSelectedPreset(int i) const override;
    void deselectAll() override;
    void selectPresets(const std::vector<juce::String>& paths) override;
    void repaintPreset(const PresetDescriptor& preset) override;
    void scrollToPreset(int foundIndex) override;

    void resized() override;

private:
    void broadcasterChanged(Broadcaster&) override;
    int getNumRows() override;
    void paintRowBackground(juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell(juce::Graphics&, int row, int column, int width, int height, bool selected) override;
    void selectedRowsChanged(int lastRow) override;
    void sortOrderChanged(int column, bool forwards) override;
    juce::var getDragSourceDescription(const juce::SparseSet<int>& rows) override;
    void cellClicked(int row, int column, const juce::MouseEvent&) override;
    void cellDoubleClicked(int row, int column, const juce::MouseEvent&) override;
    void returnKeyPressed(int lastRow) override;
    void deleteKeyPressed(int lastRow) override;

    SortedPresets sortedPresets;
    URLs& favourites;
    juce::Font font;
    std::unique_ptr<juce::Drawable> presetIcon, favouriteIcon;
    std::unique_ptr<PresetTableListBox> table;
    juce::PropertySet* settings;

    JUCE_DECLARE_NON_COPYABLE(ListWrapper)
};

/** The list view over the found presets; the key bindings and the manager are not needed by it. */
std::unique_ptr<PresetView> makeListView(presetfinder::Presets& presets, URLs& favourites,
                                         keyboard::Shortcuts&, PresetManagerComponent&,
                                         juce::PropertySet* settings);
