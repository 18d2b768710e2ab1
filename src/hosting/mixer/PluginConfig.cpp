/*
 * Ties a plug-in's stored settings to a node in the mixer's filter graph. Both constructors gather
 * identity and state first and then call instantiate(), which looks up a description, creates the
 * node with the decoded state and sets `present`; getInstance() depends on that flag. save() reads
 * the state from a live instance, or writes the stored text when there is none. Changes go out as
 * broadcasts, which the sink provider passes on to its own listeners.
 */
#include "hosting/mixer/PluginConfig.h"

#include "foundation/files/XmlHelpers.h"
#include "hosting/graph/FilterGraph.h"
#include "hosting/graph/InternalPluginFormat.h"
#include "hosting/mixer/Mixer.h"
#include "hosting/mixer/NodeIds.h"
#include "hosting/mixer/XmlReading.h"
#include "mappings/base/PluginSink.h"
#include "mappings/base/SinkProvider.h"

#include <climits>
#include <stdexcept>

namespace mixer
{

namespace
{

/** The plug-in's parameters as mapping targets; re-broadcasts its configuration's changes (a new name). */
class PluginSinkProviderImpl : public controller::SinkProvider, private Broadcaster::Listener
{
public:
    // Registers with the configuration that owns this provider; the destructor must unregister
    // while that configuration's Broadcaster part still exists.
    PluginSinkProviderImpl(PluginConfig& c, Mixer& m) : config(c), mixer(m) { config.addListener(this); }
    ~PluginSinkProviderImpl() override { config.removeListener(this); }

    juce::String getName() const override { return config.getName(); }
    juce::String getOwnerId() const override { return "plugin-" + juce::String(config.getNodeId()); }

    // Gives no sink while the plug-in is missing or when the parameter index is out of range: with
    // 8 parameters, 0 to 7 are accepted, -1 and 8 are not.
    std::unique_ptr<controller::Sink> createSink(const controller::Tag& tag) override
    {
        const int parameter = tag.getInt("Parameter");
        auto* processor = mixer.getFilterGraph().getPluginInstance(config.getNodeId());
        if (processor == nullptr || parameter < 0 || parameter >= processor->getParameters().size())
            return nullptr;
        return std::make_unique<controller::PluginSink>(mixer.getProcessorSlot(config.getNodeId()), parameter,
                                                        tag);
    }

private:
    void broadcasterChanged(Broadcaster&) override { broadcast(); }

