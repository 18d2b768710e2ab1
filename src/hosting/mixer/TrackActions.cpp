/*
 * Builds the undoable edits of one mixer track and its plug-in chain. Small edits are commands
 * that are handed the track; makeTrackAction wraps such a command so that perform and undo first
 * find the track by id. Edits of the chain are actions of their own, which look the track up the
 * same way and hold what undo needs, such as a saved element or a former order. No Track pointer
 * is kept between calls, because a track can be removed and loaded anew while an action waits in
 * the history. Snapshots are taken on construction, so make an action right before its first
 * perform.
 */
#include "hosting/mixer/TrackActions.h"

#include "hosting/mixer/Mixer.h"
#include "hosting/mixer/Track.h"

#include <functional>

namespace mixer
{

namespace
{

/** Applies the new value and reverts to the old one with one operation of the track. */
template <typename Value>
class ValueCommand : public TrackCommand
{
public:
    using Setter = std::function<void(Track&, const Value&)>;

    // The parameters have the same names as the members. Inside the parentheses the name means the
    // parameter, which is moved from; code added to the body would also see that moved-from
    // parameter and not the member.
    ValueCommand(Value oldValue, Value newValue, Setter setter)
        : oldValue(std::move(oldValue)), newValue(std::move(newValue)), setter(std::move(setter))
    {
    }

    // Sets an absolute value, not a difference, so stepping back and forth through the history
    // lands on the same two values however often it happens.
    bool apply(Track& track) override
    {
        setter(track, newValue);
        return true;
    }

    bool revert(Track& track) override
    {
        setter(track, oldValue);
        return true;
    }

private:
    Value oldValue, newValue;
    // Must hold a callable, since calling an empty std::function throws. Whatever the setter needs
    // besides the value, such as a send or plug-in node id, is captured inside it.
    Setter setter;
};

// This class and the similar ones below only fix the value type and inherit the constructor. What
// they do to the track comes from the lambda their factory passes, so two classes over int differ
// in nothing but that lambda and their type.
class SetNameCommand : public ValueCommand<juce::String>
{
    using ValueCommand::ValueCommand;
};
class SetTrackColourCommand : public ValueCommand<juce::Colour>
{
    using ValueCommand::ValueCommand;
};
class SetTrackPanLawCommand : public ValueCommand<int>
{
    using ValueCommand::ValueCommand;
};
class SetAudioInputNodeCommand : public ValueCommand<int>
{
    using ValueCommand::ValueCommand;
};
class SetAudioInputChannelCommand : public ValueCommand<int>
{
    using ValueCommand::ValueCommand;
};
class SetAudioOutputNodeCommand : public ValueCommand<int>
{
    using ValueCommand::ValueCommand;
};
class SetAudioOutputChannelCommand : public ValueCommand<int>
{
    using ValueCommand::ValueCommand;
};
class SetMidiInCommand : public ValueCommand<MidiEndpoint>
{
    using ValueCommand::ValueCommand;
};
class SetMidiOutCommand : public ValueCommand<MidiEndpoint>
{
    using ValueCommand::ValueCommand;
};
class SetSendDestinationCommand : public ValueCommand<int>
{
    using ValueCommand::ValueCommand;
};
class SetSendModeCommand : public ValueCommand<int>
{
    using ValueCommand::ValueCommand;
};
class SetNodeBypassCommand : public ValueCommand<bool>
{
    using ValueCommand::ValueCommand;
};
class SetNodeAcceptsMidiFromTrackPortCommand : public ValueCommand<bool>
{
    using ValueCommand::ValueCommand;
};
class SetNodeAcceptsMidiFromPreceedingPluginCommand : public ValueCommand<bool>
{
    using ValueCommand::ValueCommand;
};

// Adds and removes by the same fixed id, so a redo brings the send back under the id that later
// commands in the history use to address it.
class AddSendCommand : public TrackCommand
{
public:
    explicit AddSendCommand(int id) : sendNodeId(id) {}
    bool apply(Track& track) override
    {
        track.addSend(sendNodeId);
        return true;
    }
    bool revert(Track& track) override
    {
        track.removeSend(sendNodeId);
        return true;
    }

private:
    int sendNodeId;
};

class RemoveSendCommand : public TrackCommand
{
public:
    // The snapshot has to be taken here, because after apply the send is no longer there to be
    // saved. The track is used only during construction; apply and revert are handed it again, and
    // it must be the same track for the saved send to belong there.
    RemoveSendCommand(Track& track, int id) : sendNodeId(id), saved("State") { track.saveSend(id, saved); }
    bool apply(Track& track) override
    {
        track.removeSend(sendNodeId);
        return true;
    }
    // Passes on the result of loadSend, so this revert can report failure where the other commands
    // return true.
    bool revert(Track& track) override { return track.loadSend(saved); }

private:
    int sendNodeId;
    juce::XmlElement saved;
};

// Joins a command to the track it is meant for. The command must not be null: it is called without
// a check once the track is found. When the track is missing, the command is not called and the
// result is false.
class TrackAction : public AbstractAction
{
public:
    TrackAction(Mixer& m, const boost::uuids::uuid& id, std::unique_ptr<TrackCommand> c)
        : mixer(m), trackId(id), command(std::move(c))
    {
    }

