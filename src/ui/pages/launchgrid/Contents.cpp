/*
 * Keeps a grid of cells, one column for each operator of the model and one cell for each of its
 * rows, in step with the model, the playing sequencers, the focus and the selection. Model changes
 * run through modelChanged, which rebuilds columns and cells, drops focus and selection entries
 * that no longer exist, then lays out, resizes and repaints. Playback changes don't come from the
 * model: onFrame polls each sequencer and repaints just the indicators concerned. Mouse events go
 * to the current state object, while drags of clips are previewed by a ghost component and
 * reported to listeners on drop. Layout must follow any change of columns, since painting, hit
 * testing and drop previews read the positions it stores.
 */
#include "ui/pages/launchgrid/Contents.h"

#include "mappings/LocalMappings.h"
#include "patch/operators/Operator.h"
#include "patterns/Pattern.h"
#include "patterns/Patterns.h"
#include "patterns/RtPlaylist.h"
#include "ui/pages/launchgrid/ControllerMappingHelper.h"
#include "ui/pages/launchgrid/GangBar.h"
#include "ui/patterns/PatternThumbnail.h"
#include "widgets/lookandfeel/Theme.h"

#include <algorithm>

namespace pattern
{

namespace
{

RtPlaylist::Sequencer* sequencerOf(Operator* op)
{
    // Gives null for an operator of another kind. Such a column still gets cells, but has no
    // patterns to look up and is passed over in onFrame.
    return dynamic_cast<RtPlaylist::Sequencer*>(op);
}

} // namespace

// Measured from the top left corner of a cell's tile, not of its bounds: painting adds the tile's
// position to it.
const juce::Rectangle<int> Contents::indicatorArea{4, 4, 11, 11};
const juce::Rectangle<int> Contents::sceneIconArea{4, 6, 11, 11};

//==============================================================================
Cell::Cell(juce::Component& o, int c, int r, Disposer<PatternThumbnail*>& d, SelectedCells& s)
    : owner(o), column(c), row(r), disposer(d), selection(s)
{
    // Read once here because a cell created after the selection was made gets no notification for
    // it. Later changes arrive through broadcasterChanged.
    selected = selection.contains(getId());
}

// The cell leaves both listener lists before it lets go of its thumbnail, so neither the selection
// nor the disposer can call a cell that is half torn down. Erasing a cell from its column is
// therefore enough to disconnect it.
Cell::~Cell()
{
    selection.removeListener(this);
    disposer.removeListener(this);
    unbind();
    present = false;
}

void Cell::repaint() const
{
    // Bounds stay empty until updateLayout has placed the cell, so calls made while columns are
    // being built have no effect.
    if (!bounds.isEmpty())
        owner.repaint(bounds);
}

// Undoes the registrations made by setThumbnail. The pattern is reached through the thumbnail, so
// the relay has to be detached while the pointer is still set and the thumbnail still exists.
void Cell::unbind()
{
    if (thumbnail == nullptr)
        return;

    if (auto* pattern = thumbnail->getPattern())
    {
        relay.remove(*pattern->name());
        relay.remove(*pattern->colour());
    }

    thumbnail->removeObserver(this);
    thumbnail = nullptr;
    // A new thumbnail may come at the old one's address: the picture must not outlive the binding.
    picture = {};
    pictureImage = {};
}

void Cell::setThumbnail(PatternThumbnail* newThumbnail)
{
    // Binding the same thumbnail again keeps its registrations and the cached picture. The old one
    // is released first, so the cell observes at most one thumbnail at a time.
    if (newThumbnail != thumbnail)
    {
        unbind();
        thumbnail = newThumbnail;

        if (thumbnail != nullptr)
        {
            if (auto* pattern = thumbnail->getPattern())
            {
                relay.add(*pattern->name());
                relay.add(*pattern->colour());
            }

            thumbnail->addObserver(this);
        }
    }

    repaint();
}

// The type and pattern index keep their old values; they mean nothing while present is false,
// which is why readers test present first.
void Cell::clearContent()
{
    present = false;
    setThumbnail(nullptr);
}

void Cell::broadcasterChanged(Broadcaster& source)
{
    if (&source != &selection)
        return;

    // The notification doesn't say which cells changed, so each cell looks itself up and repaints
    // only if its own state flipped. Selecting one cell in a large grid thus repaints that cell
    // and those it replaces.
    const auto nowSelected = selection.contains(getId());

    if (nowSelected == selected)
        return;

    selected = nowSelected;
    const auto area = bounds.expanded(2);

    if (area.getWidth() > 0 && area.getHeight() > 0)
        owner.repaint(area);
}

void Cell::disposing(PatternThumbnail* disposed)
{
    // The disposer announces every thumbnail to all its listeners, so a cell reacts only to its
    // own. The call has to come before the thumbnail is destroyed, because unbind still uses it.
    if (disposed != thumbnail || thumbnail == nullptr)
        return;

    unbind();
    repaint();
}

//==============================================================================
Contents::Contents(LaunchGrid& g, LaunchGrid::Impl& i, IconSet& ic, LaunchGrid::ListenerList& l,
                   LaunchGrid::ThumbnailProvider t, Disposer<PatternThumbnail*>& d, LaunchGrid::Model& m,
                   FocussedCell& f, PerFrame& p, bool tr, int fw, const juce::String& mappingOwner,
                   controller::LocalMappings& lm, SelectedCells& s, keyboard::Shortcuts& sc)
    : grid(g), impl(i), icons(ic), listeners(l), thumbnails(std::move(t)), disposer(d), transposed(tr),
      fitWidth(fw), focus(f), selection(s), model(m), perFrame(p), mappings(lm), shortcuts(sc),
      clock([] { return (std::int64_t)juce::Time::currentTimeMillis(); })
{
    // Columns are filled before the layout that positions them, and both before the listeners are
    // registered, so the first notification finds a complete grid.
    mappingHelper = std::make_unique<ControllerMappingHelper>(*this, model, mappingOwner, mappings);
    updateColumns();
    updateLayout();
    model.addListener(this);
    focus.addListener(this);
    perFrame.addListener(this);
    states = createContentsStates(*this);
    // The mouse handlers use this pointer without a null check, so it must point at a state from
    // here on.
    currentState = states.hover.get();
}

Contents::~Contents()
{
    // Notifications stop first, then the objects that refer to this component go, while the
    // members they use still exist. Clearing the columns destroys the cells, which unregister from
    // the selection and the disposer.
    perFrame.removeListener(this);
    model.removeListener(this);
    focus.removeListener(this);
    mappingHelper.reset();
    dropHelper.reset();
    columns.clear();
    states = {};
}

//==============================================================================
void Contents::updateColumns()
{
    // Model columns without an operator are left out, so an index into ops can differ from the
    // model's column index.
    std::vector<Operator*> ops;

    for (int i = 0; i < model.getNumColumns(); ++i)
        if (auto* op = model.getColumnOperator(i))
            ops.push_back(op);

    const auto indexOf = [&ops](Operator* op) -> int
    {
        auto found = std::find(ops.begin(), ops.end(), op);
        return found == ops.end() ? -1 : (int)(found - ops.begin());
    };

    // Removing a column destroys its cells, and with them their listener registrations.
    columns.erase(std::remove_if(columns.begin(), columns.end(),
                                 [&](const std::unique_ptr<SequencerColumn>& c)
                                 {
                                     return std::none_of(ops.begin(), ops.end(), [&](Operator* op)
                                                         { return op->getId() == c->getId(); });
                                 }),
                  columns.end());

    for (size_t i = 0; i < ops.size(); ++i)
    {
        auto* op = ops[i];

        if (std::any_of(columns.begin(), columns.end(), [op](const auto& c) { return c->op == op; }))
            continue;

        auto column = std::make_unique<SequencerColumn>();
        column->op = op;
        column->id = op->getId();
        column->owner = this;

        if (auto* sequencer = sequencerOf(op))
        {
            // The starting values are taken from the sequencer so that the first onFrame has a
            // real state to compare with.
            column->patterns = sequencer->getPatterns();
            column->conduct = sequencer->patternConduct().getValue();
            column->current = sequencer->currentPatternIndex();
            column->next = sequencer->nextPatternIndex();
        }

        // The index is limited to the current size, since fewer columns may be held than come
        // before this one in the model.
        columns.insert(columns.begin() + (std::ptrdiff_t)std::min(i, columns.size()), std::move(column));
    }

    // Insertion alone doesn't reorder columns that were kept. With A, B held and the model now
    // giving B, C, A, C goes in at index 1, making A, C, B; sorting by model index then yields B,
    // C, A.
    std::stable_sort(columns.begin(), columns.end(),
                     [&](const auto& a, const auto& b)
                     {
                         const auto ia = indexOf(a->op), ib = indexOf(b->op);
                         return ia >= 0 && ib >= 0 && ia < ib;
                     });

    std::vector<int> rows;

    for (int i = 0; i < model.getNumRows(); ++i)
        rows.push_back(model.getRowId(i));

    for (auto& column : columns)
    {
        const auto columnId = column->getId();

        for (auto it = column->cells.begin(); it != column->cells.end();)
            if (std::find(rows.begin(), rows.end(), it->first) == rows.end())
                it = column->cells.erase(it);
            else
                ++it;

        // Cells that already exist are kept, along with their thumbnail, text layouts and picture;
        // only missing rows get a new cell, registered with the selection and the disposer.
        for (auto rowId : rows)
        {
            if (column->cells.count(rowId) != 0)
                continue;

            auto cell = std::make_unique<Cell>(*this, columnId, rowId, disposer, selection);
            selection.addListener(cell.get());
            disposer.addListener(cell.get());
            column->cells[rowId] = std::move(cell);
        }

        bool enabled = false;

        // A page whose "enabled" is not what it expects shows the column as disabled rather than failing.
        try
        {
            enabled = model.isColumnEnabled(columnId);
        }
        catch (const std::exception&)
        {
            enabled = false;
        }

        // Empty cells look the same in either state, so only cells with content are repainted.
        if (enabled != column->enabled)
        {
            column->enabled = enabled;

            for (auto& [rowId, cell] : column->cells)
                if (cell->present)
                    cell->repaint();
        }

        for (auto rowId : rows)
        {
            auto& cell = *column->cells[rowId];
            const auto content = model.getCell(rowId, columnId);

            if (!content)
            {
                if (cell.present)
                {
                    cell.clearContent();
                    cell.repaint();
                }

                continue;
            }

            // Asking for a thumbnail and redrawing are skipped when the content is unchanged,
            // which keeps a model notification cheap for most of a large grid.
            if (cell.present && cell.type == content->type && cell.patternIndex == content->patternIndex)
                continue;

            // Stays null if the pattern isn't found, no provider is set or the provider throws.
            // The cell still counts as present and reports its content, but no tile is painted for
            // it.
            PatternThumbnail* thumbnail = nullptr;

            if (content->type == PlaylistCell::pattern && column->patterns != nullptr && thumbnails)
                if (auto* pattern = column->patterns->find(content->patternIndex))
                {
                    try
                    {
                        thumbnail = thumbnails(pattern);
                    }
                    catch (const std::exception&)
                    {
                        thumbnail = nullptr;
                    }
                }

            cell.present = true;
            cell.type = content->type;
            cell.patternIndex = content->patternIndex;
            cell.setThumbnail(thumbnail);
            cell.repaint();
        }
    }
}

// Gives each cell its rectangle and each column its position and extent along the column axis.
// Neighbouring bounds touch, and the first pixel in each direction belongs to the grid line: a
// column at 100 with extent 80 has tiles from 101 to 179 and the next line at 180.
void Contents::updateLayout()
{
    std::vector<std::pair<int, int>> rows; // id, size

    for (int i = 0; i < model.getNumRows(); ++i)
    {
        const auto id = model.getRowId(i);
        rows.emplace_back(id, model.getRowSize(id));
    }

    int rowTotal = 0;

    for (auto& r : rows)
        rowTotal += r.second;

    int p = 0;

    for (auto& column : columns)
    {
        // A fitted column ignores the model's size and leaves one pixel for the closing line: a
        // component 401 wide gives an extent of 400.
        const auto size =
            !transposed && fitWidth != 0 ? getWidth() - 1 : model.getColumnSize(column->getId());
        column->position = p;
        column->extent = size;
        int start = 0;

        for (auto& [rowId, rowSize] : rows)
        {
            // Transposing swaps the axes: rows then advance along x and columns along y.
            if (auto found = column->cells.find(rowId); found != column->cells.end())
                found->second->bounds = transposed ? juce::Rectangle<int>(start, p, rowSize, size)
                                                   : juce::Rectangle<int>(p, start, size, rowSize);
            start += rowSize;
        }

        p += size;
    }

    // Without columns the height is 0 in both orientations. Painting covers one pixel more than
    // these sizes, for the last grid line.
    if (transposed)
    {
        contentHeight = p;
        contentWidth = rowTotal;
    }
    else
    {
        contentWidth = p;
        contentHeight = columns.empty() ? 0 : rowTotal;
    }
}

std::optional<juce::Rectangle<int>> Contents::getCellBounds(int rowId, int columnId) const
{
    if (auto* cell = findCell(rowId, columnId))
        return cell->bounds;

    return std::nullopt;
}

Cell* Contents::findCell(int rowId, int columnId) const
{
    for (auto& column : columns)
        if (column->getId() == columnId)
        {
            auto found = column->cells.find(rowId);
            return found == column->cells.end() ? nullptr : found->second.get();
        }

    return nullptr;
}

std::optional<std::pair<int, int>> Contents::getCellContent(int rowId, int columnId) const
{
    auto* cell = findCell(rowId, columnId);

    if (cell == nullptr || !cell->present)
        return std::nullopt;

    return std::make_pair(cell->type, cell->patternIndex);
}

// Takes a coordinate along the row axis, which is x when transposed. Ranges include their start
// but not their end: with two rows of 40, 39 is in the first, 40 in the second, and 80 or a
// negative value gives no row.
std::optional<int> Contents::rowAt(int coordinate)
{
    int start = 0;

    for (int i = 0; i < model.getNumRows(); ++i)
    {
        const auto id = model.getRowId(i);
        const auto size = model.getRowSize(id);

        if (coordinate >= start && coordinate < start + size)
            return id;

        start += size;
    }

    return std::nullopt;
}

std::optional<CellId> Contents::hitTestCell(juce::Point<int> position)
{
    const auto row = rowAt(transposed ? position.x : position.y);
    const auto along = transposed ? position.y : position.x;

    // Uses the positions stored by updateLayout, whereas rowAt asks the model directly, so a stale
    // layout would pair the wrong column with a row.
    for (auto& column : columns)
        if (along >= column->position && along < column->position + column->extent)
        {
            if (row)
                return CellId(*row, column->getId());

            return std::nullopt;
        }

    return std::nullopt;
}

//==============================================================================
void Contents::mouseMove(const juce::MouseEvent& e)
{
    currentState->mouseMove(e);
}

void Contents::mouseDown(const juce::MouseEvent& e)
{
    currentState->mouseDown(e);
}

void Contents::mouseDrag(const juce::MouseEvent& e)
{
    currentState->mouseDrag(e);
    const auto inGrid = e.getEventRelativeTo(&grid);

    // Scrolling happens near the viewport's edges. The repeat makes further drag events arrive
    // every 30 ms even if the mouse is held still, so scrolling goes on until the edge is left or
    // the button released.
    if (grid.getLocalBounds().contains(inGrid.getPosition()) && impl.viewport != nullptr)
    {
        const auto inViewport = e.getEventRelativeTo(impl.viewport.get()).getPosition();

        if (impl.viewport->autoScroll(inViewport.x, inViewport.y, 20, 10))
            beginDragAutoRepeat(30);
    }
}

void Contents::mouseUp(const juce::MouseEvent& e)
{
    currentState->mouseUp(e);
    // Whatever state handled the gesture, the next one starts from hover.
    currentState = states.hover.get();
}

void Contents::mouseDoubleClick(const juce::MouseEvent& e)
{
    currentState->mouseDoubleClick(e);
    currentState = states.hover.get();
}

void Contents::resized()
{
    if (fitWidth == 1)
        updateLayout();
}

void Contents::lookAndFeelChanged()
{
    // Icons, sprites and text pictures hold pixels drawn with the old look, and a text layout is
    // otherwise redone only when its text, font or box changes, so all are discarded before
    // repainting.
    icons.clearCaches();
    sprites.clear();
    texts.clear();

    for (auto& column : columns)
        for (auto& [rowId, cell] : column->cells)
            cell->nameLayout.valid = cell->rowLayout.valid = false;

    repaint();
}

//==============================================================================
void Contents::broadcasterChanged(Broadcaster& source)
{
    if (&source == &focus)
    {
        const auto current = focus.get();
        listeners.call([this, &current](LaunchGrid::Listener& l) { l.focusChanged(grid, current); });

        // Losing the focus leaves the mapping target as it was.
        if (current)
            mappings.setTarget(model.makeTag(current->row, current->column));

        return;
    }

    if (&source == &model)
        modelChanged();
}

void Contents::modelChanged()
{
    // Comes first because the validity test below looks at the new columns.
    updateColumns();

    std::vector<int> rows;

    for (int i = 0; i < model.getNumRows(); ++i)
        rows.push_back(model.getRowId(i));

    const auto valid = [&](const CellId& cell)
    {
        if (std::find(rows.begin(), rows.end(), cell.row) == rows.end())
            return false;

        // Column -1 stands for no particular column, so such a cell remains valid as long as its
        // row exists.
        return cell.column == -1 || std::any_of(columns.begin(), columns.end(),
                                                [&](const auto& c) { return c->getId() == cell.column; });
    };

    if (auto current = focus.get(); current && !valid(*current))
        focus.clear();

    std::set<CellId> kept;

    for (auto& cell : selection.getCells())
        if (valid(cell))
            kept.insert(cell);

    selection.set(kept);

    // The content size must be current before sizeContents runs, and new cells have empty bounds
    // until now. The full repaint covers changes whose cells could not yet be placed.
    updateLayout();
    impl.sizeContents();
    repaint();
}

void Contents::onFrame()
{
    for (auto& column : columns)
    {
        auto* sequencer = sequencerOf(column->op);

        if (sequencer == nullptr)
            continue;

        const auto conduct = sequencer->patternConduct().getValue();
        const auto current = sequencer->currentPatternIndex();
        const auto next = sequencer->nextPatternIndex();

        if (column->cells.empty())
        {
            column->conduct = conduct;
            column->current = current;
            column->next = next;
            continue;
        }

        // The current and next patterns are included on every frame, which keeps the queued
        // indicator pulsing. Former ones are added so that their old mark disappears: if current
        // goes from 3 to 5 while next stays 7, the cells of 5, 7 and 3 are repainted.
        std::vector<int> indices{current, next};

        if (current != column->current)
            indices.push_back(column->current);

        if (next != column->next)
            indices.push_back(column->next);

        // The conduct value affects the indicator of every pattern neither playing nor queued, so
        // a change touches all pattern cells of the column.
        const auto conductChanged = conduct != column->conduct;
        std::vector<Cell*> touched;

        for (auto& [rowId, cell] : column->cells)
            if (cell->present && cell->type == PlaylistCell::pattern
                && (conductChanged
                    || std::find(indices.begin(), indices.end(), cell->patternIndex) != indices.end()))
                touched.push_back(cell.get());

        // Stored before repainting, since lookOf chooses the indicator from these fields and not
        // from the sequencer.
        column->conduct = conduct;
        column->current = current;
        column->next = next;

        // The square starts at the tile's corner and just reaches the far edge of the indicator's
        // background, which spans 2 to 17 within the tile. The rest of the tile stays untouched.
        for (auto* cell : touched)
            repaint(cell->bounds.getX() + 1, cell->bounds.getY() + 1, 17, 17);
    }
}

//==============================================================================
void Contents::DropHelper::DropGhost::paint(juce::Graphics& g)
{
    g.setColour(Theme::getInstance()->getColour(17));

    for (auto& r : rects)
        g.fillRect(r);
}

bool Contents::isInterestedInDragSource(const SourceDetails& details)
{
    return model.canAccept(cellsFromJson(details.description.toString()));
}

void Contents::itemDragEnter(const SourceDetails& details)
{
    const auto clips = cellsFromJson(details.description.toString());

    if (impl.viewport != nullptr)
        for (auto& clip : clips.cells)
            for (auto& column : columns)
                if (column->getId() == clip.module)
                {
                    // Brings the columns of the dragged clips into view, as a clip lands in its
                    // own column wherever the mouse is. With a view 250 wide at 0 and a column
                    // from 300 to 400, the bar moves to 150.
                    auto& bar = transposed ? impl.viewport->getVerticalScrollBar()
                                           : impl.viewport->getHorizontalScrollBar();
                    const auto viewSize =
                        transposed ? impl.viewport->getViewHeight() : impl.viewport->getViewWidth();
                    const auto start = bar.getCurrentRangeStart();
                    const auto end = column->position + column->extent;

                    if (start > column->position)
                        bar.setCurrentRangeStart(column->position, juce::sendNotificationSync);
                    else if (end > start + viewSize)
                        bar.setCurrentRangeStart(end - viewSize, juce::sendNotificationSync);
                }

    itemDragMove(details);
}

void Contents::itemDragMove(const SourceDetails& details)
{
    updateDrop(details);
}

void Contents::updateDrop(const SourceDetails& details)
{
    // Only the row axis counts; moving across columns doesn't change where the clips land.
    const auto target = rowAt(transposed ? details.localPosition.x : details.localPosition.y);

    if (!target)
    {
        // Leaving the rows removes the preview, and a drop there does nothing because itemDropped
        // needs the helper.
        dropHelper.reset();
        return;
    }

    if (dropHelper == nullptr)
    {
        // Parsed and filtered once when the preview appears; later moves reuse the accepted cells
        // until the helper is reset.
        auto accepted = model.acceptedCells(cellsFromJson(details.description.toString()));

        if (accepted.empty())
            return;

        dropHelper = std::make_unique<DropHelper>();
        dropHelper->cells = std::move(accepted);
        dropHelper->ghost = std::make_unique<DropHelper::DropGhost>();
        // The ghost lies over the grid, so it must let the mouse through or it would hide this
        // component as the drop target.
        dropHelper->ghost->setInterceptsMouseClicks(false, false);
        addAndMakeVisible(*dropHelper->ghost);
        dropHelper->ghost->toFront(false);
    }

    dropHelper->targetRow = *target;

    std::vector<int> rows, sizes;

    for (int i = 0; i < model.getNumRows(); ++i)
    {
        rows.push_back(model.getRowId(i));
        sizes.push_back(model.getRowSize(rows.back()));
    }

    const auto targetIndex = (int)(std::find(rows.begin(), rows.end(), *target) - rows.begin());
    juce::Array<juce::Rectangle<int>> rects;

    for (auto& clip : dropHelper->cells)
    {
        // Text from elsewhere may carry no offset: such a clip lands on the target row itself.
        const auto landing = targetIndex + clip.rowOffset.value_or(0);

        // A clip shifted past the first or last row is left out of the preview; the others are
        // still shown.
        if (landing < 0 || landing >= (int)rows.size())
            continue;

        auto column = std::find_if(columns.begin(), columns.end(),
                                   [&](const auto& c) { return c->getId() == clip.module; });

        if (column == columns.end())
            continue;

        // The rectangle follows the tile inside the grid lines, but in the first row it also takes
        // in the leading pixel. Untransposed with rows of 50, landing on index 2 gives y 101 and
        // height 49, while index 0 gives y 0 and height 50.
        const auto first = landing == 0 ? 1 : 0;
        int before = 0;

        for (int i = 0; i < landing; ++i)
            before += sizes[(size_t)i];

        const auto rowSize = sizes[(size_t)landing];
        const auto& c = **column;
        juce::Rectangle<int> r;

        if (transposed)
            r = {before + 1 - first, c.position + 1, (fitWidth != 0 ? getWidth() - 2 : rowSize - 1) + first,
                 c.extent - 1};
        else
            r = {c.position + 1, before + 1 - first, fitWidth != 0 ? getWidth() - 2 : c.extent - 1,
                 rowSize - 1 + first};

        if (r.getWidth() > 0 && r.getHeight() > 0)
            rects.add(r);
    }

    juce::Rectangle<int> area;

    for (int i = 0; i < rects.size(); ++i)
        area = i == 0 ? rects[i] : area.getUnion(rects[i]);

    auto& ghost = *dropHelper->ghost;
    // The ghost covers the union of the rectangles and paints in its own coordinates, so each is
    // shifted by the union's corner. With no rectangles its bounds are empty and nothing shows.
    ghost.setBounds(area);
    ghost.rects.clear();

    for (auto& r : rects)
        ghost.rects.add(r - area.getPosition());

    ghost.repaint();
}

void Contents::itemDragExit(const SourceDetails&)
{
    dropHelper.reset();
    // An interval of 0 ends the repeated drag events started in mouseDrag.
    beginDragAutoRepeat(0);
}

void Contents::itemDropped(const SourceDetails& details)
{
    if (dropHelper == nullptr)
        return;

    // Copies keep the listeners' arguments valid even if the helper is reset during a callback.
    const auto cells = dropHelper->cells;
    const auto target = dropHelper->targetRow;

    if (details.sourceComponent.get() == this)
    {
        const auto current = focus.get();

        // Dropping clips from this grid back on the focused row counts as no move. Clips from
        // another component are reported through cellsDropped whatever the row.
        if (!(current && current->row == target))
        {
            const auto shift = juce::ModifierKeys::currentModifiers.isShiftDown();
            listeners.call([&](LaunchGrid::Listener& l) { l.cellsMoved(grid, target, cells, shift); });
        }
    }
    else
    {
        listeners.call([&](LaunchGrid::Listener& l) { l.cellsDropped(grid, target, cells); });
    }

    dropHelper.reset();
}

bool Contents::hasGridFocus() const
{
    // Passing true also counts focus held by a child of the grid, such as this component.
    return grid.hasKeyboardFocus(true);
}

} // namespace pattern
