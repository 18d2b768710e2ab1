/*
 * Holds three numbers that one thread edits while another copies them. After construction, writes
 * take the lock only for the store itself, and notification follows once it is released, so a
 * listener may call getRange() without spinning on a lock its own thread holds. Single-member
 * edits, plain or undoable, go through storeMember(), whose result decides whether anyone is told.
 * Loading replaces all three numbers at once and notifies even when they are equal to the old
 * ones.
 */
#include "mappings/base/Range.h"

#include "foundation/undo/MeldableAction.h"
#include "foundation/files/XmlHelpers.h"

#include <cmath>

namespace controller
{

Range::Range(double min, double max, double step) noexcept
    : minimumValue(min), maximumValue(max), intervalValue(step)
{
}

Range::Values Range::getRange() const
{
    // One hold covers all three reads, so the copy belongs to a single moment. Separate setter
    // calls are still separate moments: moving 0..1 to 5..6 by setMinimum() and then setMaximum()
    // lets a reader see 5..1 in between.
    SpinFlag::Holder hold(lock);
    return {minimumValue, maximumValue, intervalValue};
}

double Range::validInterval(double value) noexcept
{
    // Written as a comparison so that a NaN also becomes 0.
    return value > 0.0 ? value : 0.0;
}

bool Range::storeMember(int member, double value)
{
    double* target = nullptr;
    switch (member)
    {
    case minimum:
        target = &minimumValue;
        break;
    case maximum:
        target = &maximumValue;
        break;
    case interval:
        target = &intervalValue;
        // Corrected before the comparison below, so setting -2 on an interval of 0 compares 0 with
        // 0 and reports no change.
        value = validInterval(value);
        break;
    default:
        return false;
    }

    SpinFlag::Holder hold(lock);
    if (*target == value)
        return false;

    *target = value;
    return true;
}

void Range::setMinimum(double value, bool notify)
{
    if (storeMember(minimum, value) && notify)
        notifyChanged();
}

void Range::setMaximum(double value, bool notify)
{
    if (storeMember(maximum, value) && notify)
        notifyChanged();
}

void Range::setInterval(double value, bool notify)
{
    if (storeMember(interval, value) && notify)
        notifyChanged();
}

bool Range::loadFromXml(const juce::XmlElement& element)
{
    // Parsed into locals, so that a refusal comes before any member has been touched.
    auto min = xml::getChildDouble(element, "Minimum", 0.0);
    auto max = xml::getChildDouble(element, "Maximum", 0.0);
    auto step = xml::getChildDouble(element, "Interval", 0.0);

    // A non-finite bound would make every clamp and snap against this range meaningless.
    if (!std::isfinite(min) || !std::isfinite(max) || !std::isfinite(step))
        return false;

    {
        SpinFlag::Holder hold(lock);
        minimumValue = min;
        maximumValue = max;
        intervalValue = validInterval(step);
    }

    notifyChanged();
    return true;
}

void Range::saveToXml(juce::XmlElement& element) const
{
    auto values = getRange();
    xml::addChildText(element, "Minimum", values.minimum);
    xml::addChildText(element, "Maximum", values.maximum);
    xml::addChildText(element, "Interval", values.interval);
}

namespace
{

// An unknown member reads as 0 and storeMember() ignores it, so an action made for one changes
// nothing in either direction.
double memberOf(const Range::Values& values, int member)
{
    switch (member)
    {
    case Range::minimum:
        return values.minimum;
    case Range::maximum:
        return values.maximum;
    case Range::interval:
        return values.interval;
    default:
        return 0.0;
    }
}

class SetMemberAction : public MeldableAction
{
public:
    SetMemberAction(std::shared_ptr<Accessor<Range>> r, int m, double oldV, double newV)
        : range(std::move(r)), member(m), oldValue(oldV), newValue(newV)
    {
    }

    bool perform() override { return write(newValue); }
    bool undo() override { return write(oldValue); }

    // Compares the ranges that the accessors resolve to, not the accessors, so two edits made
    // through different accessor objects still meld.
    bool canMeldWith(const MeldableAction* later) const override
    {
        auto* other = dynamic_cast<const SetMemberAction*>(later);
        return other != nullptr && other->member == member && other->range->get() == range->get();
    }

    // Takes over only the later target and keeps its own old value: 0 to 0.2 followed by 0.2 to
    // 0.5 becomes 0 to 0.5, and undo writes 0. The unchecked cast relies on canMeldWith() having
    // returned true.
    void meldWith(const MeldableAction* later) override
    {
        newValue = static_cast<const SetMemberAction*>(later)->newValue;
    }

private:
    bool write(double value)
    {
        auto* target = range->get();
        if (target->storeMember(member, value))
            target->notifyChanged();
        // Finding the value already in place counts as success too.
        return true;
    }

    std::shared_ptr<Accessor<Range>> range;
    int member;
    double oldValue;
    double newValue;
};

} // namespace

std::shared_ptr<AbstractAction> makeSetMemberAction(std::shared_ptr<Accessor<Range>> range, int member,
                                                    double newValue)
{
    // The undo value is captured when the action is made, not when it is performed, so make the
    // action before changing the range.
    auto oldValue = memberOf(range->get()->getRange(), member);
    return std::make_shared<SetMemberAction>(std::move(range), member, oldValue, newValue);
}

} // namespace controller
