/*
 * Shows the found presets as a sortable table. SortedPresets maps between table rows and positions
 * in the found list, and the table draws and selects by row, so an index from outside must pass
 * through that mapping first. User gestures come in through the table model's methods and go on to
 * the PresetView listeners as presets, not rows. When the presets or their order change,
 * broadcasterChanged refreshes the table and moves the selection to the new rows. The column
 * layout is read from the settings on construction and written back on destruction.
 */
#include "ui/browsers/ListWrapper.h"

#include "foundation/resources/FontHolder.h"
#include "foundation/text/NumericHelpers.h"
#include "foundation/text/TimeAndSizeText.h"
#include "library/FindPresets.h"
#include "ui/browsers/PresetBrowserSettings.h"
#include "widgets/gfx/Icons.h"
#include "widgets/lookandfeel/RYNLookAndFeel.h"
#include "widgets/lookandfeel/StyleColours.h"

namespace
{
constexpr const char* layoutKey = "PresetBrowserListView";
// The draggable flag is left out, so the columns can be resized and sorted by but not put in
// another order.
constexpr int headerFlags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable |
                            juce::TableHeaderComponent::sortable |
                            juce::TableHeaderComponent::appearsOnColumnMenu;
} // namespace

PresetTableListBox::PresetTableListBox(SortedPresets& s) : juce::TableListBox({}, nullptr), sorted(s) {}

// The background of a selected row depends on the keyboard focus, so gaining or losing it has to
// redraw these rows.
void PresetTableListBox::repaintSelectedRows()
{
    for (int i = 0; i < getNumSelectedRows(); ++i)
        repaintRow(getSelectedRow(i));
}

void PresetTableListBox::focusGained(FocusChangeType cause)
{
    repaintSelectedRows();
    juce::TableListBox::focusGained(cause);
}

void PresetTableListBox::focusLost(FocusChangeType cause)
{
    repaintSelectedRows();
    juce::TableListBox::focusLost(cause);
}

juce::ScaledImage PresetTableListBox::createSnapshotOfRows(const juce::SparseSet<int>& rows, int& x, int& y)
{
    // A single dragged row passes its preset to the image. For several rows just their number
    // counts, so the vector is filled with blank entries.
    std::vector<presetfinder::PresetEntry> dragged;
    if (rows.size() == 1 && juce::isPositiveAndBelow(rows[0], sorted.size()))
        dragged.push_back(sorted.get(rows[0]));
    else
        dragged.resize((size_t)rows.size());

    // The image is drawn at the display's scale and wrapped with the same factor, which keeps its
    // size on screen while staying sharp. Its corner is placed at the mouse.
    const auto scale = juce::Component::getApproximateScaleFactorForComponent(this);
    const auto mouse = getMouseXYRelative();
    x = mouse.x;
    y = mouse.y;
    return juce::ScaledImage(makePresetDragImage(dragged, scale), scale);
}

//==============================================================================
ListWrapper::ListWrapper(presetfinder::Presets& presets, URLs& favs, juce::PropertySet* s)
    : sortedPresets(presets), favourites(favs), font(FontHolder::getInstance()->getDefaultFont()),
      presetIcon(loadIcon("framework/preset.svg", getStyleColour(14))),
      favouriteIcon(loadIcon("framework/favourite.svg", getStyleColour(16))),
      table(std::make_unique<PresetTableListBox>(sortedPresets)), settings(s)
{
    table->setComponentID("presets");
    auto& header = table->getHeader();
    header.setStretchToFitActive(true);
    // The columns have to exist before a saved layout is restored, because restoring matches them
    // by their ids. The -1 means no maximum width.
    header.addColumn("Name", nameColumn, 300, 64, -1, headerFlags);
    header.addColumn("Author", authorColumn, 100, 72, -1, headerFlags);
    header.addColumn("Modified", modifiedColumn, 120, 80, -1, headerFlags);

    // Checked first: restoreFromString hands the text to JUCE's parser, which trusts it.
    if (auto layout = presetbrowser::readXmlSetting(settings, layoutKey, "TABLELAYOUT"))
        header.restoreFromString(settings->getValue(layoutKey));

    table->setRowHeight(rowHeight);
    table->setMultipleSelectionEnabled(true);
    table->setModel(this);
    addAndMakeVisible(*table);
    sortedPresets.addListener(this);
}

