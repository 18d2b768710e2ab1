/*
 * Holds a tree of items with one selected id and lets the user choose from it in an asynchronous
 * popup menu. setItems stores the tree and rebuilds a flat list of its plain items, on which
 * lookups by id and the shown text rely. A click or key goes through showPopup and makePopup; the
 * choice comes back later in popupFinished, which translates the menu's result number into an item
 * id and passes it to setSelectedId, where the selection is stored and the listeners are told.
 */
#include "widgets/controls/DropDown.h"

#include "foundation/settings/Shortcuts.h"
#include "widgets/lookandfeel/RYNLookAndFeel.h"

#include <stdexcept>

namespace
{
// Separators are left out and submenus contribute their contents in place, so the list keeps the
// display order.
void collectSelectable(const std::vector<DropDown::Item>& items, std::vector<DropDown::Item>& out)
{
    for (const auto& item : items)
    {
        if (item.kind == DropDown::Item::plain)
            out.push_back(item);
        else if (item.kind == DropDown::Item::subMenuKind)
            collectSelectable(item.subItems, out);
    }
}

// Menu results are numbered separately from item ids, since JUCE reports 0 for a dismissed menu
// and an item's id may be any number. nextResult runs on through all levels: A, a submenu holding
// B, then C get 1, 2 and 3, and itemIds leads back to their ids.
void addEntries(juce::PopupMenu& menu, const std::vector<DropDown::Item>& items, int selectedId,
                int& nextResult, std::map<int, int>& itemIds)
{
    for (const auto& item : items)
    {
        if (item.kind == DropDown::Item::subMenuKind)
        {
            juce::PopupMenu sub;
            addEntries(sub, item.subItems, selectedId, nextResult, itemIds);
            menu.addSubMenu(item.text, sub, true);
        }
        else if (item.kind == DropDown::Item::separatorKind)
        {
            menu.addSeparator();
        }
        else
        {
            juce::PopupMenu::Item entry(item.text);
            entry.itemID = nextResult;
            entry.shortcutKeyDescription = item.rightText;
            entry.isEnabled = item.enabled;
            entry.isTicked = item.id == selectedId;
            menu.addItem(std::move(entry));
            itemIds[nextResult++] = item.id;
        }
    }
}

void checkColourIndex(int index)
{
    if (index != 0)
        throw std::out_of_range("array<>: index out of range");
}
} // namespace

DropDown::Item DropDown::Item::item(int id, juce::String text, juce::String rightText)
{
    Item made;
    made.id = id;
    made.text = std::move(text);
    made.rightText = std::move(rightText);
    return made;
}

DropDown::Item DropDown::Item::subMenu(juce::String text)
{
    Item made;
    made.kind = subMenuKind;
    made.text = std::move(text);
    return made;
}

DropDown::Item DropDown::Item::separator()
{
    Item made;
    made.kind = separatorKind;
    return made;
}

DropDown::DropDown() : font(regularFont()), anchor(std::make_unique<juce::Component>())
{
    setWantsKeyboardFocus(true);
    // Clicks must pass through the anchor, because it covers the whole component once a popup has
    // been shown.
    anchor->setInterceptsMouseClicks(false, false);
    addAndMakeVisible(*anchor);
}

DropDown::~DropDown() = default;

// The selected id stays as it is, even if no new item has it; selectFirstIfInvalid can be called
// afterwards to replace it.
void DropDown::setItems(std::vector<Item> newItems)
{
    items = std::move(newItems);
    rebuildSelectable();
    repaint();
}

void DropDown::rebuildSelectable()
{
    selectable.clear();
    collectSelectable(items, selectable);
}

// The pointer leads into selectable, so it holds only until the items are set again.
const DropDown::Item* DropDown::findSelectable(int id) const
{
    for (const auto& item : selectable)
        if (item.id == id)
            return &item;

    return nullptr;
}

// Accepts an id that no item has, and notifies even if the id is unchanged; popupFinished makes
// that comparison itself.
void DropDown::setSelectedId(int id, bool notify)
{
    selectedId = id;
    repaint();

    if (notify)
        listeners.call([this, id](Listener& l) { l.dropDownChanged(this, id); });
}

juce::String DropDown::getSelectedText() const
{
    if (const auto* item = findSelectable(selectedId))
        return item->shortText.isNotEmpty() ? item->shortText : item->text;

    return noSelectionText;
}

