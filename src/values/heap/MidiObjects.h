/*
 * Stores MIDI messages as small immutable objects that differ by tag and payload. Constructors
 * take plain ints and narrow them to 8 or 16 bits without a test, and the getters widen them back,
 * so a number too big for its field returns as another one: a velocity of 200 reads back as -56.
 * Kinds with fields compare them in their own `equals`, while those without payload inherit a
 * comparison by tag alone. Only the system-exclusive kind owns further memory.
 */
#pragma once

#include "values/heap/Object.h"

namespace rt
{
class MemoryPool;
}

namespace vm
{

/*
    The MIDI kinds (tags 9 to 21). Tags 9 to 15 are channel messages, whose
    channel is 1 to 16. The makers store fields unchanged: range checks belong
    to whoever builds the message (vm::tupleToMidi, the operators).
*/

/** Note on and note off. The uncoupled flag marks a note whose note-off is
    not paired with it; held-note tracking ignores such notes. */
class NoteObj : public Object
{
public:
    // The getters widen to int, so callers do arithmetic and comparisons without meeting the 8-bit
    // storage.
    int getKey() const noexcept { return key; }
    int getVelocity() const noexcept { return velocity; }
    int getChannel() const noexcept { return channel; }
    bool isUncoupled() const noexcept { return uncoupled != 0; }

    bool equals(const Object* other) const override;

protected:
    // Protected, so that a note is made through a derived class, which supplies the tag that tells
    // on from off.
    NoteObj(Tag tag, int k, int v, int c, bool u) noexcept
        : Object(tag), key(static_cast<std::int8_t>(k)), velocity(static_cast<std::int8_t>(v)),
          channel(static_cast<std::int8_t>(c)), uncoupled(u ? 1 : 0)
    {
    }

private:
    // A signed byte holds -128 to 127, which covers the MIDI data range 0 to 127 and the channels.
    std::int8_t key, velocity, channel, uncoupled;
};

// A velocity of 0 is stored as it is and the tag stays note on; nothing here turns such a message
// into a note off.
class NoteOnObj final : public NoteObj
{
public:
    static constexpr Tag classTag = tagNoteOn;
    NoteOnObj(int k, int v, int c, bool u) noexcept : NoteObj(classTag, k, v, c, u) {}
};

// Has its own release velocity, in the same field that a note on uses.
class NoteOffObj final : public NoteObj
{
public:
    static constexpr Tag classTag = tagNoteOff;
    NoteOffObj(int k, int v, int c, bool u) noexcept : NoteObj(classTag, k, v, c, u) {}
};

// The program number is kept as given, with no shift between counting from 0 and counting from 1.
class ProgramObj final : public Object
{
public:
    static constexpr Tag classTag = tagProgram;
    ProgramObj(int p, int c) noexcept
        : Object(classTag), program(static_cast<std::int8_t>(p)), channel(static_cast<std::int8_t>(c))
    {
    }

    int getProgram() const noexcept { return program; }
    int getChannel() const noexcept { return channel; }
    bool equals(const Object* other) const override;

private:
    std::int8_t program, channel;
};

// A controller change: which controller, its new value and the channel all count for equality.
class CcObj final : public Object
{
public:
    static constexpr Tag classTag = tagCc;
    CcObj(int cc, int v, int c) noexcept
        : Object(classTag), controller(static_cast<std::int8_t>(cc)), value(static_cast<std::int8_t>(v)),
          channel(static_cast<std::int8_t>(c))
    {
    }

    int getController() const noexcept { return controller; }
    int getValue() const noexcept { return value; }
    int getChannel() const noexcept { return channel; }
    bool equals(const Object* other) const override;

private:
    std::int8_t controller, value, channel;
};

class PitchBendObj final : public Object
{
public:
    static constexpr Tag classTag = tagPitchBend;
    PitchBendObj(int v, int c) noexcept
        : Object(classTag), value(static_cast<std::int16_t>(v)), channel(static_cast<std::int8_t>(c))
    {
    }

