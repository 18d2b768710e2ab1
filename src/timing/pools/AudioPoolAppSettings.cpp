/*
 * Holds the export choice in memory and mirrors it into a property set as one XML element.
 * Construction either reads the stored element and repairs it, or starts from the default format,
 * fits depth and quality to it and stores the result. Later, a setter writes through only when its
 * value really changes. Setting a new format overwrites depth and quality, so callers that set all
 * three must set the format first.
 */
#include "timing/pools/AudioPoolAppSettings.h"

#include "foundation/files/XmlHelpers.h"
#include "foundation/settings/PropertiesXml.h"
#include "timing/pools/AudioFormatManagerSingleton.h"

namespace audio
{
namespace
{
const char* const settingsKey = "AudioPool";
} // namespace

AudioPoolAppSettings::AudioPoolAppSettings(juce::PropertySet* settingsToUse) : settings(settingsToUse)
{
    std::unique_ptr<juce::XmlElement> stored;

    if (settings != nullptr)
        stored = settings::getXmlValue(*settings, settingsKey);

    if (stored == nullptr)
    {
        useDefaultFormat();
        fitToFormat();
        store();
        return;
    }

    formatName = xml::getChildText(*stored, "Format", {});
    bitDepth = xml::getChildInt(*stored, "BitDepth", 32);

    // A missing element stays unset instead of becoming 0, because refitStoredChoice() accepts
    // only an unset quality for a format without options.
    if (xml::hasChild(*stored, "Quality"))
        quality = xml::getChildInt(*stored, "Quality", 0);

    refitStoredChoice();
}

AudioPoolAppSettings::~AudioPoolAppSettings()
{
    store();
}

juce::String AudioPoolAppSettings::getFormatName() const
{
    const juce::ScopedLock sl(lock);
    return formatName;
}

void AudioPoolAppSettings::setFormatName(const juce::String& name)
{
    // fitToFormat() and store() take this lock again, which works because juce::CriticalSection is
    // re-entrant. Holding it throughout keeps a reader from seeing the new name with the old
    // depth.
    const juce::ScopedLock sl(lock);

    if (name == formatName)
        return;

    formatName = name;
    fitToFormat();
    store();
}

int AudioPoolAppSettings::getBitDepth() const
{
    const juce::ScopedLock sl(lock);
    return bitDepth;
}

void AudioPoolAppSettings::setBitDepth(int depth)
{
    const juce::ScopedLock sl(lock);

    if (depth == bitDepth)
        return;

    bitDepth = depth;
    store();
}

std::optional<int> AudioPoolAppSettings::getQuality() const
{
    const juce::ScopedLock sl(lock);
    return quality;
}

void AudioPoolAppSettings::setQuality(std::optional<int> newQuality)
{
    const juce::ScopedLock sl(lock);

    if (newQuality == quality)
        return;

    quality = newQuality;
    store();
}

void AudioPoolAppSettings::store()
{
    const juce::ScopedLock sl(lock);

    if (settings == nullptr)
        return;

    juce::XmlElement element(settingsKey);

    if (formatName.isNotEmpty())
    {
        xml::addChildText(element, "Format", formatName);
        xml::addChildText(element, "BitDepth", bitDepth);

        if (quality.has_value())
            xml::addChildText(element, "Quality", *quality);
    }

    settings->setValue(settingsKey, &element);
}

// Changes the name only; depth and quality keep their values until fitToFormat() runs.
void AudioPoolAppSettings::useDefaultFormat()
{
    auto* format = AudioFormatManagerSingleton::getInstance().getManager().getDefaultFormat();

    const juce::ScopedLock sl(lock);
    formatName = format != nullptr ? format->getFormatName() : juce::String();
}

juce::AudioFormat* AudioPoolAppSettings::findFormat(const juce::String& name)
{
    juce::AudioFormat* found = nullptr;

    // The loop does not stop at a match, so the last format of that name wins.
    for (auto* format : AudioFormatManagerSingleton::getInstance().getManager())
        if (format->getFormatName() == name)
            found = format;

    return found;
}

void AudioPoolAppSettings::fitToFormat()
{
    const juce::ScopedLock sl(lock);
    auto* format = findFormat(formatName);

    if (format == nullptr)
    {
        bitDepth = 32;
        quality.reset();
        return;
    }

    const auto depths = format->getPossibleBitDepths();
    // Used when no preferred depth is offered: a list of just 8 gives 8, and an empty list keeps
    // the current depth. Offering 16 and 24 gives 16, since 32 is missing and 16 is tried next.
    auto fitted = depths.isEmpty() ? bitDepth : depths.getFirst();

    for (auto preferred : {32, 16, 24})
    {
        if (depths.contains(preferred))
        {
            fitted = preferred;
            break;
        }
    }

    bitDepth = fitted;

    if (format->getQualityOptions().isEmpty())
        quality.reset();
    else
        quality = 0;
}

// A stored choice may come from another release or a hand-edited file; one the
// format cannot write would make every recording an empty, deleted file.
void AudioPoolAppSettings::refitStoredChoice()
{
    auto* format = findFormat(formatName);

    // Leaves the stored depth and quality untouched, where fitToFormat() would reset them to 32
    // and none.
    if (format == nullptr)
        return;

    // Copied first because fitToFormat() overwrites both, and a half that was valid is put back
    // afterwards. With depths 16 and 24 and nine quality options, a stored 16 with quality 9 keeps
    // 16, but the quality becomes 0, as valid indices end at 8.
    const auto keptDepth = bitDepth;
    const auto keptQuality = quality;
    const auto depthOffered = format->getPossibleBitDepths().contains(keptDepth);
    const auto numQualities = format->getQualityOptions().size();
    const auto qualityFits =
        numQualities == 0 ? !keptQuality.has_value()
                          : keptQuality.has_value() && *keptQuality >= 0 && *keptQuality < numQualities;

    if (depthOffered && qualityFits)
        return;

    fitToFormat();

    if (depthOffered)
        bitDepth = keptDepth;

    if (qualityFits)
        quality = keptQuality;

    store();
}
} // namespace audio
