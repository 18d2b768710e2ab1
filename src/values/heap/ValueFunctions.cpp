#include "values/heap/ValueFunctions.h"

#include "foundation/memory/PoolString.h"
#include "values/heap/ElementListObj.h"
#include "values/heap/MapObj.h"
#include "values/heap/StringObj.h"
#include "values/heap/WalkStack.h"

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

namespace
{
/** A container whose text is being written, and how far. */
struct TextFrame
{
    const Object* container;
    // Tuples and arrays: the next element. Maps: the entry being written.
    int index;
    const MapObj::Entry* entry;
    // Maps: 0 before the entry's key, 1 after it, 2 after its value.
    int step;
};

const char* closerOf(Tag tag) noexcept
{
    return tag == tagMap ? "}" : tag == tagTuple ? ")" : "]";
}

/** Writes a value that holds no others, or opens a container and pushes it for the walk. */
void startText(const Object* value, PoolString& text, WalkStack<TextFrame>& stack)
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
        text.append("{");
        stack.push(TextFrame{value, 0, static_cast<const MapObj*>(value)->getFirstEntry(), 0});
        break;

    case tagTuple:
    case tagArray:
        text.append(value->getTag() == tagTuple ? "(" : "[");
        stack.push(TextFrame{value, 0, nullptr, 0});
        break;

    default:
        break; // MIDI kinds have no text form
    }
}
} // namespace

void toText(const Object* value, PoolString& text)
{
    // Nested values are written with an explicit stack: a value may be nested far deeper
    // than the thread's stack could follow.
    WalkStack<TextFrame> stack(text.getPool());
    startText(value, text, stack);

    while (!stack.isEmpty())
    {
        auto& frame = stack.top();
        const auto tag = frame.container->getTag();
        const Object* next = nullptr;

        if (tag == tagMap)
        {
            if (frame.entry == nullptr)
            {
                text.append(closerOf(tag));
                stack.pop();
                continue;
            }

            if (frame.step == 0)
            {
                next = frame.entry->key;
                frame.step = 1;
            }
            else if (frame.step == 1)
            {
                text.append(": ");
                next = frame.entry->value;
                frame.step = 2;
            }
            else
            {
                frame.entry = frame.entry->next;
                frame.step = 0;

                if (frame.entry != nullptr)
                    text.append(", ");

                continue;
            }
        }
        else
        {
            auto* list = static_cast<const ElementListObj*>(frame.container);

            if (frame.index == list->getCount())
            {
                text.append(closerOf(tag));
                stack.pop();
                continue;
            }

            if (frame.index > 0)
                text.append(", ");

            next = list->get(frame.index++);
        }

        // May push a frame, which leaves `frame` no longer the top.
        startText(next, text, stack);
    }
}

} // namespace vm
