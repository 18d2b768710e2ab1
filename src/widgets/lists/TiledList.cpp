/*
 * Lays a model's items out as a grid inside a viewport and turns pointer and keyboard input into a
 * selection. Pointer events arrive at the content component, which hands them to the list;
 * navigation keys pass from the viewport up to keyPressed. Both routes end in the same selection
 * methods, which change the selected set and the current index, repaint the tiles concerned and
 * broadcast through the selection member, and broadcasterChanged relays that to the listeners. Hit
 * testing, painting and navigation rely on the columns, rows and tile width of the last layout, so
 * a model has to broadcast when its items change.
 */
#include "widgets/lists/TiledList.h"

#include "foundation/settings/Shortcuts.h"
#include "widgets/buttons/MouseSourceFilter.h"

#include <algorithm>

namespace
{
// In pixels, and still a click at exactly this distance: a drag starts from 5 on.
constexpr int dragThreshold = 4;
} // namespace

juce::var TiledList::Model::getDragSourceDescription(const std::set<int>&)
{
    return {};
}

juce::Image TiledList::Model::createDragImage(const std::set<int>&)
{
    // For a null image JUCE's startDragging uses a snapshot of the source component, here the
    // list.
    return {};
}

/** The tiles' surface inside the viewport: it paints the visible tiles and takes the pointer. */
class TiledList::Content : public juce::Component
{
public:
    explicit Content(TiledList& owner) : list(owner) { mouseFilter.reset(); }

    void paint(juce::Graphics& g) override { list.paintContent(g); }

    void mouseDown(const juce::MouseEvent& e) override
    {
        // The list sees a press, drag or release only when the filter returns true for it; double
        // clicks go to the list unfiltered.
        if (mouseFilter.beginPress(e))
            list.contentPressed(e);
    }

    void mouseDrag(const juce::MouseEvent& e) override
    {
        if (mouseFilter.isTracked(e))
            list.contentDragged(e);
    }

    void mouseUp(const juce::MouseEvent& e) override
    {
        if (mouseFilter.endPress(e))
            list.contentReleased(e);
    }

    void mouseDoubleClick(const juce::MouseEvent& e) override { list.contentDoubleClicked(e); }

private:
    TiledList& list;
    MouseSourceFilter mouseFilter;
};

/** Leaves the plain navigation keys to the list, which walks the tiles with them, unless a button is held. */
class TiledList::CustomViewport : public juce::Viewport
{
public:
    CustomViewport() = default;