    bool perform() override
    {
        auto* track = mixer.findTrack(trackId);
        return track != nullptr && command->apply(*track);
    }

    bool undo() override
    {
        auto* track = mixer.findTrack(trackId);
        return track != nullptr && command->revert(*track);
    }

private:
    Mixer& mixer;
    boost::uuids::uuid trackId;
    std::unique_ptr<TrackCommand> command;
};

/** The base of the node actions: the mixer and the track they find by id. */
class NodeAction : public AbstractAction
{
protected:
    NodeAction(Mixer& m, const boost::uuids::uuid& id) : mixer(m), trackId(id) {}
    // Looks the track up on each call and may return null. Use the pointer within one perform or
    // undo only, as a later action can remove the track.
    Track* track() const { return mixer.findTrack(trackId); }

    Mixer& mixer;
    boost::uuids::uuid trackId;
};

/** The base of the two insert actions: undo takes the plug-in out again, whatever it was made from. */
class InsertPluginAction : public NodeAction
{
public:
    // Removes by node id and not by index, so the right plug-in goes even if its place in the
    // chain is no longer the one it was inserted at.
    bool undo() override
    {
        auto* t = track();
        if (t == nullptr)
            return false;
        t->removePlugin(nodeId);
        t->notifyRoutingChanged();
        return true;
    }

protected:
    InsertPluginAction(Mixer& m, const boost::uuids::uuid& id, int n, int i)
        : NodeAction(m, id), nodeId(n), index(i)
    {
    }

    // The id that perform has to give the plug-in, because undo finds the plug-in by nothing else.
    int nodeId;
    int index;
};

class InsertNodeAction : public InsertPluginAction
{
public:
    // The base class needs the id before perform runs, so it is read from the element here; an
    // element without a readable id yields 0. The element is copied, and the caller may change or
    // free its own afterwards.
    InsertNodeAction(Mixer& m, const boost::uuids::uuid& id, const juce::XmlElement& e, int i)
        : InsertPluginAction(m, id, PluginConfig::readNodeId(e).value_or(0), i), element(e)
    {
    }

    // Listeners are told only after the insertion succeeded; a refused element returns false
    // without a notification.
    bool perform() override
    {
        auto* t = track();
        if (t == nullptr || !t->insertPlugin(index, element))
            return false;
        t->notifyRoutingChanged();
        return true;
    }

private:
    juce::XmlElement element;
};

class InsertPDNodeAction : public InsertPluginAction
{
public:
    InsertPDNodeAction(Mixer& m, const boost::uuids::uuid& id, int n, const juce::PluginDescription& d, int i)
        : InsertPluginAction(m, id, n, i), description(d)
    {
    }

