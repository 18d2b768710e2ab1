#pragma once

#include "foundation/notification/Broadcaster.h"
#include "values/attributes/PropertiesSettings.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

#include <map>
#include <memory>
#include <optional>
#include <set>

namespace midi
{
class Pool;

/**
    One MIDI file of the pool with its name, colour, modification time and
    the open groups of its property sheet ("General" and "Tracks" by default).

    The file is fixed at construction and never changed, so any thread holding
    a share of the element may read it; everything else belongs to the
    message thread. Length, channels and track names are worked out on first
    request and kept.

    Elements are always shared (std::shared_ptr): the "MIDI File" sheet keeps a
    share, so an element removed from the pool while its sheet is shown stays
    valid, and the sheet refuses edits.
*/
class PoolElement : public Broadcaster
{
public:
    PoolElement(Pool& pool, const juce::String& name, juce::Colour colour, juce::Time modificationTime,
                std::shared_ptr<const juce::MidiFile> file);
    ~PoolElement() override;

    Pool& getPool() const noexcept { return pool; }
    const juce::String& getName() const noexcept { return name; }
    juce::Colour getColour() const noexcept { return colour; }
    juce::Time getModificationTime() const noexcept { return modificationTime; }
    std::shared_ptr<const juce::MidiFile> getMidiFile() const { return file; }
    PropertiesSettings& getPropertiesSettings() noexcept { return groups; }

    /** Broadcast when the value changes. */
    void setName(const juce::String& newName);
    void setColour(juce::Colour newColour);

    /** 0 without a file. */
    int getNumTracks() const;
    /** The time of the file's last event in whole milliseconds. */
    int getLengthMs();
    /** 1 to 16 for channel messages, 0 for system messages; meta events are skipped. */
    std::set<int> getEventChannels();
    /** The text of the track's first track-name event; none without one or for a bad index. */
    std::optional<juce::String> getTrackName(int track);

private:
    Pool& pool;
    std::shared_ptr<const juce::MidiFile> file;
    juce::Time modificationTime;
    juce::String name;
    juce::Colour colour;
    bool lengthCached = false;
    int length = 0;
    bool channelsCached = false;
    std::set<int> channels;
    std::map<int, std::optional<juce::String>> trackNames;
    PropertiesSettings groups;

    JUCE_DECLARE_NON_COPYABLE(PoolElement)
};
} // namespace midi
