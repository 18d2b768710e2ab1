#pragma once

#include "foundation/undo/AbstractAction.h"
#include "hosting/mixer/MidiEndpoint.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <boost/uuid/uuid.hpp>

#include <list>
#include <memory>

namespace mixer
{

class Mixer;
class Track;

/**
    One undoable change of one track, applied to and reverted on the track
    that the carrying action finds by id. Every command returns true.
*/
class TrackCommand
{
public:
    virtual ~TrackCommand() = default;
    virtual bool apply(Track& track) = 0;
    virtual bool revert(Track& track) = 0;
};

std::unique_ptr<TrackCommand> makeSetNameCommand(const juce::String& oldName, const juce::String& newName);
std::unique_ptr<TrackCommand> makeSetTrackColourCommand(juce::Colour oldColour, juce::Colour newColour);
std::unique_ptr<TrackCommand> makeSetTrackPanLawCommand(int oldLaw, int newLaw);
std::unique_ptr<TrackCommand> makeSetAudioInputNodeCommand(int oldNode, int newNode);
std::unique_ptr<TrackCommand> makeSetAudioInputChannelCommand(int oldChannel, int newChannel);
std::unique_ptr<TrackCommand> makeSetAudioOutputNodeCommand(int oldNode, int newNode);
std::unique_ptr<TrackCommand> makeSetAudioOutputChannelCommand(int oldChannel, int newChannel);
std::unique_ptr<TrackCommand> makeSetMidiInCommand(const MidiEndpoint& oldEndpoint,
                                                   const MidiEndpoint& newEndpoint);
std::unique_ptr<TrackCommand> makeSetMidiOutCommand(const MidiEndpoint& oldEndpoint,
                                                    const MidiEndpoint& newEndpoint);

/** Adds a send at the (fresh) node id; revert removes it. */
std::unique_ptr<TrackCommand> makeAddSendCommand(int sendNodeId);
/** Saves the send of the track now; apply removes it, revert loads it back (id, mode, destination, gain). */
std::unique_ptr<TrackCommand> makeRemoveSendCommand(Track& track, int sendNodeId);
std::unique_ptr<TrackCommand> makeSetSendDestinationCommand(int sendNodeId, int oldDestination,
                                                            int newDestination);
std::unique_ptr<TrackCommand> makeSetSendModeCommand(int sendNodeId, int oldMode, int newMode);

/**
    The three plug-in switches. Each keeps the value the plug-in had when the
    command was made, so revert restores it (reverting to the negation of the
    applied value would turn a switch that was already on off).
*/
std::unique_ptr<TrackCommand> makeSetNodeBypassCommand(const Track& track, int nodeId, bool value);
std::unique_ptr<TrackCommand> makeSetNodeAcceptsMidiFromTrackPortCommand(const Track& track, int nodeId,
                                                                         bool value);
std::unique_ptr<TrackCommand> makeSetNodeAcceptsMidiFromPreceedingPluginCommand(const Track& track,
                                                                                int nodeId, bool value);

/** Carries a command with the mixer and the track id; perform applies, undo reverts. False when no track has
 * the id. */
std::unique_ptr<AbstractAction> makeTrackAction(Mixer& mixer, const boost::uuids::uuid& trackId,
                                                std::unique_ptr<TrackCommand> command);

/** Inserts a plug-in built from the element at the chain index (-1 appends); undo removes it. Both notify
    routingChanged. False when the element has no valid node id. */
std::unique_ptr<AbstractAction> makeInsertNodeAction(Mixer& mixer, const boost::uuids::uuid& trackId,
                                                     const juce::XmlElement& pluginElement, int index);
/** Inserts a new plug-in of the description at the node id. */
std::unique_ptr<AbstractAction> makeInsertPDNodeAction(Mixer& mixer, const boost::uuids::uuid& trackId,
                                                       int nodeId, const juce::PluginDescription& description,
                                                       int index);
/** Saves the plug-in now; perform removes it, undo puts it back at its index with its id and state. Neither
    notifies routingChanged: wrap it with makeNotifyTrackAction. */
std::unique_ptr<AbstractAction> makeRemoveNodeAction(Mixer& mixer, const boost::uuids::uuid& trackId,
                                                     int nodeId);
/** Orders the chain; undo restores the order taken now. Both notify routingChanged. */
std::unique_ptr<AbstractAction> makeOrderNodesAction(Mixer& mixer, const boost::uuids::uuid& trackId,
                                                     const std::list<int>& newOrder);
/** After the inner action succeeded (either way), tells the track's listeners that its routing changed. */
std::unique_ptr<AbstractAction> makeNotifyTrackAction(Mixer& mixer, const boost::uuids::uuid& trackId,
                                                      std::unique_ptr<AbstractAction> inner);

/** Renames the plug-in on the node; false when it is no plug-in of a track. Undo restores the name of now. */
std::unique_ptr<AbstractAction> makeRenamePluginAction(Mixer& mixer, int nodeId, const juce::String& newName);

} // namespace mixer
