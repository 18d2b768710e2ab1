/*
 * Draws the console's entries as list rows and leads from a row back to the module that printed
 * it. The pane keeps no copy of the entries: painting, copying and searching look each row up by
 * index when needed, and a row that no longer has an entry is passed over. A broadcast from the
 * entries refreshes the list, and one from the shortcuts renews the tooltips. Double click, return
 * key, shortcut and menu all end in findSource, which turns the line's source serial into an
 * operator and shows it in the graph.
 */
#include "ui/window/DetailsFrame.h"

#include "core/document/UiState.h"
#include "foundation/logging/ConsoleEntries.h"
#include "foundation/resources/FontHolder.h"
#include "foundation/settings/Shortcuts.h"
#include "foundation/undo/ActionHandler.h"
#include "patch/Patch.h"
#include "patch/operators/Operator.h"
#include "patch/operators/OperatorSelection.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/gfx/TextBadges.h"
#include "widgets/lookandfeel/StyleColours.h"
#include "widgets/lookandfeel/Theme.h"
#include "widgets/properties/EditorBase.h"

namespace
{
// These colours are fixed, whereas the focused selection's text and the pane's background are
// looked up by number in the style and the theme.
const juce::Colour listBackground{0xffc8c8c8};
const juce::Colour focusedSelection{0xff2a87ba};
const juce::Colour unfocusedSelection{0xffababab};
const juce::Colour oddRow{0xffbdbdbd};
const juce::Colour plainText{0xff242424};
const juce::Colour badgeText{0xffe0e0e0};
const juce::Colour badgeBackground{0xff008000};
constexpr StyleColour focusedSelectionText = 9;
constexpr int paneThemeColour = 2;
constexpr int rowHeight = 22;
} // namespace

DetailsFrame::DetailsFrame(EditorBase& editorToUse, ui::UiState& state, Services servicesToUse)
    : editor(editorToUse), uiState(state), services(std::move(servicesToUse)),
      clearLinesButton(component::makeSvgPushButton("plugin/clean.svg")),
      clearErrorsButton(component::makeSvgPushButton("plugin/clear-errors.svg")),
      list(std::make_unique<ryn::ListBox>("Console", this))
{
    // An opaque component must cover its whole area, which paint does by filling it.
    setOpaque(true);
    addAndMakeVisible(*clearLinesButton);
    addAndMakeVisible(*clearErrorsButton);

    list->setMultipleSelectionEnabled(true);
    list->setColour(juce::ListBox::backgroundColourId, listBackground);
    list->setRowHeight(rowHeight);
    addAndMakeVisible(*list);

    clearLinesButton->addListener(this);
    clearErrorsButton->addListener(this);
    services.entries.addListener(this);
    updateTooltips();
    editor.getShortcuts().addListener(this);
}

DetailsFrame::~DetailsFrame()
{
    editor.getShortcuts().removeListener(this);
    clearLinesButton->removeListener(this);
    clearErrorsButton->removeListener(this);
    services.entries.removeListener(this);
    // The list holds this pane as its model, so it goes first, while the pane can still answer it.
    list.reset();
}

// The tooltips contain the current key descriptions, so this runs again whenever the shortcuts
// broadcast a change.
void DetailsFrame::updateTooltips()
{
    auto& shortcuts = editor.getShortcuts();
    clearLinesButton->setTooltip(
        keyboard::appendKeyDescription("Clear the console", shortcuts, "debugger--clear-console"));
    clearErrorsButton->setTooltip(
        keyboard::appendKeyDescription("Clear module errors", shortcuts, "debugger--clear-module-errors"));
}

int DetailsFrame::getNumRows()
{
    return services.entries.getNumEntries();
}

