#include "values/heap/ValueFunctions.h"

#include "foundation/memory/PoolString.h"
#include "values/heap/ElementListObj.h"
#include "values/heap/MapObj.h"
#include "values/heap/StringObj.h"

#include <boost/math/policies/error_handling.hpp>
#include <boost/math/special_functions/round.hpp>

#include <cmath>
#include <limits>

namespace vm
{

namespace
{
constexpr double twoTo63 = 9223372036854775808.0;

// The shared part of toInt, toDouble and toBool: every kind that is not a number.
bool isNonEmptyOrPresent(const Object* value) noexcept
{
    switch (value->getTag())
    {
    case tagUndefined:
        return false;
    case tagBool:
        return static_cast<const BoolObj*>(value)->getValue();
    case tagString:
        return static_cast<const StringObj*>(value)->getLength() > 0;
    case tagMap:
        return !static_cast<const MapObj*>(value)->isEmpty();
    case tagTuple:
    case tagArray:
        return static_cast<const ElementListObj*>(value)->getCount() > 0;
    default:
        return true; // signal and every MIDI kind
    }
}
} // namespace

bool isNumber(const Object* value) noexcept
{
    return value != nullptr && (value->getTag() == tagInt || value->getTag() == tagFloat);
}

bool isMidi(const Object* value) noexcept
{
    return value != nullptr && value->getTag() > tagArray;
}

bool typesCompatible(int tagA, int tagB) noexcept
{
    auto numeric = [](int t) { return t == tagInt || t == tagFloat; };
    return tagA == tagB || (numeric(tagA) && numeric(tagB));
}

bool isValidMapKeyType(int tag) noexcept
{
    return (tag >= tagUndefined && tag <= tagString) || tag == tagTuple || tag == tagArray;
}

std::int64_t toInt(const Object* value) noexcept
{
    if (value == nullptr)
        return 0;

    if (auto* i = objectCast<IntObj>(value))
        return i->getValue();

    if (auto* f = objectCast<FloatObj>(value))
    {
        const double d = f->getValue();

        if (!(d >= -twoTo63 && d < twoTo63))
            return std::numeric_limits<std::int64_t>::min();

        return static_cast<std::int64_t>(d);
    }

    return isNonEmptyOrPresent(value) ? 1 : 0;
}

double toDouble(const Object* value) noexcept
{
    if (value == nullptr)
        return 0.0;

    if (auto* i = objectCast<IntObj>(value))
        return static_cast<double>(i->getValue());

    if (auto* f = objectCast<FloatObj>(value))
        return f->getValue();

    return isNonEmptyOrPresent(value) ? 1.0 : 0.0;
}

bool toBool(const Object* value) noexcept
{
    if (value == nullptr)
        return false;

    if (auto* i = objectCast<IntObj>(value))
        return i->getValue() != 0;

    if (auto* f = objectCast<FloatObj>(value))
        return f->getValue() != 0.0;

    return isNonEmptyOrPresent(value);
}

bool isZero(const Object* value) noexcept
{
    if (auto* i = objectCast<IntObj>(value))
        return i->getValue() == 0;

    if (auto* f = objectCast<FloatObj>(value))
        return f->getValue() == 0.0;

    return false;
}

std::int64_t roundToInt64(double value)
{
    const char* const function = "boost::math::round<%1%>(%1%)";

    // Raises the rounding error for NaN and infinities.
    const double r = boost::math::round(value);

    // A finite result outside the range is refused the same way rather than converted.
    if (!(r >= -twoTo63 && r < twoTo63))
        return boost::math::policies::raise_rounding_error(function, nullptr, value, std::int64_t{0},
                                                           boost::math::policies::policy<>());

    return static_cast<std::int64_t>(r);
}

bool tryRoundToInt64(double value, std::int64_t& result) noexcept
{
    if (!std::isfinite(value))
        return false;

    // std::round rounds halves away from zero, as boost::math::round does.
    const double r = std::round(value);
    if (!(r >= -twoTo63 && r < twoTo63))
        return false;

    result = static_cast<std::int64_t>(r);
    return true;
}

void toText(const Object* value, PoolString& text)
{
    if (value == nullptr)
        return;

    switch (value->getTag())
    {
    case tagUndefined:
        text.append("undefined");
        break;
    case tagSignal:
        text.append("signal");
        break;
    case tagBool:
        text.append(static_cast<const BoolObj*>(value)->getValue() ? "true" : "false");
        break;
    case tagInt:
        text.append(static_cast<const IntObj*>(value)->getValue());
        break;
    case tagFloat:
        text.append(static_cast<const FloatObj*>(value)->getValue());
        break;

    case tagString:
    {
        auto* s = static_cast<const StringObj*>(value);
        text.append(s->getBytes(), s->getLength());
        break;
    }

    case tagMap:
    {
        text.append("{");

        for (auto* e = static_cast<const MapObj*>(value)->getFirstEntry(); e != nullptr; e = e->next)
        {
            toText(e->key, text);
            text.append(": ");
            toText(e->value, text);

            if (e->next != nullptr)
                text.append(", ");
        }

        text.append("}");
        break;
    }

    case tagTuple:
    case tagArray:
    {
        const bool isTuple = value->getTag() == tagTuple;
        auto* list = static_cast<const ElementListObj*>(value);

        text.append(isTuple ? "(" : "[");

        for (int i = 0; i < list->getCount(); ++i)
        {
            if (i > 0)
                text.append(", ");

            toText(list->get(i), text);
        }

        text.append(isTuple ? ")" : "]");
        break;
    }

    default:
        break; // MIDI kinds have no text form
    }
}

} // namespace vm
