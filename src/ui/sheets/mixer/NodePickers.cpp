/*
 * Backs two linked drop-down rows: one picks a mixer node, the other a parameter of the plug-in in
 * that node. Neither keeps a list; both build it from the mixer or graph on request and use the
 * stored integer itself as the item id, so no translation is needed. Choosing a node also resets
 * the parameter within the same compound action, and the parameter row, which watches the node
 * attribute too, then announces a change so that its list is read again.
 */
#include "ui/sheets/mixer/NodePickers.h"

#include "foundation/undo/ActionHandler.h"
#include "foundation/undo/CompoundAction.h"
#include "hosting/graph/FilterGraph.h"
#include "hosting/mixer/Mixer.h"
#include "hosting/mixer/NodeIds.h"
#include "hosting/mixer/Track.h"
#include "values/actions/SetValueAction.h"
#include "values/attributes/TypedAttributes.h"

#include <algorithm>

namespace
{
int countParameters(const FilterGraph* graph, int nodeId)
{
    // A null graph, a node without a plug-in and a plug-in without parameters all count as 0,
    // which keeps the node out of the list.
    auto* instance = graph != nullptr ? graph->getPluginInstance(nodeId) : nullptr;
    return instance != nullptr ? instance->getParameters().size() : 0;
}
} // namespace

NodeDropDownController::NodeDropDownController(ActionHandler& handler, mixer::Mixer* mixer,
                                               std::shared_ptr<Accessor<AttrInt>> pluginAccess,
                                               std::shared_ptr<Accessor<AttrInt>> parameterAccess)
    : handler(handler), mixer(mixer), pluginAccessor(std::move(pluginAccess)),
      parameterAccessor(std::move(parameterAccess)), plugin(*pluginAccessor->get())
{
    // The result is dropped on purpose: a missing attribute throws here, during construction, and
    // not at the first choice.
    parameterAccessor->get();
    relay.add(plugin);
}

std::vector<DropDown::Item> NodeDropDownController::getItems()
{
    std::vector<DropDown::Item> items;
    items.push_back(DropDown::Item::item(0, "None"));
    items.push_back(DropDown::Item::separator());

    if (mixer != nullptr)
    {
        auto& graph = mixer->getFilterGraph();
        // One pass over the graph sorts the node ids into a bucket per track; a node that belongs
        // to no track gives a negative index and is left out.
        std::vector<std::vector<int>> nodesOfTrack(static_cast<size_t>(mixer->getNumTracks()));
        for (int nodeId : graph.getNodeIds())
            if (countParameters(&graph, nodeId) > 0)
                if (const int track = mixer->indexOfTrack(mixer->findTrackOwningNode(nodeId)); track >= 0)
                    nodesOfTrack[static_cast<size_t>(track)].push_back(nodeId);

        for (int t = 0; t < mixer->getNumTracks(); ++t)
        {
            auto& nodes = nodesOfTrack[static_cast<size_t>(t)];
            if (nodes.empty())
                continue;
            // Nodes with equal chain positions keep the order in which the graph listed them.
            std::stable_sort(nodes.begin(), nodes.end(), [this](int a, int b)
                             { return mixer->getNodeChainPosition(a) < mixer->getNodeChainPosition(b); });
            auto menu = DropDown::Item::subMenu(mixer->getTrack(t)->getName());
            for (int nodeId : nodes)
            {
                auto item = DropDown::Item::item(nodeId, mixer->getNodeName(nodeId));
                item.shortText = mixer->getNodePath(nodeId);
                menu.subItems.push_back(std::move(item));
            }
            items.push_back(std::move(menu));
        }
    }

    items.push_back(DropDown::Item::item(mixer::nodeids::master, "Master"));
    return items;
}

int NodeDropDownController::getSelectedItem() const
{
    return plugin.getValue();
}

void NodeDropDownController::setSelectedItem(int nodeId)
{
    // Read before any step runs, since both parameter steps need the value from before the choice.
    const int oldParameter = parameterAccessor->get()->getValue();
    auto choice = std::make_shared<CompoundAction>();
    // The parameter goes to -1 before the node changes, so the old index is never paired with the
    // new node. From node 12, parameter 4, to node 20 with parameters the steps are -1, 20, 0; for
    // "None" they are -1, 0. Both parameter steps name 4 as the former value, so undo ends there.
    choice->add(attribute::SetValueAction<AttrInt>::make(oldParameter, -1, parameterAccessor));
    choice->add(attribute::SetValueAction<AttrInt>::make(plugin.getValue(), nodeId, pluginAccessor));
    if (mixer != nullptr && countParameters(&mixer->getFilterGraph(), nodeId) > 0)
        choice->add(attribute::SetValueAction<AttrInt>::make(oldParameter, 0, parameterAccessor));
    handler.performAction(choice, false);
}

//==============================================================================
NodeParameterDropDownController::NodeParameterDropDownController(ActionHandler& handler, FilterGraph* graph,
                                                                 std::shared_ptr<Accessor<AttrInt>> pluginAccess,
                                                                 std::shared_ptr<Accessor<AttrInt>> parameterAccess,
                                                                 const Notification& parameterNotification)
    : handler(handler), graph(graph), plugin(*pluginAccess->get()), parameterAccessor(std::move(parameterAccess)),
      parameter(*parameterAccessor->get())
{
    // The accessor of "plugin" is not kept, because this row only reads that attribute; it writes
    // "parameter" alone.
    relay.add(plugin);
    parameterNotification.watch(parameter, relay);
}

std::vector<DropDown::Item> NodeParameterDropDownController::getItems()
{
    std::vector<DropDown::Item> items;
    items.push_back(DropDown::Item::item(-1, "None"));
    if (auto* instance = graph != nullptr ? graph->getPluginInstance(plugin.getValue()) : nullptr)
    {
        auto& parameters = instance->getParameters();
        for (int i = 0; i < parameters.size(); ++i)
            items.push_back(DropDown::Item::item(i, parameters[i]->getName(1024)));
    }
    return items;
}

int NodeParameterDropDownController::getSelectedItem() const
{
    // The stored index is returned unchecked, even when the present plug-in has fewer parameters.
    return parameter.getValue();
}

void NodeParameterDropDownController::setSelectedItem(int index)
{
    handler.performAction(attribute::SetValueAction<AttrInt>::make(parameter.getValue(), index, parameterAccessor),
                          false);
}