void DetailsFrame::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected)
{
    const auto* entry = services.entries.getEntry(row);
    if (entry == nullptr)
        return;

    // Passing true also counts focus held by a child of the list, not just by the list itself.
    const bool focused = list->hasKeyboardFocus(true);
    if (selected)
    {
        g.setColour(focused ? focusedSelection : unfocusedSelection);
        g.fillRect(0, 0, width, height);
    }
    else if (row % 2 == 1)
    {
        g.setColour(oddRow);
        g.fillRect(0, 0, width, height);
    }

    int x = 4;
    // A line printed once has no badge and its text starts at x 4.
    if (entry->count >= 2)
    {
        PillLabel badge;
        badge.setText("x " + juce::String(entry->count));
        badge.setTextColour(badgeText);
        badge.setBackgroundColour(badgeBackground);
        // Centres the badge vertically: one 16 pixels high in a row of 22 gets y 3.
        const int y = (int)((height - badge.getHeight()) * 0.5f);
        badge.draw(g, 4, (float)y);
        // Leaves 4 pixels on both sides of the badge: one 20 pixels wide moves the text to x 28.
        x = (int)(badge.getWidth() + 4.0f) + 4;
    }

    g.setColour(selected && focused ? getStyleColour(focusedSelectionText) : plainText);

    auto nameFont = FontHolder::getInstance()->getBoldFont().withHeight(fontSizeForStep(1));
    // The name and the text share this baseline, taken from the bold font, so they line up
    // although their fonts differ. With a row of 22, a font height of 15 and an ascent of 12, it
    // is 3 + 12 = 15.
    const int baseline = (int)((height - nameFont.getHeight()) * 0.5f) + (int)nameFont.getAscent();

    const auto prefix = juce::String::fromUTF8(entry->sourceName.c_str()) + ": ";
    if (x < width)
    {
        g.setFont(nameFont);
        g.drawSingleLineText(prefix, x, baseline);
        x += juce::roundToInt(nameFont.getStringWidthFloat(prefix));
    }

    if (!entry->text.empty() && x < width)
    {
        g.setFont(FontHolder::getInstance()->getRegularFont());
        g.drawSingleLineText(juce::String::fromUTF8(entry->text.c_str()), x, baseline);
    }
}

// A missing row and a line without a source both give 0, which findSource and createMenu treat as
// nothing to find.
int DetailsFrame::sourceOfRow(int row) const
{
    const auto* entry = services.entries.getEntry(row);
    return entry != nullptr ? entry->sourceId : 0;
}

juce::PopupMenu DetailsFrame::createMenu(int row)
{
    auto& shortcuts = editor.getShortcuts();
    juce::PopupMenu menu;
    if (sourceOfRow(row) > 0)
        keyboard::addMenuItem(menu, findSourceItem, "Find Source",
                              shortcuts.getKeyDescription("edit--activate"), true, false);
    keyboard::addMenuItem(menu, copyItem, "Copy", shortcuts.getKeyDescription("edit--copy"), true, false);
    return menu;
}

void DetailsFrame::listBoxItemClicked(int row, const juce::MouseEvent& event)
{
    if (!event.mods.isRightButtonDown())
        return;

    // The line's source is taken now: by the time an item is chosen the console may have moved on.
    const int sourceId = sourceOfRow(row);
    createMenu(row).showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this).withMousePosition(),
                                  juce::ModalCallbackFunction::forComponent(menuItemChosen, this, sourceId));
}

// Copy takes the selection as it is when the item is chosen, whereas Find Source uses the serial
// saved at the click. A dismissed menu gives 0 and matches neither item.
void DetailsFrame::menuItemChosen(int result, DetailsFrame* frame, int sourceId)
{
    if (frame == nullptr)
        return;
    if (result == copyItem)
        frame->copySelectedLines();
    else if (result == findSourceItem)
        frame->findSource(sourceId);
}

void DetailsFrame::listBoxItemDoubleClicked(int row, const juce::MouseEvent&)
{
    findSource(sourceOfRow(row));
}

