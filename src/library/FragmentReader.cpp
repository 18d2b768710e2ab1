/*
 * Turns a parsed fragment document into one compound action that recreates its modules, cables,
 * lanes and playlist columns, without performing it. makeFragmentAction checks the version and the
 * limits, then has Reader walk the modules, give each a fresh id and queue its creation. Cables
 * are read after that walk, because their ends are translated through the id map it fills. Lane
 * and playlist edits refer to the new modules and are therefore appended last.
 */
#include "library/FragmentReader.h"

#include "arrangement/Lane.h"
#include "arrangement/Lanes.h"
#include "foundation/files/XmlHelpers.h"
#include "foundation/text/ScopedCLocale.h"
#include "foundation/undo/CompoundAction.h"
#include "foundation/undo/NotifyAction.h"
#include "library/LaneActions.h"
#include "patch/cables/CableConfig.h"
#include "patch/operators/Initialiser.h"
#include "patch/descriptors/ModuleTypeInfo.h"
#include "patch/operators/Operator.h"
#include "patch/Patch.h"
#include "patch/PatchActions.h"
#include "patterns/Playlist.h"

#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

namespace module
{
namespace
{

const char* const unreadable = "the file cannot be read";

// Only a missing area gets the 100 by 100 default. An area that is present but lacks a value reads
// it as 0, so the width or height can be 0.
juce::Rectangle<int> readArea(const juce::XmlElement* fragment, const char* tag)
{
    const auto* area = fragment != nullptr ? fragment->getChildByName(tag) : nullptr;
    if (area == nullptr)
        return {0, 0, 100, 100};

    return {xml::getChildInt(*area, "X", 0), xml::getChildInt(*area, "Y", 0),
            xml::getChildInt(*area, "Width", 0), xml::getChildInt(*area, "Height", 0)};
}

// Gives 0 when no operator has the id, otherwise 1 plus the number of its ancestors, which is the
// count of macros around a module placed there.
int depthOfLevel(Patch& patch, int parentId)
{
    int depth = 0;
    for (auto* level = patch.findOperator(parentId); level != nullptr; level = level->getParent())
        ++depth;
    return depth;
}

/**
    Walks the document once, without recursion, before anything is built:
    counts and nesting that no written fragment reaches refuse it.
*/
void checkLimits(const juce::XmlElement& fragment, int levelDepth)
{
    int modules = 0;
    // The stack of modules still to visit, each with its depth. Keeping it on the heap means a
    // deeply nested document cannot exhaust the call stack before it is refused.
    std::vector<std::pair<const juce::XmlElement*, int>> pending;

    // Nesting counts from the place of insertion: inside a macro whose level has depth 2, a
    // top-level module of the fragment starts at 2 and a module within it at 3.
    for (auto* module : fragment.getChildWithTagNameIterator("Module"))
        pending.emplace_back(module, levelDepth);

    while (!pending.empty())
    {
        const auto [module, depth] = pending.back();
        pending.pop_back();

        // A module at depth d lies inside d macros; the patch holds at most maxNestingDepth of them.
        if (++modules > FragmentLimits::maxModules || depth > Patch::maxNestingDepth)
            throw std::runtime_error(unreadable);

        for (auto* inner : module->getChildWithTagNameIterator("Module"))
            pending.emplace_back(inner, depth + 1);
    }

    int cables = 0;
    for (auto* cable : fragment.getChildWithTagNameIterator("Cable"))
    {
        if (++cables > FragmentLimits::maxCables)
            throw std::runtime_error(unreadable);

        if (auto* nodes = cable->getChildByName("Nodes");
            nodes != nullptr && nodes->getNumChildElements() > FragmentLimits::maxRoutePoints)
            throw std::runtime_error(unreadable);
    }
}

// Holds what has to survive between the passes: the id map, the parents and the cells of each
// column. Every module must be added before mapId or makePlaylistAction is called, since both read
// what addModule gathered.
class Reader
{
public:
    Reader(Patch& p, pattern::Playlist& l) : patch(p), playlist(l) {}

