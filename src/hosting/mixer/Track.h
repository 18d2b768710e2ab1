#pragma once

#include "foundation/notification/ListenerList.h"
#include "hosting/mixer/MidiEndpoint.h"
#include "hosting/mixer/PluginConfig.h"
#include "values/attributes/PropertiesSettings.h"

#include <juce_graphics/juce_graphics.h>

#include <boost/uuid/uuid.hpp>

#include <memory>
#include <optional>
#include <vector>

namespace mixer
{

/**
    One channel of the mixer as the document holds it: its id, name, colour,
    pan law and strip width, the ids of its eight fixed graph nodes, its audio
    and MIDI routing, the states of its panner, volume, mute/solo and meter
    nodes, its plug-in chain and its sends. It is saved as a "Track" element of
    the "Mixer" section.

    This build has no plug-in graph: the node states, plug-ins and sends are
    kept as stored values and written back as they were read.

    Made and owned by the mixer; listeners are told when the name, colour or
    pan law changes. Message thread.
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

    /** The stored states of four of the fixed nodes: base-64 state blocks, empty for a node at its defaults.
     */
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
        /** The gain node's state as base-64 text; empty for its defaults. */
        juce::String state;
    };

    /**
        Told about changes of a track. The list tolerates removal during a
        notification: a listener removed meanwhile is not called again.
    */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The name, colour or pan law changed. */
        virtual void trackChanged(Track* track) {}
    };

    static constexpr int defaultPanLaw = 1;
    static constexpr int lastPanLaw = 3;
    static constexpr int defaultWidth = 140;
    static constexpr int maxPlugins = 256;
    static constexpr int maxSends = 256;

    /** A new track: MIDI from the patch, audio to the master, no plug-ins or sends. */
    Track(const juce::String& name, juce::Colour colour, const boost::uuids::uuid& id,
          const FixedNodeIds& nodes);
    ~Track();

    /** Reads a track id in any text form the UUID parser accepts; nothing when it refuses the text. */
    static std::optional<boost::uuids::uuid> parseId(const juce::String& text);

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

    int getAudioInputNode() const noexcept { return audioInNode; }
    int getAudioInputChannel() const noexcept { return audioInChannel; }
    int getAudioOutputNode() const noexcept { return audioOutNode; }
    int getAudioOutputChannel() const noexcept { return audioOutChannel; }
    MidiEndpoint getMidiIn() const { return midiIn; }
    MidiEndpoint getMidiOut() const { return midiOut; }

    const NodeStates& getNodeStates() const noexcept { return nodeStates; }
    void setNodeStates(const NodeStates& states) { nodeStates = states; }

    int getNumPlugins() const noexcept { return static_cast<int>(plugins.size()); }
    /** The index must be valid. */
    PluginConfig* getPlugin(int index) const { return plugins[static_cast<size_t>(index)].get(); }
    /** Null when no plug-in of the chain sits on that node. */
    PluginConfig* findPlugin(int nodeId) const;

    int getNumSends() const noexcept { return static_cast<int>(sends.size()); }
    /** The index must be valid. */
    const Send& getSend(int index) const { return sends[static_cast<size_t>(index)]; }

    PropertiesSettings& getPropertiesSettings() noexcept { return propertiesSettings; }

    /** Empties the plug-in chain and the sends. */
    void clear();

    /**
        Reads what the track owns of a "Track" element: pan law, width, open
        property groups, routing, plug-ins and sends (the mixer reads the id,
        name, colour, fixed ids and node states). Missing children give their
        defaults. False, with the track unchanged, when the element is malformed:
        more than maxPlugins "Node" or maxSends "Send" children, a pan law or
        MIDI kind outside its range, a negative node id, an audio channel whose
        stereo pair would reach the MIDI channel, a send mode other than 0 or 1,
        or a plug-in or send id that a track may not own.
    */
    bool load(const juce::XmlElement& element);

    /** Fills a "Track" element: the "Id" attribute and every child in the document's order. */
    void save(juce::XmlElement& element) const;

    /** Appends; a listener added twice is called twice. Never pass null. */
    void addListener(Listener* listener);
    /** Removes every registration of the listener, also from inside a notification. */
    void removeListener(Listener* listener);

private:
    void notifyTrackChanged();

    ListenerList<Listener> listeners;

    juce::String name;
    juce::Colour colour;
    int panLaw = defaultPanLaw;
    boost::uuids::uuid id;
    FixedNodeIds nodes;
    std::vector<std::unique_ptr<PluginConfig>> plugins;
    int audioInNode = 0;
    int audioInChannel = 0;
    MidiEndpoint midiIn{MidiEndpoint::Patch, 0, {}};
    int audioOutNode;
    int audioOutChannel = 0;
    MidiEndpoint midiOut;
    NodeStates nodeStates;
    std::vector<Send> sends;
    PropertiesSettings propertiesSettings;
    int width = defaultWidth;

    JUCE_DECLARE_NON_COPYABLE(Track)
};

} // namespace mixer
