/*
 * Builds MIDI sequences, files and pool elements in memory, so a test can state its music as a few
 * numbers. Sequences from notesTrack go into fileOf, whose result is handed to addElement or saved
 * to disk with writeSmf. timesOf flattens a track back into numbers for comparison.
 */
#pragma once

#include "timing/pools/MidiPool.h"
#include "timing/pools/MidiPoolElement.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <initializer_list>
#include <memory>

namespace viewstest
{
/** A track of notes (channel, note, start tick, end tick), time-ordered with matched note-offs. */
inline juce::MidiMessageSequence notesTrack(std::initializer_list<std::array<int, 4>> notes)
{
    juce::MidiMessageSequence track;
    for (auto& [channel, note, start, end] : notes)
    {
        track.addEvent(juce::MidiMessage::noteOn(channel, note, (juce::uint8)100), start);
        track.addEvent(juce::MidiMessage::noteOff(channel, note), end);
    }
    // Links each note-on to its note-off; addEvent alone sets no such link.
    track.updateMatchedPairs();
    return track;
}

inline juce::MidiMessage named(const juce::String& name)
{
    // Meta type 3 is the track name in a standard MIDI file.
    return juce::MidiMessage::textMetaEvent(3, name);
}

inline std::shared_ptr<juce::MidiFile> fileOf(int ticksPerQuarter,
                                              std::initializer_list<juce::MidiMessageSequence> tracks)
{
    auto file = std::make_shared<juce::MidiFile>();
    file->setTicksPerQuarterNote(ticksPerQuarter);
    for (auto& track : tracks)
        file->addTrack(track);
    return file;
}

inline midi::PoolElement& addElement(midi::Pool& pool, const juce::String& name,
                                     std::shared_ptr<const juce::MidiFile> file,
                                     juce::Colour colour = juce::Colour(0xff4080c0))
{
    pool.addElement(std::make_shared<midi::PoolElement>(pool, name, colour, juce::Time(), std::move(file)));
    // Relies on the pool appending new elements. The reference is good only while the pool keeps
    // the element.
    return *pool.getElement(pool.getNumElements() - 1);
}

/** The file's events as (tick, first byte) pairs of one track, for comparing timings. */
inline std::vector<double> timesOf(const juce::MidiMessageSequence& track)
{
    std::vector<double> times;
    for (auto* event : track)
        times.push_back(event->message.getTimeStamp());
    return times;
}

inline bool writeSmf(const juce::MidiFile& file, const juce::File& target)
{
    // FileOutputStream continues at the end of an existing file, so an old one has to go first.
    target.deleteFile();
    juce::FileOutputStream out(target);
    return out.openedOk() && file.writeTo(out, 1);
}
} // namespace viewstest
