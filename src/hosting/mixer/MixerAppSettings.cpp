/*
 * Moves three switches between stored XML and the mixer's filter graph. Construction reads and
 * then applies them, so the graph starts with the stored values. Each setter changes one field and
 * applies it at once, but stored settings change only through save, which the destructor also
 * calls.
 */
#include "hosting/mixer/MixerAppSettings.h"

#include "core/WrapperType.h"
#include "foundation/settings/PropertiesXml.h"
#include "hosting/graph/FilterGraph.h"
#include "hosting/mixer/Mixer.h"

namespace mixer
{
namespace
{

// Leaves value untouched unless the trimmed text matches exactly, case included: " 1 " gives true,
// while "TRUE" keeps what was there.
void readSwitch(const juce::XmlElement& element, const char* name, bool& value)
{
    auto* child = element.getChildByName(name);
    if (child == nullptr)
        return;

    auto text = child->getAllSubText().trim();
    if (text == "true" || text == "1")
        value = true;
    else if (text == "false" || text == "0")
        value = false;
}

void writeSwitch(juce::XmlElement& element, const char* name, bool value)
{
    element.createNewChildElement(name)->addTextElement(value ? "true" : "false");
}

} // namespace

MixerAppSettings::MixerAppSettings(Mixer* mixerToUse, juce::PropertySet* settingsToUse)
    : mixer(mixerToUse), settings(settingsToUse)
{
    read();
    apply();
}

MixerAppSettings::~MixerAppSettings()
{
    // Writes through the raw settings pointer, so a non-null property set must outlive this
    // object.
    save();
}

bool MixerAppSettings::isMulticore() const noexcept
{
    return isStandaloneWrapper() ? multicoreApp : multicorePlugin;
}

// Changes only the running form's switch; the other form's value stays as read and is written back
// by save.
void MixerAppSettings::setMulticore(bool enabled)
{
    (isStandaloneWrapper() ? multicoreApp : multicorePlugin) = enabled;
    apply();
}

void MixerAppSettings::setDelayCompensation(bool enabled)
{
    delayCompensation = enabled;
    apply();
}

void MixerAppSettings::apply()
{
    if (mixer == nullptr)
        return;

    auto& graph = mixer->getFilterGraph();
    graph.setDelayCompensation(delayCompensation);
    graph.setMulticore(isMulticore());
    // Comes after both setters so that one rebuild covers both values.
    graph.rebuild();
}

void MixerAppSettings::save() const
{
    if (settings == nullptr)
        return;

    juce::XmlElement element("Mixer");
    writeSwitch(element, "MulticoreApp", multicoreApp);
    writeSwitch(element, "MulticorePlugin", multicorePlugin);
    writeSwitch(element, "Pdc", delayCompensation);
    // The property set keeps the XML as text, so the local element may die here.
    settings->setValue("Mixer", &element);
}

void MixerAppSettings::read()
{
    if (settings == nullptr)
        return;

    auto element = settings::getXmlValue(*settings, "Mixer");
    if (element == nullptr)
        return;

    readSwitch(*element, "MulticoreApp", multicoreApp);
    readSwitch(*element, "MulticorePlugin", multicorePlugin);
    readSwitch(*element, "Pdc", delayCompensation);
}

} // namespace mixer