    PluginConfig& config;
    Mixer& mixer;
};

// Empty text and text that cannot be decoded both give an empty block, so the caller needs no
// error path for a damaged state.
juce::MemoryBlock decodeState(const juce::String& text)
{
    juce::MemoryBlock block;
    if (text.isNotEmpty() && !block.fromBase64Encoding(text))
        block.reset();
    return block;
}

} // namespace

PluginConfig::PluginConfig(int id, const juce::PluginDescription& given, Mixer& m)
    : mixer(m), name(given.name), className(given.name), nodeId(id), pluginId(given.createIdentifierString()),
      description(std::make_unique<juce::PluginDescription>(given))
{
    sinkProvider = std::make_unique<PluginSinkProviderImpl>(*this, mixer);
    propertiesSettings.addDefaultOpenGroup("General");
    propertiesSettings.addDefaultOpenGroup("Presets");

    // The two MIDI switches start as the plug-in itself reports; for a missing plug-in both stay
    // false.
    if (instantiate())
        if (auto* instance = getInstance())
            acceptsMidi = acceptsMidiFromPlugin = instance->acceptsMidi();
}

PluginConfig::PluginConfig(const juce::XmlElement& element, Mixer& m) : mixer(m)
{
    name = xml::getChildText(element, "Name", {});
    className = xml::getChildText(element, "Class", {});
    // 0 stands for an unusable id: no node is made for it below, and the destructor leaves the
    // graph alone.
    nodeId = readNodeId(element).value_or(0);
    acceptsMidi = xml::getChildBool(element, "AcceptsMidi", false);
    acceptsMidiFromPlugin = xml::getChildBool(element, "AcceptsMidiFromPlugin", false);
    bypass = xml::getChildBool(element, "Bypass", false);
    pluginId = xml::getChildText(element, "PluginId", {});
    state = xml::getChildText(element, "State", {});

    sinkProvider = std::make_unique<PluginSinkProviderImpl>(*this, mixer);

    if (auto* stored = element.getChildByName("Identity"))
        if (auto* plugin = stored->getChildByName("PLUGIN"))
        {
            auto read = std::make_unique<juce::PluginDescription>();
            if (read->loadFromXml(*plugin))
                description = std::move(read);
            // Kept even when loadFromXml() fails, in which case `description` stays null and
            // findKnown() can only match by identifier.
            identity = std::make_unique<juce::XmlElement>(*plugin);
        }

    propertiesSettings.addDefaultOpenGroup("General");
    propertiesSettings.addDefaultOpenGroup("Presets");
    if (auto* groups = element.getChildByName("OpenPropertyGroups"))
        propertiesSettings.loadFromXml(*groups);

    // Read back without a broadcast: nobody listens yet.
    if (nodeId != 0)
        instantiate();
}

PluginConfig::~PluginConfig()
{
    // The node may already have left the graph, hence the hasNode() check; the mixer and its graph
    // must outlive this object.
    auto& graph = mixer.getFilterGraph();
    if (nodeId != 0 && graph.hasNode(nodeId))
        graph.removeNode(nodeId);

    sinkProvider.reset();
}

std::optional<int> PluginConfig::readNodeId(const juce::XmlElement& element)
{
    // The lower bound is 10 (lastFixed 9 plus 1), so an "Id" of 9, the graph's MIDI output, is
    // refused and 10 is accepted.
    return readBoundedInt(element, "Id", 0, nodeids::firstTrackOwned, INT_MAX);
}

std::optional<juce::PluginDescription> PluginConfig::findKnown(const juce::KnownPluginList& known,
                                                               const juce::String& pluginId,
                                                               const juce::PluginDescription* stored)
{
    std::optional<juce::PluginDescription> found;
    const auto types = known.getTypes();

    // The whole list is tried by identifier before the looser match below, so an exact hit wins
    // even over an earlier entry that shares name and uid.
    for (const auto& type : types)
        if (pluginId.isNotEmpty() && type.matchesIdentifierString(pluginId))
        {
            found = type;
            break;
        }

    // A plug-in whose file moved has a new identifier; it is still the same plug-in.
    if (!found && stored != nullptr)
        for (const auto& type : types)
            if (type.pluginFormatName == stored->pluginFormatName && type.name == stored->name &&
                type.manufacturerName == stored->manufacturerName && type.uniqueId == stored->uniqueId)
            {
                found = type;
                break;
            }

    // Checks the file of the list's entry, not that of the stored description. A blocklisted match
    // ends the search; no other entry is tried.
    if (found && known.getBlacklistedFiles().contains(found->fileOrIdentifier))
        return std::nullopt;
    return found;
}

bool PluginConfig::instantiate()
{
    if (present)
        return true;

    auto& graph = mixer.getFilterGraph();
    auto made = findKnown(graph.getKnownPluginList(), pluginId, description.get());
    // Reached also when findKnown() refused a blocklisted entry; then only a match among the
    // internal processors can still give a description.
    if (!made)
        if (auto io = InternalPluginFormat().findDescription(pluginId))
            made = *io;
    if (!made)
        return false;

    try
    {
        graph.createPluginFromDescription(nodeId, *made, decodeState(state));
    }
    catch (const std::runtime_error&)
    {
        // Identity and state are untouched, so a later call can try again. Exceptions of other
        // types pass through to the caller.
        return false;
    }

    present = graph.getPluginInstance(nodeId) != nullptr;
    if (present)
        broadcast();
    return present;
}

juce::AudioPluginInstance* PluginConfig::getInstance() const
{
    return present ? mixer.getFilterGraph().getPluginInstance(nodeId) : nullptr;
}

void PluginConfig::save(juce::XmlElement& element)
{
    if (auto* instance = getInstance())
        state = getPluginStateText(*instance);

    xml::addChildText(element, "Id", nodeId);
    xml::addChildText(element, "PluginId", pluginId);
    xml::addChildText(element, "Name", name);
    xml::addChildText(element, "Class", className);
    xml::addChildText(element, "State", state);
    xml::addChildText(element, "Bypass", bypass);
    xml::addChildText(element, "AcceptsMidi", acceptsMidi);
    xml::addChildText(element, "AcceptsMidiFromPlugin", acceptsMidiFromPlugin);

    // A description read from a document goes back as it came, also one this build cannot read.
    if (identity != nullptr)
        element.createNewChildElement("Identity")->addChildElement(new juce::XmlElement(*identity));
    else if (description != nullptr)
        if (auto xml = description->createXml())
            element.createNewChildElement("Identity")->addChildElement(xml.release());

    propertiesSettings.saveToXml(*element.createNewChildElement("OpenPropertyGroups"));
}

// Changes only the user's name; `className` keeps the name from the description or document.
// Broadcasts even when the name is the same.
void PluginConfig::setName(const juce::String& newName)
{
    name = newName;
    broadcast();
}

void PluginConfig::setBypass(bool shouldBypass)
{
    bypass = shouldBypass;
    broadcast();
}

void PluginConfig::setAcceptsMidi(bool shouldAccept)
{
    acceptsMidi = shouldAccept;
    broadcast();
}

void PluginConfig::setAcceptsMidiFromPlugin(bool shouldAccept)
{
    acceptsMidiFromPlugin = shouldAccept;
    broadcast();
}

} // namespace mixer