    bool keyPressed(const juce::KeyPress& key) override
    {
        // Returning false makes JUCE offer the key to the parent components, and so to
        // TiledList::keyPressed. Handled here, it would scroll the view without moving the
        // selection.
        if (respondsToKey(key) && !juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
            return false;

        return juce::Viewport::keyPressed(key);
    }
};

TiledList::TiledList(Model& modelToShow, keyboard::Shortcuts& shortcutsToUse)
    : model(modelToShow), shortcuts(shortcutsToUse), content(std::make_unique<Content>(*this)),
      viewport(std::make_unique<CustomViewport>())
{
    // Vertical bar only. The third argument keeps vertical scrolling possible while the bar is
    // hidden; sideways there is no scrolling, as the tiles are fitted to the width.
    viewport->setScrollBarsShown(true, false, true, false);
    // False leaves ownership with the list's own pointer, which is why the destructor drops the
    // viewport before the content.
    viewport->setViewedComponent(content.get(), false);
    addAndMakeVisible(*viewport);

    // Gives the first layout before the list listens to anything. It already calls the model's
    // getNumItems, so the model must be fully constructed by then.
    modelChanged();
    model.addListener(this);
    selection.addListener(this);
    juce::Desktop::getInstance().addFocusChangeListener(this);
}

TiledList::~TiledList()
{
    juce::Desktop::getInstance().removeFocusChangeListener(this);
    selection.removeListener(this);
    model.removeListener(this);
    viewport.reset();
    content.reset();
}

juce::Viewport& TiledList::getViewport() noexcept
{
    return *viewport;
}

void TiledList::setBackgroundColour(juce::Colour colour)
{
    if (colour == backgroundColour)
        return;

    backgroundColour = colour;
    repaint();
}

//==============================================================================
void TiledList::layout()
{
    const auto width = viewport->getMaximumVisibleWidth();
    const auto count = std::max(0, model.getNumItems());

    // At least one column, even in a view narrower than a tile, because getRowOf and getColumnOf
    // divide by it. A width of 350 with a minimum of 100 gives 3 columns of 116 pixels and leaves
    // 2 pixels over; 10 items then take (10 + 2) / 3 = 4 rows.
    columns = std::max(1, minimumTileWidth > 0 ? width / minimumTileWidth : 1);
    tileWidth = width / columns;
    rows = (count + columns - 1) / columns;
    // Never smaller than the view, so that a press below the last tile still lands on the content
    // and can clear the selection.
    content->setSize(std::max(columns * tileWidth, width),
                     std::max(rows * tileHeight, viewport->getHeight()));
}

void TiledList::modelChanged()
{
    // Needed even when the item count stays the same: the layout then leaves the content's size
    // alone, and that repaints nothing.
    repaint();

    const auto count = model.getNumItems();
    // Indices from the new count on no longer exist. With {2, 5, 9} selected and 6 items left, 9
    // goes; a current index of 9 becomes -1, while one of 5 stays. Either way there is a single
    // broadcast.
    const auto firstGone = selected.lower_bound(std::max(0, count));
    const auto removed = firstGone != selected.end();
    selected.erase(firstGone, selected.end());

    if (current >= count)
    {
        current = -1;
        selection.broadcast();
    }
    else if (removed)
    {
        selection.broadcast();
    }

    // A scroll bar that comes or goes with the new size changes the width once more.
    const auto width = viewport->getMaximumVisibleWidth();
    layout();

    if (viewport->getMaximumVisibleWidth() != width)
        layout();
}

void TiledList::resized()
{
    viewport->setBounds(getLocalBounds());
    // Does the layout for the new size as well; the viewport must have its bounds first, since the
    // layout reads the width from it.
    modelChanged();
}

void TiledList::paint(juce::Graphics& g)
{
    if (!backgroundColour.isTransparent())
        g.fillAll(backgroundColour);
}

void TiledList::paintContent(juce::Graphics& g)
{
    if (tileWidth <= 0 || tileHeight <= 0)
        return;

    const auto count = model.getNumItems();
    const auto clip = g.getClipBounds();
    // Only the rows and columns under the clip: the cost follows the view, not the item count.
    const auto firstRow = std::max(0, clip.getY() / tileHeight);
    // getBottom is one past the clip's last pixel, hence the - 1: a clip from 0 to 60 over tiles
    // 30 high ends in row 59 / 30 = 1, not in row 2.
    const auto lastRow = std::min(rows - 1, (clip.getBottom() - 1) / tileHeight);
    const auto firstColumn = std::max(0, clip.getX() / tileWidth);
    const auto lastColumn = std::min(columns - 1, (clip.getRight() - 1) / tileWidth);

    for (auto row = firstRow; row <= lastRow; ++row)
        for (auto column = firstColumn; column <= lastColumn; ++column)
        {
            const auto index = getIndexOf(row, column);

            // Past the last item in a partly filled last row; this leaves the column loop only.
            if (index >= count)
                break;

            const auto area = getTileBounds(index);

            if (!area.intersects(clip))
                continue;

            // Restores the clip after each tile. Without it the reduced regions would add up, and
            // the second tile would have nothing left to draw in.
            juce::Graphics::ScopedSaveState state(g);
            g.reduceClipRegion(area);
            model.paintTile(g, index, isSelected(index), area);
        }
}

//==============================================================================
juce::Rectangle<int> TiledList::getTileBounds(int index) const
{
    return {getColumnOf(index) * tileWidth, getRowOf(index) * tileHeight, tileWidth, tileHeight};
}

int TiledList::getIndexAt(int x, int y)
{
    const auto count = model.getNumItems();

    // Catches the leftover pixels at the right edge, and also a tile width or height of 0, for
    // which any point is outside, before the divisions below. Gaps in the last row are caught by
    // the min with the count.
    if (x < 0 || y < 0 || x >= columns * tileWidth || y >= rows * tileHeight)
        return count;

    return std::min(x / tileWidth + columns * (y / tileHeight), count);
}

void TiledList::repaintTile(int index)
{
    content->repaint(getTileBounds(index));
}

void TiledList::scrollToShow(int index)
{
    const auto top = getRowOf(index) * tileHeight;
    const auto viewTop = viewport->getViewPositionY();
    const auto viewHeight = viewport->getViewHeight();

    // Moves the view by the least that shows the whole row: to the top edge for a row above, to
    // the bottom edge for one below, not at all for one already visible.
    if (top < viewTop)
        viewport->setViewPosition(0, top);
    else if (top + tileHeight > viewTop + viewHeight)
        viewport->setViewPosition(0, top + tileHeight - viewHeight);
}

//==============================================================================
int TiledList::getSelected(int i) const
{
    if (i < 0 || i >= (int)selected.size())
        return -1;

    // Walks the set from its start, so fetching every index this way costs quadratic time;
    // getSelection suits a loop better.
    return *std::next(selected.begin(), i);
}

void TiledList::selectionChanged()
{
    selection.broadcast();
}

void TiledList::addToSelection(int index, bool notify)
{
    auto changed = selected.insert(index).second;

    if (changed)
        repaintTile(index);

    // An already selected tile can still become the current one, which counts as a change and is
    // broadcast.
    if (index != current)
    {
        current = index;
        changed = true;
    }

    if (changed && notify)
        selectionChanged();
}

void TiledList::deselect(int index, bool notify)
{
    auto changed = selected.erase(index) > 0;

    if (changed)
        repaintTile(index);

    if (index == current)
    {
        current = -1;
        changed = true;
    }

    if (changed && notify)
        selectionChanged();
}

void TiledList::clearSelection()
{
    // Repaints first, as the indices are lost once the set is cleared. Broadcasting is left to the
    // callers, so that replacing a selection is announced once.
    for (const auto index : selected)
        repaintTile(index);

    selected.clear();
    current = -1;
}

void TiledList::deselectAll(bool notify)
{
    if (selected.empty())
        return;

    clearSelection();

    if (notify)
        selectionChanged();
}

void TiledList::selectOnly(int index)
{
    // Only the repainting is skipped when this tile is already the whole selection; the broadcast
    // below goes out regardless.
    if (!(selected.size() == 1 && *selected.begin() == index && current == index))
    {
        clearSelection();
        selected.insert(index);
        current = index;
        repaintTile(index);
    }

    selectionChanged();
}

// Adds the rectangle of tiles spanned by two corners and removes nothing selected before. With 4
// columns, anchor 1 and index 10 span rows 0 to 2 and columns 1 to 2: tiles 1, 2, 5, 6, 9 and 10.
// A negative anchor means no current tile, and only index is added.
void TiledList::addBlock(int anchor, int index, int newCurrent)
{
    const auto count = model.getNumItems();
    std::set<int> block;

    if (anchor < 0)
    {
        block.insert(index);
    }
    else
    {
        const auto top = std::min(getRowOf(anchor), getRowOf(index));
        const auto bottom = std::max(getRowOf(anchor), getRowOf(index));
        const auto left = std::min(getColumnOf(anchor), getColumnOf(index));
        const auto right = std::max(getColumnOf(anchor), getColumnOf(index));

        for (auto row = top; row <= bottom; ++row)
            for (auto column = left; column <= right; ++column)
                if (const auto i = getIndexOf(row, column); i < count)
                    block.insert(i);
    }

    if (block == selected)
    {
        if (newCurrent != current)
        {
            current = newCurrent;
            selectionChanged();
        }

        return;
    }

    for (const auto i : block)
        if (selected.insert(i).second)
            repaintTile(i);

    current = newCurrent;
    selectionChanged();
}

void TiledList::selectAll()
{
    const auto count = std::max(0, model.getNumItems());
    std::set<int> all;

    for (int i = 0; i < count; ++i)
        all.insert(i);

    // The last tile becomes current, so a following Shift block starts from there.
    const auto last = count > 0 ? count - 1 : -1;

    if (all == selected)
    {
        if (last != current)
        {
            current = last;
            selectionChanged();
        }

        return;
    }

    for (const auto i : all)
        if (selected.insert(i).second)
            repaintTile(i);

    current = last;
    selectionChanged();
}

void TiledList::toggle(int index)
{
    // Removing a tile other than the current one leaves the current index, and with it the anchor
    // of the next Shift block, where it was.
    if (selected.erase(index) > 0)
    {
        if (current == index)
            current = -1;
    }
    else
    {
        selected.insert(index);
        current = index;
    }

    repaintTile(index);
    selectionChanged();
}

void TiledList::selectWithModifiers(int index, const juce::ModifierKeys& modifiers, bool rightClickSelects)
{
    // The order decides: Ctrl wins over Shift, and both win over the right button check. Shift
    // without a current tile falls through to a plain selection. The new tile becomes current, so
    // the next Shift block is anchored there and not at the first tile.
    if (multipleSelection && modifiers.isCtrlDown())
        toggle(index);
    else if (multipleSelection && modifiers.isShiftDown() && current >= 0)
        addBlock(current, index, index);
    else if (!rightClickSelects && modifiers.isRightButtonDown())
        return;
    else
        selectOnly(index);
}

//==============================================================================
void TiledList::contentPressed(const juce::MouseEvent& e)
{
    // Both flags describe one press and are reset here only; the release reads them but leaves
    // them set.
    dragStarted = false;
    selectOnRelease = false;

    const auto index = getIndexAt(e.x, e.y);

    if (index < model.getNumItems())
    {
        // A press on a selected tile waits for the release, so that dragging a multiple selection keeps it.
        if (isSelected(index))
        {
            selectOnRelease = true;
            return;
        }

        selectWithModifiers(index, e.mods, true);
        listeners.call([this, index, &e](Listener& l) { l.tileClicked(*this, index, e); });
    }
    else if (!selected.empty())
    {
        clearSelection();
        selectionChanged();
    }
}

void TiledList::contentDragged(const juce::MouseEvent& e)
{
    if (dragStarted || e.getDistanceFromDragStart() <= dragThreshold || !e.mods.isLeftButtonDown() ||
        selected.empty())
        return;

    // The model gets a copy, so a selection change during the call cannot alter the set it is
    // reading.
    const auto description = model.getDragSourceDescription(std::set<int>(selected));

    // dragStarted stays false here, so the model is asked again on further movement and the
    // release still counts as a click.
    if (description.isVoid() || (description.isString() && description.toString().isEmpty()))
        return;

    if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor(this))
    {
        const auto image = model.createDragImage(std::set<int>(selected));
        const juce::Point<int> imageAtPointer;
        container->startDragging(description, this, juce::ScaledImage(image), false, &imageAtPointer,
                                 &e.source);
    }

