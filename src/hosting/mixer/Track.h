#pragma once

#include "foundation/notification/ListenerList.h"
#include "hosting/graph/FilterGraph.h"
#include "hosting/mixer/MidiEndpoint.h"
#include "hosting/mixer/PluginConfig.h"
#include "timing/midi/MidiSink.h"
#include "values/attributes/PropertiesSettings.h"

#include <juce_graphics/juce_graphics.h>

#include <boost/uuid/uuid.hpp>

#include <atomic>
#include <list>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace controller
{
class SinkProvider;
}

namespace mixer
{

class Mixer;

namespace nodes
{
class TrackMidiInputNode;
}

/**
    One channel of the mixer: eight built-in nodes that it places in the
    plug-in graph when it is made (audio input, MIDI bus, device MIDI input,
    panner, volume, mute/solo, level meter, audio output), an ordered chain of
    plug-ins, sends that feed other tracks, and the routing of its audio and
    MIDI. From these it computes the graph connections it wants
    (getConnections); the mixer's rewire applies the union of all tracks'.

    Identified for life by a UUID, so that undo steps and mappings find it
    again after it was removed and made anew. Saved as a "Track" element.
    Patch MIDI arrives through its bus sink, registered in the MIDI sink
    registry under the id text.

    Made and owned by the mixer. Message thread, but for the bus sink's
    delivery and the MIDI capture flag.
*/
class Track
{
public:
    /** The ids of the eight nodes every track places in the graph. */
    struct FixedNodeIds
    {
        int audioIn = 0;
        int midiIn = 0;
        int panner = 0;
        int volume = 0;
        int muteSolo = 0;
        int meter = 0;
        int audioOut = 0;
        int deviceMidiIn = 0;
    };

    /** States of four fixed nodes as base-64 state blocks; empty returns a node to its defaults. */
    struct NodeStates
    {
        juce::String panner;
        juce::String volume;
        juce::String muteSolo;
        juce::String meter;
    };

    /** One send: a gain node that feeds another track's input from this one. */
    struct Send
    {
        enum Mode
        {
            preFader = 0,
            postFader = 1
        };

        int nodeId = 0;
        int mode = postFader;
        /** The node fed; 0 when the send is not connected. */
        int destination = 0;
    };

    /**
        Told about changes of a track; every operation does nothing by default.
        The list tolerates removal during a notification.
    */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The name, colour or pan law changed. */
        virtual void trackChanged(Track*) {}
        /** An input or output, the plug-in chain or MIDI capture changed. */
        virtual void routingChanged(Track*) {}
        virtual void sendAdded(Track*, int /*sendNodeId*/) {}
        virtual void sendRemoved(Track*, int /*sendNodeId*/) {}
        virtual void sendModeChanged(Track*, int /*sendNodeId*/, int /*mode*/) {}
        virtual void sendDestinationChanged(Track*, int /*sendNodeId*/, int /*destinationNodeId*/) {}
        /** The plug-in on that node is about to leave the chain. */
        virtual void pluginsChanged(Track*, int /*nodeId*/) {}
    };

    class BusSink;

    /** What a "Track" element holds of the track's own, read and checked before anything is made. */
    struct Contents
    {
        int panLaw = 1;
        int width = 140;
        const juce::XmlElement* openGroups = nullptr;
        int audioInNode = 0;
        int audioInChannel = 0;
        int audioOutNode = 0;
        int audioOutChannel = 0;
        MidiEndpoint midiIn;
        MidiEndpoint midiOut;
        /** The "Node" children, with their valid ids. */
        std::vector<const juce::XmlElement*> plugins;
        std::vector<int> pluginIds;
        /** The "Send" children and their values. */
        std::vector<const juce::XmlElement*> sendElements;
        std::vector<Send> sends;
    };

    static constexpr int defaultPanLaw = 1;
    static constexpr int lastPanLaw = 3;
    static constexpr int defaultWidth = 140;
    static constexpr int maxPlugins = 256;
    static constexpr int maxSends = 256;

    /**
        A new track: MIDI from the patch, audio to the master, no plug-ins or
        sends. Places its fixed nodes in the mixer's graph (a node that cannot
        be made throws std::runtime_error, and the nodes made before go again)
        and its mute/solo node in the mixer's group, and registers its bus sink.
    */
    Track(const juce::String& name, juce::Colour colour, const boost::uuids::uuid& id,
          const FixedNodeIds& nodes, Mixer& mixer);
    ~Track();

    /** Reads a track id in any text form the UUID parser accepts; nothing when it refuses the text. */
    static std::optional<boost::uuids::uuid> parseId(const juce::String& text);

    /**
        The track's own part of a "Track" element; nothing when it is malformed:
        more than maxPlugins "Node" or maxSends "Send" children, a pan law or
        MIDI kind outside its range, a negative node id, an audio channel whose
        stereo pair would reach the MIDI channel, a send mode other than 0 or 1,
        or a plug-in or send id that a track may not own.
    */
    static std::optional<Contents> parse(const juce::XmlElement& element);