    // A redo passes the same description and node id again, so the plug-in is made from the
    // description and not from a saved state. Later actions that name the node id still find it.
    bool perform() override
    {
        auto* t = track();
        if (t == nullptr)
            return false;
        t->insertPlugin(index, nodeId, description);
        t->notifyRoutingChanged();
        return true;
    }

private:
    juce::PluginDescription description;
};

// Keeps the plug-in as XML together with its place in the chain. Undo goes through the same
// element-based insertPlugin as InsertNodeAction, so the saved element has to carry the node id as
// well as the state.
class RemoveNodeAction : public NodeAction
{
public:
    RemoveNodeAction(Mixer& m, const boost::uuids::uuid& id, int n)
        : NodeAction(m, id), nodeId(n), saved("Node")
    {
        // Searches the chain for the node and notes its position: with the ids 7, 9 and 12, node 9
        // gives index 1. The index describes the chain as it is now, so other changes to the chain
        // between construction and perform would make undo insert at another place.
        if (auto* t = track())
            for (int i = 0; i < t->getNumPlugins(); ++i)
                if (t->getPlugin(i)->getNodeId() == nodeId)
                {
                    t->getPlugin(i)->save(saved);
                    index = i;
                    break;
                }
    }

    bool perform() override
    {
        auto* t = track();
        if (t == nullptr)
            return false;
        t->removePlugin(nodeId);
        return true;
    }

    bool undo() override
    {
        auto* t = track();
        return t != nullptr && t->insertPlugin(index, saved);
    }

private:
    int nodeId;
    juce::XmlElement saved;
    int index = -1;
};

// Holds two complete orders instead of a single move, so perform and undo are the same operation
// with a different list.
class OrderNodesAction : public NodeAction
{
public:
    OrderNodesAction(Mixer& m, const boost::uuids::uuid& id, std::list<int> order)
        : NodeAction(m, id), newOrder(std::move(order))
    {
        // The former order must be read before perform changes it. Without a track it stays empty.
        if (auto* t = track())
            oldOrder = t->getPluginOrder();
    }

    bool perform() override { return apply(newOrder); }
    bool undo() override { return apply(oldOrder); }

private:
    bool apply(const std::list<int>& order)
    {
        auto* t = track();
        if (t == nullptr)
            return false;
        t->orderPlugins(order);
        t->notifyRoutingChanged();
        return true;
    }

    std::list<int> newOrder, oldOrder;
};

// Adds the notification to an action that does not send one itself, such as RemoveNodeAction.
// Around an action that already notifies, like the insert actions, listeners would be told twice.
class NotifyTrackAction : public NodeAction
{
public:
    NotifyTrackAction(Mixer& m, const boost::uuids::uuid& id, std::unique_ptr<AbstractAction> i)
        : NodeAction(m, id), inner(std::move(i))
    {
    }

    bool perform() override { return notifyAfter(inner->perform()); }
    bool undo() override { return notifyAfter(inner->undo()); }

private:
    // The argument is evaluated first, so the inner action has finished when the track is looked
    // up and listeners see the changed chain. A missing track skips the notification but leaves
    // the result of the inner action as it is.
    bool notifyAfter(bool done)
    {
        if (done)
            if (auto* t = track())
                t->notifyRoutingChanged();
        return done;
    }

    std::unique_ptr<AbstractAction> inner;
};

// Finds the plug-in by node id through the mixer and not through a track, so the action needs no
// track id and does not depend on which track holds the plug-in by the time of an undo.
class RenamePluginAction : public AbstractAction
{
public:
    RenamePluginAction(Mixer& m, int n, juce::String o, juce::String nn)
        : mixer(m), nodeId(n), oldName(std::move(o)), newName(std::move(nn))
    {
    }

    bool perform() override { return rename(newName); }
    bool undo() override { return rename(oldName); }

private:
    bool rename(const juce::String& name)
    {
        auto* config = mixer.findPluginConfig(nodeId);
        if (config == nullptr)
            return false;
        config->setName(name);
        return true;
    }