ListWrapper::~ListWrapper()
{
    if (settings != nullptr)
        settings->setValue(layoutKey, table->getHeader().toString());
    sortedPresets.removeListener(this);
    // The table is a member and outlives this destructor's body. Without a model it can't call
    // back into a wrapper that is being destroyed.
    table->setModel(nullptr);
}

std::unique_ptr<PresetView> makeListView(presetfinder::Presets& presets, URLs& favourites,
                                         keyboard::Shortcuts&, PresetManagerComponent&,
                                         juce::PropertySet* settings)
{
    return std::make_unique<ListWrapper>(presets, favourites, settings);
}

void ListWrapper::resized()
{
    table->setBounds(getLocalBounds());
}

//==============================================================================
int ListWrapper::getNumSelected() const
{
    return table->getNumSelectedRows();
}

const PresetView::PresetDescriptor& ListWrapper::getSelectedPreset(int i) const
{
    // The index counts selected rows from top to bottom, not in the order they were clicked, and
    // must be below getNumSelected().
    return sortedPresets.get(table->getSelectedRow(i));
}

void ListWrapper::deselectAll()
{
    table->deselectAllRows();
}

void ListWrapper::selectPresets(const std::vector<juce::String>& paths)
{
    // Paths that aren't in the list are ignored, and an empty vector clears the selection. The
    // rows are set without a notification, so a selection made by code isn't reported as the
    // user's choice.
    juce::SparseSet<int> rows;
    if (!paths.empty())
        for (int row = 0; row < sortedPresets.size(); ++row)
            if (std::find(paths.begin(), paths.end(), sortedPresets.get(row).path) != paths.end())
                rows.addRange({row, row + 1});

    table->setSelectedRows(rows, juce::dontSendNotification);
}

void ListWrapper::repaintPreset(const PresetDescriptor& preset)
{
    // Only rows on screen paint; the others are drawn afresh when they come into view.
    const int first = juce::jmax(0, table->getRowContainingPosition(0, table->getHeaderHeight()));
    // This is -1 when the rows end above the bottom edge. With 12 presets in a table tall enough
    // for 20, the search then runs to row 12, the end of the list.
    const int last = table->getRowContainingPosition(0, table->getHeight() - 1);
    const int end = last < 0 ? sortedPresets.size() : juce::jmin(sortedPresets.size(), last + 1);
    for (int row = first; row < end; ++row)
        if (sortedPresets.get(row).path == preset.path)
        {
            table->repaintRow(row);
            return;
        }
}

void ListWrapper::scrollToPreset(int foundIndex)
{
    // The index is a position in the found list, not a row; sorting can put position 0 anywhere in
    // the table.
    if (const int row = sortedPresets.getRow(foundIndex); row >= 0)
        table->scrollToEnsureRowIsOnscreen(row);
}

//==============================================================================
void ListWrapper::broadcasterChanged(Broadcaster&)
{
    // The selected rows stood for presets before the change; they are selected again wherever they are now.
    // A change that took presets away leaves nothing to carry: the finder started anew, or presets went.
    juce::SparseSet<int> rows;
    if (sortedPresets.keptPositions())
    {
        // Each selected row goes back to its found position under the previous order and from
        // there to its row now. If row 3 showed found position 10 and a new preset sorts in above
        // it, position 10 is now in row 4, which is selected instead.
        const auto selected = table->getSelectedRows();
        for (int r = 0; r < selected.getNumRanges(); ++r)
        {
            const auto range = selected.getRange(r);
            for (int row = range.getStart(); row < range.getEnd(); ++row)
                if (row < sortedPresets.getPreviousSize())
                    if (const int now = sortedPresets.getRow(sortedPresets.getPreviousFoundIndex(row));
                        now >= 0)
                        rows.addRange({now, now + 1});
        }
    }

    // The table must learn the new row count first, since it cuts a selection off at the count it
    // knows.
    table->updateContent();
    table->setSelectedRows(rows, juce::dontSendNotification);
    table->repaint();
}

int ListWrapper::getNumRows()
{
    return sortedPresets.size();
}

