#pragma once

#include "core/parameters/MidiControlId.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <map>
#include <utility>
#include <vector>

/**
    Which MIDI controller drives which host parameter. One controller may drive
    several parameters; a parameter has at most one controller.

    The assignments are edited on the message thread; every edit publishes a
    copy for the audio thread and sends a change message. dispatch() on the
    audio thread reads the newest copy without waiting or allocating; copies
    the audio thread has moved past are freed by the next edit.

    Assignments live in the settings file under each parameter's name followed
    by "_CC", not in the document.
*/
class MidiControlMap : public juce::ChangeBroadcaster
{
public:
    using Assignments = std::map<int, MidiControlId>;

    /** Sets a parameter (index, sample position within the block, normalised value). */
    using Apply = std::function<void(int index, int samplePosition, float value)>;

    /** Empty, with one empty copy published. */
    MidiControlMap();
    ~MidiControlMap() override;

    /** Replaces the parameter's controller; ignored for an index below 0. */
    void assign(MidiControlId id, int index);

    void remove(int index);
    bool has(int index) const;

    /** The parameter's controller, or MidiControlId::none(). */
    MidiControlId get(int index) const;

    void replaceAll(const Assignments& newAssignments);
    const Assignments& getAssignments() const noexcept { return assignments; }

    /** Set once before processing starts; it is called on the audio thread and
        must neither allocate nor lock.
    */
    void setApply(Apply newApply);

    /** Audio thread: calls apply for every parameter assigned to the id, in
        ascending index order. No allocation, no lock.
    */
    void dispatch(int samplePosition, MidiControlId id, float value) noexcept;

    /** The settings key of a parameter name. */
    static juce::String keyFor(const juce::String& parameterName);

    /** The assignments stored for the names (index order). A value made of
        anything but "0123456789,.-+" gives no entry; every entry has kind 1.
        Null settings give none.
    */
    static Assignments loadAssignments(const juce::PropertySet* settings, const juce::StringArray& names);

    /** Writes every parameter's controller number under its key, removing the
        key of a parameter without one. Nothing with null settings or no names.
    */
    void saveAssignments(const juce::StringArray& names, juce::PropertySet* settings) const;

private:
    struct Published
    {
        std::vector<std::pair<int, MidiControlId>> entries;
        std::atomic<Published*> next{nullptr};
    };

    void publish();

    Assignments assignments;
    Apply apply;

    // The chain of published copies: the message thread appends at newest and
    // frees from oldest up to where the audio thread stands (readerAt).
    Published* oldest = nullptr;
    Published* newest = nullptr;
    std::atomic<Published*> readerAt{nullptr};

    JUCE_DECLARE_NON_COPYABLE(MidiControlMap)
};
