/*
 * Turns mouse gestures on the grid into focus, selection, launches, drags and menus by way of
 * small state objects. Outside mapping mode, a press in the hover state is hit-tested, updates
 * focus and selection, and is handed on to the state for what was pressed; a drag past the
 * threshold can then move on to a cell drag or a lasso. The later states mostly read the focus
 * instead of hit-testing again, so it must be set before the hand-over. None of the states makes
 * hover current again by itself.
 */
#include "foundation/settings/Shortcuts.h"
#include "mappings/LocalMappings.h"
#include "patterns/Pattern.h"
#include "ui/pages/launchgrid/Contents.h"
#include "ui/patterns/PatternThumbnail.h"
#include "widgets/gfx/TextBadges.h"

#include <algorithm>

namespace pattern
{

namespace
{

// The distance is a straight line rounded to whole pixels: 4 right and 4 down is about 5.7, rounds
// to 6 and counts as a drag.
constexpr int dragThreshold = 6;

bool passedThreshold(const juce::MouseEvent& e)
{
    return e.getDistanceFromDragStart() >= dragThreshold;
}

/** Hands the event on to another state, which becomes current. */
void handOn(Contents& contents, Contents::State* to, const juce::MouseEvent& e,
            void (Contents::State::*what)(const juce::MouseEvent&))
{
    // The new state becomes current before it gets the event, because it may hand on again. A
    // press on an icon goes from hover to onPopulatedCell to onIcon; setting the state after the
    // call would leave onPopulatedCell current instead.
    contents.setState(to);
    (to->*what)(e);
}

/** Makes the selection exactly the focussed cell (a plain release on a cell). */
void selectOnlyTheFocus(Contents& contents, const juce::MouseEvent& e)
{
    const auto focus = contents.focus.get();

    // This is where a larger selection, kept on the press in case a drag followed, shrinks to one
    // cell. With Shift or Command held, the selection made by the press stands.
    if (focus && !e.mods.isShiftDown() && !e.mods.isCommandDown())
        contents.selection.set({*focus});
}

class HoverState : public Contents::State
{
public:
    using State::State;

    void mouseMove(const juce::MouseEvent& e) override
    {
        // Worked out anew on each move, so the text goes away as soon as the pointer leaves the
        // icon.
        contents.setTooltip(tooltipAt(e.getPosition()));
    }

    void mouseDown(const juce::MouseEvent& e) override
    {
        // Tested before anything else, so that in mapping mode a press picks a mapping target and
        // cannot reach the launching or dragging states.
        if (contents.mappings.isMappingMode())
            return handOn(contents, contents.states.mapController.get(), e, &State::mouseDown);

        const auto hit = contents.hitTestCell(e.getPosition());

        if (!hit)
            return handOn(contents, contents.states.onVoid.get(), e, &State::mouseDown);

        // The focus moves whatever the modifiers are, since the next state finds its cell through
        // it. After a Command press that deselects the cell, the focus is therefore on an
        // unselected cell.
        contents.focus.setFocus(*hit);
        auto& selection = contents.selection;

        if (e.mods.isShiftDown())
        {
            selection.add(*hit, false);
        }
        else if (e.mods.isCommandDown())
        {
            if (selection.contains(*hit))
                selection.remove(*hit);
            else
                selection.add(*hit, false);
        }
        else
        {
            // A press on a cell of a larger selection keeps it for a drag.
            if (!selection.contains(*hit))
                selection.add(*hit, true);
            else
                selection.broadcast();
        }

        const auto content = contents.getCellContent(hit->row, hit->column);
        handOn(contents, content ? contents.states.onPopulatedCell.get() : contents.states.onEmptyCell.get(), e,
               &State::mouseDown);
    }