void ListWrapper::paintRowBackground(juce::Graphics& g, int, int width, int height, bool selected)
{
    if (selected)
        drawListRowBackground(g, juce::Rectangle<int>(width, height).toFloat(),
                              table->hasKeyboardFocus(true));
}

juce::String ListWrapper::getModifiedText(const presetfinder::PresetEntry& preset, int width)
{
    // A time of zero or less means no known date, so the cell stays blank instead of showing one
    // from around 1970.
    if (preset.modified <= 0)
        return {};
    return formatFileTime(juce::Time(preset.modified), width < compactDateWidth, false);
}

void ListWrapper::paintCell(juce::Graphics& g, int row, int column, int width, int height, bool)
{
    // The table can still ask for an old row after the presets have shrunk, until updateContent
    // has told it the new count.
    if (!juce::isPositiveAndBelow(row, sortedPresets.size()))
        return;

    const auto& preset = sortedPresets.get(row);
    g.setColour(getStyleColour(5));
    g.setFont(font);

    switch (column)
    {
    case nameColumn:
    {
        // The name starts at 26, clear of the icon's box from 4 to 20. At a width of 30 or less
        // there is hardly room for text, so the icon is drawn alone.
        if (width > 30)
            g.drawText(getPresetLabel(preset), 26, 0, width - 26, height, juce::Justification::centredLeft,
                       true);
        // The favourites are looked up at each paint, so after a change there a repaint is enough
        // to switch the icon.
        auto* icon = favourites.contains(preset.path) ? favouriteIcon.get() : presetIcon.get();
        if (icon != nullptr)
            icon->drawWithin(g, fitRectangle(icon->getDrawableBounds(), {4.0f, 3.0f, 16.0f, 16.0f}, 3),
                             juce::RectanglePlacement::stretchToFit, 1.0f);
        break;
    }
    case authorColumn:
        g.drawText(preset.author, 4, 0, width - 4, height, juce::Justification::centredLeft, true);
        break;
    case modifiedColumn:
        g.drawText(getModifiedText(preset, width), 4, 0, width - 4, height, juce::Justification::centredLeft,
                   true);
        break;
    default:
        break;
    }
}

void ListWrapper::selectedRowsChanged(int lastRow)
{
    // Emptying the selection gives -1, which is not passed on, so whoever deselects must clear the
    // details itself. When several rows are selected, the listeners hear just of the last one.
    if (juce::isPositiveAndBelow(lastRow, sortedPresets.size()))
        sendPresetSelected(sortedPresets.get(lastRow));
}

void ListWrapper::sortOrderChanged(int column, bool forwards)
{
    // The refresh the new order broadcasts keeps the selection.
    sortedPresets.setSortOrder(column, forwards);
}

juce::var ListWrapper::getDragSourceDescription(const juce::SparseSet<int>& rows)
{
    std::vector<presetfinder::PresetEntry> dragged;
    for (int r = 0; r < rows.getNumRanges(); ++r)
    {
        const auto range = rows.getRange(r);
        for (int row = range.getStart(); row < range.getEnd(); ++row)
            if (juce::isPositiveAndBelow(row, sortedPresets.size()))
                dragged.push_back(sortedPresets.get(row));
    }

    // A void value tells the table not to start a drag, so rows without a description can't be
    // dragged.
    const auto description = makeDragDescription(dragged);
    return description.isEmpty() ? juce::var() : juce::var(description);
}

void ListWrapper::cellClicked(int row, int, const juce::MouseEvent& event)
{
    // The event goes along because the listener decides by mouse button whether the click means
    // anything.
    if (juce::isPositiveAndBelow(row, sortedPresets.size()))
        sendPresetClicked(sortedPresets.get(row), event);
}

void ListWrapper::cellDoubleClicked(int row, int, const juce::MouseEvent& event)
{
    if (juce::isPositiveAndBelow(row, sortedPresets.size()))
        sendPresetDoubleClicked(sortedPresets.get(row), event);
}

void ListWrapper::returnKeyPressed(int)
{
    // The row is not passed on; the listener asks for the selection, which may hold several
    // presets or none.
    sendReturnKeyPressed();
}

void ListWrapper::deleteKeyPressed(int)
{
    sendDeleteKeyPressed();
}
