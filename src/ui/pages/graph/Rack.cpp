/*
 * Keeps one box for each operator of the shown level and brings boxes, stacking and cables back in
 * line whenever the patch, its z-order or the settings broadcast. Edits are not applied to the
 * canvas directly: they change the patch or a setting, and broadcasterChanged picks the matching
 * update. The modules map owns the boxes, while stacking, the hovered item and the insert point
 * hold plain pointers to them, so forgetBox has to run before a box is erased. The scrollable area
 * is worked out from the content by updateArea and laid out by the container, which holds the
 * canvas inside a viewport.
 */
#include "ui/pages/graph/Rack.h"

#include "foundation/undo/ActionHandler.h"
#include "patch/operators/Operator.h"
#include "patch/operators/OperatorList.h"
#include "patch/operators/OperatorSelection.h"
#include "patch/settings/ChangeSettingsAction.h"
#include "patch/settings/RackSettings.h"
#include "ui/pages/graph/CableNest.h"
#include "ui/pages/graph/ModuleGeometry.h"
#include "ui/pages/graph/RackGeometry.h"
#include "ui/pages/graph/RackLabels.h"
#include "ui/pages/graph/RackModule.h"
#include "ui/pages/graph/RackOrder.h"
#include "ui/pages/graph/RackOverlay.h"
#include "ui/pages/graph/ToolRules.h"
#include "values/attributes/AreaAttribute.h"

#include <algorithm>

void Rack::HoveredItem::setModule(RackModule* box, int handle)
{
    // Pointer moves within the same handle change nothing, so listeners hear only real changes.
    if (kind == 1 && module == box && detail == handle)
        return;
    kind = 1;
    module = box;
    detail = handle;
    broadcast();
}

void Rack::HoveredItem::setArgument(int operatorId, int key)
{
    if (kind == 2 && argumentOperator == operatorId && detail == key)
        return;
    kind = 2;
    // The box pointer is dropped here because getModule reports null for kind 2, so forgetBox
    // could not tell that a stale pointer was still held.
    module = nullptr;
    argumentOperator = operatorId;
    detail = key;
    broadcast();
}

void Rack::HoveredItem::clear()
{
    if (kind == 0)
        return;
    kind = 0;
    module = nullptr;
    argumentOperator = 0;
    detail = 0;
    broadcast();
}

//==============================================================================
Rack::Rack(RackContext& servicesToUse, RackInsertPoint& insertPointToUse)
    : services(servicesToUse), insertPoint(insertPointToUse)
{
    pointerFilter.reset();
    moduleIcons = rack::makeModuleIcons();
    for (const auto& [kind, icon] : moduleIcons)
        flatIcons[kind] = rack::flatten(*icon, rack::module::iconArea);
    graph::Order* orders[3] = {services.setupEventOrder, services.eventSourceOrder,
                               services.eventDestinationOrder};
    // The context may lack any of the three orders. An empty one owned by the canvas takes its
    // place, so Order can be given three valid references.
    for (int i = 0; i < 3; ++i)
        if (orders[i] == nullptr)
        {
            noOrders[i] = std::make_unique<graph::Order>();
            orders[i] = noOrders[i].get();
        }
    order = std::make_unique<Order>(services.settings, *orders[0], *orders[1], *orders[2]);
    labels = std::make_unique<ContextualLabels>(*this);
    setInterceptsMouseClicks(true, true);
    setWantsKeyboardFocus(true);

    // The cable selection is set aside because updateModules deselects all cables when it creates
    // boxes, as it does on this first run. It is put back once the boxes exist.
    const auto keptCables = services.selectedCables.getCables();
    const auto keptNodes = services.selectedCables.getNodes();
    services.selectedCables.clear();

    cables = std::make_unique<CableNest>(*this);
    addAndMakeVisible(*cables);
    cables->setAlwaysOnTop(true);

    // From here on broadcasts can arrive while the overlay does not exist yet, which is why
    // broadcasterChanged tests it for null.
    services.settings.addListener(this);
    services.selection.addListener(this);
    services.patch.addListener(this);
    services.patch.getZOrderBroadcaster().addListener(this);
    services.patch.addOpCollectionListener(this);
    services.patch.getCableDisposer().addListener(this);
    // The level has to be settled before updateModules, which lists the operators of that level.
    const int layer = services.settings.getLayer();
    level = rack::tools::levelToShow(layer, isMacroInPatch(services.patch, layer));

    // Calls resized while the cables exist and the overlay does not, so the overlay gets its
    // bounds separately below.
    setSize(rack::canvasSize, rack::canvasSize);

    overlay = std::make_unique<Overlay>(*this);
    addAndMakeVisible(*overlay);
    overlay->setAlwaysOnTop(true);
    // Both layers are always on top, which keeps them above the boxes; this puts the overlay under
    // the cables.
    overlay->toBehind(cables.get());
    overlay->setBounds(getLocalBounds());

    updateModules();

    services.selectedCables.setSelection(keptCables);
    services.selectedCables.setNodes(keptNodes);
    if (services.frames != nullptr)
        services.frames->addListener(this);
}

