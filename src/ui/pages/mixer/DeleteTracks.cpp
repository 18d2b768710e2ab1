/*
 * Gathers everything that refers to the given tracks into one compound action, so that a single
 * undo step covers it all. For each track it resets MIDI output devices, removes mappings and
 * detaches plug-ins; the tracks themselves are removed last. The compound is wrapped in a rewire
 * action and handed to the action handler.
 */
#include "ui/pages/mixer/MixerFrame.h"

#include "foundation/undo/ActionHandler.h"
#include "foundation/undo/CompoundAction.h"
#include "hosting/mixer/Mixer.h"
#include "hosting/mixer/TrackListActions.h"
#include "mappings/ControllerMappings.h"
#include "mappings/Mapping.h"
#include "mappings/base/SinkProvider.h"
#include "patch/Patch.h"
#include "patch/operators/Operator.h"
#include "ui/pages/mixer/PluginDetach.h"
#include "values/actions/SetValueAction.h"
#include "values/attributes/AttrString.h"
#include "values/attributes/OperatorAttributeAccessorFactory.h"

namespace
{
constexpr operators::TypeId midiOutputType = 7;
} // namespace

void deleteTracks(const std::vector<mixer::Track*>& tracks, Patch& patch, mixer::Mixer& mixer,
                  ControllerMappings& mappings, ActionHandler& actionHandler)
{
    auto compound = std::make_unique<CompoundAction>();
    const auto operators = patch.getAllOperators();

    for (auto* track : tracks)
    {
        // A MIDI output operator names a mixer track as its device by the track's id text.
        const auto idText = track->getIdString();
        for (auto* op : operators)
        {
            if (op->getType() != midiOutputType)
                continue;
            // The cast gives null when the attribute is absent or is no string, and such an
            // operator is skipped.
            auto* device = dynamic_cast<AttrString*>(op->findPersistable("device"));
            if (device == nullptr || device->getValue() != idText)
                continue;
            // The action reaches the attribute through the operator's id and the attribute name,
            // not through the device pointer used here.
            auto accessor = std::make_shared<OperatorAttributeAccessorFactory::TypedAccessor<AttrString>>(
                patch, op->getId(), "device");
            compound->add(
                attribute::SetValueAction<AttrString>::make(device->getValue(), "None", std::move(accessor)));
        }

        const auto owner = track->getSinkProvider().getOwnerId();
        for (int i = 0; i < mappings.getNumMappings(); ++i)
            if (auto* mapping = mappings.getMapping(i);
                mapping != nullptr && mapping->getSinkTag().getString("OwnerId") == owner)
                compound->add(mappings.makeRemoveAction(i));

        // The track's fixed audio input and output nodes need the same detaching as the plug-ins
        // in its chain.
        const auto& fixed = track->getFixedNodeIds();
        addPluginDetachActions(*compound, mixer, patch, fixed.audioIn, mappings);
        addPluginDetachActions(*compound, mixer, patch, fixed.audioOut, mappings);
        for (int p = 0; p < track->getNumPlugins(); ++p)
            addPluginDetachActions(*compound, mixer, patch, track->getPlugin(p)->getNodeId(), mappings);
    }

    // A second loop puts every removal behind the clean-up of all tracks. For tracks A and B the
    // order is clean A, clean B, remove A, remove B.
    for (auto* track : tracks)
        compound->add(mixer::makeRemoveTrackAction(mixer, track->getId()));

    // Each track adds at least its removal, so this is reached only with an empty track list, and
    // no empty step is performed.
    if (compound->size() == 0)
        return;
    actionHandler.performAction(mixer::makeRewireAction(mixer, std::move(compound)), false);
}