    // Acts on the focussed cell, not on the event's position. No other state answers
    // double-clicks, so hover has to be current when one arrives.
    void mouseDoubleClick(const juce::MouseEvent&) override
    {
        if (contents.mappings.isMappingMode())
            return;

        if (const auto focus = contents.focus.get())
            contents.listeners.call([&](LaunchGrid::Listener& l)
                                    { l.cellActivated(contents.grid, focus->row, focus->column); });
    }

private:
    juce::String tooltipAt(juce::Point<int> position)
    {
        if (contents.mappings.isMappingMode())
            return {};

        const auto hit = contents.hitTestCell(position);

        if (!hit)
            return {};

        const auto content = contents.getCellContent(hit->row, hit->column);
        const auto* cell = contents.findCell(hit->row, hit->column);

        if (!content || cell == nullptr)
            return {};

        // The icon area is relative to the cell's corner: with a cell at (100, 40), a pointer at
        // (110, 50) becomes (10, 10), which is inside.
        const auto p = position - cell->bounds.getPosition();
        const auto area = Contents::sceneIconArea.expanded(2);

        if (!area.contains(p)) // x 2 to 16 and y 4 to 18, both inclusive
            return {};

        static const char* const texts[] = {"Play this pattern",
                                            "Continue playing the currently playing pattern in this sequencer",
                                            "Restart the currently playing pattern in this sequencer",
                                            "Stop the currently playing pattern in this sequencer"};

        // The content type indexes the table directly, so a type outside 0 to 3 must be turned
        // away here. Type 2, for example, gives the restart text.
        if (content->first < 0 || content->first > 3)
            return {};

        return keyboard::appendKeyDescription(texts[content->first], contents.shortcuts, "edit--activate");
    }
};

class OnPopulatedCellState : public Contents::State
{
public:
    using State::State;

    void mouseDown(const juce::MouseEvent& e) override
    {
        if (e.mods.isRightButtonDown())
        {
            // A secondary press asks for the menu and launches nothing.
            return handOn(contents, contents.states.contextMenu.get(), e, &State::mouseDown);
        }

        const auto focus = contents.focus.get();
        // Without a focus, the cell with row id 0 and column id 0 stands in; if that has no bounds
        // either, the press does nothing more.
        const auto bounds = focus ? contents.getCellBounds(focus->row, focus->column) : contents.getCellBounds(0, 0);

        if (!bounds)
            return;

        const auto p = e.getPosition();

        // A square of 15 pixels, open at its far edges: for a cell at x 100 it takes x 103 to 117.
        // It is written out apart from the tooltip's area, so moving the icon means changing both.
        if (p.x >= bounds->getX() + 3 && p.x < bounds->getX() + 18 && p.y >= bounds->getY() + 3
            && p.y < bounds->getY() + 18)
            handOn(contents, contents.states.onIcon.get(), e, &State::mouseDown);
    }

    void mouseDrag(const juce::MouseEvent& e) override
    {
        if (passedThreshold(e))
            handOn(contents, contents.states.dragCell.get(), e, &State::mouseDrag);
    }

    void mouseUp(const juce::MouseEvent& e) override { selectOnlyTheFocus(contents, e); }
};

// Differs from a populated cell in two ways: a press launches nothing, and a drag draws a lasso
// instead of carrying cells.
class OnEmptyCellState : public Contents::State
{
public:
    using State::State;

    void mouseDown(const juce::MouseEvent& e) override
    {
        if (e.mods.isRightButtonDown())
            handOn(contents, contents.states.contextMenu.get(), e, &State::mouseDown);
    }

    void mouseDrag(const juce::MouseEvent& e) override
    {
        if (passedThreshold(e))
            handOn(contents, contents.states.lasso.get(), e, &State::mouseDrag);
    }

    void mouseUp(const juce::MouseEvent& e) override { selectOnlyTheFocus(contents, e); }
};

// Tries to start a drag on each drag event. When a condition fails it just returns, so the next
// event tries again.
class DragCellState : public Contents::State
{
public:
    using State::State;

    void mouseDrag(const juce::MouseEvent& e) override
    {
        // Checked again because the pointer may have come back near the press point while this
        // state stayed current.
        if (!passedThreshold(e))
            return;

        const auto focus = contents.focus.get();

        if (!focus || !contents.model.getCell(focus->row, focus->column))
            return;

        auto* container = juce::DragAndDropContainer::findParentDragContainerFor(&contents);

        // Drag events can go on arriving once the drag runs; the active check keeps them from
        // starting a second one.
        if (container == nullptr || container->isDragAndDropActive())
            return;

        const auto clips = contents.model.copyCells(focus->row, focus->column, contents.selection.getCells());

        if (clips.cells.empty())
            return;

        juce::String label;

        if (clips.cells.size() == 1)
        {
            const auto& clip = clips.cells.front();

            if (auto* cell = contents.findCell(clip.sourceRow.value_or(0), clip.module))
            {
                // A bound pattern's name comes first, then a word for the cell's type. If neither
                // applies the label stays empty, and the drag starts all the same.
                if (cell->thumbnail != nullptr && cell->thumbnail->getPattern() != nullptr)
                    label = cell->thumbnail->getPattern()->name()->getValue();
                else if (cell->present && cell->type == PlaylistCell::restart)
                    label = "restart";
                else if (cell->present && cell->type == PlaylistCell::stop)
                    label = "stop";
                else if (cell->present && cell->type == PlaylistCell::continuePlaying)
                    label = "continue";
            }
        }
        else
        {
            label = juce::String((int)clips.cells.size());
        }

        lastLabel = label;
        const auto image = makeBadgeImage(label, juce::Component::getApproximateScaleFactorForComponent(&contents));
        // A zero offset puts the badge's top left corner at the pointer; passing null would centre
        // the badge on it.
        const juce::Point<int> offset(0, 0);
        container->startDragging(juce::var(cellsToJson(clips)), &contents, juce::ScaledImage(image), false,
                                 &offset, nullptr);
    }