    /** 0 to 16383 in a valid message. */
    int getValue() const noexcept { return value; }
    int getChannel() const noexcept { return channel; }
    bool equals(const Object* other) const override;

private:
    // Needs 16 bits because a bend has 14: the centre, 8192, does not fit a byte. Split into 7-bit
    // halves, low half first, it gives the data bytes 0 and 64.
    std::int16_t value;
    std::int8_t channel;
};

// One pressure for the whole channel, hence no key; the kind with a key is PolyPressureObj.
class ChannelPressureObj final : public Object
{
public:
    static constexpr Tag classTag = tagChannelPressure;
    ChannelPressureObj(int p, int c) noexcept
        : Object(classTag), pressure(static_cast<std::int8_t>(p)), channel(static_cast<std::int8_t>(c))
    {
    }

    int getPressure() const noexcept { return pressure; }
    int getChannel() const noexcept { return channel; }
    bool equals(const Object* other) const override;

private:
    std::int8_t pressure, channel;
};

// Pressure of a single key, so two values with the same pressure on different keys are unequal.
class PolyPressureObj final : public Object
{
public:
    static constexpr Tag classTag = tagPolyPressure;
    PolyPressureObj(int k, int p, int c) noexcept
        : Object(classTag), key(static_cast<std::int8_t>(k)), pressure(static_cast<std::int8_t>(p)),
          channel(static_cast<std::int8_t>(c))
    {
    }

    int getKey() const noexcept { return key; }
    int getPressure() const noexcept { return pressure; }
    int getChannel() const noexcept { return channel; }
    bool equals(const Object* other) const override;

private:
    std::int8_t key, pressure, channel;
};

// The factory makes a new object for each request, so test for this kind by tag or `equals`, not
// by address.
class StartObj final : public TagOnlyObj
{
public:
    static constexpr Tag classTag = tagStart;
    StartObj() noexcept : TagOnlyObj(classTag) {}
};

class StopObj final : public TagOnlyObj
{
public:
    static constexpr Tag classTag = tagStop;
    StopObj() noexcept : TagOnlyObj(classTag) {}
};

class ContinueObj final : public TagOnlyObj
{
public:
    static constexpr Tag classTag = tagContinue;
    ContinueObj() noexcept : TagOnlyObj(classTag) {}
};

class ClockObj final : public TagOnlyObj
{
public:
    static constexpr Tag classTag = tagClock;
    ClockObj() noexcept : TagOnlyObj(classTag) {}
};

// Has no channel, so the position alone decides equality.
class SongPositionObj final : public Object
{
public:
    static constexpr Tag classTag = tagSongPosition;
    explicit SongPositionObj(int p) noexcept : Object(classTag), position(static_cast<std::int16_t>(p)) {}

    int getPosition() const noexcept { return position; }
    bool equals(const Object* other) const override;

private:
    // The 14-bit range of the MIDI message, 0 to 16383, fits; 40000 would read back as -25536.
    std::int16_t position;
};

/** A complete system-exclusive message, from its 0xF0 to its 0xF7, on the pool
    (no terminator). */
class SysexObj final : public Object
{
public:
    static constexpr Tag classTag = tagSysex;

    /** Copies `length` bytes; throws rt::AllocError when the pool is full. */
    SysexObj(rt::MemoryPool& pool, int length, const std::uint8_t* bytes);
    // Has real work to do, which is why the factory leaves this kind out of `ownsNothing` and has
    // the heap adopt it as a node that needs destroying.
    ~SysexObj() override;

    int getLength() const noexcept { return length; }
    // Null for an empty message; otherwise valid only as long as this object lives.
    const std::uint8_t* getBytes() const noexcept { return bytes; }

    bool equals(const Object* other) const override;

private:
    // Kept for the destructor, so the pool must outlive the message.
    rt::MemoryPool& pool;
    int length;
    std::uint8_t* bytes = nullptr;
};

} // namespace vm
