#pragma once

#include "core/parameters/MidiControlMap.h"
#include "core/parameters/MidiModMatrixButler.h"

class ParameterChanger;
class ParameterManager;

/**
    The processor core's MIDI control of host parameters in one place: the
    control map, whose apply call sets parameters through the core's
    ParameterChanger, and the learning butler over it.

    The core calls load() when it finishes its set-up, save() when it is
    destroyed, and handleController() from block processing for every
    controller message. Built and destroyed on the message thread.
*/
class ParameterMidiControl
{
public:
    /** The changer must outlive this object. */
    explicit ParameterMidiControl(ParameterChanger& changer);

    /** Installs the assignments stored in the settings under the manager's
        parameter names (each followed by "_CC"). Message thread.
    */
    void load(const juce::PropertySet* settings, const ParameterManager& manager);

    /** Writes the assignments back under the current parameter names. Message thread. */
    void save(juce::PropertySet* settings, const ParameterManager& manager) const;

    /** Audio thread: a controller message (number 0..127, value 0..127) at a
        sample position of the block, for learning and for the parameters it
        drives. No allocation, no lock.
    */
    void handleController(int samplePosition, int number, int value) noexcept;

    MidiControlMap& getMap() noexcept { return map; }
    MidiControlConfig& getConfig() noexcept { return butler; }
    MidiModMatrixButler& getButler() noexcept { return butler; }

    /** The names of the manager's parameters in index order. */
    static juce::StringArray namesOf(const ParameterManager& manager);

private:
    MidiControlMap map;
    MidiModMatrixButler butler{map};

    JUCE_DECLARE_NON_COPYABLE(ParameterMidiControl)
};