    /** The badge text of the last drag started, for tests. */
    juce::String lastLabel;
};

// Takes its cell from the focus, or ids 0 and 0 without one. It handles only the press, so
// dragging or releasing afterwards does nothing.
class ContextMenuState : public Contents::State
{
public:
    using State::State;

    void mouseDown(const juce::MouseEvent&) override
    {
        const auto focus = contents.focus.get();
        const auto row = focus ? focus->row : 0;
        const auto column = focus ? focus->column : 0;
        contents.listeners.call([&](LaunchGrid::Listener& l) { l.showContextMenu(contents.grid, row, column); });
    }
};

class OnVoidState : public Contents::State
{
public:
    using State::State;

    void mouseDown(const juce::MouseEvent&) override
    {
        // Modifiers are not looked at, so even a Shift press on the void clears the selection, and
        // a lasso begun here starts from an empty snapshot.
        if (contents.focus.get())
            contents.focus.clear();

        if (!contents.selection.getCells().empty())
            contents.selection.set({});
    }

    void mouseDrag(const juce::MouseEvent& e) override
    {
        if (passedThreshold(e))
            handOn(contents, contents.states.lasso.get(), e, &State::mouseDrag);
    }
};

// Has no drag handler, so a gesture begun on the icon never becomes a cell drag, and its release
// is reported wherever the pointer is by then.
class OnIconState : public Contents::State
{
public:
    using State::State;

    void mouseDown(const juce::MouseEvent&) override
    {
        // Kept so that the release names the same cell as the press, even if the focus moves in
        // between.
        pressedCell = contents.focus.get();

        if (pressedCell)
        {
            const auto cell = *pressedCell;
            contents.listeners.call([&](LaunchGrid::Listener& l)
                                    { l.launchPressed(contents.grid, cell.row, cell.column); });
        }
    }

    void mouseUp(const juce::MouseEvent&) override
    {
        if (pressedCell)
        {
            const auto cell = *pressedCell;
            contents.listeners.call([&](LaunchGrid::Listener& l)
                                    { l.launchReleased(contents.grid, cell.row, cell.column); });
        }
    }

private:
    std::optional<CellId> pressedCell;
};

// Recomputes the whole selection on each drag event from the lassoed cells and the selection as it
// was when the lasso began.
class LassoState : public Contents::State
{
public:
    class Lasso : public juce::Component
    {
    public:
        Lasso()
        {
            setInterceptsMouseClicks(false, false);
            setAlwaysOnTop(true);
        }

        void paint(juce::Graphics& g) override
        {
            const juce::Colour grey(0xff808080);
            g.setColour(grey);
            g.drawRect(getLocalBounds(), 1);
            g.setColour(grey.withAlpha(0.15f));
            // Inset by one pixel so the translucent fill stays off the border. A band 1 pixel wide
            // would give a width of -1, hence the clamp to 0.
            g.fillRect(1, 1, std::max(getWidth() - 2, 0), std::max(getHeight() - 2, 0));
        }
    };

    using State::State;