void DropDown::selectFirstIfInvalid(bool notify)
{
    if (findSelectable(selectedId) != nullptr || selectable.empty())
        return;

    setSelectedId(selectable.front().id, notify);
}

bool DropDown::hasSelectableItems() const
{
    return !selectable.empty();
}

void DropDown::setFont(juce::Font newFont)
{
    if (newFont == font)
        return;

    font = newFont;
    repaint();
}

void DropDown::setLeftMargin(int margin)
{
    if (margin == leftMargin)
        return;

    leftMargin = margin;
    repaint();
}

void DropDown::setRightMargin(int margin)
{
    if (margin == rightMargin)
        return;

    rightMargin = margin;
    repaint();
}

void DropDown::setColour(int index, juce::Colour colour)
{
    checkColourIndex(index);

    if (colour == textColour)
        return;

    textColour = colour;
    colourBroadcaster.broadcast();
    repaint();
}

juce::Colour DropDown::getColour(int index) const
{
    checkColourIndex(index);
    return textColour;
}

DropDown::Popup DropDown::makePopup() const
{
    Popup popup;

    if (items.empty())
    {
        // A disabled row. itemIds stays empty, so no result from this menu can change the
        // selection.
        popup.menu.addItem(noSelection, noSelectionText, false, true);
        return popup;
    }

    int nextResult = 1;
    addEntries(popup.menu, items, selectedId, nextResult, popup.itemIds);
    return popup;
}

void DropDown::showPopup()
{
    if (!isEnabled())
        return;

    if (callback != nullptr)
    {
        // The callback may delete this component, after which no member may be touched. It runs
        // before makePopup, so items it sets still reach this menu.
        const SafePointer<DropDown> self(this);
        callback->dropDownAboutToShow(this);

        if (self == nullptr)
            return;
    }

    auto popup = makePopup();
    anchor->setBounds(getLocalBounds());

    // The call returns at once, so the callback carries its own copy of itemIds, which keeps
    // matching this menu even if the items change while it is open. forComponent passes null if
    // the component is gone by then.
    popup.menu.showMenuAsync(
        juce::PopupMenu::Options().withTargetComponent(anchor.get()).withMinimumWidth(anchor->getWidth()),
        juce::ModalCallbackFunction::forComponent(popupFinished, this, popup.itemIds));
}

void DropDown::popupFinished(int result, DropDown* dropDown, std::map<int, int> itemIds)
{
    if (dropDown == nullptr)
        return;

    const auto found = itemIds.find(result);

    // A dismissed menu gives 0, which is not in the map because numbering starts at 1. Choosing
    // the current item again notifies nobody.
    if (found == itemIds.end() || found->second == dropDown->selectedId)
        return;

    dropDown->setSelectedId(found->second, true);
}

void DropDown::mouseDown(const juce::MouseEvent& e)
{
    if (e.mods.isLeftButtonDown())
        showPopup();
}

bool DropDown::keyPressed(const juce::KeyPress& key)
{
    if (!keyboard::isUpKey(key) && !keyboard::isDownKey(key) && !keyboard::isReturnKey(key))
        return false;

    showPopup();
    return true;
}

void DropDown::mouseEnter(const juce::MouseEvent&)
{
    if (isEnabled())
        repaint();
}

void DropDown::mouseExit(const juce::MouseEvent&)
{
    repaint();
}

void DropDown::focusGained(FocusChangeType cause)
{
    // Records only how the focus came; shouldDrawFocus also checks that it is still here, so
    // focusLost need not reset this.
    showFocus = cause == focusChangedByTabKey;
    repaint();
}

void DropDown::focusLost(FocusChangeType)
{
    repaint();
}

bool DropDown::shouldDrawFocus() const
{
    return showFocus && isEnabled() && hasKeyboardFocus(true);
}

void DropDown::drawSelectedText(juce::Graphics& g, juce::Rectangle<int> area) const
{
    // Narrows the margins so that the text width cannot fall below 0: in 10 pixels, margins of 8
    // and 6 become 8 and 2.
    const int left = juce::jmin(leftMargin, area.getWidth());
    const int right = juce::jmin(rightMargin, area.getWidth() - left);

    g.setColour(isEnabled() ? textColour : textColour.withMultipliedAlpha(0.5f));
    g.setFont(font);
    g.drawText(getSelectedText(), area.getX() + left, area.getY(), area.getWidth() - left - right,
               area.getHeight(), juce::Justification::left | juce::Justification::verticallyCentred, false);
}