    int addModule(const juce::XmlElement& element, int parentId, juce::Point<int> offset,
                  juce::Point<int> panelOffset)
    {
        const bool hasLane = element.getBoolAttribute("HasLane", false);
        const bool hasPlayColumn = element.getBoolAttribute("HasPlayColumn", false);
        const int oldId = element.getIntAttribute("Id", 0);
        const int type = element.getIntAttribute("Type", 0);

        // Only the top level of the patch refuses pins. The same fragment passes when it is
        // imported into a macro.
        if (parentId == 0 && operators::isMacroPin(type))
            throw std::runtime_error("macro inlets and outlets need to be inside a macro");

        const int newId = patch::allocateOperatorId(patch);
        // emplace keeps the first entry, so when two modules carry the same "Id" each still gets
        // its own new id, but cables naming that "Id" go to the first one.
        newIds.emplace(oldId, newId);
        parents[newId] = parentId;

        auto initialiser = std::make_shared<CompoundInitialiser>();
        initialiser->add(makeXmlStateInitialiser(&element, true));

        if (xml::getChildBool(element, "ShowUiOnPanel", false))
            initialiser->add(makeShowOnPanelInitialiser(panelOffset));

        modules->add(makeAddModuleAction(patch, newId, (operators::TypeId)type, parentId, -1, offset.x,
                                         offset.y, initialiser));

        if (hasLane)
            laneIds.push_back(newId);

        if (hasPlayColumn)
        {
            columnIds.push_back(newId);
            auto cells = pattern::Playlist::loadColumnCells(element);

            for (const auto& [rowId, cell] : cells)
            {
                juce::ignoreUnused(rowId);
                // An unknown kind is refused here, before any action holding the cell is made. The
                // row id plays no part in this test.
                if (cell.type < PlaylistCell::pattern || cell.type > PlaylistCell::stop)
                    throw std::runtime_error(unreadable);
            }

            // A running total over all modules, so the limit holds for the whole fragment and not
            // for each column.
            cellCount += (int)cells.size();
            if (cellCount > FragmentLimits::maxCells)
                throw std::runtime_error(unreadable);

            // A column without cells is still in columnIds and is created empty.
            if (!cells.empty())
                cellsById[newId] = std::move(cells);
        }

        // The macro's own action is already queued, so it exists before its contents are added.
        // Inner modules get no offset and keep their stored places. The recursion is bounded
        // because checkLimits has already refused deeper nesting.
        for (auto* inner : element.getChildWithTagNameIterator("Module"))
            addModule(*inner, newId, {}, {});

        return newId;
    }

    // Call this only after all modules are added. An unknown id is recorded as 0, and since
    // emplace does not overwrite, that entry would hide a module added later under the same old
    // id.
    int mapId(int oldId)
    {
        // An end outside the fragment becomes 0, which no module has: adding that cable fails.
        return newIds.emplace(oldId, 0).first->second;
    }

    bool isTopLevel(int newId, int parentId) const
    {
        const auto found = parents.find(newId);
        return found != parents.end() && found->second == parentId;
    }

    // The order of the edits matters: a cell needs both its column and its row, so columns come
    // first, then missing rows, then cells.
    std::shared_ptr<AbstractAction> makePlaylistAction()
    {
        auto edits = std::make_shared<CompoundAction>();

        for (int id : columnIds)
            edits->add(playlist.makeAddColumnAction(id));

        // A set, because several columns may use the same missing row. If cells name rows 7, 7 and
        // 9 and the playlist already has 9, only row 7 is created. New rows and their names are
        // paired in ascending order of row id.
        std::set<int> missingRows;
        for (const auto& [id, cells] : cellsById)
            for (const auto& [rowId, cell] : cells)
                if (!playlist.containsRow(rowId))
                    missingRows.insert(rowId);

        if ((int)missingRows.size() > FragmentLimits::maxNewRows)
            throw std::runtime_error(unreadable);

        const auto names = playlist.makeNewRowNames((int)missingRows.size());
        int index = 0;

        for (int rowId : missingRows)
            edits->add(
                playlist.makeInsertRowAction(rowId, names[index++], pattern::rowColourForId(rowId), -1));

        for (const auto& [id, cells] : cellsById)
            for (const auto& [rowId, cell] : cells)
                edits->add(playlist.makeSetCellAction(rowId, id, cell));

        return edits;
    }

