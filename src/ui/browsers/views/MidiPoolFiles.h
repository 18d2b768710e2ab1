#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

/**
    Standard MIDI Files in and out of the MIDI pool: reading a file for a new
    element at the pool's 960 ticks per quarter note, writing an element as a
    type 1 file, and the names of the files a drag out of the pool writes.
    Stateless; message thread (the reads and writes block it).
*/
namespace midi::poolfiles
{
/** Every element the pool's views make holds this resolution. */
constexpr int ticksPerQuarterNote = 960;

/** Files larger than this are refused before anything is read. */
constexpr juce::int64 maxFileBytes = 16 * 1024 * 1024;

/** True when the name's extension, from its last dot, is ".mid" in any case. */
bool hasMidiExtension(const juce::String& path);

/**
    A copy of the file's tracks with every event time t scaled to 960 ticks
    per quarter note (t × 960 / the file's resolution, truncated toward zero)
    and note-offs linked again. A file without a positive resolution (SMPTE
    timing) keeps its times.
*/
std::unique_ptr<juce::MidiFile> rescaleToPool(const juce::MidiFile& file);

/** The outcome of reading one path for an import. */
struct ReadResult
{
    enum class Status
    {
        imported,
        skipped, // not an existing readable file: passed over without a word
        failed   // too large, not a Standard MIDI File, or SMPTE-timed
    };

    Status status = Status::skipped;
    std::unique_ptr<juce::MidiFile> file; // at 960 ticks per quarter note when imported
};

ReadResult readForPool(const juce::File& path, juce::int64 maxBytes = maxFileBytes);

/**
    Writes the file as a type 1 Standard MIDI File, complete or not at all:
    the bytes go to a temporary file beside the target, which then replaces
    it, so an old, longer file leaves nothing behind and a failed write
    leaves it as it was. False when the write failed.
*/
bool writeType1(const juce::MidiFile& file, const juce::File& target);

/**
    The file names for elements dragged out, in order: each name made legal
    as a file name with ".mid", a repeat within the drag numbered " (2).mid",
    " (3).mid" and so on (exact comparison).
*/
juce::StringArray dragOutFileNames(const juce::StringArray& elementNames);
} // namespace midi::poolfiles
