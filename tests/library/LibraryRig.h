/*
 * Provides the shared fixture for library tests: a patch whose factory makes a few simple module
 * types, together with lanes, a playlist, controller mappings, selections and a recorder for
 * undoable steps. Tests add and connect modules through the helpers, turn them into fragment text
 * with write(), and compare snapshot() texts to see whether something changed. The constructor
 * opens the patch before it makes the selections that refer to it, and the destructor releases
 * them in the opposite order.
 */
#pragma once

#include "mappings/MappingsWorld.h"

#include "arrangement/Lanes.h"
#include "foundation/logging/PrintBuffer.h"
#include "foundation/memory/MemoryPool.h"
#include "foundation/undo/AbstractAction.h"
#include "foundation/undo/ActionHandler.h"
#include "library/FragmentWriter.h"
#include "patch/Patch.h"
#include "patch/TestPatch.h"
#include "patch/operators/Operator.h"
#include "patch/operators/OperatorFactory.h"
#include "patch/operators/OperatorList.h"
#include "patch/operators/OperatorSelection.h"
#include "patch/pins/Pins.h"
#include "patterns/Playlist.h"
#include "support/StubContainerOperators.h"
#include "values/attributes/AreaAttribute.h"
#include "values/attributes/PodAttrBase.h"
#include "values/heap/Heap.h"
#include "values/heap/ObjectFactory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

namespace librarytest
{

/** Module types the rig makes; all but the macro have one data pin each way. */
namespace rig
{
constexpr int monoSequencer = 1;
constexpr int macro = 14;
constexpr int plain = 21;
constexpr int panel = 52;  ///< shows on the panel when its "ShowUiOnPanel" is set
constexpr int mapped = 60; ///< owns the world's "module-7" sink provider
} // namespace rig

/** Performs and keeps every step, so that a test can undo the last one. */
struct RecordingActions : ActionHandler
{
    bool performAction(std::shared_ptr<AbstractAction> action, bool) override
    {
        // A failed action is not kept, so an empty list of steps also proves that nothing
        // succeeded.
        if (!action->perform())
            return false;
        steps.push_back(std::move(action));
        return true;
    }

    void addToHistory(std::shared_ptr<AbstractAction> action, bool) override
    {
        // Stores the action without performing it: the caller has already done that.
        steps.push_back(std::move(action));
    }

    bool undoLast()
    {
        // With no steps, or when the undo fails, the list stays as it is and the result is false.
        if (steps.empty() || !steps.back()->undo())
            return false;
        steps.pop_back();
        return true;
    }

    std::vector<std::shared_ptr<AbstractAction>> steps;
};

/**
    A real patch, lanes, playlist and controller mappings with the selections
    the editors keep: what fragments are read into and modules deleted from.
*/
class LibraryRig : public testsupport::TestPatch
{
public:
    LibraryRig()
    {
        openPatch(std::make_unique<RigFactory>(common, world.moduleProvider));
        selection = std::make_unique<OperatorSelection>(*patch);
        cables = std::make_unique<SelectedCables>(patch->getCableDisposer());
    }

    ~LibraryRig() override
    {
        // The patch belongs to the base class and would otherwise outlive the members declared
        // here. Its modules can hold a reference to the world's provider, and the selections refer
        // to the patch, so the order is selections, patch, then the members.
        cables.reset();
        selection.reset();
        patch.reset();
    }

    Operator* add(operators::TypeId type, int parentId = 0, juce::Rectangle<int> bounds = {})
    {
        auto* op = TestPatch::add(type, parentId);
        // An empty rectangle leaves the module's own default bounds alone. To place a module of
        // zero size, set its bounds directly.
        if (op != nullptr && !bounds.isEmpty())
            op->getGraphBounds()->setBounds(bounds);
        return op;
    }

