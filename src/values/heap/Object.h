#pragma once

#include "values/heap/VmNode.h"

#include <cstdint>

/*
    The dynamic values that travel along cables.

    A value is a small, immutable, tagged object on the real-time pool, made
    only by vm::ObjectFactory and owned by vm::Heap, which reclaims it by mark
    and sweep. Once a value has been handed to anyone (sent, stored, returned)
    it never changes; only the code that creates a container fills it.
    Values are created, read and destroyed on the audio thread only; being
    immutable, one value may be read by many operators in a tick without copying.

    This header holds the base class, the tags and the kinds without pool
    memory of their own. StringObj.h, MapObj.h, ElementListObj.h (tuples and
    arrays) and MidiObjects.h hold the others; ValueFunctions.h the coercions.
*/

namespace vm
{

/** The kind number of a value; also the index into the type-name table. */
enum Tag : std::uint8_t
{
    tagUndefined = 0,
    tagSignal = 1,
    tagBool = 2,
    tagInt = 3,
    tagFloat = 4,
    tagString = 5,
    tagMap = 6,
    tagTuple = 7,
    tagArray = 8,
    tagNoteOn = 9,
    tagNoteOff = 10,
    tagProgram = 11,
    tagCc = 12,
    tagPitchBend = 13,
    tagChannelPressure = 14,
    tagPolyPressure = 15,
    tagStart = 16,
    tagStop = 17,
    tagContinue = 18,
    tagClock = 19,
    tagSongPosition = 20,
    tagSysex = 21
};

constexpr int numTags = 22;

/** The type name of a tag ("undefined", "signal", "boolean" ... "sysex");
    the empty text for a number outside 0 to 21. */
const char* typeName(int tag) noexcept;

/** Base of every value kind. */
class Object : public VmNode
{
public:
    Tag getTag() const noexcept { return static_cast<Tag>(getKindByte()); }

    /** Value equality (integers and floats compare by mathematical value);
        the same object is always equal, null never. */
    virtual bool equals(const Object* other) const = 0;

protected:
    explicit Object(Tag t) noexcept : VmNode(t) {}
};

/** The value as its kind T, or null when it is null or of another kind. */
template <class T>
const T* objectCast(const Object* value) noexcept
{
    return value != nullptr && value->getTag() == T::classTag ? static_cast<const T*>(value) : nullptr;
}

/** Kinds without payload: equal to any value of the same tag. */
class TagOnlyObj : public Object
{
public:
    bool equals(const Object* other) const override;

protected:
    using Object::Object;
};

class UndefinedObj final : public TagOnlyObj
{
public:
    static constexpr Tag classTag = tagUndefined;
    UndefinedObj() noexcept : TagOnlyObj(classTag) {}
};

/** A trigger without a value. */
class SignalObj final : public TagOnlyObj
{
public:
    static constexpr Tag classTag = tagSignal;
    SignalObj() noexcept : TagOnlyObj(classTag) {}
};

class BoolObj final : public Object
{
public:
    static constexpr Tag classTag = tagBool;
    explicit BoolObj(bool v) noexcept : Object(classTag), value(v ? 1 : 0) {}

    bool getValue() const noexcept { return value != 0; }
    bool equals(const Object* other) const override;

private:
    std::uint8_t value;
};

class IntObj final : public Object
{
public:
    static constexpr Tag classTag = tagInt;
    explicit IntObj(std::int64_t v) noexcept : Object(classTag), value(v) {}

    std::int64_t getValue() const noexcept { return value; }
    bool equals(const Object* other) const override;

private:
    std::int64_t value;
};

class FloatObj final : public Object
{
public:
    static constexpr Tag classTag = tagFloat;
    explicit FloatObj(double v) noexcept : Object(classTag), value(v) {}

    double getValue() const noexcept { return value; }
    bool equals(const Object* other) const override;

private:
    double value;
};

/** True when the integer and the double are mathematically equal (no rounding
    of the integer to a double first). */
bool intEqualsDouble(std::int64_t i, double d) noexcept;

} // namespace vm
