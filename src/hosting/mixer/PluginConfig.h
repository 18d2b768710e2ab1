#pragma once

#include "values/attributes/PropertiesSettings.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace mixer
{

/**
    One plug-in of a track's chain as the document stores it: its node id, the
    names, the plug-in's identity and its last state with the three routing
    switches.

    This build loads no plug-ins, so every configuration is a missing plug-in:
    it keeps everything its "Node" element held (the "PLUGIN" description
    element is kept as it came) and writes it back unchanged in the element's
    order, so that a document survives a load and a save whole.

    Owned by its track. Message thread.
*/
class PluginConfig
{
    // Only fromXml makes configurations; the private key keeps the constructor open to make_unique.
    struct Key
    {
        explicit Key() = default;
    };

public:
    explicit PluginConfig(Key);

    /**
        Reads a plug-in element (the content of a "Node"). Null when its "Id" is
        not a node id a track may own; a missing "Id" reads as 0 and is refused too.
        The switches read "true"/"1" and "false"/"0"; other text keeps them off.
    */
    static std::unique_ptr<PluginConfig> fromXml(const juce::XmlElement& element);

    /** Appends the plug-in element's children to the caller's element. */
    void save(juce::XmlElement& element) const;

    int getNodeId() const noexcept { return nodeId; }
    const juce::String& getPluginId() const noexcept { return pluginId; }
    const juce::String& getName() const noexcept { return name; }
    const juce::String& getClassName() const noexcept { return className; }

    /** The plug-in's state block as base-64 text; empty for none. */
    const juce::String& getState() const noexcept { return state; }

    bool isBypassed() const noexcept { return bypass; }
    bool getAcceptsMidi() const noexcept { return acceptsMidi; }
    bool getAcceptsMidiFromPlugin() const noexcept { return acceptsMidiFromPlugin; }

    /** The stored "PLUGIN" description element; null when the document held none. */
    const juce::XmlElement* getIdentity() const noexcept { return identity.get(); }

    PropertiesSettings& getPropertiesSettings() noexcept { return propertiesSettings; }

private:
    int nodeId = 0;
    juce::String pluginId;
    juce::String name;
    juce::String className;
    juce::String state;
    bool bypass = false;
    bool acceptsMidi = false;
    bool acceptsMidiFromPlugin = false;
    std::unique_ptr<juce::XmlElement> identity;
    PropertiesSettings propertiesSettings;

    JUCE_DECLARE_NON_COPYABLE(PluginConfig)
};

} // namespace mixer
