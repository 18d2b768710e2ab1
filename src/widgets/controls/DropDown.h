#pragma once

#include "foundation/notification/Broadcaster.h"
#include "foundation/notification/ListenerList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <vector>

/**
    The program's combo box: a closed box showing the selected item's text
    and a popup list that opens on a left click or the Up, Down or Return key.
    Items form a tree of plain items, sub-menus and separators; the drop-down
    remembers the selected id, not a position, so owners may rebuild the items
    and keep the selection (an id that vanished shows "None").

    The popup is asynchronous: it holds its own copy of the result map and a
    safe reference, so the drop-down may be rebuilt or deleted while it is
    open. The closed box's look belongs to subclasses, which paint through
    drawSelectedText and shouldDrawFocus. Message thread.
*/
class DropDown : public juce::Component, public juce::SettableTooltipClient
{
public:
    /** The selected id that matches no item. */
    static constexpr int noSelection = -999999;

    struct Item
    {
        enum Kind
        {
            plain = 0,
            subMenuKind = 1,
            separatorKind = 2
        };

        int kind = plain;
        int id = 0;
        juce::String text;
        /** Shown at the right of the popup entry. */
        juce::String rightText;
        /** Shown in the closed box instead of the text when not empty. */
        juce::String shortText;
        std::vector<Item> subItems;
        bool enabled = true;

        static Item item(int id, juce::String text, juce::String rightText = {});
        /** Append the entries to its subItems. */
        static Item subMenu(juce::String text);
        static Item separator();
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void dropDownChanged(DropDown*, int selectedId) = 0;
    };

    /** Called just before the popup is built, so that the owner can refresh the items. */
    class Callback
    {
    public:
        virtual ~Callback() = default;
        virtual void dropDownAboutToShow(DropDown*) = 0;
    };

    /** A popup as it will be shown, and the item id of each result id. */
    struct Popup
    {
        juce::PopupMenu menu;
        std::map<int, int> itemIds;
    };

    DropDown();
    ~DropDown() override;

    /** Stores a copy and repaints; the selected id stays and nobody is told. */
    void setItems(std::vector<Item> items);
    const std::vector<Item>& getItems() const noexcept { return items; }

    /** Stores the id whatever it is, repaints and, when asked, tells every listener (even for the same id).
     */
    void setSelectedId(int id, bool notify);
    int getSelectedId() const noexcept { return selectedId; }

    /** The selected item's short text, else its text; "None" when no item has the id. */
    juce::String getSelectedText() const;

    /** When no item has the selected id, selects the first plain item (enabled or not); nothing without one.
     */
    void selectFirstIfInvalid(bool notify);

    /** Some item of the tree is a plain item. */
    bool hasSelectableItems() const;

    void setCallback(Callback* callbackToUse) noexcept { callback = callbackToUse; }

    void addListener(Listener* listener) { listeners.add(listener); }
    void removeListener(Listener* listener) { listeners.remove(listener); }

    void setFont(juce::Font font);
    void setLeftMargin(int margin);
    void setRightMargin(int margin);
    juce::Font getFont() const { return font; }
    int getLeftMargin() const noexcept { return leftMargin; }
    int getRightMargin() const noexcept { return rightMargin; }

    /** Colour 0, the text colour, is the only one: another index throws std::out_of_range. */
    void setColour(int index, juce::Colour colour);
    juce::Colour getColour(int index) const;
    /** Broadcasts every change of the text colour. */
    Broadcaster& getColourBroadcaster() noexcept { return colourBroadcaster; }

    /** The popup the items make now: result ids from 1 in popup order, depth first. */
    Popup makePopup() const;

    /** Opens the popup over the box unless disabled. */
    void showPopup();

    void mouseDown(const juce::MouseEvent&) override;
    bool keyPressed(const juce::KeyPress&) override;
    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void focusGained(FocusChangeType) override;
    void focusLost(FocusChangeType) override;

protected:
    /** The selected text in colour 0 (half alpha when disabled), left-aligned between the margins. */
    void drawSelectedText(juce::Graphics&, juce::Rectangle<int> area) const;

    /** The focus came by Tab, the drop-down is enabled and it (or a child) has the keyboard focus. */
    bool shouldDrawFocus() const;

private:
    static void popupFinished(int result, DropDown* dropDown, std::map<int, int> itemIds);
    void rebuildSelectable();
    const Item* findSelectable(int id) const;

    juce::Colour textColour{0xffe0e0e0};
    Broadcaster colourBroadcaster;
    ListenerList<Listener> listeners;
    juce::Font font;
    int leftMargin = 0;
    int rightMargin = 0;
    Callback* callback = nullptr;
    juce::String noSelectionText{"None"};
    std::vector<Item> items;
    std::vector<Item> selectable;
    int selectedId = noSelection;
    bool showFocus = false;
    std::unique_ptr<juce::Component> anchor;

    JUCE_DECLARE_NON_COPYABLE(DropDown)
};