    // Set even when no drag container was found: the model is not asked again during this press,
    // and the release leaves the selection alone.
    dragStarted = true;
}

void TiledList::contentReleased(const juce::MouseEvent& e)
{
    if (!selectOnRelease || dragStarted)
        return;

    // Takes the tile that was pressed, not the one under the pointer now: a movement too short for
    // a drag may have crossed into the neighbour.
    const auto at = e.getMouseDownPosition();
    const auto index = getIndexAt(at.x, at.y);

    if (index >= model.getNumItems())
        return;

    // With false, a plain right click on a selected tile keeps a multiple selection, yet listeners
    // still get their tileClicked.
    selectWithModifiers(index, e.mods, false);
    listeners.call([this, index, &e](Listener& l) { l.tileClicked(*this, index, e); });
}

void TiledList::contentDoubleClicked(const juce::MouseEvent& e)
{
    const auto index = getIndexAt(e.x, e.y);

    if (index >= model.getNumItems())
        return;

    // JUCE calls this after the second click's press and release, so an unmodified double click
    // finds its tile selected already and merely broadcasts again.
    selectWithModifiers(index, e.mods, true);
    listeners.call([this, index, &e](Listener& l) { l.tileDoubleClicked(*this, index, e); });
}

//==============================================================================
int TiledList::navigationTarget(const juce::KeyPress& key, int count) const
{
    const auto code = key.getKeyCode();
    const auto last = count - 1;
    // A current index beyond a model that shrank without telling counts as the last tile.
    const auto cur = std::min(current, last);
    const auto page = tileHeight > 0 ? viewport->getViewHeight() / tileHeight : 0;

    const auto byRows = [cur, last, this](int rowsToMove)
    {
        if (cur < 0)
            return rowsToMove <= 0 ? last : 0;

        // Limited to the item range, not to the column: with 10 tiles in 4 columns, down from 7
        // asks for 11 and lands on 9.
        return juce::jlimit(0, last, cur + rowsToMove * columns);
    };

    if (code == juce::KeyPress::leftKey)
        return cur < 0 ? last : std::max(0, cur - 1);
    if (code == juce::KeyPress::rightKey)
        return cur < 0 ? 0 : std::min(last, cur + 1);
    if (code == juce::KeyPress::upKey)
        return byRows(-1);
    if (code == juce::KeyPress::downKey)
        return byRows(1);
    if (code == juce::KeyPress::pageUpKey)
        return byRows(-page);
    if (code == juce::KeyPress::pageDownKey)
        return byRows(page);
    if (code == juce::KeyPress::homeKey)
        return 0;
    if (code == juce::KeyPress::endKey)
        return last;

    return -1;
}

