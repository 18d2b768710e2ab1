#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    Loading and saving a hosted plug-in's program (".fxp") or bank (".fxb").

    The dialog forms ask for the file with a native chooser and remember the
    last folder of each direction for the rest of the run; the file forms do the
    work. A file is read only when it is no larger than maxProgramFileBytes and
    its structure, every count and size it declares, fits inside it: the VST 2
    reader trusts those numbers. Saving writes a temporary file beside the
    target and renames it, so a failed save leaves the old file whole.

    Message thread. The dialog forms return at once; the processor must live
    until the chooser has reported (the property sheet that offers them closes
    with its plug-in). A processor that is null or not a plug-in instance is
    ignored; one that is not a VST 2 plug-in ignores what it is given, and saves
    its plain state.
*/
namespace programfile
{
/** The largest program or bank file read. */
constexpr juce::int64 maxProgramFileBytes = 64 * 1024 * 1024;

/** Whether the bytes are a program or bank whose declared sizes all lie inside them, and whose
    programs include the plug-in's current one (which the reader restores last). */
bool isWellFormed(const void* data, size_t size, int currentProgram);

/** Reads the file into the plug-in; false when it cannot be read, is too large or malformed, or
    the plug-in refused it. */
bool loadFromFile(juce::AudioProcessor* processor, const juce::File& file);

/** Writes the plug-in's bank or current program; false when nothing could be written. */
bool saveToFile(juce::AudioProcessor* processor, const juce::File& file, bool bank);
} // namespace programfile

/** Asks for a ".fxb" (bank) or ".fxp" file to open and loads it into the plug-in. */
void loadPluginProgramFile(juce::AudioProcessor* processor, bool bank);

/** Asks where to save the plug-in's bank or current program; an unwritable file is reported by the
    alert "Could not write to requested file". */
void savePluginProgramFile(juce::AudioProcessor* processor, bool bank);
