/*
 * Builds the context menus of the canvas, of a module box and of a cable, and carries out what is
 * chosen from them. Two overlay tools open the canvas and module menus on a press: they first set
 * the insert point or the selection, then show the menu asynchronously. The chosen id comes back
 * in a callback after the press has ended, so the callbacks hold a safe pointer to the canvas and
 * look everything else up again. The ids are the contract between the functions that build a menu
 * and those that handle a choice, so both sides must change together.
 */
#include "ui/pages/graph/RackMenus.h"

#include "foundation/files/ClipboardText.h"
#include "foundation/settings/Shortcuts.h"
#include "foundation/text/NumericHelpers.h"
#include "foundation/undo/ActionHandler.h"
#include "foundation/undo/NotifyAction.h"
#include "library/LibFolder.h"
#include "library/Library.h"
#include "library/LibraryAddress.h"
#include "patch/Patch.h"
#include "patch/PatchActions.h"
#include "patch/operators/Operator.h"
#include "patch/operators/OperatorSelection.h"
#include "patch/settings/RackSettings.h"
#include "ui/pages/graph/RackGeometry.h"
#include "ui/pages/graph/RackModule.h"

#include <algorithm>

namespace rack::menus
{

namespace
{

// Gives an empty key description when there is no shortcuts service, so the menus still work
// without one.
juce::String keyOf(Rack& rack, const juce::String& command)
{
    auto* shortcuts = rack.getServices().shortcuts;
    return shortcuts != nullptr ? shortcuts->getKeyDescription(command) : juce::String();
}

// Fills a menu with a folder's subfolders, depth first, and then its own blocks. The next id is
// passed by reference through the whole recursion, so no two blocks in different submenus share an
// id.
void addLibraryItems(Rack& rack, int level, library::LibFolder& folder, juce::PopupMenu& menu, int& nextId,
                     Fragments& fragments)
{
    folder.refresh();
    for (int i = 0; i < folder.getNumFolders(); ++i)
        if (auto* sub = folder.getFolder(i))
        {
            juce::PopupMenu subMenu;
            addLibraryItems(rack, level, *sub, subMenu, nextId, fragments);
            menu.addSubMenu(sub->getName(), subMenu, true);
        }
    for (int i = 0; i < folder.getNumFragments(); ++i)
    {
        auto* fragment = folder.getFragment(i);
        if (fragment == nullptr)
            continue;
        if (!fragment->canCreateIn(level))
        {
            // A block the level cannot take is listed but disabled. It uses up no id and gets no
            // entry in the map, so it can never be looked up as a choice.
            menu.addItem(-1, fragment->getName(), false);
            continue;
        }
        keyboard::addMenuItem(menu, nextId, fragment->getName(),
                              fragment->hasCommand() ? keyOf(rack, fragment->getCommandId()) : juce::String(),
                              true, false);
        // The id grows only here, which keeps the ids of the choosable blocks consecutive.
        fragments[nextId++] = fragment;
    }
}

// The selection of the shown level plus the given operator. The set drops the duplicate when the
// operator is already selected, and keeps the ids in ascending order.
std::set<int> withModule(Rack& rack, int operatorId)
{
    const auto ids = rack.getSelectionInLevel();
    std::set<int> result(ids.begin(), ids.end());
    result.insert(operatorId);
    return result;
}

//==============================================================================
/** Opens the canvas menu at the press, which also becomes the insert point. */
class GraphMenuTool : public Rack::Overlay::Tool
{
public:
    explicit GraphMenuTool(Rack& rack) : rack(rack) {}

    void mouseDown(const juce::MouseEvent& e) override
    {
        // The event may belong to another component, so its position is converted to canvas
        // coordinates before it is rounded and stored.
        auto p = e.getEventRelativeTo(&rack).getPosition();
        if (rack.getServices().settings.isSnapToGrid())
            p = {roundToMultiple(p.x, gridSize), roundToMultiple(p.y, gridSize)};
        // Must be set before the menu opens: the handlers of import and of the library blocks read
        // it when the choice arrives.
        rack.getInsertPoint().position = p;
        // Shared with the callback, which runs after this method has returned; a local map would
        // be gone by then.
        auto fragments = std::make_shared<Fragments>();
        auto menu = makeGraphMenu(rack, *fragments);
        // Turns null if the canvas is deleted while the menu is open, and the choice is then
        // dropped.
        juce::Component::SafePointer<Rack> canvas(&rack);
        menu.showMenuAsync(juce::PopupMenu::Options().withMousePosition(),
                           [canvas, fragments](int id)
                           {
                               if (canvas != nullptr)
                                   graphMenuChosen(*canvas, id, *fragments);
                           });
    }

private:
    Rack& rack;
};

/** Opens the menu of the pressed box, after making it part of (or the whole) selection. */
class ModuleMenuTool : public Rack::Overlay::Tool
{
public:
    explicit ModuleMenuTool(Rack& rack) : rack(rack) {}

