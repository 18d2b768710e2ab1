/*
 * Implements the editing commands of the panel canvas: clipboard work, taking items off the panel,
 * moving the selection through the macro tree, and adding library items through a search dialog.
 * Copy and duplicate share makeClipboardFragment(), paste and duplicate share pasteText(). The
 * insertion point in the settings ties the commands together: selection moves write it, and
 * resolveInsertionTarget() turns it into a parent and a position for a paste. Pasting and creating
 * from the library both end in scrollToShow(), which brings the new area into view.
 */
#include "ui/pages/panel/Dashboard.h"

#include "arrangement/Lanes.h"
#include "foundation/files/ClipboardText.h"
#include "foundation/undo/ActionHandler.h"
#include "foundation/undo/CompoundAction.h"
#include "foundation/undo/NotifyAction.h"
#include "library/FragmentImport.h"
#include "library/FragmentWriter.h"
#include "library/FreeSpot.h"
#include "library/LibFolder.h"
#include "library/Library.h"
#include "library/LibraryAddress.h"
#include "patch/operators/Operator.h"
#include "patch/operators/OperatorSelection.h"
#include "patch/settings/DashboardSettings.h"
#include "ui/pages/panel/DashboardFrame.h"
#include "values/actions/SetValueAction.h"
#include "values/attributes/OperatorAttributeAccessorFactory.h"
#include "values/attributes/TypedAttributes.h"

#include <algorithm>
#include <cmath>

