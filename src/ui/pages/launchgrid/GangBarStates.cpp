/*
 * Implements the bar's mouse behaviour as six states, of which one is current. A press starts in
 * the selection state, which updates focus and selection and may hand on to the mapping, menu or
 * play state. A drag moves from there to resizing or reordering, depending on whether the press
 * hit a splitter. The event that causes a switch is delivered to the new state as well, and later
 * events of the gesture follow it there. Values a state needs, such as the scene to play or the
 * widths to resize, are filled in before the switch.
 */
#include "core/transport/Player.h"
#include "foundation/settings/Shortcuts.h"
#include "mappings/LocalMappings.h"
#include "mappings/sinks/PlaySinkProvider.h"
#include "patterns/PLRow.h"
#include "ui/pages/launchgrid/GangBar.h"
#include "ui/pages/sequencer/MoveBlockToIndex.h"
#include "widgets/lookandfeel/Theme.h"

#include <algorithm>

namespace pattern
{

namespace
{

// At this width a scene's play area and splitter zone just miss each other. A header starting at
// 101 whose right edge is 120 has its play area at x 103 to 117 and its splitter zone at 118 to
// 122.
constexpr int minSceneSize = 20;
constexpr int maxSceneSize = 800;

void handOn(GangBar& bar, GangBar::State* to, const juce::MouseEvent& e,
            void (GangBar::State::*what)(const juce::MouseEvent&))
{
    // The switch comes before the call, because the called handler may hand on again, as the
    // mapping state does for a right click. Switching afterwards would undo that.
    bar.setState(to);
    (to->*what)(e);
}

class PlayState : public GangBar::State
{
public:
    using State::State;

    void mouseDown(const juce::MouseEvent&) override
    {
        const auto id = sceneId;
        bar.listeners.call([&](LaunchGrid::Listener& l) { l.launchPressed(bar.grid, id, -1); });
        startStandalonePlayer();
    }

    // The release goes to the scene that was pressed, wherever the pointer is by then, so a press
    // is paired with a release for the same id.
    void mouseUp(const juce::MouseEvent&) override
    {
        const auto id = sceneId;
        bar.listeners.call([&](LaunchGrid::Listener& l) { l.launchReleased(bar.grid, id, -1); });
    }

    int sceneId = 0;
};

class PopupMenuState : public GangBar::State
{
public:
    using State::State;

    void mouseDown(const juce::MouseEvent&) override
    {
        const auto focus = bar.focussedCell.get();
        // The selection and mapping states focus the pressed scene before handing on, so the menu
        // is for that scene. Row 0 is used when nothing has the focus.
        const auto row = focus ? focus->row : 0;
        bar.listeners.call([&](LaunchGrid::Listener& l) { l.showContextMenu(bar.grid, row, -1); });
    }
};

class MapControllerState : public GangBar::State
{
public:
    using State::State;

    void mouseDown(const juce::MouseEvent& e) override
    {
        auto* header = bar.headerAt(e.getEventRelativeTo(&bar).getPosition());

        // A press beside the headers leaves selection, focus and target as they were.
        if (header == nullptr)
            return;

        const CellId key(header->getScene().getId(), -1);
        bar.selectedCells.set({key});
        bar.focussedCell.setFocus(key);
        bar.mappings.setTarget(controller::makeSceneTag(key.row));

        if (e.mods.isRightButtonDown())
            handOn(bar, bar.states.popupMenu.get(), e, &State::mouseDown);
    }
};

class DragSplitterState : public GangBar::State
{
public:
    using State::State;

    void mouseDrag(const juce::MouseEvent& e) override
    {
        if (resizing.empty())
            return;

        // The distance counts from the press and is added to the starting width, so clamping loses
        // nothing. From 100, a drag of -90 gives 20, and moving back to -50 gives 50.
        const auto dx = e.getDistanceFromDragStartX();
        // Iterating a copy keeps the loop valid, and the scenes alive, whatever the size changes
        // set off.
        const auto copy = resizing;

        for (auto& [scene, start] : copy)
            scene->setSize(std::clamp(start + dx, minSceneSize, maxSceneSize));

        // The bar lays out its headers on a model broadcast, while a scene's own broadcast only
        // repaints its header. One broadcast after the loop covers all the new widths.
        bar.model.broadcast();
    }

