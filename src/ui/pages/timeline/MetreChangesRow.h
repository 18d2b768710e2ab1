#pragma once

#include "foundation/notification/Broadcaster.h"
#include "ui/pages/timeline/ArrangeFrame.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

class Body;
class VisibleTime;

/**
    What the ruler's tempo and time-signature rows share: one item at every
    change in view, each cut 2 px before the next change's line, hovered under
    the pointer. A left press on an item, or a double click, opens the change's
    dialog for its bar; any other press moves the caret, and the right button
    offers "Add <change>", or "Edit <change>" and "Remove <change>" (never at
    bar 0), for the bar under the pointer.

    A row keeps its own items and says where each one lies, which bar it is
    at and how it is drawn. The body outlives the row. Message thread.
*/
class MetreChangesRow : public juce::Component, private Broadcaster::Listener
{
public:
    /** What the menu's answer needs: the bar and where the press was. */
    struct MenuStruct
    {
        int bar = 0;
        juce::Point<int> position;
    };

    enum MenuItem
    {
        editOrAddItem = 1,
        removeItem = 2
    };

    ~MetreChangesRow() override;

    /** The page's operations, which open the dialogs once the page has made them; the row opens them
        itself until then. */
    void setOperations(ArrangeFrame::Operations* pageOperations) noexcept { operations = pageOperations; }

    /** The hovered item's index, or none. */
    std::optional<size_t> getHovered() const noexcept { return hovered; }
    /** The first item whose area holds the point, or none. */
    std::optional<size_t> itemAt(juce::Point<int> point) const;

    /** The right-button menu for a bar. */
    juce::PopupMenu makeMenu(int bar) const;
    /** Acts on the menu's answer (0: dismissed) and gives back the body's busy count. */
    void menuChosen(int result, MenuStruct menu);

    void paint(juce::Graphics&) override;
    void mouseMove(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;

protected:
    /** The change's name as the menu shows it ("Tempo"); the dialog's centre offset places it on the
        pointer. */
    MetreChangesRow(Body& body, VisibleTime& visibleTime, const juce::String& changeName,
                    int dialogCentreOffset);

    /** Forgets the hovered item and makes the items anew from the visible time. */
    void rebuild();

    Body& body;
    VisibleTime& visibleTime;
    juce::Font font;
    ArrangeFrame::Operations* operations = nullptr;

private:
    virtual void rebuildItems() = 0;
    virtual size_t itemCount() const noexcept = 0;
    virtual int barOf(size_t item) const noexcept = 0;
    /** Where the item reacts to the pointer; its change line is as tall as this. */
    virtual juce::Rectangle<int> areaOf(size_t item) const noexcept = 0;
    /** Draws the item's text in the colour already set. */
    virtual void paintItem(juce::Graphics&, size_t item) const = 0;
    virtual bool hasChangeAt(int bar) const = 0;
    virtual void removeChangeAt(int bar) = 0;
    /** Opens the dialog for the bar with its top-left corner at the point (body coordinates). */
    virtual void showDialog(int bar, juce::Point<int> point) = 0;

    void broadcasterChanged(Broadcaster&) override;
    void setHovered(std::optional<size_t> item);
    void openDialog(int bar, int pressX);

    const juce::String changeName;
    const int dialogCentreOffset;
    std::optional<size_t> hovered;

    JUCE_DECLARE_NON_COPYABLE(MetreChangesRow)
};
