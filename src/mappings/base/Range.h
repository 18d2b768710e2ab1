#pragma once

#include "foundation/queues/SpinFlag.h"
#include "foundation/undo/AbstractAction.h"
#include "foundation/undo/Accessor.h"
#include "values/attributes/PersistableAttribute.h"
#include "values/attributes/RangeSource.h"

#include <memory>

namespace controller
{

/**
    The numeric extent of a mappable value: a minimum, a maximum and the step
    interval values snap to (0 means continuous).

    Numeric sinks report one to the mapping filters, and operators and patterns
    own one as an ordinary persistent attribute ("Minimum", "Maximum",
    "Interval" children) that the user edits in a property sheet. No order is
    enforced between minimum and maximum: a range whose minimum is above its
    maximum runs downwards.

    The three numbers sit behind a one-byte spin lock, so the audio thread
    (getRange, for every mapped event and every row read) never sees a half-written
    extent. Writers run on the message thread; notification happens after the lock
    is released.
*/
class Range : public PersistableAttribute, public RangeSource
{
public:
    using Values = RangeValues;

    /** Which number an undoable edit changes. */
    enum Member
    {
        minimum = 0,
        maximum = 1,
        interval = 2
    };

    /** Stores the three values unchanged (a negative interval too). */
    Range(double minimum, double maximum, double interval) noexcept;

    /** Any thread: the three numbers, copied under the lock. */
    Values getRange() const override;

    /**
        Message thread. Stores the value when it differs from the stored one (a NaN on
        either side counts as different), then notifies when asked to and something
        was stored.
    */
    void setMinimum(double value, bool notify);
    void setMaximum(double value, bool notify);

    /** As setMaximum, storing max(value, 0): a negative or NaN interval becomes 0. */
    void setInterval(double value, bool notify);

    /**
        Stores one member as the setters do (0 minimum, 1 maximum, 2 interval; any
        other member changes nothing) and returns whether it changed. Notifies nobody:
        the caller does, after this returns.
    */
    bool storeMember(int member, double value);

    /**
        Reads "Minimum", "Maximum" and "Interval" (each 0 when missing), stores
        minimum, maximum and max(interval, 0), then always notifies. Refuses an
        element in which any of the three is not a finite number (such as "inf" or
        "nan"): the range then stays as it was and nobody is notified.
    */
    bool loadFromXml(const juce::XmlElement& element) override;

    /** Appends "Minimum", "Maximum" and "Interval" in this order, six significant digits. */
    void saveToXml(juce::XmlElement& element) const override;

private:
    static double validInterval(double value) noexcept;

    SpinFlag lock;
    double minimumValue;
    double maximumValue;
    double intervalValue;
};

/**
    An undoable edit of one member of a range found through the accessor: the
    property sheets' range spinners make one per gesture. Resolving the range reads
    its current member as the old value; an accessor whose operator is gone throws
    std::bad_cast, here and whenever the action performs or undoes.

    Successive edits of the same member of the same range meld, so a drag is one
    undo step. Message thread.
*/
std::shared_ptr<AbstractAction> makeSetMemberAction(std::shared_ptr<Accessor<Range>> range, int member,
                                                    double newValue);

} // namespace controller