    const boost::uuids::uuid& getId() const noexcept { return id; }
    /** The id as 36 lower-case characters, 8-4-4-4-12. */
    juce::String getIdString() const;

    const juce::String& getName() const noexcept { return name; }
    juce::Colour getColour() const noexcept { return colour; }
    int getPanLaw() const noexcept { return panLaw; }
    int getWidth() const noexcept { return width; }

    /** These notify trackChanged when the value differs; an equal value notifies nobody. */
    void setName(const juce::String& newName);
    void setColour(juce::Colour newColour);
    void setPanLaw(int newPanLaw);

    /** Notifies nobody. */
    void setWidth(int newWidth) noexcept { width = newWidth; }

    const FixedNodeIds& getFixedNodeIds() const noexcept { return nodes; }

    /** True for one of the eight fixed ids, a send's node or a plug-in's node. */
    bool containsNode(int nodeId) const;
    /** Every node id the track owns: the fixed ones, then the plug-ins', then the sends'. */
    std::vector<int> getOwnedNodeIds() const;

    /** The processors of the fixed nodes, found in the graph; null when absent. */
    juce::AudioProcessor* getPannerNode() const { return getNodeProcessor(nodes.panner); }
    juce::AudioProcessor* getVolumeNode() const { return getNodeProcessor(nodes.volume); }
    juce::AudioProcessor* getMuteSoloNode() const { return getNodeProcessor(nodes.muteSolo); }
    juce::AudioProcessor* getMeterNode() const { return getNodeProcessor(nodes.meter); }
    /** Any node of the mixer's graph. */
    juce::AudioProcessor* getNodeProcessor(int nodeId) const;

    /** Gives the four nodes their states. */
    void setNodeStates(const NodeStates& states);

    // Routing: each notifies routingChanged.
    /** When the value differs. */
    void setAudioInputNode(int nodeId);
    void setAudioInputChannel(int channel);
    void setAudioOutputNode(int nodeId);
    void setAudioOutputChannel(int channel);
    int getAudioInputNode() const noexcept { return audioInNode; }
    int getAudioInputChannel() const noexcept { return audioInChannel; }
    int getAudioOutputNode() const noexcept { return audioOutNode; }
    int getAudioOutputChannel() const noexcept { return audioOutChannel; }
    /** Always (no equality test); the device MIDI input node follows the endpoint. */
    void setMidiIn(const MidiEndpoint& endpoint);
    MidiEndpoint getMidiIn() const { return midiIn; }
    /** Always; the track output node follows the endpoint. */
    void setMidiOut(const MidiEndpoint& endpoint);
    MidiEndpoint getMidiOut() const { return midiOut; }
    /** When it changes; the track output node follows. Not undoable. */
    void setMidiCapture(bool shouldCapture);
    bool isMidiCapture() const noexcept { return midiCapture.load(std::memory_order_relaxed); }

    // The plug-in chain. None of these notifies routingChanged; the actions do.
    int getNumPlugins() const noexcept { return static_cast<int>(plugins.size()); }
    /** The index must be valid. */
    PluginConfig* getPlugin(int index) const { return plugins[static_cast<size_t>(index)].get(); }
    /** Null when no plug-in of the chain sits on that node. */
    PluginConfig* findPlugin(int nodeId) const;
    /** Index -1 or any index not below the size appends. Registers the plug-in's sink provider. */
    void insertPlugin(int index, std::unique_ptr<PluginConfig> config);
    /** From a plug-in element; false, with nothing made, when its "Id" is not a valid track-owned id. */
    bool insertPlugin(int index, const juce::XmlElement& element);
    void insertPlugin(int index, int nodeId, const juce::PluginDescription& description);
    /** Tells pluginsChanged, unregisters the sink provider and destroys the configuration (and its node). */
    void removePlugin(int nodeId);
    /** Out of the chain without destroying it or telling anyone; the sink provider is unregistered. */
    std::unique_ptr<PluginConfig> takePlugin(int nodeId);
    std::list<int> getPluginOrder() const;
    /** Sorted by each plug-in's position in the list (absent: 0). */
    void orderPlugins(const std::list<int>& order);
    /** When the plug-in exists and the flag differs: set it, then ask the mixer for a rewire. */
    void setPluginBypass(int nodeId, bool value);
    void setPluginAcceptsMidiFromTrackPort(int nodeId, bool value);
    void setPluginAcceptsMidiFromPrecedingPlugin(int nodeId, bool value);
    /** Asks every missing plug-in to be made; true when one now exists. */
    bool retryMissingPlugins();