    std::shared_ptr<CompoundAction> modules = std::make_shared<CompoundAction>();
    std::vector<int> laneIds;
    std::vector<int> columnIds;

private:
    Patch& patch;
    pattern::Playlist& playlist;
    std::map<int, int> newIds;
    std::map<int, int> parents;
    std::map<int, pattern::Playlist::ColumnCells> cellsById;
    int cellCount = 0;
};

} // namespace

juce::String readFragmentInfo(const juce::XmlElement* fragment)
{
    return fragment != nullptr ? xml::getChildText(*fragment, "Info", {}) : juce::String();
}

juce::Rectangle<int> readGraphArea(const juce::XmlElement* fragment)
{
    return readArea(fragment, "GraphArea");
}

juce::Rectangle<int> readPanelArea(const juce::XmlElement* fragment)
{
    return readArea(fragment, "PanelArea");
}

bool hasPanelArea(const juce::XmlElement& fragment)
{
    return fragment.getChildByName("PanelArea") != nullptr;
}

std::shared_ptr<CompoundAction> makeFragmentAction(const juce::XmlElement& fragment, Patch& patch,
                                                   arrange::Lanes& lanes, pattern::Playlist& playlist,
                                                   int parentId, int dx, int dy, int panelDx, int panelDy,
                                                   std::set<int>& newTopIds,
                                                   std::set<patch::CableId>& newTopCables)
{
    // Stays in force until the function returns, so numbers in the document are read the same way
    // whatever the user's locale.
    text::ScopedCLocale numbers;

    // A missing "Version" reads as 0 and is refused as well.
    if (xml::getChildInt(fragment, "Version", 0) != 1)
        throw std::runtime_error("modules were created with a newer version and cannot be imported");

    // Must run before the Reader, whose recursion and allocations rely on these limits.
    checkLimits(fragment, depthOfLevel(patch, parentId));

    Reader reader(patch, playlist);
    std::set<int> topIds;
    std::set<patch::CableId> topCables;

    for (auto* module : fragment.getChildWithTagNameIterator("Module"))
        topIds.insert(reader.addModule(*module, parentId, {dx, dy}, {panelDx, panelDy}));

    for (auto* element : fragment.getChildWithTagNameIterator("Cable"))
    {
        // Children are found without regard to case, but a cable's own tag must be exact.
        if (element->getTagName() != "Cable")
            throw std::runtime_error("Cable description is not correct.");

        auto [cable, config] = patch::readCable(*element);
        // The document holds the fragment's old ids. Both ends are translated before the cable is
        // compared, collected or added.
        cable.setDestinationId(reader.mapId(cable.getDestinationId()));
        cable.setSourceId(reader.mapId(cable.getSourceId()));

        // One top-level end is enough for the route to move; a cable between two inner modules
        // keeps its points. With the offset (30, -10) a point at (40, 20) goes to (70, 10). The
        // points are a copy, so they have to be set back.
        if (reader.isTopLevel(cable.getSourceId(), parentId) ||
            reader.isTopLevel(cable.getDestinationId(), parentId))
        {
            auto points = config.getPoints();
            for (auto& point : points)
                point += juce::Point<int>(dx, dy);
            config.setPoints(points);
            topCables.insert(cable);
        }

        reader.modules->add(makeAddCableAction(patch, cable, config));
    }

    auto answer = std::make_shared<CompoundAction>();
    answer->add(makeNotifyAction(patch, reader.modules));

    // Lane edits follow the modules they name. Without lanes the group is left out, so the lanes
    // get no empty action.
    if (!reader.laneIds.empty())
    {
        auto laneEdits = std::make_shared<CompoundAction>();
        for (int id : reader.laneIds)
            laneEdits->add(makeAddLaneAction(lanes, arrange::Lane::sequencerLane, id, -1));
        answer->add(makeNotifyAction(lanes, laneEdits));
    }

    // This can still throw, when the cells need more new rows than allowed. Nothing has been
    // performed by then.
    if (!reader.columnIds.empty())
        answer->add(makeNotifyAction(playlist, reader.makePlaylistAction()));

    // Filled last, so a refusal above leaves the caller's sets as they were. The ids are added to
    // whatever the sets already hold.
    newTopIds.insert(topIds.begin(), topIds.end());
    newTopCables.insert(topCables.begin(), topCables.end());
    return answer;
}

} // namespace module
