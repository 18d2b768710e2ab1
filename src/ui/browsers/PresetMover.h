#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class FoundPresetsList;
class PresetReader;
namespace filesystem
{
class FileSystem;
}
namespace presetfinder
{
class Presets;
}

/**
    Moves or copies the presets of one drop onto a user folder of the preset
    tree, one after the other. A name already taken in the folder is asked
    about preset by preset; a preset that cannot be read, moved or copied is
    reported and skipped. Moved presets leave the found presets.

    Presets inside banks and factory presets are first written to a file of
    their own in a private temporary folder made for this mover, named after
    the preset's name made a legal file name; that folder goes with the
    mover. Every path is resolved inside the library or refused.

    The mover owns itself: start() runs it until a message box needs an
    answer, the box's callback resumes it, and it deletes itself after its
    last preset. Message thread.
*/
class PresetMover
{
public:
    /** More lines than this in a drop are not read: a drop of the program's own lists far fewer. */
    static constexpr int maxLines = 2 * 65536 + 1;

    /**
        Starts the transfer of the presets a drag description lists (the first
        location, then per preset its path and "copy" or "move") into the user
        folder at destination; copyOnly copies every preset. The message
        component is what every message box is tied to; all must outlive the
        run.
    */
    static void start(const juce::String& description, const juce::String& destination, bool copyOnly,
                      juce::Component& messageComponent, const filesystem::FileSystem& fileSystem,
                      FoundPresetsList& resultsList, PresetReader& presetStore,
                      presetfinder::Presets& presets);

    ~PresetMover();

    /** Handles presets until one needs a message box (false) or all are done (true: delete the mover). */
    bool processNext();
    /** The preset in hand; true when done, false when a message box was opened whose callback resumes. */
    bool transferOne(bool overwrite);

    /** Runs the mover on from a callback, deleting it once it is done. */
    static void resume(std::unique_ptr<PresetMover> mover);
    /** The preset in hand again, allowed to replace the file, then the rest. */
    static void resumeReplacing(std::unique_ptr<PresetMover> mover);

private:
    PresetMover(const juce::String& description, const juce::String& destination, bool copyOnly,
                juce::Component& messageComponent, const filesystem::FileSystem& fileSystem,
                FoundPresetsList& resultsList, PresetReader& presetStore, presetfinder::Presets& presets);

    juce::File writeTemporaryCopy(const juce::XmlElement& preset);
    void showFailure(const juce::String& message);

    juce::Component::SafePointer<juce::Component> messageComponent;
    juce::StringArray lines;
    const juce::String destination;
    const bool copyOnly;
    const filesystem::FileSystem& fileSystem;
    juce::Component::SafePointer<FoundPresetsList> resultsList;
    PresetReader& presetStore;
    presetfinder::Presets& presets;
    int next = 1;
    juce::String source;
    bool move = true;
    juce::File temporaryFolder;

    JUCE_DECLARE_NON_COPYABLE(PresetMover)
};