    void mouseUp(const juce::MouseEvent&) override { resizing.clear(); }

    // Each scene with its width at the start of the drag. Empty outside a splitter drag.
    std::vector<std::pair<std::shared_ptr<PLRow>, int>> resizing;
};

class DragRowsState : public GangBar::State
{
public:
    class Reticle : public juce::Component
    {
    public:
        Reticle()
        {
            setAlwaysOnTop(true);
            // The marker must not catch the mouse, since it appears under the pointer during the
            // drag.
            setInterceptsMouseClicks(false, false);
        }

        void paint(juce::Graphics& g) override { Theme::getInstance()->fillReticle(g, getLocalBounds()); }
    };

    using State::State;

    void start(int index)
    {
        reticle = std::make_unique<Reticle>();
        // A child of the grid and not of the bar, so it can extend down over the grid without
        // being clipped to the bar.
        bar.grid.addAndMakeVisible(*reticle);
        insertIndex = index;
        place();
    }

    void mouseDrag(const juce::MouseEvent& e) override
    {
        insertIndex = bar.insertIndexAt(e.getEventRelativeTo(&bar).x);
        place();
    }

    // Scrolling moves the gap on screen while insertIndex stays the same, so the marker has to
    // follow.
    void visibleAreaChanged() override
    {
        if (reticle != nullptr)
            place();
    }

    void mouseUp(const juce::MouseEvent& e) override
    {
        // Worked out again from the release point, as scrolling may have moved the scenes since
        // the last drag event.
        insertIndex = bar.insertIndexAt(e.getEventRelativeTo(&bar).x);
        reticle.reset();

        std::vector<int> order, moving;

        // Walking the model puts the moving ids in their present left-to-right order, whatever
        // order they were selected in.
        for (int i = 0; i < bar.model.getNumRows(); ++i)
        {
            const auto id = bar.model.getRowId(i);
            order.push_back(id);

            if (bar.selectedCells.contains({id, -1}))
                moving.push_back(id);
        }

        const auto newOrder = moveBlockToIndex(order, moving, insertIndex);

        // A drop that changes nothing sends no request. The model is not touched here; the
        // listeners receive the complete new order.
        if (newOrder != order)
            bar.listeners.call([&](LaunchGrid::Listener& l) { l.rowsReordered(bar.grid, newOrder); });
    }

    juce::Component* getReticle() const noexcept { return reticle.get(); }

private:
    void place()
    {
        // The marker starts at y 4 and ends 1 pixel above the grid's bottom: a grid 200 high gives
        // a height of 195.
        if (reticle != nullptr)
            reticle->setBounds(bar.gapPosition(insertIndex), 4, 2, bar.grid.getHeight() - 5);
    }

    std::unique_ptr<Reticle> reticle;
    int insertIndex = 0;
};

class SelectionState : public GangBar::State
{
public:
    using State::State;

    void mouseMove(const juce::MouseEvent& e) override
    {
        if (bar.mappings.isMappingMode())
        {
            bar.setTooltip({});
            return;
        }

        const auto p = e.getEventRelativeTo(&bar).getPosition();
        bar.setMouseCursor(bar.splitterAt(p.x) >= 0 ? juce::MouseCursor::LeftRightResizeCursor
                                                    : juce::MouseCursor::NormalCursor);
        auto* header = bar.headerAt(p);
        bar.setTooltip(header != nullptr && GangBar::playArea(*header).contains(p)
                           ? keyboard::appendKeyDescription("Play all content in this scene", bar.shortcuts,
                                                            "edit--activate")
                           : juce::String());
    }

