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
    One source of control events of a mapping (a MIDI controller, a note, a key,
    an automation curve, a host parameter, an internal mapper operator), made by
    its provider from a tag and owned by the mapping.

    Each concrete source overrides the one matcher that fits it. Matchers run on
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

private:
    Tag tag;
};

} // namespace controller
