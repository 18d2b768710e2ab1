#pragma once

#include "foundation/undo/Accessor.h"
#include "values/attributes/AttributeRelay.h"
#include "widgets/properties/DropDownProperty.h"
#include "widgets/properties/Notification.h"

#include <memory>
#include <vector>

class ActionHandler;
class AttrInt;
class FilterGraph;

namespace mixer
{
class Mixer;
}

/**
    Which mixer node a plug-in automation operator addresses ("plugin", a node
    id): "None" (0), then one sub-menu per track holding the track's nodes
    whose plug-in has parameters, in the track's signal order, and last,
    always, "Master" (5). A closed box shows the node's path. The list is
    built afresh each time it is asked for, so it holds the nodes of that
    moment; without a mixer it holds "None" and "Master" only.

    A choice is one undo step that sets "plugin" and sets "parameter" to 0
    for a node with parameters, to -1 otherwise. "plugin" is watched
    synchronously. Message thread.
*/
class NodeDropDownController : public DropDownProperty::Controller, private AttributeRelay::Listener
{
public:
    /** The mixer (may be null) must outlive the controller; the accessors throw std::bad_cast out of the
        constructor when they find nothing. */
    NodeDropDownController(ActionHandler& handler, mixer::Mixer* mixer, std::shared_ptr<Accessor<AttrInt>> plugin,
                           std::shared_ptr<Accessor<AttrInt>> parameter);

    std::vector<DropDown::Item> getItems() override;
    int getSelectedItem() const override;
    void setSelectedItem(int nodeId) override;

private:
    void attributeChanged(PersistableAttribute&) override { broadcastOnMessageThread(*this); }

    ActionHandler& handler;
    mixer::Mixer* const mixer;
    AttributeRelay relay{*this};
    std::shared_ptr<Accessor<AttrInt>> pluginAccessor, parameterAccessor;
    AttrInt& plugin;
};

/**
    Which parameter of the node in "plugin" the operator addresses
    ("parameter", an index): "None" (-1), then one item per parameter of the
    node's plug-in, id = index, text = the parameter's name; "None" alone when
    the node holds no plug-in. A choice is one undo step. A change of "plugin"
    (watched synchronously) or of "parameter" (through the notification
    given: the audio thread writes it) makes the row read the list again.
    Message thread.
*/
class NodeParameterDropDownController : public DropDownProperty::Controller, private AttributeRelay::Listener
{
public:
    /** The graph (may be null) must outlive the controller. */
    NodeParameterDropDownController(ActionHandler& handler, FilterGraph* graph,
                                    std::shared_ptr<Accessor<AttrInt>> plugin,
                                    std::shared_ptr<Accessor<AttrInt>> parameter,
                                    const Notification& parameterNotification);

    std::vector<DropDown::Item> getItems() override;
    int getSelectedItem() const override;
    void setSelectedItem(int index) override;

private:
    void attributeChanged(PersistableAttribute&) override { broadcastOnMessageThread(*this); }

    ActionHandler& handler;
    FilterGraph* const graph;
    AttributeRelay relay{*this};
    AttrInt& plugin;
    std::shared_ptr<Accessor<AttrInt>> parameterAccessor;
    AttrInt& parameter;
};
