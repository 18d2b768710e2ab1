#pragma once

#include "core/parameters/MidiControlId.h"

/**
    The MIDI control of host parameters as the editor's widgets see it: which
    controller drives which parameter, and controller learning. While learning
    is on, selecting a parameter clears its controller and the next controller
    moved is assigned to it.

    Message thread.
*/
class MidiControlConfig
{
public:
    /** Told of learning, selection and assignment changes, on the message thread. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void learningStarted() = 0;
        virtual void learningStopped() = 0;
        virtual void selectionChanged(int index) = 0;
        virtual void assignmentChanged(MidiControlId id, int index) = 0;
        virtual void assignmentRemoved(int index) = 0;
    };

    virtual ~MidiControlConfig() = default;

    /** Appends; a listener added during a notification is first told of the next one. */
    virtual void addListener(Listener* listener) = 0;

    /** Removes every entry of the listener; safe from inside a notification. */
    virtual void removeListener(Listener* listener) = 0;

    /** The parameter's controller, or MidiControlId::none(). */
    virtual MidiControlId getAssignment(int index) const = 0;

    virtual void setLearning(bool shouldLearn) = 0;
    virtual bool isLearning() const = 0;

    /** Selects a parameter (-1: none); while learning, clears its controller. */
    virtual void select(int index) = 0;
    virtual int getSelected() const = 0;
};
