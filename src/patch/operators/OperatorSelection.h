#pragma once

#include "foundation/notification/Broadcaster.h"
#include "foundation/notification/Disposer.h"
#include "patch/Patch.h"
#include "patch/cables/CableId.h"

#include <set>
#include <utility>
#include <vector>

class ActionHandler;
class RackSettings;

/**
    The selected operators of the patch, by persistent id, in selection order.
    Announces every change of its content through its Broadcaster; an operator
    leaving the patch drops out silently. Not undoable, not saved. Message thread.
*/
class OperatorSelection : public Patch::OpCollectionListener, public Broadcaster
{
public:
    explicit OperatorSelection(Patch& patch);
    ~OperatorSelection() override;

    int size() const noexcept { return (int)ids.size(); }
    int get(int index) const { return ids[(size_t)index]; }
    const std::vector<int>& getSelectionSubject() const noexcept { return ids; }
    bool isEmpty() const noexcept { return ids.empty(); }
    bool contains(int id) const;

    /** Announces unless the array equals the present one (same ids, same order). */
    void setSelection(const std::vector<int>& newIds);
    /** Moves the id to the end (appending it when absent) and announces. */
    void addToSelection(int id);
    /** Removes every occurrence; announces only when one was there. */
    void remove(int id);
    /** Announces only when something was selected. */
    void clear();

    void operatorRemoved(Operator* op) override;

private:
    Patch& patch;
    std::vector<int> ids;
};

/** The one operator the properties sidebar shows: the selection's only member, else none. Message thread. */
class InspectedModule : public Broadcaster, public Broadcaster::Listener, public Patch::OpCollectionListener
{
public:
    InspectedModule(Patch& patch, OperatorSelection& selection);
    ~InspectedModule() override;

    Operator* getOperator() const noexcept { return inspected; }

    void broadcasterChanged(Broadcaster& source) override;
    void operatorRemoved(Operator* op) override;

private:
    Patch& patch;
    OperatorSelection& selection;
    Operator* inspected = nullptr;
};

/**
    The selected cables and the selected route points of manually routed cables.
    A cable leaving the patch takes its selection and its points' with it.
    Message thread.
*/
class SelectedCables : public Broadcaster, public Disposer<patch::CableId*>::Listener
{
public:
    /** A route point: the cable and the index into its own points. */
    using Node = std::pair<patch::CableId, int>;

    explicit SelectedCables(Disposer<patch::CableId*>& disposer);
    ~SelectedCables() override;

    std::set<patch::CableId> getCables() const { return cables; }
    bool containsCable(const patch::CableId& cable) const { return cables.count(cable) != 0; }
    void setSelection(const std::set<patch::CableId>& newCables);
    void selectCables(const std::set<patch::CableId>& newCables, bool replace);
    void removeCables(const std::vector<patch::CableId>& toRemove);
    void deselectAllCables();

    std::set<Node> getNodes() const { return nodes; }
    std::set<int> getNodesOfCable(const patch::CableId& cable) const;
    bool containsNode(const patch::CableId& cable, int index) const
    {
        return nodes.count({cable, index}) != 0;
    }
    void setNodes(const std::set<Node>& newNodes);
    void selectNodes(const std::set<Node>& newNodes, bool replace);
    void removeNodes(const std::vector<Node>& toRemove);
    void removeNodesOfCable(const patch::CableId& cable);
    void clearNodes();

    /** Empties both sets; announces unless both were empty. */
    void clear();

    void disposing(patch::CableId* cable) override;

private:
    bool eraseNodesOf(const patch::CableId& cable);

    Disposer<patch::CableId*>& disposer;
    std::set<patch::CableId> cables;
    std::set<Node> nodes;
};

/**
    Shows an operator in the graph: switches the graph to the operator's level
    through an undoable settings change when needed, then selects exactly that
    operator. Nothing happens for an id that is not in the patch.
*/
void locateOperatorInGraph(int id, Patch& patch, RackSettings& rack, OperatorSelection& selection,
                           ActionHandler& actions);
