/*
 * Turns mouse input over the panel canvas into selecting, moving, resizing, lassoing and context
 * menus, and paints selection frames and the parts of objects that stick out of their macro. One
 * tool is current at a time: a press starts at the hover tool, which finds what lies under the
 * pointer and passes the event to another tool. That tool keeps the rest of the gesture until the
 * release makes the hover tool current again. A drag changes just the widgets on screen; the new
 * bounds reach the patch on release, as one compound action. Menus open asynchronously, so they
 * carry ids and a resolved target with them instead of pointers to holders.
 */
#include "ui/pages/panel/DashboardOverlay.h"

#include "foundation/files/ClipboardText.h"
#include "foundation/settings/Shortcuts.h"
#include "foundation/undo/ActionHandler.h"
#include "foundation/undo/CompoundAction.h"
#include "foundation/undo/NotifyAction.h"
#include "library/FragmentImport.h"
#include "library/LibFolder.h"
#include "library/Library.h"
#include "library/LibraryAddress.h"
#include "patch/operators/Operator.h"
#include "patch/operators/OperatorSelection.h"
#include "patch/settings/DashboardSettings.h"
#include "values/actions/SetAreaAction.h"
#include "values/attributes/AreaAttribute.h"
#include "values/attributes/OperatorAttributeAccessorFactory.h"
#include "widgets/lookandfeel/Theme.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace panel
{
namespace
{
// Extra pixels around a resize handle that still count as a hit, tried after the exact squares in
// zoneUnder().
constexpr int handleReach = 4;
// The rounded pointer distance must exceed this before a press becomes a move: 4.4 px rounds to 4
// and is still a click, 4.6 px rounds to 5 and starts the move.
constexpr int dragThreshold = 4;
constexpr int largestSize = largestPanelExtent;

using Holder = Dashboard::ControllerHolder;
using Overlay = Dashboard::Overlay;

// Walks the parent chain starting above the operator, so an operator that is itself in the set
// doesn't count as its own ancestor.
bool hasAncestorAmong(const Operator& op, const std::set<int>& ids)
{
    for (auto* p = op.getParent(); p != nullptr; p = p->getParent())
        if (ids.count(p->getId()) != 0)
            return true;
    return false;
}

juce::Point<int> pointerOf(const juce::MouseEvent& e)
{
    return e.getPosition();
}

//==============================================================================
class HoverTool : public Overlay::Tool
{
public:
    explicit HoverTool(Overlay& overlay) : overlay(overlay) {}

    void mouseMove(const juce::MouseEvent& e) override { overlay.updateCursor(pointerOf(e)); }

    void mouseDown(const juce::MouseEvent& e) override;
    // The hover tool is still current in a drag when a left press hit no object, because a press
    // on an object or a right click has already handed over. The lasso sets itself up on its first
    // drag event and needs no mouseDown.
    void mouseDrag(const juce::MouseEvent& e) override
    {
        overlay.passOn(Overlay::lassoTool, e, &Overlay::Tool::mouseDrag);
    }
    // A plain click on the empty canvas clears the selection; Shift or Ctrl keeps it. After a
    // lasso this doesn't run, since the lasso tool gets that release, so the lasso's choice stays.
    void mouseUp(const juce::MouseEvent& e) override
    {
        if (!e.mods.isShiftDown() && !e.mods.isCtrlDown())
            overlay.getCanvas().getServices().selection.clear();
    }

private:
    Overlay& overlay;
};

class SelectorTool : public Overlay::Tool
{
public:
    explicit SelectorTool(Overlay& overlay) : overlay(overlay) {}

    // Must be called before mouseDown() is passed on, which reads the pressed holder without a
    // null check.
    void take(Holder& holder) noexcept { pressed = &holder; }

    void mouseDown(const juce::MouseEvent& e) override
    {
        deselect = 0;
        auto& selection = overlay.getCanvas().getServices().selection;
        const int id = pressed->getOperatorId();
        // Ctrl toggles, but taking an object out waits for the release: a Ctrl press on a selected
        // object may still turn into a drag, and that drag must move it along with the others.
        if (e.mods.isCtrlDown())
        {
            if (selection.contains(id))
                deselect = id;
            else
                selection.addToSelection(id);
            return;
        }
        // Pressing an object that is already selected keeps the whole selection, so a drag moves
        // the group. With 3 and 7 selected, a press on 7 keeps both, a press on 9 leaves just 9,
        // and Shift with a press on 9 gives 3, 7 and 9.
        if (!selection.contains(id) && !e.mods.isShiftDown())
            selection.clear();
        selection.addToSelection(id);
    }

    void mouseDrag(const juce::MouseEvent& e) override;

    // Reached when the press didn't become a move; otherwise the mover tool is current and gets
    // the release.
    void mouseUp(const juce::MouseEvent&) override
    {
        if (deselect != 0)
            overlay.getCanvas().getServices().selection.remove(deselect);
        deselect = 0;
    }

private:
    Overlay& overlay;
    // Borrowed from the canvas and set anew by take() for each press.
    Holder* pressed = nullptr;
    // The operator to take out of the selection on release; 0 when there is none.
    int deselect = 0;
};

class MoverTool : public Overlay::Tool
{
public:
    explicit MoverTool(Overlay& overlay) : overlay(overlay) {}

    /** Readies a gesture on the holder's zone for every selected object not inside another. */
    void begin(int zoneToDrag)
    {
        zone = zoneToDrag;
        start.clear();
        auto& canvas = overlay.getCanvas();
        // The ids are gathered completely before the ancestor test below, because a macro may have
        // a higher id than the objects inside it and would otherwise come too late to exclude
        // them.
        std::set<int> ids;
        for (const int id : canvas.getServices().selection.getSelectionSubject())
            if (auto* h = canvas.getHolder(id); h != nullptr && h->getWidget() != nullptr)
                ids.insert(id);
        for (const int id : ids)
        {
            auto* h = canvas.getHolder(id);
            // A child's widget sits inside its macro's widget and already moves with it. If both
            // were moved, dragging by 20 px would shift the child by 40 px on the canvas.
            if (!hasAncestorAmong(h->getOperator(), ids))
                start[h] = h->getWidget()->getBounds();
        }
        // The view position at the start, so that mouseDrag() can add whatever the view scrolls
        // during the gesture.
        if (auto* viewport = canvas.findParentComponentOfClass<juce::Viewport>())
            scrollStart = viewport->getViewPosition();
    }

    void mouseDrag(const juce::MouseEvent& e) override
    {
        auto& canvas = overlay.getCanvas();
        const auto& settings = canvas.getServices().settings;
        juce::Point<int> scrolled;
        if (auto* viewport = canvas.findParentComponentOfClass<juce::Viewport>())
        {
            // Scrolling is measured in viewport pixels and the objects in unscaled canvas pixels,
            // hence the division: at zoom 2, a view scrolled by 100 px adds 50 px. Without this
            // term the objects would fall behind the pointer when the view scrolls in mid-drag.
            const auto zoom = settings.getZoom();
            const auto moved = viewport->getViewPosition() - scrollStart;
            scrolled = {(int)(moved.x / zoom), (int)(moved.y / zoom)};
        }
        const bool snap = settings.isSnapToGrid();
        int dx = (int)std::round(e.getDistanceFromDragStartX()) + scrolled.x;
        int dy = (int)std::round(e.getDistanceFromDragStartY()) + scrolled.y;
        // Here the displacement is snapped. A move snaps the resulting corner as well, in moved(),
        // so an object that started off the grid lands on it, while a resized edge just travels in
        // grid steps from where it was.
        if (snap)
        {
            dx = snapToPanelGrid(dx);
            dy = snapToPanelGrid(dy);
        }

        // Each step is computed from the bounds at the start, not from the current ones, so
        // rounding and clamping don't build up: objects pushed against the edge at 0 regain their
        // spacing when the pointer comes back.
        for (auto& [holder, from] : start)
        {
            const auto to = moved(from, dx, dy, snap);
            // Repainted before and after the change, because the old place and the new one both
            // need redrawing.
            holder->repaintArea();
            holder->getWidget()->setBounds(to);
            holder->updateHandles();
            holder->repaintArea();
        }
        // After the loop, since the marks compare each widget with its parent's size and would
        // otherwise mix old and new bounds.
        canvas.updateSize();
        overlay.updateOverflowMarks();
    }

    void mouseUp(const juce::MouseEvent&) override
    {
        auto& services = overlay.getCanvas().getServices();
        // Collects the changes of the whole gesture, so that several objects moved together are
        // performed as one action.
        auto compound = std::make_shared<CompoundAction>();
        for (auto& [holder, from] : start)
        {
            // Objects that ended where they began add nothing. If that holds for the whole
            // selection, the compound stays empty and no action is performed.
            const auto now = holder->getWidget()->getBounds();
            if (now == from)
                continue;
            // The old value for the action comes from the operator's stored bounds when it has
            // them, and otherwise from the widget's bounds at the start. The widget can't supply
            // it any more, as it already shows the new place.
            auto* attribute = holder->getOperator().getPanelBounds();
            compound->add(makeSetAreaAction(
                std::make_shared<OperatorAttributeAccessorFactory::TypedAccessor<AreaAttribute>>(
                    services.patch, holder->getOperatorId(), "PanelBounds"),
                attribute != nullptr ? attribute->getBounds() : from, now));
        }
        // Drops the borrowed holder pointers with the gesture; begin() fills the map again.
        start.clear();
        if (compound->size() > 0)
            services.actions.performAction(makeNotifyAction(services.dashboardChange, compound), false);
    }

    /** Where one object goes for the zone and the displacement: sizes within 1 to 16000, never left of or
        above 0. */
    juce::Rectangle<int> moved(juce::Rectangle<int> from, int dx, int dy, bool snap) const
    {
        // Zones are numbered row by row from the top left: 1 to 3 are the top handles, 4 and 6 the
        // sides, 7 to 9 the bottom ones, and 5 is the body. Corner zones pass through one vertical
        // and one horizontal case below.
        int x = from.getX(), y = from.getY(), right = from.getRight(), bottom = from.getBottom();
        if (zone == 5)
        {
            x += dx;
            y += dy;
            if (snap)
            {
                x = snapToPanelGrid(x);
                y = snapToPanelGrid(y);
            }
            // Clamped after snapping, and the size stays as it was. An object at x 10 dragged by
            // -30 without snapping would reach -20 and stops at 0.
            return from.withPosition(std::max(0, x), std::max(0, y));
        }
        // The opposite edge stays fixed, so the limits are taken from it. With top 100 and bottom
        // 140, a dy of 80 asks for 180 and stops at 139, leaving a height of 1. The lower limit is
        // the larger of 0 and the place where the height reaches its maximum.
        if (zone >= 1 && zone <= 3)
            y = juce::jlimit(std::max(0, bottom - largestSize), bottom - 1, y + dy);
        // Here the top is the fixed edge: with top 100 and bottom 140, a dy of -60 asks for 80 and
        // is held at 101, again a height of 1.
        if (zone >= 7 && zone <= 9)
            bottom = juce::jlimit(y + 1, y + largestSize, bottom + dy);
        if (zone == 1 || zone == 4 || zone == 7)
            x = juce::jlimit(std::max(0, right - largestSize), right - 1, x + dx);
        if (zone == 3 || zone == 6 || zone == 9)
            right = juce::jlimit(x + 1, x + largestSize, right + dx);
        // Zone 0 matches none of the cases, so the bounds come back unchanged and the release
        // finds nothing to record.
        return {x, y, right - x, bottom - y};
    }

private:
    Overlay& overlay;
    int zone = 0;
    // The dragged objects with their widget bounds at the start, each relative to the widget's own
    // parent. Filled by begin() and emptied by mouseUp().
    std::map<Holder*, juce::Rectangle<int>> start;
    juce::Point<int> scrollStart;
};

/** The lasso's rectangle: a light grey fill and outline. */
class Lasso : public juce::Component
{
public:
    // Lets mouse events through to the overlay beneath, which runs the gesture.
    Lasso() { setInterceptsMouseClicks(false, false); }

    void paint(juce::Graphics& g) override
    {
        // One pixel in from each side; the maximum keeps a lasso less than 2 px wide or high from
        // getting a negative size.
        const juce::Rectangle<int> inner(1, 1, std::max(0, getWidth() - 2), std::max(0, getHeight() - 2));
        g.setColour(juce::Colour(0xff808080).withAlpha(0.15f));
        g.fillRect(inner);
        g.setColour(juce::Colour(0xff808080));
        g.drawRect(inner, 1);
    }
};

class LassoTool : public Overlay::Tool
{
public:
    explicit LassoTool(Overlay& overlay) : overlay(overlay) {}

    void mouseDrag(const juce::MouseEvent& e) override
    {
        auto& canvas = overlay.getCanvas();
        auto& selection = canvas.getServices().selection;
        const auto p = pointerOf(e);
        // The first drag event sets up the gesture. The selection is copied now because each later
        // event replaces it, and Shift and Ctrl have to work from the state before the lasso. The
        // anchor is kept in overlay coordinates, so it stays on the same spot of the canvas when
        // the view scrolls.
        if (lasso == nullptr)
        {
            const auto& ids = selection.getSelectionSubject();
            before = std::set<int>(ids.begin(), ids.end());
            lasso = std::make_unique<Lasso>();
            overlay.addAndMakeVisible(*lasso);
            anchor = p;
        }

        // Built from two corner points in either order, so the lasso can be drawn in any
        // direction.
        const auto area = juce::Rectangle<int>(anchor, p);
        lasso->setBounds(area);

        const auto hits = canvas.getObjectsIn(area);
        // Worked out afresh from the earlier selection on each event, so shrinking the lasso lets
        // objects go again. With 1 and 2 selected before and 2 and 3 under the lasso, a plain drag
        // gives 2 and 3, Shift gives 1, 2 and 3, and Ctrl gives 1. Shift wins when both keys are
        // down.
        std::set<int> chosen = hits;
        if (e.mods.isShiftDown())
            chosen.insert(before.begin(), before.end());
        else if (e.mods.isCtrlDown())
        {
            chosen = before;
            for (const int id : hits)
                chosen.erase(id);
        }
        selection.setSelection(std::vector<int>(chosen.begin(), chosen.end()));

        if (auto* viewport = canvas.findParentComponentOfClass<juce::Viewport>())
        {
            const auto inViewport = viewport->getLocalPoint(&canvas, p);
            // Near the edge the viewport scrolls, and the repeated drag events keep it scrolling,
            // with the lasso growing, while the pointer rests there.
            if (viewport->autoScroll(inViewport.x, inViewport.y, 20, 10))
                overlay.beginDragAutoRepeat(30);
        }
    }

    // The selection was set by the last drag event; deleting the rectangle also takes it off the
    // overlay.
    void mouseUp(const juce::MouseEvent&) override { lasso.reset(); }

private:
    Overlay& overlay;
    std::unique_ptr<Lasso> lasso;
    juce::Point<int> anchor;
    std::set<int> before;
};

/** The right click on an object: it joins (or alone makes) the selection, then its menu opens. */
class ObjectMenuTool : public Overlay::Tool
{
public:
    explicit ObjectMenuTool(Overlay& overlay) : overlay(overlay) {}

    // Must come before mouseDown(), as with the selector tool.
    void take(Holder& holder) noexcept { pressed = &holder; }

    void mouseDown(const juce::MouseEvent& e) override
    {
        auto& canvas = overlay.getCanvas();
        auto& selection = canvas.getServices().selection;
        const int id = pressed->getOperatorId();
        // Unlike a left press, Ctrl never takes the object out here, so the menu opens with the
        // clicked object among the selected ones.
        if (!selection.contains(id) && !e.mods.isShiftDown() && !e.mods.isCtrlDown())
            selection.clear();
        selection.addToSelection(id);

        // The menu returns at once and the choice arrives later, so the table from item id to
        // library fragment is shared with the callback to outlive this call. The target is
        // resolved now, from the insertion point the hover tool has just set, and so stays at the
        // clicked place.
        auto items = std::make_shared<Overlay::MenuItems>();
        const auto target = resolveInsertionTarget(canvas.getServices().settings, canvas.getServices().patch);
        // Becomes null if the overlay is deleted while the menu is open, and the choice is then
        // dropped. The callback takes the operator's id, not the holder, which might be gone by
        // then.
        juce::Component::SafePointer<Overlay> self(&overlay);
        overlay.makeObjectMenu(*pressed, *items)
            .showMenuAsync(juce::PopupMenu::Options().withMousePosition(),
                           [self, id, target, items](int result)
                           {
                               if (self != nullptr)
                                   self->objectMenuChosen(result, id, target, *items);
                           });
    }

private:
    Overlay& overlay;
    Holder* pressed = nullptr;
};

/** The right click on the empty canvas: its menu opens; the selection stays. */
class CanvasMenuTool : public Overlay::Tool
{
public:
    explicit CanvasMenuTool(Overlay& overlay) : overlay(overlay) {}

    void mouseDown(const juce::MouseEvent&) override
    {
        auto& services = overlay.getCanvas().getServices();
        auto items = std::make_shared<Overlay::MenuItems>();
        // The hover tool has set the insertion point to this click before handing over; resolving
        // it here keeps later changes to the settings out of the pending menu.
        const auto target = resolveInsertionTarget(services.settings, services.patch);
        juce::Component::SafePointer<Overlay> self(&overlay);
        overlay.makeCanvasMenu(*items).showMenuAsync(juce::PopupMenu::Options().withMousePosition(),
                                                     [self, target, items](int result)
                                                     {
                                                         if (self != nullptr)
                                                             self->canvasMenuChosen(result, target, *items);
                                                     });
    }

private:
    Overlay& overlay;
};

void HoverTool::mouseDown(const juce::MouseEvent& e)
{
    auto& canvas = overlay.getCanvas();
    auto& settings = canvas.getServices().settings;
    const auto p = pointerOf(e);

    // Handles are tried first because they reach beyond the object's outline. If the plain object
    // search came first, a handle lying over a neighbour would select the neighbour instead of
    // resizing.
    auto* holder = overlay.findHandleHolder(p);
    if (holder == nullptr)
        if (const int id = canvas.findObjectAt(p, 0, false); id > 0)
            holder = canvas.getHolder(id);

    // A holder without a widget is treated like the empty canvas. Parent 0 stands for the panel
    // itself, with the point in overlay coordinates. On a left press the hover tool stays current,
    // so its own drag and release handlers decide between a lasso and clearing the selection.
    if (holder == nullptr || holder->getWidget() == nullptr)
    {
        settings.setInsertionPoint(0, p);
        if (e.mods.isPopupMenu())
            overlay.passOn(Overlay::canvasMenuTool, e, &Overlay::Tool::mouseDown);
        return;
    }

    // Stored relative to the object: for a widget whose corner is at 100, 50 on the overlay, a
    // press at 130, 70 gives 30, 20.
    settings.setInsertionPoint(holder->getOperatorId(), holder->getWidget()->getLocalPoint(&overlay, p));
    if (e.mods.isPopupMenu())
    {
        dynamic_cast<ObjectMenuTool&>(overlay.getTool(Overlay::objectMenuTool)).take(*holder);
        overlay.passOn(Overlay::objectMenuTool, e, &Overlay::Tool::mouseDown);
        return;
    }
    dynamic_cast<SelectorTool&>(overlay.getTool(Overlay::selectorTool)).take(*holder);
    overlay.passOn(Overlay::selectorTool, e, &Overlay::Tool::mouseDown);
}

void SelectorTool::mouseDrag(const juce::MouseEvent& e)
{
    if (pressed == nullptr || juce::roundToInt(e.getDistanceFromDragStart()) <= dragThreshold)
        return;
    // The press has become a move, so a pending Ctrl deselection is cancelled and the object stays
    // selected.
    deselect = 0;
    auto& mover = dynamic_cast<MoverTool&>(overlay.getTool(Overlay::moverTool));
    // The zone is taken where the button went down. By now the pointer is beyond the threshold and
    // may have left the small handle it pressed. begin() has to run before the event is passed on,
    // since the mover's mouseDrag() works from the bounds it records.
    mover.begin(overlay.zoneUnder(*pressed, e.getMouseDownPosition()));
    overlay.passOn(Overlay::moverTool, e, &Overlay::Tool::mouseDrag);
}

// The path isn't closed, which leaves the side along the macro's edge without a line.
juce::Path openOutline(std::initializer_list<juce::Point<float>> points)
{
    juce::Path path;
    bool first = true;
    for (const auto& p : points)
    {
        if (first)
            path.startNewSubPath(p);
        else
            path.lineTo(p);
        first = false;
    }
    return path;
}

/** The mark of an object whose bounds (in its macro's widget) leave the macro's size; none when inside. */
std::optional<Overlay::OverflowMark> overflowOf(juce::Rectangle<int> b, int pw, int ph)
{
    const int x = b.getX(), y = b.getY(), right = b.getRight(), bottom = b.getBottom();
    // Touching the edge counts as inside: in a macro 100 px wide, an object whose right edge is
    // 100 gets no mark.
    if (x >= 0 && y >= 0 && right <= pw && bottom <= ph)
        return std::nullopt;

    Overlay::OverflowMark mark;
    // Wholly beyond the right or bottom edge there is no shared side to leave open, so the whole
    // object is filled and gets a closed outline. The half pixels centre the 1 px line on the
    // outermost pixels, inside the filled area.
    if (x >= pw || y >= ph)
    {
        mark.area.add(b);
        mark.outline.addRectangle((float)x + 0.5f, (float)y + 0.5f, (float)std::max(0, b.getWidth() - 1),
                                  (float)std::max(0, b.getHeight() - 1));
        return mark;
    }

    // In a macro of 100 by 80, an object at 70, 60 sized 50 by 40 ends at 120, 100. The right part
    // is then 20 by 40 at 100, 60 and the bottom part 50 by 20 at 70, 80.
    const juce::Rectangle<int> rightPart(pw, y, right - pw, b.getHeight());
    const juce::Rectangle<int> bottomPart(x, ph, b.getWidth(), bottom - ph);
    const auto f = [](int v) { return (float)v; };
    if (right > pw && bottom > ph)
    {
        // The two parts overlap in the corner, but a RectangleList keeps its rectangles apart, so
        // the translucent fill isn't laid there twice.
        mark.area.add(rightPart);
        mark.area.add(bottomPart);
        // Follows the outer sides of the L shape. In the example above it runs from 100, 60.5 to
        // 119.5, 60.5, down to 119.5, 99.5, back to 70.5, 99.5 and up to 70.5, 80.
        mark.outline = openOutline({{f(rightPart.getX()), f(rightPart.getY()) + 0.5f},
                                    {f(rightPart.getRight()) - 0.5f, f(rightPart.getY()) + 0.5f},
                                    {f(rightPart.getRight()) - 0.5f, f(bottomPart.getBottom()) - 0.5f},
                                    {f(bottomPart.getX()) + 0.5f, f(bottomPart.getBottom()) - 0.5f},
                                    {f(bottomPart.getX()) + 0.5f, f(bottomPart.getY())}});
    }
    else if (right > pw)
    {
        mark.area.add(rightPart);
        mark.outline = openOutline({{f(rightPart.getX()), f(rightPart.getY()) + 0.5f},
                                    {f(rightPart.getRight()) - 0.5f, f(rightPart.getY()) + 0.5f},
                                    {f(rightPart.getRight()) - 0.5f, f(rightPart.getBottom()) - 0.5f},
                                    {f(rightPart.getX()), f(rightPart.getBottom()) - 0.5f}});
    }
    else if (bottom > ph)
    {
        mark.area.add(bottomPart);
        mark.outline = openOutline({{f(bottomPart.getX()) + 0.5f, f(bottomPart.getY())},
                                    {f(bottomPart.getX()) + 0.5f, f(bottomPart.getBottom()) - 0.5f},
                                    {f(bottomPart.getRight()) - 0.5f, f(bottomPart.getBottom()) - 0.5f},
                                    {f(bottomPart.getRight()) - 0.5f, f(bottomPart.getY())}});
    }
    return mark;
}
} // namespace

//==============================================================================
bool Dashboard::Overlay::OverflowMark::operator==(const OverflowMark& other) const
{
    // Areas are compared as regions, by subtracting each from the other, because the same region
    // may be cut into different rectangles.
    juce::RectangleList<int> a(area), b(other.area);
    a.subtract(other.area);
    b.subtract(area);
    return a.isEmpty() && b.isEmpty() && outline == other.outline;
}

Dashboard::Overlay::Overlay(Dashboard& c) : canvas(c)
{
    pointer.reset();
    // The order must match the ToolIndex values, which index this vector. With a wrong order the
    // casts to a concrete tool in the hover and selector tools would throw.
    tools.push_back(std::make_unique<HoverTool>(*this));
    tools.push_back(std::make_unique<SelectorTool>(*this));
    tools.push_back(std::make_unique<MoverTool>(*this));
    tools.push_back(std::make_unique<LassoTool>(*this));
    tools.push_back(std::make_unique<ObjectMenuTool>(*this));
    tools.push_back(std::make_unique<CanvasMenuTool>(*this));
    updateOverflowMarks();
    current = tools[hoverTool].get();
    canvas.getServices().dashboardChange.addListener(this);
}

Dashboard::Overlay::~Overlay()
{
    // Unsubscribed first, so that no change arrives while the members are being taken down.
    canvas.getServices().dashboardChange.removeListener(this);
    marks.clear();
    // Points into the tools, so it is cleared before they are destroyed.
    current = nullptr;
    tools.clear();
}

// Gives the handle's zone, 5 for the body and 0 for a miss or a holder without a widget. The point
// is in overlay coordinates.
int Dashboard::Overlay::zoneUnder(const ControllerHolder& holder, juce::Point<int> point) const
{
    auto* widget = holder.getWidget();
    if (widget == nullptr)
        return 0;
    const auto p = widget->getLocalPoint(this, point);
    // Exact squares go first, over all handles, because the enlarged ones can overlap on a small
    // object. A point inside handle 3 and within 4 px of handle 2 gives 3, even if 2 is listed
    // earlier.
    for (const auto& [zone, square] : holder.getHandles())
        if (square.contains(p))
            return zone;
    for (const auto& [zone, square] : holder.getHandles())
        if (square.expanded(handleReach).contains(p))
            return zone;
    return holder.getOutline().contains(p) ? 5 : 0;
}

Dashboard::ControllerHolder* Dashboard::Overlay::findHandleHolder(juce::Point<int> point) const
{
    // The first holder in the canvas's order wins. Body hits are passed over, leaving it to the
    // caller to find the object under the point.
    for (const auto& [id, holder] : canvas.getHolders())
        if (const int zone = zoneUnder(*holder, point); zone != 0 && zone != 5)
            return holder.get();
    return nullptr;
}

void Dashboard::Overlay::updateCursor(juce::Point<int> point)
{
    // Zones 0 and 5 are left out on purpose of the lookup below: finding no entry means that no
    // handle was hit.
    static const std::map<int, juce::MouseCursor::StandardCursorType> resizeCursors{
        {1, juce::MouseCursor::TopLeftCornerResizeCursor},
        {2, juce::MouseCursor::TopEdgeResizeCursor},
        {3, juce::MouseCursor::TopRightCornerResizeCursor},
        {4, juce::MouseCursor::LeftEdgeResizeCursor},
        {6, juce::MouseCursor::RightEdgeResizeCursor},
        {7, juce::MouseCursor::BottomLeftCornerResizeCursor},
        {8, juce::MouseCursor::BottomEdgeResizeCursor},
        {9, juce::MouseCursor::BottomRightCornerResizeCursor}};

    for (const auto& [id, holder] : canvas.getHolders())
        if (const auto found = resizeCursors.find(zoneUnder(*holder, point)); found != resizeCursors.end())
        {
            setMouseCursor(found->second);
            return;
        }
    // A second pass, so that a handle of one object beats the body of another, the same precedence
    // a press uses.
    for (const auto& [id, holder] : canvas.getHolders())
        if (auto* w = holder->getWidget();
            w != nullptr && holder->getOutline().contains(w->getLocalPoint(this, point)))
        {
            setMouseCursor(juce::MouseCursor::DraggingHandCursor);
            return;
        }
    setMouseCursor(juce::MouseCursor::NormalCursor);
}

void Dashboard::Overlay::updateOverflowMarks()
{
    std::vector<OverflowMark> found;
    for (const auto& [id, holder] : canvas.getHolders())
    {
        auto* widget = holder->getWidget();
        auto* parent = canvas.getHolder(holder->getParentId());
        auto* parentWidget = parent != nullptr ? parent->getWidget() : nullptr;
        // Objects directly on the panel have no parent holder and can't overflow. The bounds are
        // compared just when the widget really sits in the macro's widget, since otherwise the two
        // use different coordinates.
        if (widget == nullptr || parentWidget == nullptr || widget->getParentComponent() != parentWidget)
            continue;
        auto mark = overflowOf(widget->getBounds(), parentWidget->getWidth(), parentWidget->getHeight());
        if (!mark)
            continue;
        // Through the canvas, which holds every widget: the overlay is made before it joins the canvas, and a
        // conversion through the screen would then put the marks off by the canvas's place on the page.
        const auto origin = canvas.getLocalPoint(parentWidget, juce::Point<int>()) - getPosition();
        // The mark was computed in the macro's coordinates; painting needs it in the overlay's.
        mark->area.offsetAll(origin);
        mark->outline.applyTransform(juce::AffineTransform::translation(origin.toFloat()));
        found.push_back(std::move(*mark));
    }

    // Gathers the marks that vanished and those that appeared. A mark that moved is in both
    // groups, so its old and new places are repainted, while unchanged marks cost nothing. Both
    // comparisons must run before the new list replaces the old one.
    juce::RectangleList<int> changed;
    const auto addUnmatched =
        [&changed](const std::vector<OverflowMark>& from, const std::vector<OverflowMark>& in)
    {
        for (const auto& m : from)
            if (std::find(in.begin(), in.end(), m) == in.end())
                changed.add(m.area);
    };
    addUnmatched(marks, found);
    addUnmatched(found, marks);
    marks = std::move(found);
    for (const auto& r : changed)
        repaint(r);
}

void Dashboard::Overlay::passOn(ToolIndex index, const juce::MouseEvent& e,
                                void (Tool::*handler)(const juce::MouseEvent&))
{
    // The tool is switched before the handler runs, so the handler may itself pass the event on,
    // and the last tool chosen keeps the following drags and the release.
    current = tools[(size_t)index].get();
    (current->*handler)(e);
}

void Dashboard::Overlay::mouseMove(const juce::MouseEvent& e)
{
    current->mouseMove(e);
}

void Dashboard::Overlay::mouseDown(const juce::MouseEvent& e)
{
    // Drags and releases are checked against the same tracker, so a tool isn't handed parts of a
    // press that was refused here.
    if (pointer.beginPress(e))
        current->mouseDown(e);
}

void Dashboard::Overlay::mouseDrag(const juce::MouseEvent& e)
{
    if (pointer.isTracked(e))
        current->mouseDrag(e);
}

void Dashboard::Overlay::mouseUp(const juce::MouseEvent& e)
{
    if (!pointer.endPress(e))
        return;
    // The tool finishes first, for instance the mover recording its bounds, and then the hover
    // tool takes over for the next press.
    current->mouseUp(e);
    current = tools[hoverTool].get();
}

void Dashboard::Overlay::paint(juce::Graphics& g)
{
    // Marks go first, so the selection frames and handles are drawn over them.
    for (const auto& mark : marks)
    {
        g.setColour(juce::Colour(0x8090a4ae));
        g.fillRectList(mark.area);
        if (!mark.outline.isEmpty())
        {
            g.setColour(juce::Colour(0xff546e7a));
            g.strokePath(mark.outline, juce::PathStrokeType(1.0f));
        }
    }

    auto& theme = *Theme::getInstance();
    for (const auto& [id, holder] : canvas.getHolders())
    {
        auto* widget = holder->getWidget();
        // A widget without a parent component has no place on the canvas to convert from.
        if (!holder->isSelected() || widget == nullptr || widget->getParentComponent() == nullptr)
            continue;
        theme.drawFocusOutline(g, getLocalArea(widget, widget->getLocalBounds()).toFloat());
        for (const auto& [zone, square] : holder->getHandles())
            theme.drawSelectionBox(g, getLocalArea(widget, square));
    }
}

namespace
{
// Ids start at 1 because JUCE reports 0 when a menu is dismissed. That 0 falls to the default
// case, where the item table has no entry for it.
enum ObjectMenuId
{
    bringToFront = 1,
    sendToBack,
    removeItem,
    locateItem,
    cutItem,
    copyItem,
    duplicateItem,
    objectQuickAdd,
    objectPaste,
    exportItem,
    objectImport
};

// These reuse numbers of the object menu; each menu has its own handler, so they don't meet.
enum CanvasMenuId
{
    canvasPaste = 1,
    canvasQuickAdd,
    canvasImport
};

// Above the fixed ids, which end at 11, so a library item can't be taken for a command.
constexpr int firstLibraryItem = 100;

// Adds the folder's subfolders, then its fragments. The id counter is shared by reference through
// the recursion, which keeps ids unique across the nested menus.
void addLibraryFolder(juce::PopupMenu& menu, const library::LibFolder& folder, Overlay::MenuItems& items,
                      int& nextId, const keyboard::Shortcuts& keys, bool top)
{
    // The listing the library read once: opening a menu never rescans folders.
    for (int i = 0; i < folder.getNumFolders(); ++i)
        if (auto* sub = folder.getFolder(i))
        {
            juce::PopupMenu subMenu;
            addLibraryFolder(subMenu, *sub, items, nextId, keys, false);
            bool anyEnabled = false;
            // Looks through nested submenus too. A folder with nothing to choose is left out, and
            // as its greyed entries took no ids, it leaves nothing behind in the item table.
            for (juce::PopupMenu::MenuItemIterator it(subMenu, true); it.next() && !anyEnabled;)
                anyEnabled = it.getItem().isEnabled && it.getItem().itemID != 0;
            if (anyEnabled)
                menu.addSubMenu(top ? "Add " + sub->getName() : sub->getName(), subMenu);
        }
    for (int i = 0; i < folder.getNumFragments(); ++i)
    {
        auto* item = folder.getFragment(i);
        // Without a panel part there would be nothing to place here.
        if (item == nullptr || !item->hasPanel())
            continue;
        // Stays visible but greyed, without an id or an entry in the table. The check is made for
        // parent 0, also when the menu belongs to a macro.
        if (!item->canCreateIn(0))
        {
            menu.addItem(juce::PopupMenu::Item(item->getName()).setEnabled(false));
            continue;
        }
        items[nextId] = item;
        keyboard::addMenuItem(
            menu, nextId++, item->getName(),
            item->hasCommand() ? keys.getKeyDescription(item->getCommandId()) : juce::String(), true, false);
    }
}
} // namespace

void Dashboard::Overlay::addLibraryItems(juce::PopupMenu& menu, MenuItems& items) const
{
    // Each menu counts from the start again, which works because each opening brings its own
    // table.
    int nextId = firstLibraryItem;
    if (auto* library = canvas.getServices().library)
        addLibraryFolder(menu, *library, items, nextId, canvas.getServices().shortcuts, true);
}

juce::PopupMenu Dashboard::Overlay::makeObjectMenu(const ControllerHolder& holder, MenuItems& items) const
{
    const auto& services = canvas.getServices();
    const auto& keys = services.shortcuts;
    const auto add = [&keys](juce::PopupMenu& m, int id, const char* text, const char* command, bool enabled)
    { keyboard::addMenuItem(m, id, text, keys.getKeyDescription(command), enabled, false); };
    // Library items and Paste put things inside the object, so they are offered for macros alone.
    const bool macro = holder.isMacro();
    // Paste is shown but disabled unless the clipboard holds this kind of text, judged when the
    // menu is built.
    const bool canPaste = clipboard::hasKind(services.clipboard, "PATCH");

    juce::PopupMenu menu;
    add(menu, objectQuickAdd, "Add Object From Search", "modules--add-object-from-search", true);
    menu.addSeparator();
    if (macro)
    {
        addLibraryItems(menu, items);
        menu.addSeparator();
    }
    add(menu, cutItem, "Cut", "edit--cut", true);
    add(menu, copyItem, "Copy", "edit--copy", true);
    if (macro)
        add(menu, objectPaste, "Paste", "edit--paste", canPaste);
    add(menu, duplicateItem, "Duplicate", "edit--duplicate", true);
    menu.addSeparator();
    add(menu, bringToFront, "Bring to Front", "modules--bring-to-front", true);
    add(menu, sendToBack, "Send to Back", "modules--send-to-back", true);
    menu.addSeparator();
    add(menu, locateItem, "Locate in Graph", "modules--locate-in-graph", true);
    menu.addSeparator();
    add(menu, removeItem, "Delete", "edit--delete", true);
    menu.addSeparator();
    add(menu, objectImport, "Import...", "file--import", true);
    add(menu, exportItem, "Export...", "file--export", true);
    return menu;
}

// Runs after the menu closes. Locate and the library items use the clicked operator's id; quick
// add and import use the target resolved when the menu opened. Commands that need the page do
// nothing without a context.
void Dashboard::Overlay::objectMenuChosen(int result, int operatorId, const InsertionTarget& target,
                                          const MenuItems& items)
{
    auto* context = canvas.getContext();
    const auto& services = canvas.getServices();
    switch (result)
    {
    case bringToFront:
    case sendToBack:
        if (context != nullptr)
            context->setStackingOrder(result == bringToFront);
        break;
    case removeItem:
        canvas.removeFromPanel();
        break;
    case locateItem:
        if (services.locateInGraph)
            services.locateInGraph(operatorId);
        break;
    case cutItem:
        // Copied before removal, while the objects are still there to copy.
        canvas.copy();
        canvas.removeFromPanel();
        break;
    case copyItem:
        canvas.copy();
        break;
    case duplicateItem:
        canvas.duplicate();
        break;
    case objectQuickAdd:
        canvas.showQuickAddDialog({}, target.parentId, target.position);
        break;
    case objectPaste:
        canvas.paste();
        break;
    case exportItem:
        if (context != nullptr)
            context->exportSelection();
        break;
    case objectImport:
        if (context != nullptr)
            context->importFromFile(target.parentId, target.position);
        break;
    default:
        // The clicked object becomes the parent, which fits because these items were offered for
        // macros alone. Dismissing the menu also ends here and finds no entry.
        if (const auto found = items.find(result); found != items.end())
            instantiateAt(*found->second, operatorId, target.position);
        break;
    }
}

juce::PopupMenu Dashboard::Overlay::makeCanvasMenu(MenuItems& items) const
{
    const auto& services = canvas.getServices();
    const auto& keys = services.shortcuts;
    juce::PopupMenu menu;
    keyboard::addMenuItem(menu, canvasQuickAdd, "Add Object From Search",
                          keys.getKeyDescription("modules--add-object-from-search"), true, false);
    menu.addSeparator();
    addLibraryItems(menu, items);
    menu.addSeparator();
    keyboard::addMenuItem(menu, canvasPaste, "Paste", keys.getKeyDescription("edit--paste"),
                          clipboard::hasKind(services.clipboard, "PATCH"), false);
    menu.addSeparator();
    keyboard::addMenuItem(menu, canvasImport, "Import", keys.getKeyDescription("file--import"), true, false);
    return menu;
}

void Dashboard::Overlay::canvasMenuChosen(int result, const InsertionTarget& target, const MenuItems& items)
{
    switch (result)
    {
    case canvasQuickAdd:
        canvas.showQuickAddDialog({}, target.parentId, target.position);
        break;
    case canvasPaste:
        canvas.paste();
        break;
    case canvasImport:
        if (auto* context = canvas.getContext())
            context->importFromFile(target.parentId, target.position);
        break;
    default:
        // Parent 0 puts the fragment directly on the panel.
        if (const auto found = items.find(result); found != items.end())
            instantiateAt(*found->second, 0, target.position);
        break;
    }
}

// The point is relative to the parent: the macro's widget, or the panel for parent 0.
void Dashboard::Overlay::instantiateAt(const library::LibFragment& item, int parentId, juce::Point<int> at)
{
    const auto& services = canvas.getServices();
    module::Placement placement;
    placement.onPanel = true;
    placement.panelX = at.x;
    placement.panelY = at.y;
    const auto result =
        library::instantiateFragment(&item, placement, services.patch, services.lanes, services.playlist,
                                     parentId, services.actions, services.selection, services.cables);
    // Scrolls just when something was inserted and has an area on the panel; otherwise the view
    // stays put.
    if (result.inserted && result.hasPanelArea)
        canvas.scrollToShow(parentId, result.panelArea);
}

void Dashboard::Overlay::broadcasterChanged(Broadcaster&)
{
    // This repaints changed marks only; the full repaint after it is for the selection frames and
    // handles, which may have moved as well.
    updateOverflowMarks();
    repaint();
}

} // namespace panel
