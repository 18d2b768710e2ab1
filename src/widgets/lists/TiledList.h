#pragma once

#include "foundation/notification/Broadcaster.h"
#include "foundation/notification/ListenerList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <set>

namespace keyboard
{
class Shortcuts;
}

/**
    Shows the items of a model as equal tiles in rows, as many columns as fit
    the width (tiles widen to share it), scrolling vertically. The list keeps
    its own selection (a set of indices and a current index) with Ctrl and
    Shift multiple selection, walks the grid by keyboard, answers the
    "edit--delete" and "edit--select-all" bindings, and drags the selection
    out through JUCE's drag and drop. The model paints each tile; the list
    does geometry, selection, input and scrolling, and paints only the tiles
    in the clip, so that its cost does not grow with the item count.

    The selection survives model changes, pruned to the new item count. The
    list never takes the keyboard focus itself: its owner decides.

    Message thread only.
*/
class TiledList : public juce::Component, private Broadcaster::Listener, private juce::FocusChangeListener
{
public:
    /** The items; broadcasts when they change. Not owned by the list. */
    class Model : public Broadcaster
    {
    public:
        virtual int getNumItems() = 0;
        /** area is in the content's coordinates; drawing is clipped to it. */
        virtual void paintTile(juce::Graphics&, int index, bool selected,
                               const juce::Rectangle<int>& area) = 0;
        /** What a drag of the selection carries; void (or an empty string) starts no drag. */
        virtual juce::var getDragSourceDescription(const std::set<int>& selection);
        virtual juce::Image createDragImage(const std::set<int>& selection);
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void tileClicked(TiledList&, int index, const juce::MouseEvent&) {}
        virtual void tileDoubleClicked(TiledList&, int index, const juce::MouseEvent&) {}
        virtual void returnKeyPressed(TiledList&, const juce::KeyPress&) {}
        virtual void deleteKeyPressed(TiledList&, const juce::KeyPress&) {}
        virtual void selectionChanged(TiledList&) {}
    };

    /** Borrows both, which must outlive the list. */
    TiledList(Model& model, keyboard::Shortcuts& shortcuts);
    ~TiledList() override;

    /** The tile size settings take effect at the next layout (a resize or a model change). */
    void setTileHeight(int height) { tileHeight = height; }
    int getTileHeight() const noexcept { return tileHeight; }
    void setMinimumTileWidth(int width) { minimumTileWidth = width; }
    /** The width the last layout gave every tile. */
    int getTileWidth() const noexcept { return tileWidth; }
    int getNumColumns() const noexcept { return columns; }
    int getNumRows() const noexcept { return rows; }
    void setMultipleSelectionEnabled(bool enabled) { multipleSelection = enabled; }
    bool isMultipleSelectionEnabled() const noexcept { return multipleSelection; }
    void setBackgroundColour(juce::Colour colour);
    juce::Colour getBackgroundColour() const noexcept { return backgroundColour; }
    Model& getModel() noexcept { return model; }
    juce::Viewport& getViewport() noexcept;

    //==============================================================================
    /** In the content's coordinates. */
    juce::Rectangle<int> getTileBounds(int index) const;
    int getRowOf(int index) const { return index / columns; }
    int getColumnOf(int index) const { return index % columns; }
    int getIndexOf(int row, int column) const { return column + row * columns; }
    /** The tile at a point of the content; the item count when no tile is there. */
    int getIndexAt(int x, int y);
    void repaintTile(int index);
    /** Scrolls the index's row into view. */
    void scrollToShow(int index);

    //==============================================================================
    bool isSelected(int index) const { return selected.count(index) > 0; }
    int getNumSelected() const noexcept { return (int)selected.size(); }
    /** The i-th selected index in ascending order; -1 when i is out of range. */
    int getSelected(int i) const;
    const std::set<int>& getSelection() const noexcept { return selected; }
    /** -1 when none. */
    int getCurrentIndex() const noexcept { return current; }
    void addToSelection(int index, bool notify);
    void deselect(int index, bool notify);
    void deselectAll(bool notify);
    /** A click's selection: Ctrl toggles, Shift adds a block from the current tile, else this tile alone. */
    void selectWithModifiers(int index, const juce::ModifierKeys& modifiers, bool rightClickSelects);

    void addListener(Listener* listener) { listeners.add(listener); }
    void removeListener(Listener* listener) { listeners.remove(listener); }

    void paint(juce::Graphics&) override;
    void resized() override;
    bool keyPressed(const juce::KeyPress&) override;

private:
    class Content;
    class CustomViewport;

    void broadcasterChanged(Broadcaster& source) override;
    void globalFocusChanged(juce::Component*) override;

    void modelChanged();
    void layout();
    void selectionChanged();
    void selectOnly(int index);
    void addBlock(int anchor, int index, int newCurrent);
    void selectAll();
    void toggle(int index);
    void clearSelection();
    int navigationTarget(const juce::KeyPress& key, int count) const;

    friend class Content;
    void contentPressed(const juce::MouseEvent&);
    void contentDragged(const juce::MouseEvent&);
    void contentReleased(const juce::MouseEvent&);
    void contentDoubleClicked(const juce::MouseEvent&);
    void paintContent(juce::Graphics&);

    Model& model;
    keyboard::Shortcuts& shortcuts;
    bool multipleSelection = false;
    int minimumTileWidth = 100;
    int tileHeight = 30;
    int tileWidth = 0;
    int rows = 0;
    int columns = 1;
    juce::Colour backgroundColour{0x00000000};
    std::unique_ptr<Content> content;
    std::unique_ptr<CustomViewport> viewport;
    /** Broadcasts every change of the selection, which the list relays to its listeners. */
    Broadcaster selection;
    std::set<int> selected;
    int current = -1;
    ListenerList<Listener> listeners;
    bool hasFocus = false;
    bool dragStarted = false;
    bool selectOnRelease = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TiledList)
};