Rack::~Rack()
{
    searchListener.reset();
    forgetDropPreview();
    // Needs the canvas to be still inside its viewport and the level still set.
    storeViewPosition();
    labels.reset();
    if (services.frames != nullptr)
        services.frames->removeListener(this);
    // A layout update still waiting in the message queue would measure boxes and cables that are
    // about to go.
    layoutUpdate.cancelPendingUpdate();
    services.patch.getCableDisposer().removeListener(this);
    services.patch.removeOpCollectionListener(this);
    services.patch.getZOrderBroadcaster().removeListener(this);
    services.patch.removeListener(this);
    services.selection.removeListener(this);
    services.settings.removeListener(this);
    overlay.reset();
    // The plain pointers are dropped before the boxes they point to.
    stacking.clear();
    modules.clear();
    cables.reset();
    order.reset();
    moduleIcons.clear();
}

// Type 14 is the macro type. Example: macro 7 inside macro 3 at the root. The first pass finds 7
// in the list of 3, the second finds 3 in the root's list and returns true. Id 0 gives false, so
// getOperatorsInLevel and leaveVanishedLevel test for the root separately.
bool Rack::isMacroInPatch(Patch& patch, int id)
{
    auto* op = id == 0 ? nullptr : patch.getOperator(id);
    if (op == nullptr || op->getType() != 14)
        return false;
    // A removed operator may stay findable by id for a while, so the operator must still sit in its
    // parent's list, and so on up to the root. The climb is bounded: a parent cycle cannot hold it.
    for (int depth = 0; depth <= Patch::maxNestingDepth; ++depth)
    {
        const int parentId = op->getParentId();
        if (parentId != 0)
        {
            auto* parent = patch.getOperator(parentId);
            if (parent == nullptr || parent->getType() != 14)
                return false;
        }
        if (patch.getOperatorsIn(parentId).indexOf(op) < 0)
            return false;
        if (parentId == 0)
            return true;
        op = patch.getOperator(parentId);
    }
    return false;
}

std::vector<Operator*> Rack::getOperatorsInLevel() const
{
    if (level != 0 && !isMacroInPatch(services.patch, level))
        return {};
    auto& list = services.patch.getOperatorsIn(level);
    return {list.begin(), list.end()};
}

const juce::Drawable* Rack::getModuleIcon(int kind) const
{
    auto it = moduleIcons.find(kind);
    return it == moduleIcons.end() ? nullptr : it->second.get();
}

const rack::FlatIcon* Rack::getFlatModuleIcon(int kind) const
{
    auto it = flatIcons.find(kind);
    return it == flatIcons.end() ? nullptr : &it->second;
}

