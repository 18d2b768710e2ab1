/*
 * Holds one element's editable name and colour beside a MIDI file that cannot change. Because the
 * file is fixed, the length, channels and track names derived from it are cached without ever
 * being invalidated. The caches are filled without locking, so the getters that fill them must
 * stay on one thread.
 */
#include "timing/pools/MidiPoolElement.h"

#include "foundation/text/TimeAndSizeText.h"

namespace midi
{
PoolElement::PoolElement(Pool& owner, const juce::String& elementName, juce::Colour elementColour,
                         juce::Time time, std::shared_ptr<const juce::MidiFile> midiFile)
    : pool(owner), file(std::move(midiFile)), modificationTime(time), name(elementName), colour(elementColour)
{
    groups.addDefaultOpenGroup("General");
    groups.addDefaultOpenGroup("Tracks");
}

PoolElement::~PoolElement() = default;

void PoolElement::setName(const juce::String& newName)
{
    // An equal name sends no broadcast, so listeners hear real changes only.
    if (newName == name)
        return;

    name = newName;
    broadcast();
}

void PoolElement::setColour(juce::Colour newColour)
{
    if (newColour == colour)
        return;

    colour = newColour;
    broadcast();
}

int PoolElement::getNumTracks() const
{
    return file != nullptr ? file->getNumTracks() : 0;
}

int PoolElement::getLengthMs()
{
    if (!lengthCached && file != nullptr)
    {
        length = midiFileLengthInMilliseconds(*file);
        lengthCached = true;
    }

    return length;
}

std::set<int> PoolElement::getEventChannels()
{
    if (!channelsCached)
    {
        // A status byte of 0xff marks a meta event, which has no channel. A first byte of 0x92, a
        // note-on, adds channel 3.
        if (file != nullptr)
            for (int t = 0; t < file->getNumTracks(); ++t)
                for (auto* event : *file->getTrack(t))
                    if (event->message.getRawDataSize() > 0 && event->message.getRawData()[0] != 0xff)
                        channels.insert(event->message.getChannel());

        channelsCached = true;
    }

    return channels;
}

std::optional<juce::String> PoolElement::getTrackName(int track)
{
    if (track < 0 || file == nullptr || track >= file->getNumTracks())
        return std::nullopt;

    auto cached = trackNames.find(track);

    // A track without a name is cached as an empty optional, so finding the entry, not its
    // content, shows that the track was already searched.
    if (cached != trackNames.end())
        return cached->second;

    std::optional<juce::String> found;

    for (auto* event : *file->getTrack(track))
    {
        if (event->message.isTrackNameEvent())
        {
            found = event->message.getTextFromTextMetaEvent();
            break;
        }
    }

    trackNames[track] = found;
    return found;
}
} // namespace midi
