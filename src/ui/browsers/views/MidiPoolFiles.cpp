/*
 * Converts between MIDI files on disk and the form the pool holds. Imports are checked for
 * existence, size and timing before their tracks are rescaled; exports go through a whole-file
 * replacement. Drag-out names are only computed here, without touching the disk.
 */
#include "ui/browsers/views/MidiPoolFiles.h"

#include "foundation/files/ReplaceWhole.h"

namespace midi::poolfiles
{
bool hasMidiExtension(const juce::String& path)
{
    // Only the last dot of the file name counts: "a.b.MID" passes, "song.mid.bak" does not.
    const auto name = juce::File::createFileWithoutCheckingPath(path).getFileName();
    const auto dot = name.lastIndexOfChar('.');
    return dot >= 0 && name.substring(dot).equalsIgnoreCase(".mid");
}

std::unique_ptr<juce::MidiFile> rescaleToPool(const juce::MidiFile& file)
{
    const auto format = file.getTimeFormat();
    // At 480 ticks the scale is 2, so time 241 becomes 482; at 1920 it is 0.5, and 3 becomes 1.
    const double scale = format > 0 ? static_cast<double>(ticksPerQuarterNote) / format : 1.0;

    auto result = std::make_unique<juce::MidiFile>();
    result->setTicksPerQuarterNote(ticksPerQuarterNote);

    for (int t = 0; t < file.getNumTracks(); ++t)
    {
        juce::MidiMessageSequence track(*file.getTrack(t));

        for (auto* event : track)
            event->message.setTimeStamp(
                static_cast<double>(static_cast<juce::int64>(scale * event->message.getTimeStamp())));

        track.updateMatchedPairs();
        result->addTrack(track);
    }

    return result;
}

ReadResult readForPool(const juce::File& path, juce::int64 maxBytes)
{
    ReadResult result;

    if (!path.existsAsFile())
        return result;

    // The size is known before a byte is read, so an oversized file costs nothing.
    if (path.getSize() > maxBytes)
    {
        result.status = ReadResult::Status::failed;
        return result;
    }

    juce::FileInputStream stream(path);

    if (!stream.openedOk())
        return result;

    juce::MidiFile read;
    // From here on, an early return reports failed; the returns above for a missing or unopenable
    // file leave skipped.
    result.status = ReadResult::Status::failed;

    if (!read.readFrom(stream, true) || read.getTimeFormat() <= 0)
        return result;

    result.file = rescaleToPool(read);
    result.status = ReadResult::Status::imported;
    return result;
}

bool writeType1(const juce::MidiFile& file, const juce::File& target)
{
    return filesystem::replaceWhole(target,
                                    [&file](juce::OutputStream& out) { return file.writeTo(out, 1); });
}

juce::StringArray dragOutFileNames(const juce::StringArray& elementNames)
{
    juce::StringArray names;

    for (auto& elementName : elementNames)
    {
        const auto base = juce::File::createLegalFileName(elementName);
        auto candidate = base + ".mid";

        // Compared with the finished names, so "Bass", "Bass", "Bass (2)" give "Bass.mid", "Bass
        // (2).mid", "Bass (2) (2).mid".
        for (int n = 2; names.contains(candidate); ++n)
            candidate = base + " (" + juce::String(n) + ").mid";

        names.add(candidate);
    }

    return names;
}
} // namespace midi::poolfiles