bool TiledList::keyPressed(const juce::KeyPress& key)
{
    const auto count = model.getNumItems();

    if (count > 0)
    {
        // Navigation is tried before the shortcuts and looks at the key code alone, so a binding
        // on one of these keys, even with modifiers, is not reached while there are items.
        const auto target = navigationTarget(key, count);

        if (target >= 0)
        {
            if (multipleSelection && key.getModifiers().isShiftDown())
                addBlock(std::min(current, count - 1), target, target);
            else
                selectOnly(target);

            scrollToShow(target);
            return true;
        }
    }

    if (key.getKeyCode() == juce::KeyPress::returnKey)
    {
        listeners.call([this, &key](Listener& l) { l.returnKeyPressed(*this, key); });
        return true;
    }

    if (shortcuts.matches("edit--delete", key))
    {
        listeners.call([this, &key](Listener& l) { l.deleteKeyPressed(*this, key); });
        return true;
    }

    if (shortcuts.matches("edit--select-all", key))
    {
        selectAll();
        return true;
    }

    return false;
}

//==============================================================================
void TiledList::broadcasterChanged(Broadcaster& source)
{
    if (&source == &model)
        modelChanged();
    else if (&source == &selection)
        listeners.call([this](Listener& l) { l.selectionChanged(*this); });
}

void TiledList::globalFocusChanged(juce::Component*)
{
    // True counts focus on child components too, so a move between the list and its viewport
    // changes nothing. Selected tiles are repainted only when focus enters or leaves the whole
    // list.
    const auto focused = hasKeyboardFocus(true);

    if (focused == hasFocus)
        return;

    hasFocus = focused;

    for (const auto index : selected)
        repaintTile(index);
}