    void mouseDrag(const juce::MouseEvent& e) override
    {
        // Done once per gesture. The band starts at the press point, not where the threshold was
        // passed, and the snapshot lets cells regain their earlier state when the band shrinks.
        if (lasso == nullptr)
        {
            lasso = std::make_unique<Lasso>();
            contents.addAndMakeVisible(*lasso);
            start = e.getMouseDownPosition();
            contents.selection.snapshot = contents.selection.getCells();
        }

        const auto current = e.getPosition();
        // Sorts the corners, since the drag may go any way: from (50, 40) to (20, 90) the area
        // runs from (20, 40) to (50, 90).
        const auto area = juce::Rectangle<int>::leftTopRightBottom(std::min(start.x, current.x),
                                                                    std::min(start.y, current.y),
                                                                    std::max(start.x, current.x),
                                                                    std::max(start.y, current.y));
        lasso->setBounds(area);

        // In a transposed grid rows run along x and columns along y, so the spans swap.
        const auto rowStart = contents.transposed ? area.getX() : area.getY();
        const auto rowEnd = contents.transposed ? area.getRight() : area.getBottom();
        const auto columnStart = contents.transposed ? area.getY() : area.getX();
        const auto columnEnd = contents.transposed ? area.getBottom() : area.getRight();

        std::vector<int> rows;
        int s = 0;

        for (int i = 0; i < contents.model.getNumRows(); ++i)
        {
            const auto id = contents.model.getRowId(i);
            const auto size = contents.model.getRowSize(id);

            // s is where the row starts, summed from the sizes before it. Both ends are inclusive:
            // with rows of 20, a span of 20 to 30 takes the second row and also the first, which
            // ends at 20.
            if (s <= rowEnd && s + size >= rowStart)
                rows.push_back(id);

            s += size;
        }

        std::set<CellId> lassoed;

        for (auto& column : contents.columns)
            if (column->position <= columnEnd && column->position + column->extent >= columnStart)
                for (auto row : rows)
                    lassoed.insert({row, column->getId()});

        std::set<CellId> next;
        const auto& before = contents.selection.snapshot;

        // With A and B selected before and B and C lassoed, Shift gives A, B and C, Command gives
        // only A, and no modifier gives B and C. Command only takes away; it never adds C.
        if (e.mods.isShiftDown())
        {
            next = before;
            next.insert(lassoed.begin(), lassoed.end());
        }
        else if (e.mods.isCommandDown())
        {
            for (auto& c : before)
                if (lassoed.count(c) == 0)
                    next.insert(c);
        }
        else
        {
            next = lassoed;
        }

        contents.selection.set(next);
    }

    // Deleting the band also removes it from the contents, and the null pointer makes the next
    // drag take a new start and snapshot.
    void mouseUp(const juce::MouseEvent&) override { lasso.reset(); }

    /** The rubber band while a gesture draws one. */
    juce::Component* getLasso() const noexcept { return lasso.get(); }

private:
    std::unique_ptr<Lasso> lasso;
    juce::Point<int> start;
};

// A press off the cells changes nothing, so the previous mapping target stays.
class MapControllerState : public Contents::State
{
public:
    using State::State;

    void mouseDown(const juce::MouseEvent& e) override
    {
        const auto hit = contents.hitTestCell(e.getPosition());

        if (!hit)
            return;

        contents.selection.set({*hit});
        // Must come before the hand-over below, as the context menu state reads its cell from the
        // focus.
        contents.focus.setFocus(*hit);
        contents.mappings.setTarget(contents.model.makeTag(hit->row, hit->column));

        if (e.mods.isRightButtonDown())
            handOn(contents, contents.states.contextMenu.get(), e, &State::mouseDown);
    }
};

} // namespace

// Each state keeps a reference to the contents and so must not be used after them.
Contents::States createContentsStates(Contents& contents)
{
    Contents::States states;
    states.hover = std::make_unique<HoverState>(contents);
    states.onPopulatedCell = std::make_unique<OnPopulatedCellState>(contents);
    states.onEmptyCell = std::make_unique<OnEmptyCellState>(contents);
    states.dragCell = std::make_unique<DragCellState>(contents);
    states.contextMenu = std::make_unique<ContextMenuState>(contents);
    states.onVoid = std::make_unique<OnVoidState>(contents);
    states.onIcon = std::make_unique<OnIconState>(contents);
    states.lasso = std::make_unique<LassoState>(contents);
    states.mapController = std::make_unique<MapControllerState>(contents);
    return states;
}

juce::String lastDragLabel(Contents& contents)
{
    // The cast is unchecked and relies on createContentsStates putting a DragCellState in this
    // slot.
    return static_cast<DragCellState&>(*contents.states.dragCell).lastLabel;
}

juce::Component* currentLasso(Contents& contents)
{
    // Also an unchecked cast: the lasso slot must hold a LassoState. The band belongs to that
    // state and is deleted on release, so the pointer should not be kept.
    return static_cast<LassoState&>(*contents.states.lasso).getLasso();
}

} // namespace pattern
