#pragma once

#include "foundation/notification/Broadcaster.h"
#include "mappings/base/Tag.h"

#include <cstdint>

namespace juce
{
class KeyPress;
}

namespace controller
{

/** The kind of events a source emits. */
enum class SourceKind
{
    numeric = 0, ///< MIDI controllers, automation curves, host parameters, numeric internal sources
    boolean = 1, ///< MIDI notes, computer keys, boolean internal sources
    trigger = 2  ///< trigger internal sources
};

/**
    The one event a source matches, by which the mappings index it so that an
    incoming event reaches its candidates without a walk over every mapping.
    A source matched some other way (a key press, or a matcher of its own) gives
    the kind `none` and is tried on every event.
*/
struct MatchKey
{
    enum class Kind : std::uint8_t
    {
        none,
        midiCc,
        midiNote,
        internal,
        automationCurve,
        pluginParameter
    };

    Kind kind = Kind::none;
    std::int32_t channel = 0; ///< MIDI channel; 0 for the kinds without one
    std::int32_t number = 0;  ///< controller, note, source id, curve id or parameter index

    bool operator==(const MatchKey& other) const noexcept
    {
        return kind == other.kind && channel == other.channel && number == other.number;
    }

    bool operator!=(const MatchKey& other) const noexcept { return !(*this == other); }
};

/**
    One source of control events of a mapping (a MIDI controller, a note, a key,
    an automation curve, a host parameter, an internal mapper operator), made by
    its provider from a tag and owned by the mapping.

    Each concrete source overrides the one matcher that fits it, and the key of
    what it matches when that is one fixed event. Matchers run on
    the audio thread (the key matcher on the message thread) while the mappings'
    snapshot is locked: they compare stored numbers only, and never allocate, lock
    or block. Broadcasts (message thread) when what it shows changes.
*/
class Source : public Broadcaster
{
public:
    explicit Source(const Tag& tag) : tag(tag) {}

    const Tag& getTag() const noexcept { return tag; }

    /** The long text shown in lists (full) or the short label over a mapped widget. */
    virtual juce::String getDescription(bool full) const = 0;
    virtual SourceKind getKind() const = 0;

    virtual bool matchesMidiCc(std::uint8_t channel, std::uint8_t cc) const;
    virtual bool matchesMidiNote(std::uint8_t channel, std::uint8_t note) const;
    virtual bool matchesKey(const juce::KeyPress& key) const;
    virtual bool matchesInternal(int sourceId) const;
    virtual bool matchesAutomationCurve(int curveId) const;
    virtual bool matchesPluginParameter(int index) const;

    /**
        Message thread: the event this source's matcher accepts, fixed for its lifetime;
        `none` (the default) when it matches otherwise. The matcher still has the last word.
    */
    virtual MatchKey getMatchKey() const;

private:
    Tag tag;
};

} // namespace controller