void Rack::drawModuleIcon(juce::Graphics& g, int kind)
{
    auto* icon = getFlatModuleIcon(kind);
    if (icon == nullptr)
        return;
    // Above one physical pixel per unit the outlines are filled directly. At 1 or below, a small
    // image kept per icon kind is drawn instead, and remade when the scale differs from the one it
    // was made for.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (scale > 1.0f)
    {
        icon->draw(g);
        return;
    }
    const auto area = rack::module::iconArea;
    auto& [imageScale, image] = iconImages[kind];
    if (!image.isValid() || imageScale != scale)
    {
        // At scale 0.5 an area 15 units wide needs 7.5 pixels and gets 8; the lower limit of 1
        // keeps the image valid at tiny scales.
        image = juce::Image(juce::Image::ARGB, juce::jmax(1, (int)std::ceil(area.getWidth() * scale)),
                            juce::jmax(1, (int)std::ceil(area.getHeight() * scale)), true);
        juce::Graphics ig(image);
        // Moves the icon square's corner to the image's origin, then scales. The drawing below
        // undoes this in reverse order, so one image pixel lands on one physical pixel.
        ig.addTransform(juce::AffineTransform::translation(-area.getX(), -area.getY()).scaled(scale));
        icon->draw(ig);
        imageScale = scale;
    }
    // Restores the caller's resampling quality on leaving.
    juce::Graphics::ScopedSaveState state(g);
    g.setImageResamplingQuality(juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed(image,
                           juce::AffineTransform::scale(1.0f / scale).translated(area.getX(), area.getY()));
}

RackModule* Rack::findModule(int operatorId) const
{
    auto it = modules.find(operatorId);
    return it == modules.end() ? nullptr : it->second.get();
}

std::vector<int> Rack::getSelectionInLevel() const
{
    std::vector<int> ids;
    for (int id : services.selection.getSelectionSubject())
        if (modules.count(id) != 0)
            ids.push_back(id);
    return ids;
}

juce::Rectangle<int> Rack::getContentBounds() const
{
    auto area = cables->getCablesBounds();
    for (const auto& [id, box] : modules)
    {
        auto bounds = box->getBounds();
        if (box->isArgPanelShown())
            bounds = bounds.withTop(bounds.getY() - 20);
        // An empty rectangle leaves a union unchanged, so a level without cables is not stretched
        // towards (0, 0).
        area = area.getUnion(bounds);
    }
    return area;
}

RackModule* Rack::findModuleUnder(juce::Point<int> point) const
{
    // Goes from front to back. A front box also wins through its extras, which may lie over the
    // bounds of a box behind it.
    for (auto it = stacking.rbegin(); it != stacking.rend(); ++it)
        if ((*it)->getBounds().contains(point) || (*it)->extrasContain(point))
            return *it;
    return nullptr;
}

void Rack::setContainer(RackContainer* newContainer)
{
    // Null while the container is being destroyed; updateArea then does nothing.
    container = newContainer;
    updateArea();
}

// Compares the boxes with the level's operators instead of rebuilding them: vanished ones go,
// remaining ones follow their graph bounds, missing ones are created. Boxes that stay keep their
// address, so pointers to them remain valid.
void Rack::updateModules()
{
    leaveVanishedLevel();
    const auto ops = getOperatorsInLevel();
    std::set<int> ids;
    for (auto* op : ops)
        ids.insert(op->getId());

    for (auto it = modules.begin(); it != modules.end();)
        if (ids.count(it->first) == 0)
        {
            // Must come before the erase, which destroys the box.
            forgetBox(it->second.get());
            it = modules.erase(it);
        }
        else
            ++it;

    // An edit or its undo may have moved boxes that stay (a drag's areas come back this way).
    std::set<int> moved;
    for (auto& [id, box] : modules)
    {
        const auto before = box->getBounds();
        box->followGraphBounds();
        if (box->getBounds() != before)
            moved.insert(id);
    }
    cables->updateRoutesOf(moved);

    juce::Rectangle<int> created;
    bool createdAny = false;
    for (auto* op : ops)
    {
        if (modules.count(op->getId()) != 0)
            continue;
        auto box = std::make_unique<RackModule>(*op, *this);
        const auto bounds = op->getGraphBounds() != nullptr
                                ? rack::boxBoundsFor(op->getGraphBounds()->getBounds())
                                : juce::Rectangle<int>();
        box->setBounds(bounds);
        // Position 0 is the very back; updateZOrder below gives the final order.
        addAndMakeVisible(*box, 0);
        if (!bounds.isEmpty())
        {
            created = created.getUnion(bounds);
            createdAny = true;
        }
        modules[op->getId()] = std::move(box);
    }

    // Runs after the new boxes are in the map, because it finds them by id. The cables follow once
    // every box has its place.
    updateZOrder();
    // Asynchronous, so a burst of edits ends in a single measurement of the area.
    triggerLayoutUpdate();
    cables->updateCables();

    // Also true when a level is opened, since all its boxes are new then. The default insert point
    // set by updateLevel therefore lasts only if no box with an area was created.
    if (createdAny)
    {
        services.selectedCables.deselectAllCables();
        insertPoint.position = rack::insertPointBelow(created, services.settings.isSnapToGrid());
    }
}

void Rack::updateZOrder()
{
    const auto ops = getOperatorsInLevel();
    // Works from the top down. For operators A, B, C it puts B behind C, then A behind B. With
    // fewer than two operators the condition fails at once, so the unsigned index is never used
    // after wrapping.
    for (size_t i = ops.size(); i-- > 1;)
    {
        auto* front = findModule(ops[i]->getId());
        auto* back = findModule(ops[i - 1]->getId());
        if (front != nullptr && back != nullptr)
            back->toBehind(front);
    }
    stacking.clear();
    for (auto* op : ops)
        if (auto* box = findModule(op->getId()))
            stacking.push_back(box);
}

void Rack::leaveVanishedLevel()
{
    // The shown macro may leave the patch (deleted, its adding undone); the canvas then shows the
    // root rather than a level that no longer exists, and the setting says so.
    if (level != 0 && !isMacroInPatch(services.patch, level))
    {
        // Reset before the setting is written, so a broadcast from setLayer meets an updateLevel
        // that compares with the new level and not with the vanished one.
        level = 0;
        insertPoint.position = rack::defaultInsertPoint();
    }
    if (services.settings.getLayer() != 0 && !isMacroInPatch(services.patch, services.settings.getLayer()))
        services.settings.setLayer(0);
}

void Rack::updateLevel()
{
    const int layer = services.settings.getLayer();
    const int wanted = rack::tools::levelToShow(layer, isMacroInPatch(services.patch, layer));
    if (wanted != level)
    {
        // Files the scroll position under the level being left, so it must precede the change of
        // level.
        storeViewPosition();
        level = wanted;
        insertPoint.position = rack::defaultInsertPoint();
        updateModules();
        updateArea();
        // Comes after updateArea because a viewport limits its position to the size of its
        // content, which must already be that of the new level.
        if (auto* viewport = findViewport())
            viewport->setViewPosition(services.patch.getViewPosition(level));
    }
    else
        updateArea();
    repaint();
}

juce::Viewport* Rack::findViewport() const
{
    return findParentComponentOfClass<juce::Viewport>();
}

void Rack::storeViewPosition()
{
    if (auto* viewport = findViewport())
        services.patch.setViewPosition(level, viewport->getViewPosition());
}

void Rack::triggerLayoutUpdate()
{
    layoutUpdate.triggerAsyncUpdate();
}

void Rack::updateArea()
{
    auto* viewport = findViewport();
    if (viewport == nullptr || container == nullptr)
        return;

    const auto content = getContentBounds();
    const double zoom = services.settings.getZoom();
    // Placing the content can show or hide a scroll bar, which changes the visible size the region
    // was computed from. The pass is then repeated with the new size, at most three times so that
    // a bar that keeps toggling cannot hold the loop.
    for (int pass = 0; pass < 3; ++pass)
    {
        const int visibleWidth = viewport->getMaximumVisibleWidth();
        const int visibleHeight = viewport->getMaximumVisibleHeight();
        const auto region = rack::scrollRegion(content, visibleWidth, visibleHeight, zoom);
        // The zoom is compared too, since the same region at another zoom needs a new layout.
        if (region != container->getRegion() || getTransform() != juce::AffineTransform::scale((float)zoom))
            container->place(region, zoom);
        if (viewport->getMaximumVisibleWidth() == visibleWidth &&
            viewport->getMaximumVisibleHeight() == visibleHeight)
            break;
    }
}

void Rack::showArea(juce::Rectangle<int> patchArea)
{
    // A triggered layout update may still be pending, and the mapping below relies on the
    // container's current region.
    updateArea();
    auto* viewport = findViewport();
    if (viewport == nullptr || container == nullptr)
        return;
    const auto mapped = rack::mapToView(rack::toCanvas(patchArea), container->getRegion().getPosition(),
                                        services.settings.getZoom());
    viewport->setViewPosition(rack::viewPositionShowing(mapped, viewport->getViewArea()));
}

void Rack::showModule(int operatorId)
{
    auto* box = findModule(operatorId);
    if (box == nullptr)
        return;
    updateArea();
    auto* viewport = findViewport();
    if (viewport == nullptr || container == nullptr)
        return;
    const auto mapped =
        rack::mapToView(box->getBounds(), container->getRegion().getPosition(), services.settings.getZoom());
    if (auto position = rack::viewPositionCentring(mapped, viewport->getViewArea()))
        viewport->setViewPosition(*position);
}

// Writes only the setting. The canvas itself switches when the settings broadcast reaches
// updateLevel, so undo and redo take the same path.
void Rack::showLevel(int macroId)
{
    auto& settings = services.settings;
    changeSetting<int>(
        macroId, [&settings] { return settings.getLayer(); },
        [&settings](int value) { settings.setLayer(value); }, services.actions);
}

void Rack::autoScroll(juce::Point<int> point)
{
    if (auto* viewport = findViewport())
    {
        // The conversion includes the zoom, so the 20 pixel edge zone and the limit of 10 pixels
        // per step are measured on the viewport at any zoom.
        const auto inViewport = viewport->getLocalPoint(this, point);
        viewport->autoScroll(inViewport.x, inViewport.y, 20, 10);
    }
}

void Rack::paint(juce::Graphics& g)
{
    if (services.settings.getEditMode() != 1)
        return;
    // Under the zoom's scale a list of rectangles is filled as an edge table over the whole clip;
    // the pieces, which never overlap, fill one by one at a fraction of that cost.
    g.setColour(juce::Colours::black.withAlpha(0.15f));
    for (const auto& line : rack::gridLines(g.getClipBounds()))
        g.fillRect(line);
}

void Rack::resized()
{
    if (cables != nullptr)
        cables->setBounds(getLocalBounds());
    if (overlay != nullptr)
        overlay->setBounds(getLocalBounds());
}

void Rack::mouseDoubleClick(const juce::MouseEvent&)
{
    // Goes up one level: from macro 7 inside macro 3 to level 3, and from a macro at the root to
    // 0. At the root it does nothing.
    if (level != 0)
        if (auto* macro = services.patch.getOperator(level))
            showLevel(macro->getParentId());
}

void Rack::forgetBox(RackModule* box)
{
    // Nothing may keep pointing at a box that goes.
    if (hovered.getModule() == box)
        hovered.clear();
    stacking.erase(std::remove(stacking.begin(), stacking.end(), box), stacking.end());
    // The insert point belongs to someone else and can outlive the box.
    if (insertPoint.pressedModule == box)
        insertPoint.pressedModule = nullptr;
}

void Rack::onFrame()
{
    for (auto& [id, box] : modules)
        box->refresh();
}

// Drops the box at once rather than at the next updateModules, which then simply finds it gone.
// The repaint comes first because it needs the box's bounds.
void Rack::operatorRemoved(Operator* op)
{
    auto it = modules.find(op->getId());
    if (it == modules.end())
        return;
    repaint(rack::repaintAreaAround(it->second->getBounds()));
    forgetBox(it->second.get());
    modules.erase(it);
}

void Rack::disposing(patch::CableId* cable)
{
    if (cable != nullptr)
        cables->removeCable(services.patch.toMacroForm(*cable));
}

void Rack::broadcasterChanged(Broadcaster& source)
{
    // Labels are cleared on every broadcast, whatever its source. The destructor resets them
    // before it detaches the listeners, hence the null test.
    if (labels != nullptr)
        labels->clear();
    if (&source == &services.patch)
        updateModules();
    else if (&source == &services.settings)
        updateLevel();
    else if (&source == &services.patch.getZOrderBroadcaster())
        updateZOrder();
    else if (&source == &services.selection && overlay != nullptr)
        overlay->repaint();
}

//==============================================================================
Rack::RackContainer::RackContainer(Rack& rack) : rack(rack)
{
    addAndMakeVisible(rack);
    // The container has no parent yet, so no viewport is found and the first layout waits for a
    // later updateArea.
    rack.setContainer(this);
}

Rack::RackContainer::~RackContainer()
{
    // Calls into the canvas, so the container must be destroyed before it. The canvas is only
    // detached here, not deleted.
    rack.setContainer(nullptr);
    removeChildComponent(&rack);
}

void Rack::RackContainer::place(juce::Rectangle<int> newRegion, double zoom)
{
    region = newRegion;
    rack.setTransform(juce::AffineTransform::scale((float)zoom));
    // The position is in unscaled canvas units because the transform applies after it. With the
    // region's corner at (39900, 39900) and zoom 2, canvas point (40000, 40000) lands at (200,
    // 200) in the container.
    rack.setTopLeftPosition(-region.getX(), -region.getY());
    setSize((int)(zoom * region.getWidth()), (int)(region.getHeight() * zoom));
}
