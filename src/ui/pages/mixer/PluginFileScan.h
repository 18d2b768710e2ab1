#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace filesystem
{
class FileSystem;
}
namespace logging
{
class InstanceLog;
}
namespace mixer
{
class PluginScanner;
}

/*
    Scanning one plug-in file dropped on the mixer: the file is handed to the
    program's plug-in scanner (so it runs on the scan thread, through the scan
    server when that option is on, with the scanner's crash pedal) rather than
    being loaded on the message thread. Message thread.
*/
namespace pluginfilescan
{

/**
    The format of the manager that may hold a plug-in in the file, judged by
    the file alone (an existing regular file with the format's extension):
    nothing is loaded. Null for a folder, a missing file or no such format.
*/
juce::AudioPluginFormat* findFormatFor(juce::AudioPluginFormatManager& formats, const juce::String& path);

/**
    Starts the scanner on the one file; once the scan has ended (or failed to
    start after trying) finished is called on the message thread, exactly once.
    False, and finished never called, when the scanner is busy.
*/
bool start(mixer::PluginScanner& scanner, juce::AudioPluginFormat& format, const juce::String& path,
           bool useSeparateProcess, filesystem::FileSystem* library, logging::InstanceLog* log,
           std::function<void()> finished);

} // namespace pluginfilescan