namespace panel
{
namespace
{
constexpr operators::TypeId macroType = 14;
// copy() tags the clipboard text with this kind and paste() accepts only this kind, so both must
// go on using the same constant.
const juce::String patchKind = "PATCH";

bool isMacro(const Operator* op)
{
    return op != nullptr && op->getType() == macroType;
}

/** The ids none of whose ancestors is among them. */
std::set<int> keepTopLevel(Patch& patch, const std::set<int>& ids)
{
    std::set<int> kept;
    for (const int id : ids)
    {
        auto* op = patch.findOperator(id);
        if (op == nullptr)
            continue;
        bool inner = false;
        // Walks all the way up, not just one level: with macro 3 holding macro 5 holding item 8,
        // the ids {3, 8} give {3}, although 5 is not among them.
        for (auto* p = op->getParent(); p != nullptr && !inner; p = p->getParent())
            inner = ids.count(p->getId()) != 0;
        if (!inner)
            kept.insert(id);
    }
    return kept;
}

// The walk starts at op itself, so a container holds itself. duplicate() has to allow for this
// when a selected item is a macro.
bool holdsWithin(const Operator& container, const Operator& op)
{
    for (auto* p = &op; p != nullptr; p = p->getParent())
        if (p == &container)
            return true;
    return false;
}
} // namespace

// With no insertion parent, or one the patch does not find, the target is the top level (0) at the
// stored position. A macro takes the new item inside itself, also at the stored position. For
// another kind of operator the target is the level that operator lies in, at the fixed position
// (10, 10).
InsertionTarget resolveInsertionTarget(const DashboardSettings& settings, Patch& patch)
{
    const int parentId = settings.getInsertionParent();
    auto* parent = parentId != 0 ? patch.findOperator(parentId) : nullptr;
    if (parent == nullptr)
        return {0, settings.getInsertionPosition()};
    if (isMacro(parent))
        return {parentId, settings.getInsertionPosition()};
    return {parent->getParentId(), {10, 10}};
}

void Dashboard::selectAll()
{
    std::vector<int> ids;
    for (const auto& [id, holder] : holders)
        ids.push_back(id);
    services.selection.clear();
    services.selection.setSelection(ids);
}

// Returns an empty fragment when nothing is selected or nothing selected is shown; callers test
// the text for that. Only outermost ids go in, so an item inside a selected macro is not named
// beside it.
Dashboard::ClipboardFragment Dashboard::makeClipboardFragment()
{
    const auto& selected = services.selection.getSelectionSubject();
    if (selected.empty())
        return {};

    std::set<int> ids;
    for (const int id : keepTopLevel(services.patch, std::set<int>(selected.begin(), selected.end())))
        if (auto* op = services.patch.findOperator(id);
            op != nullptr && module::isShownOnPanelThroughMacros(op))
            ids.insert(id);
    if (ids.empty())
        return {};

    auto& lanes = services.lanes;
    const module::LaneQuery hasLane = [&lanes](int id) { return lanes.findLane(0, id) != nullptr; };
    const auto written = module::writeFragment(services.patch, ids, hasLane, services.playlist, {});
    return {written.text, written.graphArea, written.panelArea};
}

void Dashboard::copy()
{
    const auto fragment = makeClipboardFragment();
    if (fragment.text.isNotEmpty())
        clipboard::makeText(services.clipboard, patchKind, fragment.text);
}

void Dashboard::paste()
{
    if (clipboard::hasKind(services.clipboard, patchKind))
        pasteText(clipboard::getPayload(services.clipboard));
}

void Dashboard::pasteText(const juce::String& text)
{
    // Only a look for the panel area: the import checks the text as outside input before it parses it.
    if (!text.contains("<PanelArea"))
        return;

    const auto target = resolveInsertionTarget(services.settings, services.patch);
    module::Placement placement;
    placement.onPanel = true;
    placement.hasPanelPosition = true;
    placement.panelX = target.position.x;
    placement.panelY = target.position.y;
    const auto result =
        module::importFragment(text, target.parentId, placement, services.patch, services.lanes,
                               services.playlist, services.actions, services.selection, services.cables);
    if (result.inserted && result.hasPanelArea)
        scrollToShow(target.parentId, result.panelArea);
}

void Dashboard::duplicate()
{
    const auto fragment = makeClipboardFragment();

    std::vector<Operator*> kept;
    for (const int id : services.selection.getSelectionSubject())
        if (auto* op = services.patch.findOperator(id); op != nullptr && op->isShownOnPanel())
            kept.push_back(op);
    if (kept.empty() || fragment.text.isEmpty())
        return;

    Operator* container = nullptr;
    // Climbs from the first kept item and takes the first macro that holds all of them, which is
    // the innermost common one. With one item in macro 5 and another in macro 6, both inside macro
    // 3, macro 5 fails and 3 is taken. If none fits, the id stays 0, the top level.
    for (auto* candidate = kept.front(); candidate != nullptr && container == nullptr;
         candidate = candidate->getParent())
    {
        if (!isMacro(candidate))
            continue;
        bool all = true;
        for (auto* op : kept)
            all = all && holdsWithin(*candidate, *op);
        if (all)
            container = candidate;
    }
    int containerId = container != nullptr ? container->getId() : 0;
    // A selected macro holds itself and can win the search, which would put the copy inside the
    // original. Going to its parent places the copy beside it: for macro 7 in macro 3, containerId
    // changes from 7 to 3.
    if (container != nullptr && services.selection.contains(containerId))
        containerId = container->getParentId();

    // pasteText() takes no target but reads the insertion point, so this has to be set first. An
    // area starting at (40, 60) gives the point (50, 70).
    services.settings.setInsertionPoint(containerId,
                                        fragment.panelArea.getPosition() + juce::Point<int>(10, 10));
    pasteText(fragment.text);
}

void Dashboard::removeFromPanel()
{
    // A copy, not a reference: the next line empties the selection the ids come from.
    const auto ids = services.selection.getSelectionSubject();
    services.selection.clear();

    auto compound = std::make_shared<CompoundAction>();
    for (const int id : ids)
        if (getHolder(id) != nullptr)
            compound->add(attribute::SetValueAction<AttrBool>::make(
                true, false,
                std::make_shared<OperatorAttributeAccessorFactory::TypedAccessor<AttrBool>>(
                    services.patch, id, "ShowUiOnPanel")));
    if (compound->size() == 0)
        return;
    services.actions.performAction(makeNotifyAction(services.dashboardChange, compound), false);
    services.dashboardChange.broadcast();
}

// The insertion parent, not the selection, is the cursor for the moves below; selectOnly() keeps
// the two in step.
Dashboard::ControllerHolder* Dashboard::getCurrentHolder() const
{
    const int id = services.settings.getInsertionParent();
    return id != 0 ? getHolder(id) : nullptr;
}

// Null means the top level: insertion parent 0 and nothing selected. Both branches keep the stored
// position, so a caller that wants another one must set it after this call.
void Dashboard::selectOnly(ControllerHolder* holder)
{
    if (holder == nullptr)
    {
        services.settings.setInsertionPoint(0, services.settings.getInsertionPosition());
        services.selection.clear();
        return;
    }
    services.settings.setInsertionPoint(holder->getOperatorId(), services.settings.getInsertionPosition());
    services.selection.setSelection({holder->getOperatorId()});
}

// A return of false does not mean that nothing happened: an item whose parent has no holder is
// deselected, and the insertion parent becomes 0.
bool Dashboard::selectParent()
{
    auto* current = getCurrentHolder();
    if (current == nullptr)
        return false;
    if (auto* parent = getHolder(current->getParentId()))
    {
        selectOnly(parent);
        services.settings.setInsertionPoint(parent->getOperatorId(), {});
        return true;
    }
    selectOnly(nullptr);
    return false;
}

// With no current holder the key is 0, so the search is among the top level items. The first match
// in the order of holders wins.
bool Dashboard::selectChild()
{
    auto* current = getCurrentHolder();
    const int key = current != nullptr ? current->getOperatorId() : 0;
    for (const auto& [id, holder] : holders)
        if (holder->getParentId() == key)
        {
            selectOnly(holder.get());
            if (holder->isMacro())
                services.settings.setInsertionPoint(id, {});
            return true;
        }
    return false;
}

bool Dashboard::selectSibling(int direction)
{
    auto* current = getCurrentHolder();
    if (current == nullptr)
        return false;

    std::vector<ControllerHolder*> siblings;
    for (const auto& [id, holder] : holders)
        if (holder->getParentId() == current->getParentId())
            siblings.push_back(holder.get());
    const auto at = std::find(siblings.begin(), siblings.end(), current) - siblings.begin();
    const auto count = (long)siblings.size();
    // The remainder of a negative number is negative or zero in C++, so count is added before the
    // second one. With three siblings, stepping back from index 0 gives (-1 % 3 + 3) % 3 = 2, the
    // last one.
    selectOnly(siblings[(size_t)(((at + direction) % count + count) % count)]);
    return true;
}

bool Dashboard::selectNextSibling()
{
    return selectSibling(1);
}

bool Dashboard::selectPreviousSibling()
{
    return selectSibling(-1);
}

namespace
{
void addPanelItems(library::QuickDialog& dialog, library::LibFolder& folder, int parentId)
{
    for (int i = 0; i < folder.getNumFolders(); ++i)
        if (auto* sub = folder.getFolder(i))
            addPanelItems(dialog, *sub, parentId);
    for (int i = 0; i < folder.getNumFragments(); ++i)
        if (auto* item = folder.getFragment(i);
            item != nullptr && item->hasPanel() && item->canCreateIn(parentId))
            dialog.addFragment(item);
}
} // namespace

void Dashboard::showQuickAddDialog(const juce::String& searchText, int parentId, juce::Point<int> position)
{
    // The middle of the panel page (toolbar and palette included), else of the view, else of the canvas.
    juce::Component* page = findParentComponentOfClass<DashboardFrame>();
    if (page == nullptr)
        page = findParentComponentOfClass<juce::Viewport>();
    if (page == nullptr)
        page = this;
    const auto centre = page->localPointToGlobal(page->getLocalBounds().getCentre());
    openQuickAdd(searchText, parentId, position,
                 juce::Rectangle<int>(quickAddWidth, quickAddHeight).withCentre(centre));
}

void Dashboard::showQuickAddDialog(const juce::String& searchText, int parentId, juce::Point<int> position,
                                   juce::Component& anchorSpace, juce::Rectangle<int> anchor)
{
    auto& main = getMainComponent();
    const auto box =
        anchoredQuickAddBox(main.getLocalArea(&anchorSpace, anchor), main.getWidth(), main.getHeight());
    openQuickAdd(searchText, parentId, position, main.localAreaToGlobal(box));
}

juce::Component& Dashboard::getMainComponent()
{
    if (services.mainComponent != nullptr)
        return *services.mainComponent;
    return *getTopLevelComponent();
}

// Does nothing while editing is off or when no showHoverBox callback is set. Without a library the
// dialog still opens, but no items are added.
void Dashboard::openQuickAdd(const juce::String& searchText, int parentId, juce::Point<int> position,
                             juce::Rectangle<int> onScreen)
{
    if (!isEditing() || !services.showHoverBox)
        return;

    auto dialog = library::QuickDialog::create(services.shortcuts, parentId, position);
    dialog->addListener(this);
    if (services.library != nullptr)
        addPanelItems(*dialog, *services.library, parentId);

    auto* raw = dialog.get();
    services.showHoverBox(dialog.release(), onScreen);
    raw->setText(searchText);
}

// Prefers the place above the anchor, then below it, then the top edge of the main component.
// Horizontally the box is centred on the anchor and pushed inwards at both sides. The right limit
// is applied last, so if the main component is narrower than the box, x turns negative.
juce::Rectangle<int> anchoredQuickAddBox(juce::Rectangle<int> anchor, int mainWidth, int mainHeight)
{
    // Two pixels more each way than the centred box: the hover box's border.
    constexpr int width = Dashboard::quickAddWidth + 2, height = Dashboard::quickAddHeight + 2;
    constexpr int margin = 2;

    int y = anchor.getY() - height;
    if (y < 0)
    {
        y = anchor.getBottom();
        if (y + height > mainHeight)
            y = 0;
    }
    int x = std::max(margin, anchor.getCentreX() - width / 2);
    if (x + width > mainWidth - (margin + 1))
        x = mainWidth - width - margin;
    return {x, y, width, height};
}

void Dashboard::fragmentChosen(library::QuickDialog&, const library::LibFragment* fragment, int parentId,
                               const juce::Point<int>& position)
{
    if (fragment != nullptr)
        createFromLibrary(*fragment, parentId, position);
}

void Dashboard::createFromLibrary(const library::LibFragment& item, int parentId, juce::Point<int> position)
{
    if (!isEditing())
        return;

    const auto size = item.getPanelSize();
    // The wanted position is only a starting point; the item goes to the spot this search returns
    // for its panel size.
    const auto spot = module::findFreePanelSpot(services.patch, parentId,
                                                {position.x, position.y, size.width, size.height});
    module::Placement placement;
    placement.onPanel = true;
    placement.panelX = spot.getX();
    placement.panelY = spot.getY();
    const auto result =
        library::instantiateFragment(&item, placement, services.patch, services.lanes, services.playlist,
                                     parentId, services.actions, services.selection, services.cables);
    if (result.inserted && result.hasPanelArea)
        scrollToShow(parentId, result.panelArea);
}

// The area is relative to the parent's widget, or to the canvas when parentId is 0. Without a
// viewport around the canvas nothing is scrolled.
void Dashboard::scrollToShow(int parentId, juce::Rectangle<int> area)
{
    auto* viewport = findParentComponentOfClass<juce::Viewport>();
    if (viewport == nullptr)
        return;
    if (parentId != 0)
        if (auto* parent = getHolder(parentId); parent != nullptr && parent->getWidget() != nullptr)
            area = getLocalArea(parent->getWidget(), area);

    // The viewport scrolls the scaled content, so canvas units are multiplied by the zoom.
    // Rounding goes outwards to keep the edge pixels: at zoom 1.5, x from 101 to 151 becomes 151
    // to 227.
    const double zoom = services.settings.getZoom();
    const int left = (int)std::floor(area.getX() * zoom), top = (int)std::floor(area.getY() * zoom);
    const int right = (int)std::ceil(area.getRight() * zoom),
              bottom = (int)std::ceil(area.getBottom() * zoom);
    const auto view = viewport->getViewPosition();
    const int vw = viewport->getViewWidth(), vh = viewport->getViewHeight();
    // Leaves the view alone when the area is already inside it. With the view at 0 and 200 wide, a
    // right edge at 227 moves it to 27. The left and top edges are tested first.
    const int x = left < view.x ? left : (view.x + vw < right ? right - vw : view.x);
    const int y = top < view.y ? top : (view.y + vh < bottom ? bottom - vh : view.y);
    viewport->setViewPosition(x, y);
}

} // namespace panel
