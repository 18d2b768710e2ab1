/*
 * Runs a scrollable grid of cells that turns keys and calls from outside into focus, selection,
 * scrolling and listener calls. LaunchGrid is a thin shell: its Impl builds an optional bar of
 * headers above a viewport, and lends both the bar and the viewport's contents the same focus,
 * selection and listener objects. Selection changes are broadcast to Impl, which passes them to
 * the listeners, while a scroll of the viewport moves the bar along and is reported as well.
 * Requests such as paste or launch are only announced to the listeners. Cells are named by row and
 * column id, and column -1 stands for a whole row.
 */
#include "ui/pages/launchgrid/LaunchGrid.h"

#include "core/transport/Player.h"
#include "foundation/settings/Shortcuts.h"
#include "mappings/LocalMappings.h"
#include "mappings/sinks/PlaySinkProvider.h"
#include "patch/operators/Operator.h"
#include "ui/pages/launchgrid/Contents.h"
#include "ui/pages/launchgrid/ControllerMappingHelper.h"
#include "ui/pages/launchgrid/GangBar.h"
#include "widgets/lookandfeel/Theme.h"

#include <algorithm>

namespace pattern
{

namespace
{

constexpr int sceneBarHeight = 26;

/** Tells the grid whenever its visible area changes. */
class LGViewport : public juce::Viewport
{
public:
    explicit LGViewport(LaunchGrid::Impl& i) : impl(i) {}
    // The viewport can call this as soon as it is given its contents, so viewportScrolled must
    // cope with an Impl that is still being built.
    void visibleAreaChanged(const juce::Rectangle<int>&) override { impl.viewportScrolled(); }

private:
    LaunchGrid::Impl& impl;
};

} // namespace

//==============================================================================
void SelectedCells::set(const std::set<CellId>& newCells)
{
    // An unchanged set is not broadcast, so callers may set the same selection again without
    // causing notifications.
    if (newCells == cells)
        return;

    cells = newCells;
    broadcast();
}

// With exclusive, the cell ends up as the only one selected. From {A, B}, adding B exclusively
// clears the set, inserts B and broadcasts once; from {B} it changes nothing and stays silent.
void SelectedCells::add(const CellId& cell, bool exclusive)
{
    if (exclusive && !(cells.size() == 1 && *cells.begin() == cell))
        cells.clear();

    if (cells.count(cell) != 0)
        return;

    cells.insert(cell);
    broadcast();
}

void SelectedCells::remove(const CellId& cell)
{
    if (cells.erase(cell) != 0)
        broadcast();
}

//==============================================================================
void FocussedCell::setFocus(const CellId& cell)
{
    if (focus == cell)
        return;

    // The old cell is repainted while focus still names it; after the assignment its area could no
    // longer be looked up.
    if (focus)
        repaintArea(impl, impl.grid, *focus);

    focus = cell;
    repaintArea(impl, impl.grid, cell);
    broadcast();
}

// Broadcasts even when nothing was focussed, so a caller that wants no needless notification
// checks first, as setSelectedCells does.
void FocussedCell::clear()
{
    if (focus)
        repaintArea(impl, impl.grid, *focus);

    focus.reset();
    broadcast();
}

// Finds the cell's area in grid coordinates, then converts it to the target's own, so any
// component that shares a parent hierarchy with the grid can be the target. A cell that has no
// area at present is skipped.
void FocussedCell::repaintArea(LaunchGrid::Impl& impl, juce::Component& target, const CellId& cell)
{
    if (auto area = impl.areaInGrid(cell))
    {
        // One pixel more on each side, to take in what is drawn just outside the cell: an area of
        // 100 x 40 at (10, 20) becomes 102 x 42 at (9, 19).
        const auto enlarged = juce::Rectangle<int>(area->getX() - 1, area->getY() - 1,
                                                   std::max(0, area->getWidth() + 2),
                                                   std::max(0, area->getHeight() + 2));
        target.repaint(target.getLocalArea(&impl.grid, enlarged));
    }
}

//==============================================================================
LaunchGrid::Impl::Impl(LaunchGrid& g, Model& m, ThumbnailProvider thumbnails,
                       Disposer<PatternThumbnail*>& thumbnailDisposer, PerFrame& perFrame,
                       const juce::String& mappingOwner, controller::LocalMappings& lm, bool withSceneBar,
                       bool isTransposed, int fit, keyboard::Shortcuts& s)
    : grid(g), model(m), shortcuts(s), mappings(lm), focussedCell(std::make_unique<FocussedCell>(*this)),
      showSceneBar(withSceneBar), transposed(isTransposed), fitWidth(fit), roundedCells(fit == 1)
{
    // The bar and the contents keep working with the focus object made in the initialiser list, so
    // that has to exist before either of them.
    if (showSceneBar)
        sceneBar = std::make_unique<GangBar>(model, grid, listeners, icons, selectedCells, *focussedCell, mappings,
                                             shortcuts);

    viewport = std::make_unique<LGViewport>(*this);
    contents = std::make_unique<Contents>(grid, *this, icons, listeners, std::move(thumbnails), thumbnailDisposer,
                                          model, *focussedCell, perFrame, transposed, fitWidth, mappingOwner,
                                          mappings, selectedCells, shortcuts);

    grid.setWantsKeyboardFocus(true);

    // The last two arguments also turn off wheel scrolling in a direction whose bar is hidden;
    // with one fitted column there is nothing to reach sideways.
    if (fitWidth == 1)
        viewport->setScrollBarsShown(true, false, false, false);
    else
        viewport->setScrollBarsShown(true, true);

    // A JUCE viewport with keyboard focus uses the arrow keys for scrolling; here they have to
    // reach the grid, where they move the focus.
    viewport->setWantsKeyboardFocus(false);
    // False leaves ownership with the contents pointer; otherwise both it and the viewport would
    // delete the component.
    viewport->setViewedComponent(contents.get(), false);
    viewport->setViewPosition(0, 0);

    if (sceneBar != nullptr)
        grid.addAndMakeVisible(*sceneBar);

    grid.addAndMakeVisible(*viewport);
    selectedCells.addListener(this);
}

LaunchGrid::Impl::~Impl()
{
    // The order matters: first no more selection callbacks, then the contents leave the viewport
    // before they are deleted. The bar and the focus object go last, because detaching can still
    // report a scroll to the bar, and both the bar and the contents were given a reference to the
    // focus.
    selectedCells.removeListener(this);
    grid.setWantsKeyboardFocus(false);
    viewport->setViewedComponent(nullptr, false);
    contents.reset();
    viewport.reset();
    sceneBar.reset();
    focussedCell.reset();
}

void LaunchGrid::Impl::broadcasterChanged(Broadcaster& source)
{
    if (&source != &selectedCells)
        return;

    // A copy, so that every listener in this round gets the same set even if one of them changes
    // the selection.
    const auto copy = selectedCells.getCells();
    listeners.call([this, &copy](LaunchGrid::Listener& l) { l.selectionChanged(grid, copy); });
}

std::vector<int> LaunchGrid::Impl::rowIds() const
{
    std::vector<int> ids;

    for (int i = 0; i < model.getNumRows(); ++i)
        ids.push_back(model.getRowId(i));

    return ids;
}

// Columns without an operator are left out, so a position in this list can differ from the model's
// column index.
std::vector<int> LaunchGrid::Impl::columnIds() const
{
    std::vector<int> ids;

    for (int i = 0; i < model.getNumColumns(); ++i)
        if (auto* op = model.getColumnOperator(i))
            ids.push_back(op->getId());

    return ids;
}

// Sizes the contents to the cells plus the end margins, but at least to the visible area, and
// keeps the scroll position. Needed after a change of the viewport's size or of a margin.
void LaunchGrid::Impl::sizeContents()
{
    if (contents == nullptr || viewport == nullptr)
        return;

    const auto position = viewport->getViewPosition();
    auto w = contents->contentWidth + 1;
    auto h = contents->contentHeight + 1;

    // Transposed, rows run left to right, so the space after the last row adds to the width
    // instead of the height.
    if (transposed)
    {
        w += rowEndMargin;
        h += columnEndMargin;
    }
    else
    {
        w += columnEndMargin;
        h += rowEndMargin;
    }

    // Setting the bounds can show or hide a scroll bar, which changes the visible area, so the
    // second pass measures again. With a bar 8 pixels wide, contents of 300 x 900 in a 400 x 300
    // viewport first become 400 wide; then the vertical bar appears and the second pass makes them
    // 392.
    for (int pass = 0; pass < 2; ++pass)
    {
        const auto vw = viewport->getMaximumVisibleWidth();
        const auto vh = viewport->getMaximumVisibleHeight();

        // The fitted column takes exactly the visible width, so the width and margin worked out
        // above do not count here.
        if (fitWidth == 1)
            w = vw;

        contents->setBounds(0, 0, std::max(w, vw), std::max(h, vh));
    }

    // The viewport limits the position to the new size, so contents that have shrunk do not leave
    // it scrolled past their end.
    viewport->setViewPosition(position);
}

void LaunchGrid::Impl::layout()
{
    auto area = grid.getLocalBounds();

    if (sceneBar != nullptr)
    {
        // Limited to the height there is: in a grid 20 pixels high the bar gets all 20 and the
        // viewport none.
        sceneBar->setBounds(area.getX(), area.getY(), area.getWidth(), std::min(area.getHeight(), sceneBarHeight));
        area = area.withTrimmedTop(std::min(area.getHeight(), sceneBarHeight));
    }

    viewport->setBounds(area);
    sizeContents();
}

// The cell's area in the grid's own coordinates, taken from the bar for column -1 and from the
// contents otherwise. Empty when the part concerned does not exist or does not know the cell.
std::optional<juce::Rectangle<int>> LaunchGrid::Impl::areaInGrid(const CellId& cell)
{
    if (cell.column == -1)
    {
        if (sceneBar == nullptr)
            return std::nullopt;

        if (auto header = sceneBar->findHeaderBounds(cell.row))
            return grid.getLocalArea(sceneBar.get(), *header);

        return std::nullopt;
    }

    if (contents == nullptr)
        return std::nullopt;

    if (auto bounds = contents->getCellBounds(cell.row, cell.column))
        return grid.getLocalArea(contents.get(), *bounds);

    return std::nullopt;
}

void LaunchGrid::Impl::viewportScrolled()
{
    // The bar lies outside the viewport and does not scroll by itself, so it gets the offset
    // negated: scrolled 120 pixels to the right, its headers move by -120.
    if (sceneBar != nullptr && viewport != nullptr)
        sceneBar->scrolled(-(int)viewport->getHorizontalScrollBar().getCurrentRangeStart());

    listeners.call([this](LaunchGrid::Listener& l) { l.viewScrolled(grid); });
}

// Scrolls no further than needed, with the rectangle in contents coordinates. One that starts
// before the view is aligned at its start, one that ends beyond it at its end: with a view from
// 100 to 400, a cell from 380 to 480 moves the view to 180.
void LaunchGrid::Impl::scrollToShow(juce::Rectangle<int> r, bool horizontally, bool vertically)
{
    if (!horizontally && !vertically)
        return;

    const auto view = viewport->getViewArea();
    auto x = view.getX(), y = view.getY();

    if (horizontally)
    {
        if (r.getX() < view.getX())
            x = r.getX();
        else if (view.getRight() < r.getRight())
            x = r.getRight() - view.getWidth();
    }

    if (vertically)
    {
        if (r.getY() < view.getY())
            y = r.getY();
        else if (view.getBottom() < r.getBottom())
            y = r.getBottom() - view.getHeight();
    }

    viewport->setViewPosition(x, y);
}

// The order decides who gets a key: the edit shortcuts first, then the mappings if a cell is
// focussed, then Return, then the arrows. False hands the key on to the parent components.
bool LaunchGrid::Impl::keyPressed(const juce::KeyPress& key)
{
    const auto notify = [this](auto&& call) { listeners.call([&](LaunchGrid::Listener& l) { call(l); }); };

    if (shortcuts.matches("edit--select-all", key))
    {
        std::set<CellId> all;

        // Gathers the cells from the contents' columns, so scene headers are not included, and the
        // focus stays where it is.
        for (auto& column : contents->columns)
            for (auto& [rowId, cell] : column->cells)
                all.insert({rowId, column->getId()});

        selectedCells.set(all);
        return true;
    }

    if (shortcuts.matches("edit--copy", key))
    {
        notify([this](LaunchGrid::Listener& l) { l.copyRequested(grid); });
        return true;
    }

    if (shortcuts.matches("edit--duplicate", key))
    {
        notify([this](LaunchGrid::Listener& l) { l.duplicateRequested(grid); });
        return true;
    }

    if (shortcuts.matches("edit--cut", key))
    {
        // Copy has to come first, while the cells still have their content.
        notify([this](LaunchGrid::Listener& l) { l.copyRequested(grid); });
        notify([this](LaunchGrid::Listener& l) { l.deleteRequested(grid); });
        return true;
    }

    if (shortcuts.matches("edit--paste", key))
    {
        notify([this](LaunchGrid::Listener& l) { l.pasteRequested(grid); });
        return true;
    }

    // In mapping mode the key falls through to the mappings below instead of deleting cells.
    if (shortcuts.matches("edit--delete", key) && !mappings.isMappingMode())
    {
        notify([this](LaunchGrid::Listener& l) { l.deleteRequested(grid); });
        return true;
    }

    const auto focus = focussedCell->get();

    if (focus && mappings.keyPressed(key))
        return true;

    if (keyboard::isReturnKey(key) && !key.getModifiers().isShiftDown() && focus)
    {
        const auto cell = focus->column == -1 ? std::optional<PlaylistCell>() : model.getCell(focus->row, focus->column);

        if (focus->column == -1
            || (cell && (cell->type == PlaylistCell::pattern || cell->type == PlaylistCell::stop)))
        {
            // A copy, because a listener may move or clear the focus during the call.
            const auto f = *focus;
            notify([&](LaunchGrid::Listener& l) { l.launchPressed(grid, f.row, f.column); });
            startStandalonePlayer();
            // Lets keyStateChanged pair this press with a release; without it, letting go of
            // Return would report nothing.
            returnArmed = true;
            return true;
        }
    }

    if (!keyboard::isUpKey(key) && !keyboard::isDownKey(key) && !keyboard::isLeftKey(key)
        && !keyboard::isRightKey(key))
        return false;

    navigate(key);
    return true;
}

void LaunchGrid::Impl::navigate(const juce::KeyPress& key)
{
    const auto rows = rowIds();
    const auto columns = columnIds();
    const auto shift = key.getModifiers().isShiftDown();
    const auto focus = focussedCell->get();
    CellId target;

    // Without a focus the first arrow key only picks a starting place, whichever arrow it is: the
    // first row's header if there is a bar, else the first cell.
    if (!focus)
    {
        if (rows.empty())
            return;

        if (sceneBar != nullptr)
            target = {rows.front(), -1};
        else if (!columns.empty())
            target = {rows.front(), columns.front()};
        else
            return;
    }
    else
    {
        enum Move
        {
            previousRow,
            nextRow,
            previousColumn,
            nextColumn
        };

        Move move;

        // The keys are turned into model directions here, so the steps below need not know the
        // layout. The right arrow means the next column normally and the next row when transposed.
        if (keyboard::isLeftKey(key))
            move = transposed ? previousRow : previousColumn;
        else if (keyboard::isRightKey(key))
            move = transposed ? nextRow : nextColumn;
        else if (keyboard::isUpKey(key))
            move = transposed ? previousColumn : previousRow;
        else
            move = transposed ? nextColumn : nextRow;

        const auto r = focus->row, c = focus->column;
        const auto rowAt = std::find(rows.begin(), rows.end(), r);
        const auto columnAt = std::find(columns.begin(), columns.end(), c);
        target = *focus;

        switch (move)
        {
        case previousRow:
            if (rowAt == rows.end() || rowAt == rows.begin())
            {
                if (!shift)
                    selectedCells.set({});

                // The focus stays put and the page decides what lies before the first row. A
                // focussed row that the model no longer has ends up here too.
                listeners.call([&](LaunchGrid::Listener& l) { l.movedBeforeFirstRow(grid, !shift); });
                return;
            }
            target.row = *(rowAt - 1);
            break;
        case nextRow:
            if (rowAt != rows.end() && rowAt + 1 != rows.end())
                target.row = *(rowAt + 1);
            break;
        case previousColumn:
            // The headers act as a column before the first one. Column -1 is not in the list
            // either, so the focus stays on a header once it is there.
            if (columnAt == columns.end() || columnAt == columns.begin())
                target.column = sceneBar != nullptr ? -1 : c;
            else
                target.column = *(columnAt - 1);
            break;
        case nextColumn:
            if (c == -1)
            {
                if (!columns.empty())
                    target.column = columns.front();
            }
            else if (columnAt != columns.end() && columnAt + 1 != columns.end())
            {
                target.column = *(columnAt + 1);
            }
            break;
        }
    }

    focussedCell->setFocus(target);

    if (shift)
    {
        // Shift adds the new cell to the selection rather than spanning a range, so going back
        // over selected cells does not deselect them.
        auto cells = selectedCells.getCells();
        cells.insert(target);
        selectedCells.set(cells);
    }
    else
    {
        selectedCells.set({target});
    }

    if (target.column == -1)
    {
        if (sceneBar != nullptr)
            if (auto header = sceneBar->findHeaderBounds(target.row))
                scrollToShow(header->translated((int)viewport->getHorizontalScrollBar().getCurrentRangeStart(), 0),
                             true, true);
    }
    else if (auto bounds = contents->getCellBounds(target.row, target.column))
    {
        scrollToShow(*bounds, true, true);
    }
}

bool LaunchGrid::Impl::keyStateChanged(bool isKeyDown)
{
    // JUCE calls this for a change of any key, so releasing another key while Return is held must
    // not end the launch.
    if (isKeyDown || !returnArmed || juce::KeyPress::isKeyCurrentlyDown(juce::KeyPress::returnKey))
        return false;

    // Disarmed before the focus is checked, so a press whose focus has gone is not left waiting
    // for a later key release.
    returnArmed = false;
    const auto focus = focussedCell->get();

    if (!focus)
        return false;

    const auto f = *focus;
    const auto cell = f.column == -1 ? std::optional<PlaylistCell>() : model.getCell(f.row, f.column);

    if (f.column == -1 || (cell && (cell->type == PlaylistCell::pattern || cell->type == PlaylistCell::stop)))
    {
        listeners.call([&](LaunchGrid::Listener& l) { l.launchReleased(grid, f.row, f.column); });
        return true;
    }

    return false;
}

void LaunchGrid::Impl::focusOfChildComponentChanged()
{
    if (!grid.hasKeyboardFocus(true))
        return;

    // A target that already names one of this model's cells is kept; only a missing or foreign one
    // is replaced, by the focussed cell or else the first cell or header.
    if (auto current = model.parseTag(mappings.getTarget()))
        return;

    std::optional<CellId> chosen = focussedCell->get();
    const auto rows = rowIds();
    const auto columns = columnIds();

    if (!chosen && !rows.empty() && !columns.empty())
        chosen = CellId(rows.front(), columns.front());
    else if (!chosen && !rows.empty() && sceneBar != nullptr)
        chosen = CellId(rows.front(), -1);

    if (chosen)
        mappings.setTarget(model.makeTag(chosen->row, chosen->column));
}

//==============================================================================
LaunchGrid::LaunchGrid(Model& model, ThumbnailProvider thumbnails, Disposer<PatternThumbnail*>& thumbnailDisposer,
                       PerFrame& perFrame, const juce::String& mappingOwner, controller::LocalMappings& mappings,
                       bool showSceneBar, bool transposed, int fitWidth, keyboard::Shortcuts& shortcuts)
{
    // The impl pointer is still null while Impl's constructor runs, so the parts built there are
    // handed the Impl itself and must not ask the grid for it.
    impl = std::make_unique<Impl>(*this, model, std::move(thumbnails), thumbnailDisposer, perFrame, mappingOwner,
                                  mappings, showSceneBar, transposed, fitWidth, shortcuts);
}

LaunchGrid::~LaunchGrid()
{
    impl.reset();
}

void LaunchGrid::addListener(Listener* listener)
{
    impl->listeners.add(listener);
}

void LaunchGrid::removeListener(Listener* listener)
{
    impl->listeners.remove(listener);
}

std::optional<CellId> LaunchGrid::getFocussedCell() const
{
    return impl->focussedCell->get();
}

void LaunchGrid::setFocussedCell(int rowId, int columnId)
{
    const CellId cell(rowId, columnId);

    if (impl->focussedCell->get() == cell)
        return;

    impl->focussedCell->setFocus(cell);
    impl->selectedCells.set({cell});
}

std::set<CellId> LaunchGrid::getSelectedCells() const
{
    return impl->selectedCells.getCells();
}

void LaunchGrid::setSelectedCells(const std::set<CellId>& cells)
{
    // First means lowest in the order of CellId, not the one selected first. The focus is moved
    // before the selection is broadcast, so whoever reacts to the selection finds the new focus.
    if (!cells.empty())
        impl->focussedCell->setFocus(*cells.begin());
    else if (impl->focussedCell->get())
        impl->focussedCell->clear();

    impl->selectedCells.set(cells);
}

// The focus stays, unlike with setSelectedCells and an empty set.
void LaunchGrid::clearSelection()
{
    impl->selectedCells.set({});
}

void LaunchGrid::setRowEndMargin(int pixels)
{
    if (pixels == impl->rowEndMargin)
        return;

    impl->rowEndMargin = pixels;
    impl->sizeContents();
}

void LaunchGrid::setColumnEndMargin(int pixels)
{
    if (pixels == impl->columnEndMargin)
        return;

    impl->columnEndMargin = pixels;
    impl->sizeContents();
}

void LaunchGrid::setShowRowNumbers(int show)
{
    if (show == impl->showRowNumbers)
        return;

    impl->showRowNumbers = show;
    repaint();
}

double LaunchGrid::getVerticalScrollPosition() const
{
    return impl->viewport->getVerticalScrollBar().getCurrentRangeStart();
}

// Adds up the row sizes along x, where rows lie in a transposed grid, and scrolls just far enough.
// With three rows of 100 and a view of 250 at 0, the third row spans 200 to 300 and moves the view
// to 50, or to 84 with the trailing space. An unknown id does nothing.
void LaunchGrid::ensureRowVisible(int rowId, bool includeTrailingSpace)
{
    auto& model = impl->model;
    int start = 0;

    for (int i = 0; i < model.getNumRows(); ++i)
    {
        const auto id = model.getRowId(i);
        const auto size = model.getRowSize(id);

        if (id == rowId)
        {
            const auto end = start + size + (includeTrailingSpace && i == model.getNumRows() - 1 ? 34 : 0);
            const auto view = impl->viewport->getViewArea();
            auto x = view.getX();

            if (start < view.getX())
                x = start;
            else if (view.getRight() < end)
                x = end - view.getWidth();

            impl->viewport->setViewPosition(x, view.getY());
            return;
        }

        start += size;
    }
}

// The same along y with column sizes. Columns without an operator take up no space.
void LaunchGrid::ensureColumnVisible(int columnId, bool includeTrailingSpace)
{
    auto& model = impl->model;
    int start = 0;

    for (int i = 0; i < model.getNumColumns(); ++i)
    {
        auto* op = model.getColumnOperator(i);

        if (op == nullptr)
            continue;

        const auto size = model.getColumnSize(op->getId());

        if (op->getId() == columnId)
        {
            const auto end = start + size + (includeTrailingSpace && i == model.getNumColumns() - 1 ? 34 : 0);
            const auto view = impl->viewport->getViewArea();
            auto y = view.getY();

            if (start < view.getY())
                y = start;
            else if (view.getBottom() < end)
                y = end - view.getHeight();

            impl->viewport->setViewPosition(view.getX(), y);
            return;
        }

        start += size;
    }
}

void LaunchGrid::autoScrollForDrag(const juce::MouseEvent& e)
{
    const auto p = e.getEventRelativeTo(impl->viewport.get()).getPosition();

    // Scrolls by at most 10 pixels a step once the mouse is within 20 pixels of an edge. The
    // auto-repeat keeps sending drag events every 30 ms, so scrolling goes on while the mouse is
    // held still.
    if (impl->viewport->autoScroll(p.x, p.y, 20, 10))
        beginDragAutoRepeat(30);
}

void LaunchGrid::autoScrollRowsForDrag(const juce::MouseEvent& e)
{
    const auto p = e.getEventRelativeTo(impl->viewport.get()).getPosition();
    const auto before = impl->viewport->getViewPosition();

    if (impl->viewport->autoScroll(0, p.y, 20, 10))
    {
        // The 0 passed as x counts as being at the left edge and can scroll sideways, so the
        // earlier x is put back.
        impl->viewport->setViewPosition(before.x, impl->viewport->getViewPosition().y);
        beginDragAutoRepeat(30);
    }
}

void LaunchGrid::forwardMouseWheel(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    impl->viewport->mouseWheelMove(e.getEventRelativeTo(impl->viewport.get()), wheel);
}

// With a bar, column -1 is looked up by the row's scene tag; everything else goes through the
// contents' mapping helper, which may have no list for the cell.
bool LaunchGrid::hasMappings(int rowId, int columnId)
{
    if (columnId == -1 && impl->sceneBar != nullptr)
        return impl->mappings.hasMappingForSink(controller::makeSceneTag(rowId));

    auto* list = impl->contents->mappingHelper->getMappings({rowId, columnId});
    return list != nullptr && !list->empty();
}

void LaunchGrid::showNewMappingDialog(int rowId, int columnId)
{
    impl->mappings.showNewMappingDialog(columnId == -1 && impl->sceneBar != nullptr
                                            ? controller::makeSceneTag(rowId)
                                            : impl->model.makeTag(rowId, columnId));
}

void LaunchGrid::showMappings(int rowId, int columnId)
{
    impl->mappings.showMappingsFor(columnId == -1 && impl->sceneBar != nullptr
                                       ? controller::makeSceneTag(rowId)
                                       : impl->model.makeTag(rowId, columnId));
}

// Collects the mappings first and removes them in one call, since removing inside the loop would
// shift the indices being walked.
void LaunchGrid::removeMappings(int rowId, int columnId)
{
    std::vector<controller::Mapping*> doomed;
    auto& mappings = impl->mappings;

    if (columnId == -1 && impl->sceneBar != nullptr)
    {
        const auto tag = controller::makeSceneTag(rowId);

        for (int i = 0; i < mappings.getNumMappings(); ++i)
            if (auto* mapping = mappings.getMapping(i); mapping != nullptr && mapping->getSinkTag() == tag)
                doomed.push_back(mapping);
    }
    else if (auto* list = impl->contents->mappingHelper->getMappings({rowId, columnId}))
    {
        // Copies the pointers, so the removal does not work on the helper's own list, which may
        // change meanwhile.
        doomed = *list;
    }

    mappings.removeMappings(doomed);
}

void LaunchGrid::paint(juce::Graphics& g)
{
    g.fillAll(Theme::getInstance()->getColour(4));
}

bool LaunchGrid::keyPressed(const juce::KeyPress& key)
{
    return impl->keyPressed(key);
}

bool LaunchGrid::keyStateChanged(bool isKeyDown)
{
    return impl->keyStateChanged(isKeyDown);
}

void LaunchGrid::focusGained(FocusChangeType)
{
    if (auto focus = impl->focussedCell->get())
        FocussedCell::repaintArea(*impl, *this, *focus);
}

void LaunchGrid::focusLost(FocusChangeType)
{
    if (auto focus = impl->focussedCell->get())
        FocussedCell::repaintArea(*impl, *this, *focus);
}

void LaunchGrid::focusOfChildComponentChanged(FocusChangeType)
{
    impl->focusOfChildComponentChanged();
}

void LaunchGrid::resized()
{
    impl->layout();
}

} // namespace pattern
