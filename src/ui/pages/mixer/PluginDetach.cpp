/*
 * Collects the changes that release a plug-in node from its users: track audio and MIDI routing,
 * sends, automation operators and controller mappings. Each change joins the caller's compound
 * action instead of being applied on its own, so the whole detachment goes together with whatever
 * else the caller adds. Most steps carry the old value, read here, beside the new one.
 */
#include "ui/pages/mixer/PluginDetach.h"

#include "foundation/undo/CompoundAction.h"
#include "hosting/mixer/Mixer.h"
#include "hosting/mixer/TrackActions.h"
#include "mappings/ControllerMappings.h"
#include "mappings/Mapping.h"
#include "mappings/base/SinkProvider.h"
#include "patch/Patch.h"
#include "patch/operators/Operator.h"
#include "values/actions/SetValueAction.h"
#include "values/attributes/OperatorAttributeAccessorFactory.h"
#include "values/attributes/PodAttrBase.h"

namespace
{
constexpr operators::TypeId pluginAutomationType = 9;

// The action is given the track's id, not the reference, so it does not depend on this object's
// address.
void addTrackCommand(CompoundAction& compound, mixer::Mixer& mixer, const mixer::Track& track,
                     std::unique_ptr<mixer::TrackCommand> command)
{
    compound.add(mixer::makeTrackAction(mixer, track.getId(), std::move(command)));
}

// Adds nothing when the operator has no integer attribute of that name. The accessor is built from
// the operator's id and the attribute's name, not from the pointer found here.
void addIntChange(CompoundAction& compound, Patch& patch, const Operator& op, const char* name, int newValue)
{
    auto* attribute = dynamic_cast<AttrInt*>(op.findPersistable(name));
    if (attribute == nullptr)
        return;
    auto accessor =
        std::make_shared<OperatorAttributeAccessorFactory::TypedAccessor<AttrInt>>(patch, op.getId(), name);
    compound.add(
        attribute::SetValueAction<AttrInt>::make(attribute->getValue(), newValue, std::move(accessor)));
}
} // namespace

void addPluginDetachActions(CompoundAction& compound, mixer::Mixer& mixer, Patch& patch, int nodeId,
                            ControllerMappings& mappings)
{
    using mixer::MidiEndpoint;

    for (int i = 0; i < mixer.getNumTracks(); ++i)
    {
        const auto& track = *mixer.getTrack(i);
        // Node and channel need a command each, and both depend on the node test, so a track fed
        // from elsewhere keeps its channel. Detaching node 7 turns an input of node 7, channel 2
        // into node 0, channel 0. Input and output are tested separately, as one track may use the
        // node for both.
        if (track.getAudioInputNode() == nodeId)
        {
            addTrackCommand(compound, mixer, track, mixer::makeSetAudioInputNodeCommand(nodeId, 0));
            addTrackCommand(compound, mixer, track,
                            mixer::makeSetAudioInputChannelCommand(track.getAudioInputChannel(), 0));
        }
        if (track.getAudioOutputNode() == nodeId)
        {
            addTrackCommand(compound, mixer, track, mixer::makeSetAudioOutputNodeCommand(nodeId, 0));
            addTrackCommand(compound, mixer, track,
                            mixer::makeSetAudioOutputChannelCommand(track.getAudioOutputChannel(), 0));
        }
        const auto midiIn = track.getMidiIn();
        // The node id is compared only for a graph endpoint. A detached MIDI input falls back to
        // the patch, whereas a detached output below goes to none.
        if (midiIn.kind == MidiEndpoint::GraphNode && midiIn.nodeId == nodeId)
            addTrackCommand(compound, mixer, track,
                            mixer::makeSetMidiInCommand(midiIn, MidiEndpoint{MidiEndpoint::Patch, 0, {}}));
        const auto midiOut = track.getMidiOut();
        if (midiOut.kind == MidiEndpoint::GraphNode && midiOut.nodeId == nodeId)
            addTrackCommand(compound, mixer, track,
                            mixer::makeSetMidiOutCommand(midiOut, MidiEndpoint{MidiEndpoint::None, 0, {}}));
        for (int s = 0; s < track.getNumSends(); ++s)
        {
            const auto& send = track.getSend(s);
            // Each send is tested by itself, so a track with two sends to this node gets two
            // commands. The send's own node id is passed along to tell them apart; only the
            // destination becomes 0.
            if (send.destination == nodeId)
                addTrackCommand(compound, mixer, track,
                                mixer::makeSetSendDestinationCommand(send.nodeId, nodeId, 0));
        }
    }

    for (auto* op : patch.getAllOperators())
    {
        if (op->getType() != pluginAutomationType)
            continue;
        auto* plugin = dynamic_cast<AttrInt*>(op->findPersistable("plugin"));
        // Operators without an integer plug-in attribute, or set to another node, are left alone.
        if (plugin == nullptr || plugin->getValue() != nodeId)
            continue;
        // The parameter is reset along with the plug-in, so that no choice made for the detached
        // one remains.
        addIntChange(compound, patch, *op, "plugin", 0);
        addIntChange(compound, patch, *op, "parameter", -1);
    }

    // Mappings are matched through the owner id of the plug-in's sink provider, so the mixer must
    // still know the plug-in when this runs. Once its configuration can no longer be found, no
    // mapping is added for removal.
    if (auto* config = mixer.findPluginConfig(nodeId))
    {
        const auto owner = config->getSinkProvider().getOwnerId();
        for (int i = 0; i < mappings.getNumMappings(); ++i)
            if (auto* mapping = mappings.getMapping(i);
                mapping != nullptr && mapping->getSinkTag().getString("OwnerId") == owner)
                compound.add(mappings.makeRemoveAction(i));
    }
}
