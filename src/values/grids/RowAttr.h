#pragma once

#include "foundation/queues/SpinFlag.h"
#include "values/attributes/PersistableAttribute.h"
#include "values/attributes/RangeSource.h"
#include "values/grids/StepValues.h"

#include <cstdint>

/**
    One number per step of a sequencer or pattern (velocities, gates, octaves,
    trigger rows), 1024 steps in one of the storage kinds of StepValues.

    Every value stored or read through getValue() is constrained to the owner's
    range: clamped into [minimum, maximum] and snapped to the interval, so a
    range narrowed later takes effect at once. Storage is guarded by a one-byte
    spin lock, held for one step or one copy; a change counter moves with every
    change so that the audio thread's RowCache copies only after it moved.

    Saved as run-length text of all 1024 steps ("4:100,64,11:100" for 16 steps
    shown); SubRowAttrWriter saves fewer. Changes happen on the message thread
    and in the patch's receive work; any thread may read.
*/
class RowAttr : public PersistableAttribute
{
public:
    static constexpr int numSteps = 1024;

    /** The range is the owner's and must outlive the row. Every step starts at the default value. */
    RowAttr(int kind, const controller::RangeSource& range, double defaultValue);

    int getKind() const noexcept { return steps.getKind(); }
    double getDefault() const noexcept { return defaultValue; }
    const controller::RangeSource& getRange() const noexcept { return range; }

    /** The value clamped to the current range and snapped to its interval. */
    double constrain(double value) const;

    /** The stored step, constrained to the current range. Steps 0 .. 1023, unchecked. */
    double getValue(int step) const;

    /** Constrains; stores and moves the counter only when the stored value differs; notifies after the lock.
     */
    void setValue(int step, double value, Notification notification = Notification::send);

    /** The first `count` steps (0 .. 1024), unconstrained. Message thread: allocates. */
    StepValues copyValues(int count) const;

    /** Raw storage of steps [first, end) into the same positions of `destination`. No allocation. */
    void copyRange(std::uint8_t* destination, int first, int end) const noexcept;

    /** Read under the lock. */
    std::int32_t getChangeCount() const noexcept;

    /** Unique to this object for the process's life, so a cache never mistakes a new object at a freed
     * address for the old one. */
    std::uint64_t getInstanceId() const noexcept { return instanceId; }

    /**
        Reads the run-length text of the element. A token with ":" that does not
        split into exactly two parts returns false; the steps read before it
        keep their values, and neither the counter nor the notifiers move.
    */
    bool loadFromXml(const juce::XmlElement& element) override;
    void saveToXml(juce::XmlElement& element) const override;

    /** The first `count` steps as run-length text into the element (0 .. 1024). */
    void saveSteps(juce::XmlElement& element, int count) const;

private:
    StepValues steps;
    const controller::RangeSource& range;
    const double defaultValue;
    SpinFlag spin;
    std::int32_t changeCount = 1;
    const std::uint64_t instanceId;
};