    Operator* addShownOnPanel(juce::Rectangle<int> panelBounds, int parentId = 0)
    {
        auto* op = add(rig::panel, parentId);
        // Panel bounds alone do not make a module visible on the panel; this switch has to be on
        // as well.
        dynamic_cast<AttrBool*>(op->findPersistable("ShowUiOnPanel"))->setValue(true);
        op->getPanelBounds()->setBounds(panelBounds);
        return op;
    }

    void connect(Operator* from, Operator* to)
    {
        ASSERT_TRUE(patch->addCable(patch::CableId(from->getId(), 0, to->getId(), 0, 0)));
    }

    juce::String write(const std::set<int>& ids)
    {
        // Asks for lanes of type 0 only, so a lane of another type does not mark a module as
        // having one.
        module::LaneQuery hasLane = [this](int id) { return lanes.findLane(0, id) != nullptr; };
        return module::writeFragment(*patch, ids, hasLane, playlist, "notes").text;
    }

    int numOperators() const { return (int)patch->getAllOperators().size(); }

    /** Every id, cable, lane, column, row and mapping: equal snapshots mean an unchanged document. */
    juce::String snapshot() const
    {
        // Holds ids, cable ends and the number of mappings, in container order, so swapped lanes
        // or rows make a difference. Bounds, names, lane heights and cell contents are not
        // included; tests that depend on those compare them separately.
        juce::String text;
        for (auto* op : patch->getAllOperators())
            text << "op" << op->getId() << " ";
        for (auto& cable : patch->getCables())
            text << "c" << cable.getSourceId() << ">" << cable.getDestinationId() << " ";
        for (int i = 0; i < lanes.size(); ++i)
            text << "lane" << lanes.getLane(i)->getId() << " ";
        for (int id : playlist.getColumnIds())
            text << "col" << id << " ";
        for (int id : playlist.getRowIds())
            text << "row" << id << " ";
        text << "maps" << world.mappings->getNumMappings();
        return text;
    }

private:
    using MacroOperator = testsupport::StubMacroOperator;
    using PanelOperator = testsupport::StubPanelOperator;

    // Keeps a reference to the provider, which therefore has to outlive the module.
    struct MappedOperator : Operator
    {
        MappedOperator(int id, int serial, operators::TypeId type, Operator* parent,
                       const CommonOpObjs& common, controller::SinkProvider& p)
            : Operator(id, serial, type, parent, common), provider(p)
        {
        }

        controller::SinkProvider* getSinkProvider() override { return &provider; }
        controller::SinkProvider& provider;
    };

    struct RigFactory : OperatorFactory
    {
        RigFactory(const CommonOpObjs& c, controller::SinkProvider& p) : common(c), provider(p) {}

        std::unique_ptr<Operator> createOperator(int id, int serial, operators::TypeId type,
                                                 Operator* parent) override
        {
            // Returns early so that a macro gets no fixed pins; the other types share the pin
            // setup below.
            if (type == rig::macro)
                return std::make_unique<MacroOperator>(id, serial, type, parent, common);
            std::unique_ptr<Operator> op;
            if (type == rig::panel)
                op = std::make_unique<PanelOperator>(id, serial, type, parent, common);
            else if (type == rig::mapped)
                op = std::make_unique<MappedOperator>(id, serial, type, parent, common, provider);
            else
                op = std::make_unique<Operator>(id, serial, type, parent, common);
            // Both pins have id 0, which is what connect() relies on when it builds a cable from 0
            // to 0.
            op->getInlets()->addPin(0, "in", 0, true);
            op->getOutlets()->addPin(0, "out", 0, false);
            return op;
        }

        CommonOpObjs common;
        controller::SinkProvider& provider;
    };

public:
    // Declared first among these members, so it is ready when the constructor takes its provider
    // and is destroyed after the others.
    mappingstest::MappingsWorld world;
    arrange::Lanes lanes;
    pattern::Playlist playlist;
    std::unique_ptr<OperatorSelection> selection;
    std::unique_ptr<SelectedCables> cables;
    RecordingActions actions;
};

} // namespace librarytest
