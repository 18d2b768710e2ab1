/*
 * Maps the patch's operators to widgets on a canvas and keeps the two in step. A layout
 * notification runs a sync that walks the operator tree, makes or drops holders, restacks the
 * widgets, then places them and resizes the canvas. After that each holder follows its own bounds
 * attribute and the shared selection by itself. Edits run the other way: a key press becomes an
 * undoable action wrapped with the layout broadcaster, and the widgets move when the attributes
 * change. The id-to-holder map is the shared state, and a macro's entry must exist before those of
 * its inner objects, which look up their parent widget there.
 */
#include "ui/pages/panel/Dashboard.h"

#include "foundation/settings/Shortcuts.h"
#include "foundation/undo/ActionHandler.h"
#include "foundation/undo/CompoundAction.h"
#include "foundation/undo/NotifyAction.h"
#include "patch/operators/Operator.h"
#include "patch/operators/OperatorList.h"
#include "patch/operators/OperatorSelection.h"
#include "patch/operators/SubComponentFactory.h"
#include "patch/settings/DashboardSettings.h"
#include "ui/pages/panel/DashboardDragAndDrop.h"
#include "ui/pages/panel/DashboardOverlay.h"
#include "values/actions/SetAreaAction.h"
#include "values/attributes/AreaAttribute.h"
#include "values/attributes/OperatorAttributeAccessorFactory.h"

#include <cmath>