    void mouseDown(const juce::MouseEvent& e) override
    {
        // Mapping mode takes over the whole gesture: the mapping state ignores drags, so scenes
        // can't be resized or moved meanwhile.
        if (bar.mappings.isMappingMode())
            return handOn(bar, bar.states.mapController.get(), e, &State::mouseDown);

        pressedScene = nullptr;
        onSplitter = false;
        const auto p = e.getEventRelativeTo(&bar).getPosition();
        GangBar::RowComp* header = nullptr;
        // Checked before headerAt, because the zone reaches into the next header. With a first
        // scene of 100, x 102 lies over the second header but belongs to the first scene's edge.
        const auto split = bar.splitterAt(p.x);

        if (split >= 0 && split < (int)bar.rows.size())
        {
            header = bar.rows[(size_t)split].get();
            onSplitter = true;
        }
        else
        {
            header = bar.headerAt(p);
        }

        if (header == nullptr)
        {
            bar.selectedCells.set({});
            return;
        }

        pressedScene = &header->getScene();
        const CellId key(pressedScene->getId(), -1);
        bar.focussedCell.setFocus(key);

        if (e.mods.isShiftDown())
            bar.selectedCells.add(key, false);
        else if (e.mods.isCommandDown())
            bar.selectedCells.contains(key) ? bar.selectedCells.remove(key) : bar.selectedCells.add(key, false);
        else if (!bar.selectedCells.contains(key))
            bar.selectedCells.set({key});

        // A secondary press asks for the menu only, even on the play icon.
        if (e.mods.isRightButtonDown())
            return handOn(bar, bar.states.popupMenu.get(), e, &State::mouseDown);

        if (GangBar::playArea(*header).contains(p))
        {
            auto& play = static_cast<PlayState&>(*bar.states.play);
            play.sceneId = key.row;
            handOn(bar, &play, e, &State::mouseDown);
        }
    }

    void mouseDrag(const juce::MouseEvent& e) override
    {
        if (!e.mouseWasDraggedSinceMouseDown())
            return;

        if (onSplitter)
        {
            // The casts here rely on createGangBarStates putting exactly this type into the slot.
            auto& splitter = static_cast<DragSplitterState&>(*bar.states.dragSplitter);
            splitter.resizing.clear();

            if (bar.splitterAt(e.getEventRelativeTo(&bar).getMouseDownX()) >= 0)
            {
                auto& model = bar.model;

                // Shift resizes every scene in the model, otherwise the selected scene headers are
                // resized. With none selected the list stays empty and the drag has no effect.
                if (e.mods.isShiftDown())
                {
                    for (int i = 0; i < model.getNumRows(); ++i)
                        if (auto scene = model.getRow(model.getRowId(i)))
                            splitter.resizing.emplace_back(scene, scene->getSize());
                }
                else
                {
                    for (auto& key : bar.selectedCells.getCells())
                        if (key.column == -1)
                            if (auto scene = model.getRow(key.row))
                                splitter.resizing.emplace_back(scene, scene->getSize());
                }
            }

            return handOn(bar, &splitter, e, &State::mouseDrag);
        }

        auto& rowsState = static_cast<DragRowsState&>(*bar.states.dragRows);
        rowsState.start(bar.insertIndexAt(e.getEventRelativeTo(&bar).x));
        handOn(bar, &rowsState, e, &State::mouseDrag);
    }

    void mouseUp(const juce::MouseEvent& e) override
    {
        // Reached only if no other state took over, so a drag, a menu press or a play press leaves
        // the selection alone.
        if (pressedScene != nullptr && !e.mods.isShiftDown() && !e.mods.isCommandDown())
            bar.selectedCells.set({{pressedScene->getId(), -1}});
    }

private:
    PLRow* pressedScene = nullptr;
    bool onSplitter = false;
};

} // namespace

GangBar::States createGangBarStates(GangBar& bar)
{
    GangBar::States states;
    states.selection = std::make_unique<SelectionState>(bar);
    states.dragSplitter = std::make_unique<DragSplitterState>(bar);
    states.dragRows = std::make_unique<DragRowsState>(bar);
    states.mapController = std::make_unique<MapControllerState>(bar);
    states.popupMenu = std::make_unique<PopupMenuState>(bar);
    states.play = std::make_unique<PlayState>(bar);
    return states;
}

// The marker exists from the start of a row drag until its release, so don't keep the pointer
// beyond that.
juce::Component* currentReticle(GangBar& bar)
{
    return static_cast<DragRowsState&>(*bar.states.dragRows).getReticle();
}

} // namespace pattern