    Mixer& mixer;
    int nodeId;
    juce::String oldName, newName;
};

// Reads one switch through a pointer to a PluginConfig getter, which lets the three switch
// factories share the lookup. A plug-in that is not on the track counts as false.
bool flagOf(const Track& track, int nodeId, bool (PluginConfig::*getter)() const noexcept)
{
    auto* plugin = track.findPlugin(nodeId);
    return plugin != nullptr && (plugin->*getter)();
}

} // namespace

// The old value comes from the caller and is not compared with the track. It has to be the current
// one, or undo will set something the track never had. The same holds for the other factories that
// take an old and a new value.
std::unique_ptr<TrackCommand> makeSetNameCommand(const juce::String& oldName, const juce::String& newName)
{
    return std::make_unique<SetNameCommand>(oldName, newName,
                                            [](Track& t, const juce::String& v) { t.setName(v); });
}

std::unique_ptr<TrackCommand> makeSetTrackColourCommand(juce::Colour oldColour, juce::Colour newColour)
{
    return std::make_unique<SetTrackColourCommand>(oldColour, newColour,
                                                   [](Track& t, const juce::Colour& v) { t.setColour(v); });
}

std::unique_ptr<TrackCommand> makeSetTrackPanLawCommand(int oldLaw, int newLaw)
{
    return std::make_unique<SetTrackPanLawCommand>(oldLaw, newLaw,
                                                   [](Track& t, const int& v) { t.setPanLaw(v); });
}

// Node and channel are separate commands. Changing both takes two of them, which become one undo
// step only if the caller groups them.
std::unique_ptr<TrackCommand> makeSetAudioInputNodeCommand(int oldNode, int newNode)
{
    return std::make_unique<SetAudioInputNodeCommand>(oldNode, newNode,
                                                      [](Track& t, const int& v) { t.setAudioInputNode(v); });
}

std::unique_ptr<TrackCommand> makeSetAudioInputChannelCommand(int oldChannel, int newChannel)
{
    return std::make_unique<SetAudioInputChannelCommand>(
        oldChannel, newChannel, [](Track& t, const int& v) { t.setAudioInputChannel(v); });
}

std::unique_ptr<TrackCommand> makeSetAudioOutputNodeCommand(int oldNode, int newNode)
{
    return std::make_unique<SetAudioOutputNodeCommand>(
        oldNode, newNode, [](Track& t, const int& v) { t.setAudioOutputNode(v); });
}

std::unique_ptr<TrackCommand> makeSetAudioOutputChannelCommand(int oldChannel, int newChannel)
{
    return std::make_unique<SetAudioOutputChannelCommand>(
        oldChannel, newChannel, [](Track& t, const int& v) { t.setAudioOutputChannel(v); });
}

std::unique_ptr<TrackCommand> makeSetMidiInCommand(const MidiEndpoint& oldEndpoint,
                                                   const MidiEndpoint& newEndpoint)
{
    return std::make_unique<SetMidiInCommand>(oldEndpoint, newEndpoint,
                                              [](Track& t, const MidiEndpoint& v) { t.setMidiIn(v); });
}

std::unique_ptr<TrackCommand> makeSetMidiOutCommand(const MidiEndpoint& oldEndpoint,
                                                    const MidiEndpoint& newEndpoint)
{
    return std::make_unique<SetMidiOutCommand>(oldEndpoint, newEndpoint,
                                               [](Track& t, const MidiEndpoint& v) { t.setMidiOut(v); });
}

std::unique_ptr<TrackCommand> makeAddSendCommand(int sendNodeId)
{
    return std::make_unique<AddSendCommand>(sendNodeId);
}

// Needs the live track because the send is saved during this call. Hand the command to
// makeTrackAction with the id of this same track.
std::unique_ptr<TrackCommand> makeRemoveSendCommand(Track& track, int sendNodeId)
{
    return std::make_unique<RemoveSendCommand>(track, sendNodeId);
}

// The setter signature has room for the track and the value only, so the send id is captured by
// value and lives as long as the command.
std::unique_ptr<TrackCommand> makeSetSendDestinationCommand(int sendNodeId, int oldDestination,
                                                            int newDestination)
{
    return std::make_unique<SetSendDestinationCommand>(oldDestination, newDestination,
                                                       [sendNodeId](Track& t, const int& v)
                                                       { t.setSendDestination(sendNodeId, v); });
}

std::unique_ptr<TrackCommand> makeSetSendModeCommand(int sendNodeId, int oldMode, int newMode)
{
    return std::make_unique<SetSendModeCommand>(
        oldMode, newMode, [sendNodeId](Track& t, const int& v) { t.setSendMode(sendNodeId, v); });
}

std::unique_ptr<TrackCommand> makeSetNodeBypassCommand(const Track& track, int nodeId, bool value)
{
    return std::make_unique<SetNodeBypassCommand>(flagOf(track, nodeId, &PluginConfig::isBypassed), value,
                                                  [nodeId](Track& t, const bool& v)
                                                  { t.setPluginBypass(nodeId, v); });
}

// The getter and the setter must refer to the same switch, although their names differ here;
// otherwise revert would write the state of one switch into another.
std::unique_ptr<TrackCommand> makeSetNodeAcceptsMidiFromTrackPortCommand(const Track& track, int nodeId,
                                                                         bool value)
{
    return std::make_unique<SetNodeAcceptsMidiFromTrackPortCommand>(
        flagOf(track, nodeId, &PluginConfig::getAcceptsMidi), value,
        [nodeId](Track& t, const bool& v) { t.setPluginAcceptsMidiFromTrackPort(nodeId, v); });
}

std::unique_ptr<TrackCommand> makeSetNodeAcceptsMidiFromPreceedingPluginCommand(const Track& track,
                                                                                int nodeId, bool value)
{
    return std::make_unique<SetNodeAcceptsMidiFromPreceedingPluginCommand>(
        flagOf(track, nodeId, &PluginConfig::getAcceptsMidiFromPlugin), value,
        [nodeId](Track& t, const bool& v) { t.setPluginAcceptsMidiFromPrecedingPlugin(nodeId, v); });
}

// Takes over the command, which belongs to the returned action from then on.
std::unique_ptr<AbstractAction> makeTrackAction(Mixer& mixer, const boost::uuids::uuid& trackId,
                                                std::unique_ptr<TrackCommand> command)
{
    return std::make_unique<TrackAction>(mixer, trackId, std::move(command));
}

std::unique_ptr<AbstractAction> makeInsertNodeAction(Mixer& mixer, const boost::uuids::uuid& trackId,
                                                     const juce::XmlElement& pluginElement, int index)
{
    return std::make_unique<InsertNodeAction>(mixer, trackId, pluginElement, index);
}

std::unique_ptr<AbstractAction> makeInsertPDNodeAction(Mixer& mixer, const boost::uuids::uuid& trackId,
                                                       int nodeId, const juce::PluginDescription& description,
                                                       int index)
{
    return std::make_unique<InsertPDNodeAction>(mixer, trackId, nodeId, description, index);
}

std::unique_ptr<AbstractAction> makeRemoveNodeAction(Mixer& mixer, const boost::uuids::uuid& trackId,
                                                     int nodeId)
{
    return std::make_unique<RemoveNodeAction>(mixer, trackId, nodeId);
}

std::unique_ptr<AbstractAction> makeOrderNodesAction(Mixer& mixer, const boost::uuids::uuid& trackId,
                                                     const std::list<int>& newOrder)
{
    return std::make_unique<OrderNodesAction>(mixer, trackId, newOrder);
}

std::unique_ptr<AbstractAction> makeNotifyTrackAction(Mixer& mixer, const boost::uuids::uuid& trackId,
                                                      std::unique_ptr<AbstractAction> inner)
{
    return std::make_unique<NotifyTrackAction>(mixer, trackId, std::move(inner));
}

// The old name is read now, before perform overwrites it. If the node has no config, an empty
// string takes its place, and perform returns false as long as the lookup still fails.
std::unique_ptr<AbstractAction> makeRenamePluginAction(Mixer& mixer, int nodeId, const juce::String& newName)
{
    auto* config = mixer.findPluginConfig(nodeId);
    return std::make_unique<RenamePluginAction>(
        mixer, nodeId, config != nullptr ? config->getName() : juce::String(), newName);
}

} // namespace mixer