    void mouseDown(const juce::MouseEvent& e) override
    {
        auto* box = rack.getInsertPoint().pressedModule;
        if (box == nullptr)
            return;
        auto& services = rack.getServices();
        const int id = box->getOperatorId();
        // Without Shift or Ctrl, a press on an unselected box replaces the selection, while a
        // press on a selected one keeps the whole group for the menu. Selected cables are dropped
        // in both cases. With a modifier the box simply joins what is selected.
        if (!e.mods.isShiftDown() && !e.mods.isCtrlDown())
        {
            if (!services.selection.contains(id))
                services.selection.clear();
            services.selectedCables.clear();
        }
        services.selection.addToSelection(id);
        auto menu = makeModuleMenu(rack, *box);
        // The callback keeps the operator's id and not the box, since the box may be deleted while
        // the menu is open.
        juce::Component::SafePointer<Rack> canvas(&rack);
        menu.showMenuAsync(juce::PopupMenu::Options().withMousePosition(),
                           [canvas, id](int chosen)
                           {
                               if (canvas != nullptr)
                                   moduleMenuChosen(*canvas, chosen, id);
                           });
    }

private:
    Rack& rack;
};

} // namespace

// Takes the level from the operator with the lowest id, so the operators passed in must share one
// parent. Does nothing when that operator no longer exists.
void restack(Rack& rack, const std::set<int>& ops, bool front)
{
    auto& patch = rack.getServices().patch;
    auto* lowest = ops.empty() ? nullptr : patch.getOperator(*ops.begin());
    if (lowest == nullptr)
        return;
    const int parent = lowest->getParentId();
    const int count = patch.getOperatorsIn(parent).size();
    if (count == 0)
        return;
    // The target index is the number of operators in the level for the front and 0 for the back:
    // in a level of five, front passes 5.
    rack.getServices().actions.performAction(
        makeNotifyAction(patch.getZOrderBroadcaster(),
                         makeSetOpsZAction(patch, ops, parent, front ? count : 0)),
        false);
}

// Fixed entries use ids 1 to 3 and library blocks start at 100, so the two ranges cannot meet.
// Without a library only the fixed entries appear.
juce::PopupMenu makeGraphMenu(Rack& rack, Fragments& fragments)
{
    auto& services = rack.getServices();
    juce::PopupMenu menu;
    keyboard::addMenuItem(menu, 3, "Add Object From Search", keyOf(rack, "modules--add-object-from-search"),
                          true, false);
    menu.addSeparator();
    if (auto* root = services.library)
    {
        const int level = services.settings.getLayer();
        // One counter runs through all folders and then the root's own blocks. Two folders with 3
        // and 2 choosable blocks take 100 to 102 and 103 to 104, and the first root block gets
        // 105.
        int nextId = 100;
        root->refresh();
        for (int i = 0; i < root->getNumFolders(); ++i)
            if (auto* folder = root->getFolder(i))
            {
                juce::PopupMenu subMenu;
                addLibraryItems(rack, level, *folder, subMenu, nextId, fragments);
                menu.addSubMenu("Add " + folder->getName(), subMenu, true);
            }
        // The root is not passed to addLibraryItems(), because its direct folders carry the "Add "
        // prefix, which nested folders do not.
        for (int i = 0; i < root->getNumFragments(); ++i)
            if (auto* fragment = root->getFragment(i))
            {
                if (!fragment->canCreateIn(level))
                    menu.addItem(-1, fragment->getName(), false);
                else
                {
                    keyboard::addMenuItem(menu, nextId, fragment->getName(),
                                          fragment->hasCommand() ? keyOf(rack, fragment->getCommandId())
                                                                 : juce::String(),
                                          true, false);
                    fragments[nextId++] = fragment;
                }
            }
    }
    menu.addSeparator();
    const bool canPaste = services.clipboard != nullptr && clipboard::hasKind(*services.clipboard, "PATCH");
    keyboard::addMenuItem(menu, 1, "Paste", keyOf(rack, "edit--paste"), canPaste, false);
    menu.addSeparator();
    keyboard::addMenuItem(menu, 2, "Import", keyOf(rack, "file--import"), true, false);
    return menu;
}

juce::PopupMenu makeModuleMenu(Rack& rack, RackModule& box)
{
    auto& selection = rack.getServices().selection;
    juce::PopupMenu menu;
    // The box's own actions act on one operator, so they are left out when several are selected or
    // when the selected one is not this box.
    if (selection.size() == 1 && selection.get(0) == box.getOperatorId() && !box.getActions().empty())
    {
        // Ids 1 to 7 belong to the fixed entries below, so action i gets 8 + i, and
        // moduleMenuChosen() subtracts the 8 again. The third action has id 10.
        for (size_t i = 0; i < box.getActions().size(); ++i)
        {
            auto* action = box.getActions()[i].get();
            // An action that serves as both activate and alternative activate shows the activate
            // key only.
            const auto key = action == box.getActivateAction()      ? keyOf(rack, "edit--activate")
                             : action == box.getAltActivateAction() ? keyOf(rack, "edit--alt-activate")
                                                                    : juce::String();
            keyboard::addMenuItem(menu, 8 + (int)i, action->getName(), key, true, false);
        }
        menu.addSeparator();
    }
    keyboard::addMenuItem(menu, 1, "Cut", keyOf(rack, "edit--cut"), true, false);
    keyboard::addMenuItem(menu, 2, "Copy", keyOf(rack, "edit--copy"), true, false);
    keyboard::addMenuItem(menu, 5, "Duplicate", keyOf(rack, "edit--duplicate"), true, false);
    menu.addSeparator();
    keyboard::addMenuItem(menu, 6, "Bring to Front", keyOf(rack, "modules--bring-to-front"), true, false);
    keyboard::addMenuItem(menu, 7, "Send to Back", keyOf(rack, "modules--send-to-back"), true, false);
    menu.addSeparator();
    keyboard::addMenuItem(menu, 3, "Delete", keyOf(rack, "edit--delete"), true, false);
    menu.addSeparator();
    keyboard::addMenuItem(menu, 4, "Export...", keyOf(rack, "file--export"), true, false);
    return menu;
}

juce::PopupMenu makeCableMenu(Rack& rack, bool canRouteAutomatically)
{
    juce::PopupMenu menu;
    keyboard::addMenuItem(menu, 1, "Delete", keyOf(rack, "edit--delete"), true, false);
    menu.addSeparator();
    keyboard::addMenuItem(menu, 2, "Route Cable Automatically", keyOf(rack, "graph--cable-auto-route"),
                          canRouteAutomatically, false);
    return menu;
}

void graphMenuChosen(Rack& rack, int id, const Fragments& fragments)
{
    // JUCE reports 0 when a menu is dismissed without a choice.
    if (id <= 0)
        return;
    switch (id)
    {
    case 1:
        rack.paste();
        return;
    case 2:
        rack.getServices().importFragmentFile(rack.getInsertPoint().position);
        rack.grabKeyboardFocus();
        return;
    case 3:
        rack.showQuickDialog({});
        return;
    // Library blocks end up here. An id that is not in the map is ignored.
    default:
        if (auto it = fragments.find(id); it != fragments.end())
            rack.addFromSearch(it->second, rack.getLevel(), rack.getInsertPoint().position);
    }
}

void moduleMenuChosen(Rack& rack, int id, int operatorId)
{
    if (id <= 0)
        return;
    auto& services = rack.getServices();
    // Read when the choice arrives, not when the menu opened, so a selection changed in between
    // counts. The pressed operator is included even if it has been deselected.
    const auto ops = withModule(rack, operatorId);
    const std::vector<int> list(ops.begin(), ops.end());
    switch (id)
    {
    case 1:
        rack.cutSelection(list);
        return;
    case 2:
        rack.copySelection(list);
        return;
    case 3:
        // Deletes selected cables and cable nodes along with the modules. A plain press on a box
        // has cleared the cable selection, so they normally go along only when the menu was opened
        // with Shift or Ctrl.
        rack.deleteSelection(list, services.selectedCables.getCables(), services.selectedCables.getNodes());
        return;
    case 4:
        // Uses the selection as it stands, without adding the pressed operator, and does nothing
        // when it is empty or no export function is set.
        if (auto& exportSelection = services.exportSelection;
            exportSelection && !rack.getSelectionInLevel().empty())
            exportSelection(rack.getSelectionInLevel());
        return;
    case 5:
        rack.duplicateSelection(list);
        return;
    case 6:
    case 7:
        restack(rack, ops, id == 6);
        return;
    default:
    {
        // The box may have gone, or the selection changed, since the menu was built, so the
        // conditions of makeModuleMenu() are checked again. Ids 1 to 7 are handled above, so id -
        // 8 is never negative here; the upper end is checked against the current actions.
        auto* box = rack.findModule(operatorId);
        const auto index = (size_t)(id - 8);
        if (box != nullptr && services.selection.size() == 1 && services.selection.get(0) == operatorId &&
            index < box->getActions().size())
            box->getActions()[index]->perform();
    }
    }
}

void cableMenuChosen(Rack& rack, int id)
{
    auto& services = rack.getServices();
    // Deletes everything selected in the level, modules included, not just the cable under the
    // pointer.
    if (id == 1)
        rack.deleteSelection(rack.getSelectionInLevel(), services.selectedCables.getCables(),
                             services.selectedCables.getNodes());
    else if (id == 2)
        services.autoRouteCables(services.selectedCables.getCables());
}

std::unique_ptr<Rack::Overlay::Tool> makeGraphMenuTool(Rack& rack)
{
    return std::make_unique<GraphMenuTool>(rack);
}

std::unique_ptr<Rack::Overlay::Tool> makeModuleMenuTool(Rack& rack)
{
    return std::make_unique<ModuleMenuTool>(rack);
}

} // namespace rack::menus

//==============================================================================
void Rack::graphMenuChosen(int id, const std::map<int, const library::LibFragment*>& fragments)
{
    // Fully qualified, since the plain name would find this member instead of the free function.
    rack::menus::graphMenuChosen(*this, id, fragments);
}

void Rack::moduleMenuChosen(int id, int operatorId)
{
    rack::menus::moduleMenuChosen(*this, id, operatorId);
}

void Rack::cableMenuChosen(int id)
{
    rack::menus::cableMenuChosen(*this, id);
}
