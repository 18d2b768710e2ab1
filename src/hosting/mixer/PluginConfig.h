#pragma once

#include "foundation/notification/Broadcaster.h"
#include "values/attributes/PropertiesSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>

namespace controller
{
class SinkProvider;
}

namespace mixer
{

class Mixer;

/**
    One plug-in of a track's chain: its graph node id, the name the user gave
    it, its identity (identifier string and description), its last stored
    state and three switches (bypass, MIDI from the track, MIDI from the
    preceding plug-in).

    The configuration exists whether or not the plug-in could be made: a
    missing plug-in keeps its identity and state, is written back as it was
    read, and is made as soon as the known plug-in list offers it.

    A document never decides which library is loaded: plug-ins are made only
    from the known plug-in list (found by identifier string, else by format,
    name, manufacturer and uid of the stored description, and then made from
    the list's own description, never the document's), or from the graph's
    own I/O processors. Blocklisted entries are refused; anything else stays
    missing.

    Owned by its track; broadcasts when its name or a switch changes and when
    it is made late. Message thread.
*/
class PluginConfig : public Broadcaster
{
public:
    /** A new plug-in at the node id; it stays missing when the list does not offer the description. */
    PluginConfig(int nodeId, const juce::PluginDescription& description, Mixer& mixer);

    /** A plug-in element read back (its "Id" must be valid, see readNodeId); tries to make it. */
    PluginConfig(const juce::XmlElement& element, Mixer& mixer);

    /** Removes the plug-in's node from the graph. */
    ~PluginConfig() override;

    /** The element's "Id" when it is a node id a track may own; nothing otherwise (a missing "Id" reads 0).
     */
    static std::optional<int> readNodeId(const juce::XmlElement& element);

    /**
        The description the known list holds for a plug-in: by identifier string,
        else (with a stored description) by format, name, manufacturer and uid.
        Nothing when the list has no such entry or has blocklisted its file.
    */
    static std::optional<juce::PluginDescription> findKnown(const juce::KnownPluginList& known,
                                                            const juce::String& pluginId,
                                                            const juce::PluginDescription* stored);

    /** Makes a missing plug-in (see the class comment); true when it exists afterwards. */
    bool instantiate();

    /** Appends the plug-in element's children; a present plug-in's state is read fresh first. */
    void save(juce::XmlElement& element);

    int getNodeId() const noexcept { return nodeId; }
    const juce::String& getPluginId() const noexcept { return pluginId; }
    const juce::String& getName() const noexcept { return name; }
    const juce::String& getClassName() const noexcept { return className; }
    /** The plug-in's last stored state as base-64 text; empty for none. */
    const juce::String& getState() const noexcept { return state; }
    /** The "PLUGIN" description element a document stored, kept as it came; null when none was read. */
    const juce::XmlElement* getIdentity() const noexcept { return identity.get(); }
    /** Null when no description is known. */
    const juce::PluginDescription* getDescription() const noexcept { return description.get(); }

    /** The setters broadcast; they do not rewire (the track operations that call them do). */
    void setName(const juce::String& newName);
    bool isBypassed() const noexcept { return bypass; }
    void setBypass(bool shouldBypass);
    bool getAcceptsMidi() const noexcept { return acceptsMidi; }
    void setAcceptsMidi(bool shouldAccept);
    bool getAcceptsMidiFromPlugin() const noexcept { return acceptsMidiFromPlugin; }
    void setAcceptsMidiFromPlugin(bool shouldAccept);

    /** The graph's instance on the node; null while the plug-in is missing. */
    juce::AudioPluginInstance* getInstance() const;
    bool isMissing() const noexcept { return !present; }

    /** The plug-in's parameters as mapping targets, owner id "plugin-" + the node id. */
    controller::SinkProvider& getSinkProvider() noexcept { return *sinkProvider; }

    PropertiesSettings& getPropertiesSettings() noexcept { return propertiesSettings; }

private:
    Mixer& mixer;
    bool present = false;
    juce::String name;
    juce::String className;
    int nodeId = 0;
    bool acceptsMidi = false;
    bool acceptsMidiFromPlugin = false;
    bool bypass = false;
    juce::String pluginId;
    std::unique_ptr<juce::PluginDescription> description;
    std::unique_ptr<juce::XmlElement> identity;
    juce::String state;
    std::unique_ptr<controller::SinkProvider> sinkProvider;
    PropertiesSettings propertiesSettings;

    JUCE_DECLARE_NON_COPYABLE(PluginConfig)
};

} // namespace mixer
