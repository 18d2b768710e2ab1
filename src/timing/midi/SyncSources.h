#pragma once

#include "foundation/notification/Broadcaster.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace midi
{

/**
    The MIDI inputs whose beat clock the standalone transport follows, kept in
    the settings file under "Synchronisation". Changes broadcast so that the
    SyncListener opens or closes ports at once. Message thread.
*/
class SyncSources : public Broadcaster
{
public:
    /** The only kind of source: MIDI beat clock. */
    static constexpr int midiClock = 0;

    struct Source
    {
        juce::String device;
        int type = midiClock;
    };

    /** Replaces the entries with the settings value (entries of other types are dropped); broadcasts. */
    void load(juce::PropertySet& settings);
    void save(juce::PropertySet& settings) const;

    int count() const noexcept { return static_cast<int>(entries.size()); }
    /** index in 0..count() - 1. */
    Source getSource(int index) const { return entries.at(static_cast<size_t>(index)); }
    bool contains(const juce::String& device, int type) const;

    /** Appends the entry, also when it is present already; broadcasts. */
    void add(const juce::String& device, int type);
    /** Removes every entry of that device; broadcasts when one was removed. */
    void remove(const juce::String& device);

private:
    std::vector<Source> entries;
};

} // namespace midi
