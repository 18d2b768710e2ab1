#pragma once

#include "foundation/queues/SnapshotQueue.h"
#include "operators/KeyWatchList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/**
    The computer-keyboard keys held down, as far as the poll-key operators
    watch them, carried from the editor (message thread) to the patch (audio
    thread).

    Operators register the identities they watch (keyIdentity::of). The editor
    reports each key press it did not use itself with keyPressed() and, after
    a key went up, calls keyStateChanged(); each change of the held keys
    publishes a new set of identities, and isDown() on the audio thread reads
    the newest published set. A key already held when it starts being watched
    counts only from its next press.

    Owned by the processor core, one per instance. Neither side waits for the
    other; the audio side neither allocates nor frees.
*/
class KeyStates : public KeyWatchList
{
public:
    /** Whether a key is still down; message thread. */
    using KeyDownTest = std::function<bool(const juce::KeyPress&)>;

    /** Asks the window system which keys are down. */
    KeyStates();

    /** Asks the given test instead (tests have no keyboard). */
    explicit KeyStates(KeyDownTest isCurrentlyDown);

    ~KeyStates();

    /**
        Message thread: when the key's identity is watched, adds the key to the
        held keys (once per report, a repeating key too), publishes and answers
        true; otherwise answers false.
    */
    bool keyPressed(const juce::KeyPress& key);

    /** Message thread: drops every held key that is no longer down; publishes when one was dropped. */
    void keyStateChanged();

    /** Audio thread: whether the newest published set holds the identity; false before the first one. */
    bool isDown(int identity) noexcept;

private:
    using Snapshot = std::vector<int>;

    void publish();

    SnapshotQueue<const Snapshot> snapshots;
    std::vector<juce::KeyPress> held; // message thread
    KeyDownTest isCurrentlyDown;

    JUCE_DECLARE_NON_COPYABLE(KeyStates)
};