    // Sends: each change tells the listeners, then asks the mixer for a rewire.
    /** A gain node at that id, destination 0, post-fader. Throws std::runtime_error when the node
        cannot be made. */
    void addSend(int sendNodeId);
    /** From a "Send" element with its stored id, mode, destination and gain state; false, with nothing
        made, when the element is malformed. */
    bool loadSend(const juce::XmlElement& element);
    /** Appends "Id", "Mode", "Destination" and "State". */
    void saveSend(int sendNodeId, juce::XmlElement& element) const;
    void removeSend(int sendNodeId);
    int getNumSends() const noexcept { return static_cast<int>(sends.size()); }
    /** The index must be valid. */
    const Send& getSend(int index) const { return sends[static_cast<size_t>(index)]; }
    int getSendId(int index) const { return getSend(index).nodeId; }
    bool hasSend(int sendNodeId) const { return findSend(sendNodeId) != nullptr; }
    /** 0 for an id that is no send. */
    int getSendDestination(int sendNodeId) const;
    int getSendMode(int sendNodeId) const;
    void setSendDestination(int sendNodeId, int destination);
    void setSendMode(int sendNodeId, int mode);

    /** The wanted graph connections of this track. */
    std::set<FilterGraph::Connection> getConnections() const;

    /** Releases plug-ins and sends (sendRemoved is not told). */
    void clear();

    /** Replaces the track's own part with the element's; false, with the track unchanged, when parse
        refuses it. */
    bool load(const juce::XmlElement& element);
    /** Replaces the track's own part with checked contents. */
    void apply(const Contents& contents);
    /** Fills a "Track" element: the "Id" attribute and every child in the document's order. */
    void save(juce::XmlElement& element) const;

    /** Appends; a listener added twice is called twice. Never pass null. */
    void addListener(Listener* listener);
    /** Removes every registration of the listener, also from inside a notification. */
    void removeListener(Listener* listener);
    void notifyRoutingChanged();

    controller::SinkProvider& getSinkProvider() noexcept { return *sinkProvider; }
    const std::shared_ptr<BusSink>& getBusSink() const noexcept { return busSink; }
    PropertiesSettings& getPropertiesSettings() noexcept { return propertiesSettings; }
    Mixer& getMixer() const noexcept { return mixer; }

private:
    void placeFixedNodes();
    void removeFixedNodes();
    void addNode(int nodeId, int type);
    Send* findSend(int sendNodeId);
    const Send* findSend(int sendNodeId) const;
    /** The node that delivers the track's MIDI input; 0 when none. */
    int getMidiInputNode() const;
    void notify(void (Listener::*what)(Track*));
    template <typename Function>
    void notifyAll(Function&& function);

    Mixer& mixer;
    FilterGraph& graph;
    ListenerList<Listener> listeners;
    juce::String name;
    juce::Colour colour;
    int panLaw = defaultPanLaw;
    boost::uuids::uuid id;
    FixedNodeIds nodes;
    std::vector<std::unique_ptr<PluginConfig>> plugins;
    std::shared_ptr<BusSink> busSink;
    int audioInNode = 0;
    int audioInChannel = 0;
    MidiEndpoint midiIn{MidiEndpoint::Patch, 0, {}};
    int audioOutNode;
    int audioOutChannel = 0;
    MidiEndpoint midiOut;
    std::vector<Send> sends;
    std::unique_ptr<controller::SinkProvider> sinkProvider;
    PropertiesSettings propertiesSettings;
    int width = defaultWidth;
    std::atomic<bool> midiCapture{false};

    JUCE_DECLARE_NON_COPYABLE(Track)
};

/**
    Where the patch sends MIDI to a track: registered in the MIDI sink registry
    under the track's id text and named after the track. The registry flushes
    it on the audio thread, which appends the block's events to the MIDI bus
    node's pending buffer without a lock; the node renders them in the same
    block. The track detaches the sink before its node goes: after detach()
    returns no delivery reaches the node, and later ones are dropped.

    Its collection, like the node's pending buffer, is reserved for maxEvents
    three-byte messages, so that up to that the audio thread never allocates
    here; a render that sends the track more grows both, and every event
    still reaches the node.
*/
class Track::BusSink : public MidiSink
{
public:
    /** Reserved as the node's pending buffer (TrackMidiInputNode::maxEvents three-byte messages). */
    BusSink(const juce::String& name, nodes::TrackMidiInputNode* node);

    /** Message thread. */
    juce::String getName() const override { return name; }
    void setName(const juce::String& newName) { name = newName; }

    /** Audio thread; never waits. */
    void send(const juce::MidiBuffer& events, double sampleRate, int delaySamples) override;

    /** Message thread: lets go of the node and returns once no delivery still reaches it. */
    void detach() noexcept;

private:
    juce::String name;
    std::atomic<nodes::TrackMidiInputNode*> node;
    std::atomic<int> deliveries{0};
};

} // namespace mixer