namespace panel
{
namespace
{
constexpr operators::TypeId macroType = 14;
constexpr int markMargin = 6;

// Starts at the parent, so an operator whose own id is in the set does not count as its own
// ancestor.
bool hasAncestorIn(const Operator& op, const std::set<int>& ids)
{
    for (auto* p = op.getParent(); p != nullptr; p = p->getParent())
        if (ids.count(p->getId()) != 0)
            return true;
    return false;
}
} // namespace

int snapToPanelGrid(int value)
{
    // The division is done in double and floored so that negative values round the same way as
    // positive ones: -7 gives -2 / 10.0, floored to -1, so -10, where integer division would give
    // 0.
    return (int)std::floor((value + Dashboard::gridStep / 2) / (double)Dashboard::gridStep) *
           Dashboard::gridStep;
}

juce::Rectangle<int> usablePanelBounds(juce::Rectangle<int> b)
{
    // Corner and size are limited independently: (-5, 20, 0, 30) becomes (0, 20, 1, 30). The
    // minimum size of 1 keeps a widget from collapsing to nothing.
    return {juce::jlimit(0, largestPanelExtent, b.getX()), juce::jlimit(0, largestPanelExtent, b.getY()),
            juce::jlimit(1, largestPanelExtent, b.getWidth()),
            juce::jlimit(1, largestPanelExtent, b.getHeight())};
}

//==============================================================================
Dashboard::ControllerHolder::ControllerHolder(Dashboard& canvas, Operator& op,
                                              std::unique_ptr<SubComponentController> controller,
                                              AreaAttribute& bounds)
    : canvas(canvas), controller(std::move(controller)), panelBounds(bounds), op(op), operatorId(op.getId()),
      selected(canvas.services.selection.contains(operatorId))
{
    // The widget may not have its panel size yet; syncControllers applies the bounds to every
    // holder and computes the handles again.
    updateHandles();
    relay.add(panelBounds);
    canvas.services.selection.addListener(this);
}

Dashboard::ControllerHolder::~ControllerHolder()
{
    canvas.services.selection.removeListener(this);
}

juce::Component* Dashboard::ControllerHolder::getWidget() const
{
    return controller != nullptr ? controller->getComponent() : nullptr;
}

int Dashboard::ControllerHolder::getParentId() const
{
    return op.getParentId();
}

bool Dashboard::ControllerHolder::isMacro() const
{
    return op.getType() == macroType;
}

void Dashboard::ControllerHolder::applyBounds()
{
    if (auto* w = getWidget())
        w->setBounds(usablePanelBounds(panelBounds.getBounds()));
}

// Recomputes the marks from the widget's current size, in the widget's own coordinates, so it has
// to run after applyBounds. The outline is kept up to date even when unselected; handles exist
// only while selected.
void Dashboard::ControllerHolder::updateHandles()
{
    auto* w = getWidget();
    const int width = w != nullptr ? w->getWidth() : 0;
    const int height = w != nullptr ? w->getHeight() : 0;
    outline = {-markMargin, -markMargin, std::max(0, width + 2 * markMargin),
               std::max(0, height + 2 * markMargin)};

    handles.clear();
    if (!selected)
        return;

    // Each 8 px handle is centred on an edge or on the middle: a width of 100 gives columns at -4,
    // 46 and 96.
    const int columns[] = {-4, width / 2 - 4, width - 4};
    const int rows[] = {-4, height / 2 - 4, height - 4};
    // On a widget of 2 px or less in either direction the four edge handles are left out and only
    // the corners remain.
    const bool edges = width > 2 && height > 2;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
        {
            // Row 0, column 2 gives zone 3, the top-right corner; row 1, column 1 gives 5, the
            // body, which is skipped below.
            const int zone = row * 3 + column + 1;
            const bool corner = row != 1 && column != 1;
            if (zone != 5 && (corner || edges))
                handles[zone] = {columns[column], rows[row], 8, 8};
        }
}

void Dashboard::ControllerHolder::repaintArea()
{
    // The margin of 6 covers the outline and the handles, which reach 4 px outside the widget. The
    // bounds are relative to the widget's parent, possibly a macro's widget, hence the conversion.
    if (auto* w = getWidget(); w != nullptr && w->getParentComponent() != nullptr)
        canvas.repaint(canvas.getLocalArea(w->getParentComponent(), w->getBounds().expanded(markMargin)));
}

void Dashboard::ControllerHolder::attributeChanged(PersistableAttribute&)
{
    // Repainted before and after the move, so that the marks are erased at the old place and drawn
    // at the new one.
    repaintArea();
    applyBounds();
    updateHandles();
    repaintArea();
    canvas.updateSize();
}

void Dashboard::ControllerHolder::broadcasterChanged(Broadcaster&)
{
    // Every holder hears every selection change; the comparison limits the work to those whose own
    // state flipped.
    const bool now = canvas.services.selection.contains(operatorId);
    if (now == selected)
        return;
    selected = now;
    updateHandles();
    repaintArea();
}

//==============================================================================
void Dashboard::SubCompMouseListener::mouseDown(const juce::MouseEvent& e)
{
    // originalComponent is the deepest component hit, often a part inside the widget, and
    // selectTouched climbs from there to the widget of a holder.
    if (!canvas.isEditing() && e.originalComponent != nullptr)
        canvas.selectTouched(*e.originalComponent);
}

//==============================================================================
Dashboard::Dashboard(const DashboardServices& s) : services(s), background(s.settings.getBackgroundColour())
{
    setWantsKeyboardFocus(true);
    services.dashboardChange.addListener(this);
    services.settings.addListener(this);
    services.mappings.addListener(this);
    // Opening the page leaves the insertion point where it was.
    syncControllers();
    updateOverlay();
    services.patch.addOpCollectionListener(this);
}

Dashboard::~Dashboard()
{
    services.patch.removeOpCollectionListener(this);
    services.mappings.removeListener(this);
    services.settings.removeListener(this);
    services.dashboardChange.removeListener(this);
    // The drag helper repaints the canvas as it goes and its ghost is a child of the canvas, so it
    // is released while the canvas is still complete. The holders likewise still reach the
    // selection through the canvas.
    drag.reset();
    overlay.reset();
    holders.clear();
}

bool Dashboard::isEditing() const
{
    // Every mode other than 1 counts as locked.
    return services.settings.getEditMode() == 1;
}

std::vector<Dashboard::ControllerHolder*> Dashboard::syncControllers()
{
    std::vector<ControllerHolder*> created;
    syncOperators(services.patch.getRootOperators(), created);

    // Runs over old holders as well as new ones, and only after the whole tree is walked, so each
    // widget already has its parent when it is placed.
    for (auto& [id, holder] : holders)
    {
        holder->repaintArea();
        holder->applyBounds();
        holder->updateHandles();
        holder->repaintArea();
    }
    // Measures the widgets, so it must follow the placing above.
    updateSize();
    return created;
}

// Visits an operator before its children, so a macro's widget exists when its inner objects need
// it. Operators that have left the patch are not met on this walk; operatorRemoved drops their
// holders.
void Dashboard::syncOperators(OperatorList& list, std::vector<ControllerHolder*>& created)
{
    for (auto* op : list)
    {
        if (!op->isShownOnPanel())
        {
            // Hiding a macro takes everything inside it off the panel too, and its children are
            // not visited.
            removeHolders(*op);
            continue;
        }

        if (getHolder(op->getId()) == nullptr)
            if (auto* made = createHolder(*op))
                created.push_back(made);

        if (auto* children = op->getChildren())
            syncOperators(*children, created);
    }

    if (list.size() > 0)
        restack(list);
}

Dashboard::ControllerHolder* Dashboard::createHolder(Operator& op)
{
    auto* bounds = op.getPanelBounds();
    // Without panel bounds there is nothing to place, so no holder is made.
    if (bounds == nullptr)
        return nullptr;

    auto holder =
        std::make_unique<ControllerHolder>(*this, op, op.createController(services.factory), *bounds);
    auto* raw = holder.get();
    holders[op.getId()] = std::move(holder);

    if (auto* widget = raw->getWidget())
    {
        juce::Component* parent = this;
        if (const int parentId = op.getParentId(); parentId != 0)
        {
            auto* macro = getHolder(parentId);
            // When the enclosing macro has no widget the parent stays null: the holder is still
            // registered, but its widget is not shown and getBoundsInCanvas returns an empty
            // rectangle for it.
            parent = macro != nullptr && macro->getWidget() != nullptr ? macro->getWidget() : nullptr;
        }
        if (parent != nullptr)
            parent->addAndMakeVisible(widget);
        // A macro's inner objects carry listeners of their own.
        if (op.getType() != macroType)
            widget->addMouseListener(&mouseListener, true);
    }
    return raw;
}

// Works from the inside out, so inner widgets go before the macro's widget that contains them. The
// operator itself need not have a holder.
void Dashboard::removeHolders(Operator& op)
{
    if (auto* children = op.getChildren())
        for (auto* child : *children)
            removeHolders(*child);

    if (auto found = holders.find(op.getId()); found != holders.end())
    {
        // Must come before the erase, as the area is worked out from the widget.
        found->second->repaintArea();
        holders.erase(found);
    }
}

void Dashboard::restack(OperatorList& list)
{
    juce::Component* inFront = nullptr;
    // Goes from the last operator, which is in front, to the first: for A, B, C, B is put behind C
    // and then A behind B.
    for (int i = list.size(); --i >= 0;)
    {
        auto* holder = getHolder(list.get(i)->getId());
        auto* widget = holder != nullptr ? holder->getWidget() : nullptr;
        if (widget == nullptr)
            continue;
        // toBehind only orders siblings, so widgets with different parents are left alone.
        if (inFront != nullptr && inFront->getParentComponent() == widget->getParentComponent())
            widget->toBehind(inFront);
        inFront = widget;
    }
}

// Moves the insertion point to the right of what was just created, so that the next add does not
// land on top. Relies on syncControllers having placed the widgets already.
void Dashboard::advanceInsertionPoint(const std::vector<ControllerHolder*>& created)
{
    if (created.empty())
        return;

    std::set<int> ids;
    for (auto* h : created)
        ids.insert(h->getOperatorId());

    // Objects that arrived inside a new macro are left out; only the outermost ones count.
    std::vector<ControllerHolder*> tops;
    for (auto* h : created)
        if (!hasAncestorIn(h->getOperator(), ids))
            tops.push_back(h);
    if (tops.empty())
        return;

    // The first outermost object decides the parent; new objects in other parents are ignored, as
    // their coordinates are not comparable.
    const int parent = tops.front()->getParentId();
    juce::Rectangle<int> box;
    bool first = true;
    for (auto* h : tops)
        if (h->getParentId() == parent && h->getWidget() != nullptr)
        {
            const auto b = h->getWidget()->getBounds();
            box = first ? b : box.getUnion(b);
            first = false;
        }
    // Widgets at (20, 30, 100, 40) and (130, 50, 60, 20) reach to x = 190, so the point becomes
    // (200, 30). With no widget measured it stays where it was.
    if (!first)
        services.settings.setInsertionPoint(parent, {box.getRight() + gridStep, box.getY()});
}

// The operator must still be intact during this call: removeHolders walks its children, and the
// holders keep references to operators and their bounds.
void Dashboard::operatorRemoved(Operator* op)
{
    if (op != nullptr)
        removeHolders(*op);
}

void Dashboard::broadcasterChanged(Broadcaster& source)
{
    if (&source == &services.dashboardChange)
    {
        advanceInsertionPoint(syncControllers());
        return;
    }

    // Any source other than the layout broadcaster is handled as a settings change, which may have
    // switched the edit mode, zoom or background.
    updateOverlay();
    updateSize();
    if (services.settings.getBackgroundColour() != background)
        background = services.settings.getBackgroundColour();
    repaint();
}

// Can be called at any time: an overlay already present is kept. Without one, the widgets receive
// the mouse themselves.
void Dashboard::updateOverlay()
{
    if (!isEditing() || services.mappings.isMappingMode())
    {
        overlay.reset();
        return;
    }
    if (overlay != nullptr)
        return;
    overlay = std::make_unique<Overlay>(*this);
    addAndMakeVisible(*overlay);
    // Keeps widgets added later by createHolder beneath the overlay.
    overlay->setAlwaysOnTop(true);
    overlay->toFront(false);
    overlay->setBounds(getLocalBounds());
}

void Dashboard::resized()
{
    if (overlay != nullptr)
        overlay->setBounds(getLocalBounds());
}

// Does nothing until the canvas sits in a viewport. Sizes are in canvas units, so the viewport's
// visible pixels are divided by the zoom.
void Dashboard::updateSize()
{
    auto* viewport = findParentComponentOfClass<juce::Viewport>();
    if (viewport == nullptr)
        return;

    const bool editing = isEditing();
    int right = 0, bottom = 0;
    for (auto& [id, holder] : holders)
    {
        auto* w = holder->getWidget();
        // While locked only top-level widgets count; while editing, inner widgets reaching past
        // their macro extend the canvas as well.
        if (w == nullptr || (!editing && w->getParentComponent() != this))
            continue;
        const auto b = getBoundsInCanvas(*holder);
        right = std::max(right, b.getRight());
        bottom = std::max(bottom, b.getBottom());
    }

    const double zoom = services.settings.getZoom();
    // A new size can show or hide scroll bars, which changes the visible area the size was based
    // on. It is recomputed until that area holds still, at most three times so that it cannot flip
    // for ever.
    for (int pass = 0; pass < 3; ++pass)
    {
        const int visibleW = viewport->getMaximumVisibleWidth();
        const int visibleH = viewport->getMaximumVisibleHeight();
        int w, h;
        if (right == 0 && bottom == 0)
        {
            w = (int)(visibleW / zoom);
            h = (int)(visibleH / zoom);
        }
        else if (editing)
        {
            // Fills at least the visible area: at zoom 2 with 800 px visible, content ending at
            // 300 gives max(800, 620) / 2 = 400, and content ending at 600 gives 1220 / 2 = 610.
            w = (int)(std::max(visibleW, (int)(zoom * (right + gridStep))) / zoom);
            h = (int)(std::max(visibleH, (int)(zoom * (bottom + gridStep))) / zoom);
        }
        else
        {
            w = right + gridStep;
            h = bottom + gridStep;
        }
        setSize(w, h);
        if (viewport->getMaximumVisibleWidth() == visibleW && viewport->getMaximumVisibleHeight() == visibleH)
            break;
    }
}

juce::Rectangle<int> Dashboard::getBoundsInCanvas(const ControllerHolder& holder) const
{
    auto* w = holder.getWidget();
    if (w == nullptr || w->getParentComponent() == nullptr)
        return {};
    return getLocalArea(w->getParentComponent(), w->getBounds());
}

int Dashboard::findObjectAt(juce::Point<int> point, int parentId, bool macrosOnly)
{
    // An unknown parent id ends the search before its list is asked for.
    if (parentId != 0 && services.patch.findOperator(parentId) == nullptr)
        return 0;
    auto& list = services.patch.getOperatorsIn(parentId);
    // Backwards, because the last operator in the list is in front.
    for (int i = list.size(); --i >= 0;)
    {
        auto* op = list.get(i);
        auto* holder = getHolder(op->getId());
        if (holder == nullptr)
            continue;
        // Inner objects are tried before the macro itself. For button 8 inside macro 5 the result
        // is 8, or 5 when only macros are wanted.
        if (op->getChildren() != nullptr)
            if (const int inner = findObjectAt(point, op->getId(), macrosOnly); inner > 0)
                return inner;
        if ((!macrosOnly || holder->isMacro()) && getBoundsInCanvas(*holder).contains(point))
            return op->getId();
    }
    return 0;
}

std::set<int> Dashboard::getObjectsIn(juce::Rectangle<int> area) const
{
    std::set<int> found;
    // An inner object and the macro around it are both reported when both overlap.
    for (auto& [id, holder] : holders)
        if (getBoundsInCanvas(*holder).intersects(area))
            found.insert(id);
    return found;
}

void Dashboard::moveSelection(int dx, int dy)
{
    const auto& ids = services.selection.getSelectionSubject();
    const std::set<int> selectedIds(ids.begin(), ids.end());
    auto compound = std::make_shared<CompoundAction>();

    for (const int id : ids)
    {
        auto* holder = getHolder(id);
        if (holder == nullptr || holder->getWidget() == nullptr ||
            hasAncestorIn(holder->getOperator(), selectedIds))
            continue;
        const auto from = holder->getWidget()->getBounds();
        auto to = from.translated(dx, dy);
        // Limited per object, so distances can shrink at the edge: with dx = -10, objects at x = 3
        // and x = 50 go to 0 and 40.
        to.setPosition(std::max(0, to.getX()), std::max(0, to.getY()));
        compound->add(makeSetAreaAction(
            std::make_shared<OperatorAttributeAccessorFactory::TypedAccessor<AreaAttribute>>(
                services.patch, id, "PanelBounds"),
            from, to));
    }

    if (compound->size() > 0)
        services.actions.performAction(makeNotifyAction(services.dashboardChange, compound), true);
}

Dashboard::ControllerHolder* Dashboard::getHolder(int operatorId) const
{
    const auto found = holders.find(operatorId);
    return found != holders.end() ? found->second.get() : nullptr;
}

void Dashboard::selectTouched(juce::Component& touched)
{
    // Climbs from the touched component towards the canvas; the first one that is a holder's
    // widget wins, which makes it the innermost object.
    for (auto* c = &touched; c != nullptr && c != this; c = c->getParentComponent())
        for (auto& [id, holder] : holders)
            if (holder->getWidget() == c)
            {
                if (id != 0)
                    services.selection.setSelection({id});
                return;
            }
}

void Dashboard::paint(juce::Graphics& g)
{
    g.fillAll(background);
    if (!isEditing())
        return;

    const int level = juce::Colour::greyLevel(background.getBrightness()).getRed();
    // Shifts the background's grey by 84 levels, wrapping round below zero: 200 gives 116 and 30
    // gives 202. The lines are therefore 84 or 172 levels away from the background, whatever its
    // brightness.
    const auto grey = (juce::uint8)((level - 84 + 256) % 256);
    g.setColour(juce::Colour(grey, grey, grey).withAlpha(0.25f));

    const auto clip = g.getClipBounds();
    constexpr int spacing = 5 * gridStep;
    juce::RectangleList<int> lines;
    // A line for x is drawn at x - 1, so the one in the last visible column belongs to an x just
    // past the clip; the 2 px margin includes it.
    const int x0 = clip.getX() - 2, y0 = clip.getY() - 2;
    const int spanX = std::max(0, clip.getWidth() + 4), spanY = std::max(0, clip.getHeight() + 4);
    // Starts at a multiple of 50 so that lines stay put whichever part is repainted: a clip from
    // 120 gives x0 = 118 and a start at 100.
    for (int x = (x0 / spacing) * spacing; x < x0 + spanX; x += spacing)
        lines.addWithoutMerging({x - 1, y0, 1, spanY});
    for (int y = (y0 / spacing) * spacing; y < y0 + spanY; y += spacing)
        lines.addWithoutMerging({x0, y - 1, spanX, 1});
    g.fillRectList(lines);
}

bool Dashboard::keyPressed(const juce::KeyPress& key)
{
    // Returning false passes the key on to the parent components.
    if (!isEditing())
        return false;

    if (services.shortcuts.matches("modules--add-object-from-search", key))
    {
        const auto target = resolveInsertionTarget(services.settings, services.patch);
        showQuickAddDialog({}, target.parentId, target.position);
        return true;
    }

    const bool snap = services.settings.isSnapToGrid();
    const bool shift = key.getModifiers().isShiftDown();
    // Snapping only changes the step, not the alignment: an object at x = 13 moves to 23.
    const int step = snap ? (shift ? 100 : 10) : (shift ? 10 : 1);

    if (keyboard::isRightKey(key))
        moveSelection(step, 0);
    else if (keyboard::isLeftKey(key))
        moveSelection(-step, 0);
    else if (keyboard::isUpKey(key))
        moveSelection(0, -step);
    else if (keyboard::isDownKey(key))
        moveSelection(0, step);
    else
        return false;
    // An arrow key is consumed even when nothing is selected.
    return true;
}

} // namespace panel