void DetailsFrame::returnKeyPressed(int lastRowSelected)
{
    if (lastRowSelected != -1)
        findSource(sourceOfRow(lastRowSelected));
}

void DetailsFrame::resized()
{
    clearLinesButton->setBounds(4, 4, 22, 22);
    clearErrorsButton->setBounds(3, 28, 22, 22);
    // A pane narrower than the button strip gives the list no width rather than a negative one: at
    // 20 pixels, 20 - 28 is raised to 0.
    list->setBounds(28, 0, juce::jmax(0, getWidth() - 28), getHeight());
}

void DetailsFrame::paint(juce::Graphics& g)
{
    g.fillAll(Theme::getInstance()->getColour(paneThemeColour));
}

// A matching shortcut is consumed even when no row is selected; other keys return false and pass
// on to the parent components.
bool DetailsFrame::keyPressed(const juce::KeyPress& key)
{
    auto& shortcuts = editor.getShortcuts();
    if (shortcuts.matches("edit--copy", key) || shortcuts.matches("edit--cut", key))
    {
        // The console's lines are the processor's record; cutting them copies and leaves them.
        copySelectedLines();
        return true;
    }
    if (shortcuts.matches("edit--activate", key))
    {
        const int row = list->getLastRowSelected();
        if (row != -1)
            findSource(sourceOfRow(row));
        return true;
    }
    return false;
}

void DetailsFrame::broadcasterChanged(Broadcaster& source)
{
    if (&source == &services.entries)
    {
        // The list must learn the new row count before it can scroll to the last row. Any change
        // to the entries brings the newest line into view, even if the user had scrolled up.
        list->updateContent();
        list->scrollToEnsureRowIsOnscreen(services.entries.getNumEntries() - 1);
        // A repeated line may only raise the count of an existing entry; the row count then stays
        // the same, so the rows are repainted explicitly.
        list->repaint();
    }
    else if (&source == &editor.getShortcuts())
    {
        updateTooltips();
    }
}

void DetailsFrame::pushButtonClicked(mivo::PushButton* button)
{
    if (button == clearLinesButton.get())
    {
        // This empties the shared entries, not just the view; the list itself is refreshed in
        // broadcasterChanged.
        services.entries.clear();
    }
    else if (button == clearErrorsButton.get())
    {
        for (auto* op : services.patch.getAllOperators())
            op->clearErrorFlags(1);
    }
}

// Rows are joined from top to bottom, whatever order they were selected in. A source "Osc" with
// the text "ready" gives "Osc: ready\r\n"; the repeat count is left out, so a line with the badge
// "x 5" is copied once.
void DetailsFrame::copySelectedLines()
{
    juce::String text;
    for (int i = 0; i < list->getNumSelectedRows(); ++i)
    {
        const auto* entry = services.entries.getEntry(list->getSelectedRow(i));
        if (entry == nullptr)
            continue;
        if (!entry->sourceName.empty())
            text << juce::String::fromUTF8(entry->sourceName.c_str()) << ": ";
        text << juce::String::fromUTF8(entry->text.c_str()) << "\r\n";
    }
    if (text.isNotEmpty())
        juce::SystemClipboard::copyTextToClipboard(text);
}

void DetailsFrame::findSource(int sourceId)
{
    if (sourceId <= 0)
        return;
    // A line names its module by runtime serial; the graph works with ids.
    auto* op = services.patch.findOperatorBySerial(sourceId);
    // The console can outlast its modules, so the serial may belong to one that has since been
    // removed.
    if (op == nullptr)
        return;

    locateOperatorInGraph(op->getId(), services.patch, services.rackSettings, services.selection,
                          editor.getActionHandler());
    // The graph page is shown before scrolling, since the scroll callback expects it to be
    // visible.
    uiState.showPageBeside(ui::noPage, ui::graphPage);
    // Calling an empty std::function would throw, hence the test.
    if (services.scrollGraphTo)
        services.scrollGraphTo(*op);
}
