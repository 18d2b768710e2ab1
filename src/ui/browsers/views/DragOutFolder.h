#pragma once

#include <juce_events/juce_events.h>

/**
    The program's own folder for the files a drag out of the MIDI pool
    writes: made on first use under the given parent with a name nobody else
    holds (created exclusively, readable by the user alone), and removed with
    everything in it when the object goes (the shared one at shutdown). No
    predictable name in a shared folder is ever deleted or rewritten.
    Message thread.
*/
class DragOutFolder
{
public:
    explicit DragOutFolder(juce::File parent);
    ~DragOutFolder();

    /** The folder, made when there is none yet; an empty File when it cannot be made. */
    juce::File get();

    /** The program's one folder below the system's temporary folder, removed at shutdown. */
    static DragOutFolder& getShared();

private:
    juce::File parent;
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE(DragOutFolder)
};
