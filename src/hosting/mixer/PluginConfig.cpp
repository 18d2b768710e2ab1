#include "hosting/mixer/PluginConfig.h"

#include "foundation/files/XmlHelpers.h"
#include "hosting/mixer/NodeIds.h"
#include "hosting/mixer/XmlReading.h"

#include <climits>

namespace mixer
{

PluginConfig::PluginConfig(Key)
{
    propertiesSettings.addDefaultOpenGroup("General");
    propertiesSettings.addDefaultOpenGroup("Presets");
}

std::unique_ptr<PluginConfig> PluginConfig::fromXml(const juce::XmlElement& element)
{
    const auto id = readBoundedInt(element, "Id", 0, nodeids::firstTrackOwned, INT_MAX);
    if (!id)
        return nullptr;

    auto config = std::make_unique<PluginConfig>(Key{});
    config->nodeId = *id;
    config->name = xml::getChildText(element, "Name", {});
    config->className = xml::getChildText(element, "Class", {});
    config->acceptsMidi = xml::getChildBool(element, "AcceptsMidi", false);
    config->acceptsMidiFromPlugin = xml::getChildBool(element, "AcceptsMidiFromPlugin", false);
    config->bypass = xml::getChildBool(element, "Bypass", false);
    config->pluginId = xml::getChildText(element, "PluginId", {});
    config->state = xml::getChildText(element, "State", {});

    if (auto* identity = element.getChildByName("Identity"))
        if (auto* description = identity->getChildByName("PLUGIN"))
            config->identity = std::make_unique<juce::XmlElement>(*description);

    if (auto* groups = element.getChildByName("OpenPropertyGroups"))
        config->propertiesSettings.loadFromXml(*groups);

    return config;
}

void PluginConfig::save(juce::XmlElement& element) const
{
    xml::addChildText(element, "Id", nodeId);
    xml::addChildText(element, "PluginId", pluginId);
    xml::addChildText(element, "Name", name);
    xml::addChildText(element, "Class", className);
    xml::addChildText(element, "State", state);
    xml::addChildText(element, "Bypass", bypass);
    xml::addChildText(element, "AcceptsMidi", acceptsMidi);
    xml::addChildText(element, "AcceptsMidiFromPlugin", acceptsMidiFromPlugin);

    if (identity != nullptr)
        element.createNewChildElement("Identity")->addChildElement(new juce::XmlElement(*identity));

    propertiesSettings.saveToXml(*element.createNewChildElement("OpenPropertyGroups"));
}

} // namespace mixer
