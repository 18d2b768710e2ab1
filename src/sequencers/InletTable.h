#pragma once

#include "values/attributes/AttrEnum.h"
#include "values/attributes/CnPodAttrBase.h"
#include "values/heap/ValueFunctions.h"

class Operator;
class RowAttr;

#include <algorithm>
#include <cstdint>
#include <type_traits>

/**
    The sequencers' plain inlets as tables instead of switches: each row names
    an inlet, the attribute of Owner (the operator, or the pattern it edits)
    that a value arriving there sets, and the range the value is clamped to
    first. The converter follows from the attribute: integer attributes take
    the value saturated to 32 bits, double ones the number as it is. A value
    equal to the attribute's (after its own constraint) notifies nobody.
    Audio thread, like doReceive.
*/
namespace sequencers
{

/** Sets the attribute to the constrained value when that differs from its current value. */
template <class A, class T>
void setIfChanged(A& attribute, T value)
{
    const auto constrained = attribute.constrain(value);
    if (constrained != attribute.getValue())
        attribute.setValue(constrained);
}

/** An inlet value as an integer, saturated to 32 bits. */
inline int inletInt(const vm::Object* value) noexcept
{
    return static_cast<int>(std::clamp<std::int64_t>(vm::toInt(value), INT32_MIN, INT32_MAX));
}

/** The range an integer inlet value is clamped to before its attribute constrains it. */
enum class InletClamp
{
    none,
    toLastStep, ///< 0 .. the pattern's last step
    toDuration  ///< 0 .. 20, the note duration choices
};

/** The number of note duration choices less one: the highest duration index. */
constexpr int lastDuration = 20;

template <class Owner, class Attr>
struct AttributeInlet
{
    int inlet;
    Attr* (*attribute)(Owner&);
    InletClamp clamp = InletClamp::none;
};

/**
    Sets the attribute of the row for inlet, when the table has one: true
    then, false when the inlet is not in the table. lastStep is the highest
    step of the pattern that toLastStep clamps to.
*/
template <class Owner, class Attr, std::size_t size>
bool setFromInlet(const AttributeInlet<Owner, Attr> (&table)[size], Owner& owner, int inlet,
                  const vm::Object* value, int lastStep = 0)
{
    for (const auto& row : table)
    {
        if (row.inlet != inlet)
            continue;

        auto& attribute = *row.attribute(owner);

        if constexpr (std::is_same_v<Attr, CnAttrDouble>)
        {
            setIfChanged(attribute, vm::toDouble(value));
        }
        else
        {
            const int number = inletInt(value);

            switch (row.clamp)
            {
            case InletClamp::toLastStep:
                setIfChanged(attribute, std::clamp(number, 0, lastStep));
                break;
            case InletClamp::toDuration:
                setIfChanged(attribute, std::clamp(number, 0, lastDuration));
                break;
            case InletClamp::none:
                setIfChanged(attribute, number);
                break;
            }
        }

        return true;
    }

    return false;
}

/** Writes a changes value (steps and their values) into the row; false when refused, reported on the
 * operator. */
bool writeRowChanges(Operator& op, RowAttr& row, const char* name, const vm::Object* value);

/** As writeRowChanges, for a row of on/off steps. */
bool writeBoolRowChanges(Operator& op, RowAttr& row, const char* name, const vm::Object* value);

/** Sets an enumeration from a number or a choice name; false when refused, reported on the operator. */
bool writeChoice(Operator& op, AttrEnum& target, const char* name, const vm::Object* value,
                 const char* const* names, int count);

} // namespace sequencers
