#pragma once

#include "patch/settings/AutomationValues.h"

#include <cstdint>

/**
    What the sequencer module (the patch inside the unit-generator engine) calls
    on the objects around it. The module lives in the core; its clients below it
    (the real-time playlist, the automation evaluator, the key operators' press
    queue, the mixer's CV output) implement these without reaching up to it.
*/
struct SequencerClients
{
    /** Where engine events and automation values go: the controller mappings. Audio thread. */
    class Mappings
    {
    public:
        virtual ~Mappings() = default;
        virtual void handlePluginParameter(int index, double value) = 0;
        virtual void handleNoteOn(int channel, int note) = 0;
        virtual void handleNoteOff(int channel, int note) = 0;
        virtual void handleMidiCc(int channel, int controller, int value) = 0;
        virtual void handleAutomationCurve(int curveId, double value) = 0;

        /**
            Every curve's value at one tick, curveIds ascending: one call a tick
            instead of one a curve. By default each pair goes to
            handleAutomationCurve in turn.
        */
        virtual void handleAutomationCurves(const int* curveIds, const double* values, int count)
        {
            for (int i = 0; i < count; ++i)
                handleAutomationCurve(curveIds[i], values[i]);
        }
    };

    /** The automation evaluator; between evaluations it answers the values of the last one. Audio thread. */
    class Automation : public AutomationValues
    {
    public:
        /** Hands every curve's value at the tick, in curve id order, to one handleAutomationCurves. */
        virtual void evaluate(std::int64_t tick, Mappings& target) = 0;
    };

    /** Told at every block start: the real-time playlist, the CV output node. Audio thread. */
    class BlockClient
    {
    public:
        virtual ~BlockClient() = default;
        virtual void blockStarting() = 0;

        /**
            Whether something was handed over that the next block start will
            take. Removed operators are emptied only once nothing here is
            pending, so that no client still names one of them.
        */
        virtual bool hasPendingHandOver() const noexcept { return false; }
    };

    /** The editor's key presses, moved once per tick to where the key operators read them. */
    class KeyPresses
    {
    public:
        virtual ~KeyPresses() = default;
        virtual void drain() = 0;
    };

    /** The processor core's signature update of the standalone program. Audio thread. */
    class SignatureUpdater
    {
    public:
        virtual ~SignatureUpdater() = default;
        /** Recomputes the signature in force at the position (quarter notes). */
        virtual void updateSignature(double position) = 0;
    };
};
