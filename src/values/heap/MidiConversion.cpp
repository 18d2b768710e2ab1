/*
 * Converts MIDI values to and from tuples that start with a message name, encodes channel messages
 * as raw bytes, and makes altered copies of messages. tupleToMidi() picks a branch by name, then
 * checks the field count and types, then the ranges, and only then calls the factory; a failure
 * travels back as a code that midiConversionErrorText() turns into text. The channel, key and
 * uncoupled helpers dispatch on the object's tag before they cast. Message objects are never
 * modified: a change yields a new object from the factory, and a request that changes nothing
 * returns the original pointer.
 */
#include "values/heap/MidiConversion.h"

#include "foundation/memory/MemoryPool.h"
#include "values/heap/ObjectFactory.h"
#include "values/heap/ValueFunctions.h"

#include <algorithm>
#include <cstring>

namespace vm
{

namespace
{
// These codes leave through TupleToMidiResult as plain ints and come back to
// midiConversionErrorText(), so both must stay in step. invalidValue is shared by programs,
// controller values, pressures, bends, song positions and sysex data.
enum ConversionError
{
    success = 0,
    unknownType = 1,
    invalidFormat = 2,
    invalidChannel = 3,
    invalidKey = 4,
    invalidVelocity = 5,
    invalidValue = 6,
    invalidController = 7
};

// Both ends are inclusive. The test runs on 64-bit values, before any narrowing to int: 4294967356
// is refused as a key, whereas narrowing first would turn it into 60.
bool inRange(std::int64_t v, std::int64_t low, std::int64_t high) noexcept
{
    return v >= low && v <= high;
}

const StringObj* makeName(ObjectFactory& f, const char* name)
{
    return f.makeString(name, static_cast<int>(std::strlen(name)));
}

/** A tuple of the name, the fields as integers and `extra` more unset elements. */
TupleObj* makeTuple(ObjectFactory& f, const char* name, std::initializer_list<int> fields, int extra = 0)
{
    // One slot goes to the name. A note passes three fields and one extra, giving five elements,
    // and the caller must fill index 4 itself.
    auto* tuple = f.makeTuple(static_cast<int>(fields.size()) + 1 + extra);
    tuple->set(0, makeName(f, name));

    int i = 1;
    for (int field : fields)
        tuple->set(i++, f.makeInt(field));

    return tuple;
}

/** Reads the elements after the name of a tuple. */
class Fields
{
public:
    explicit Fields(const TupleObj& t) noexcept : tuple(t) {}

    int count() const noexcept { return tuple.getCount() - 1; }
    // Field 0 is tuple element 1, since element 0 holds the name. There is no bounds check here,
    // so callers compare with count() first.
    const Object* at(int i) const noexcept { return tuple.get(i + 1); }

    /** True when the count lies in [low, high] and the first `numeric` fields present are numbers. */
    bool shape(int low, int high, int numeric) const noexcept
    {
        if (count() < low || count() > high)
            return false;

        // Optional fields may be absent, so the loop also stops at count(). With `numeric` 3, a
        // tuple holding only a key has just that one field tested.
        for (int i = 0; i < numeric && i < count(); ++i)
            if (!isNumber(at(i)))
                return false;

        return true;
    }

    // The fallback supplies the default of an omitted trailing field. For a field that shape() has
    // already required, it is never used.
    std::int64_t intOr(int i, std::int64_t fallback) const noexcept
    {
        return i < count() ? toInt(at(i)) : fallback;
    }

private:
    const TupleObj& tuple;
};

TupleToMidiResult fail(int code) noexcept
{
    return {code, nullptr};
}

TupleToMidiResult made(const Object* value) noexcept
{
    return {success, value};
}

// Only the key is required. ("noteon", 60) becomes key 60, velocity 64, channel 1, not uncoupled;
// ("noteoff", 60) differs in taking velocity 0. With several bad fields, the first failing check
// decides the code: key, then velocity, then channel.
TupleToMidiResult makeNote(const Fields& fields, bool isOn, ObjectFactory& f)
{
    // The fourth field is left out of the number test because it is read as a truth value through
    // toBool().
    if (!fields.shape(1, 4, 3))
        return fail(invalidFormat);

    const auto key = fields.intOr(0, 0);
    const auto velocity = fields.intOr(1, isOn ? 64 : 0);
    const auto channel = fields.intOr(2, 1);
    const bool uncoupled = fields.count() > 3 && toBool(fields.at(3));

    if (!inRange(key, 0, 127))
        return fail(invalidKey);
    if (!inRange(velocity, 0, 127))
        return fail(invalidVelocity);
    if (!inRange(channel, 1, 16))
        return fail(invalidChannel);

    // The narrowing loses nothing, since all three values have passed their range checks.
    const int k = static_cast<int>(key), v = static_cast<int>(velocity), c = static_cast<int>(channel);

    if (isOn)
        return made(f.makeNoteOn(k, v, c, uncoupled));

    return made(f.makeNoteOff(k, v, c, uncoupled));
}

// Takes a single array holding the data bytes without the framing, and builds the framed message
// in a temporary pool buffer. All checks come before the allocation, so the failure returns have
// nothing to release.
TupleToMidiResult makeSysex(const Fields& fields, ObjectFactory& f)
{
    if (fields.count() != 1)
        return fail(invalidFormat);

    auto* data = objectCast<ArrayObj>(fields.at(0));

    // An empty array is a format error, as is one whose first element is not a number.
    if (data == nullptr || data->getCount() == 0 || !isNumber(data->get(0)))
        return fail(invalidFormat);

    // MIDI data bytes have seven bits. A larger value would read as a status byte inside the
    // message, and 0xF7 would end it early.
    for (int i = 0; i < data->getCount(); ++i)
        if (!inRange(toInt(data->get(i)), 0, 127))
            return fail(invalidValue);

    // Two bytes are added for the frame: data 1, 2, 3 gives length 5 and the bytes F0 01 02 03 F7.
    const int length = data->getCount() + 2;
    auto& pool = f.getPool();
    auto* bytes = static_cast<std::uint8_t*>(pool.allocate(length));

    bytes[0] = 0xF0;
    for (int i = 0; i < data->getCount(); ++i)
        bytes[i + 1] = static_cast<std::uint8_t>(toInt(data->get(i)));
    bytes[length - 1] = 0xF7;

    const Object* value = nullptr;

    try
    {
        value = f.makeSysex(length, bytes);
    }
    catch (...)
    {
        // The buffer is a raw pool block with no owning object, so it has to be given back here
        // before the exception moves on, just as on the normal path below.
        pool.deallocate(bytes);
        throw;
    }

    pool.deallocate(bytes);
    return made(value);
}
} // namespace

// Produces the layouts that tupleToMidi() reads, with every optional field written out. Null and
// values that are not MIDI messages give null, so the result must be tested before use.
const Object* midiToTuple(const Object* midi, ObjectFactory& f)
{
    if (midi == nullptr)
        return nullptr;

    switch (midi->getTag())
    {
    case tagNoteOn:
    case tagNoteOff:
    {
        auto* n = static_cast<const NoteObj*>(midi);
        auto* t = makeTuple(f, midi->getTag() == tagNoteOn ? "noteon" : "noteoff",
                            {n->getKey(), n->getVelocity(), n->getChannel()}, 1);
        // Fills the extra element requested above. It is a boolean, which makeTuple() cannot write
        // because its fields are all integers.
        t->set(4, f.makeBool(n->isUncoupled()));
        return t;
    }

    case tagProgram:
    {
        auto* p = static_cast<const ProgramObj*>(midi);
        return makeTuple(f, "programchange", {p->getProgram(), p->getChannel()});
    }

    case tagCc:
    {
        auto* c = static_cast<const CcObj*>(midi);
        return makeTuple(f, "controller", {c->getController(), c->getValue(), c->getChannel()});
    }

    case tagPitchBend:
    {
        auto* p = static_cast<const PitchBendObj*>(midi);
        return makeTuple(f, "pitchbend", {p->getValue(), p->getChannel()});
    }

    case tagChannelPressure:
    {
        auto* p = static_cast<const ChannelPressureObj*>(midi);
        return makeTuple(f, "channelpressure", {p->getPressure(), p->getChannel()});
    }

    case tagPolyPressure:
    {
        auto* p = static_cast<const PolyPressureObj*>(midi);
        return makeTuple(f, "polypressure", {p->getKey(), p->getPressure(), p->getChannel()});
    }

    case tagStart:
        return makeTuple(f, "start", {});
    case tagStop:
        return makeTuple(f, "stop", {});
    case tagContinue:
        return makeTuple(f, "continue", {});
    case tagClock:
        return makeTuple(f, "clock", {});

    case tagSongPosition:
        return makeTuple(f, "songposition", {static_cast<const SongPositionObj*>(midi)->getPosition()});

    case tagSysex:
    {
        auto* s = static_cast<const SysexObj*>(midi);
        // The first and last bytes are the frame and are dropped, so a length of 5 yields three
        // data elements. A length below 2 yields an empty array instead of a negative size.
        const int dataLength = s->getLength() >= 2 ? s->getLength() - 2 : 0;
        auto* data = f.makeArray(dataLength);

        // The offset of 1 skips the leading frame byte.
        for (int i = 0; i < dataLength; ++i)
            data->set(i, f.makeInt(s->getBytes()[i + 1]));

        auto* t = f.makeTuple(2);
        t->set(0, makeName(f, "sysex"));
        t->set(1, data);
        return t;
    }

    default:
        return nullptr;
    }
}

// Anything other than a non-empty tuple with a string in front is a format error, while a
// well-formed tuple with an unfamiliar name gives unknownType. The result carries either a value
// with code 0 or a null value with an error code.
TupleToMidiResult tupleToMidi(const Object* value, ObjectFactory& f)
{
    auto* tuple = objectCast<TupleObj>(value);

    if (tuple == nullptr || tuple->getCount() == 0)
        return fail(invalidFormat);

    auto* nameValue = objectCast<StringObj>(tuple->get(0));

    if (nameValue == nullptr)
        return fail(invalidFormat);

    // Names match byte for byte, so case matters. Comparing the lengths first rejects mere
    // prefixes and keeps memcmp within the string's bytes.
    auto is = [nameValue](const char* name)
    {
        const auto length = std::strlen(name);
        return static_cast<size_t>(nameValue->getLength()) == length &&
               std::memcmp(nameValue->getBytes(), name, length) == 0;
    };

    const Fields fields(*tuple);

    if (is("noteon") || is("noteoff"))
        return makeNote(fields, is("noteon"), f);

    if (is("programchange"))
    {
        if (!fields.shape(1, 2, 2))
            return fail(invalidFormat);

        // An omitted channel means channel 1, here and in the other channel messages.
        const auto program = fields.intOr(0, 0), channel = fields.intOr(1, 1);

        if (!inRange(program, 0, 127))
            return fail(invalidValue);
        if (!inRange(channel, 1, 16))
            return fail(invalidChannel);

        return made(f.makeProgram(static_cast<int>(program), static_cast<int>(channel)));
    }

    if (is("controller"))
    {
        // Controller number and value are both required; only the channel may be left out.
        if (!fields.shape(2, 3, 3))
            return fail(invalidFormat);

        const auto controller = fields.intOr(0, 0), ccValue = fields.intOr(1, 0),
                   channel = fields.intOr(2, 1);

        if (!inRange(controller, 0, 127))
            return fail(invalidController);
        if (!inRange(ccValue, 0, 127))
            return fail(invalidValue);
        if (!inRange(channel, 1, 16))
            return fail(invalidChannel);

        return made(
            f.makeCc(static_cast<int>(controller), static_cast<int>(ccValue), static_cast<int>(channel)));
    }

    if (is("pitchbend") || is("channelpressure"))
    {
        if (!fields.shape(1, 2, 2))
            return fail(invalidFormat);

        const bool isBend = is("pitchbend");
        const auto amount = fields.intOr(0, 0), channel = fields.intOr(1, 1);

        // A bend is a 14-bit amount, 0 to 16383, while channel pressure has seven bits. The two
        // messages otherwise share their shape and channel check.
        if (!inRange(amount, 0, isBend ? 16383 : 127))
            return fail(invalidValue);
        if (!inRange(channel, 1, 16))
            return fail(invalidChannel);

        if (isBend)
            return made(f.makePitchBend(static_cast<int>(amount), static_cast<int>(channel)));

        return made(f.makeChannelPressure(static_cast<int>(amount), static_cast<int>(channel)));
    }

    if (is("polypressure"))
    {
        if (!fields.shape(2, 3, 3))
            return fail(invalidFormat);

        const auto key = fields.intOr(0, 0), pressure = fields.intOr(1, 0), channel = fields.intOr(2, 1);

        if (!inRange(key, 0, 127))
            return fail(invalidKey);
        if (!inRange(pressure, 0, 127))
            return fail(invalidValue);
        if (!inRange(channel, 1, 16))
            return fail(invalidChannel);

        return made(
            f.makePolyPressure(static_cast<int>(key), static_cast<int>(pressure), static_cast<int>(channel)));
    }

    if (is("start") || is("stop") || is("continue") || is("clock"))
    {
        // These messages carry no data, so even one extra element is a format error.
        if (fields.count() != 0)
            return fail(invalidFormat);

        if (is("start"))
            return made(f.makeStart());
        if (is("stop"))
            return made(f.makeStop());
        if (is("continue"))
            return made(f.makeContinue());

        return made(f.makeClock());
    }

    if (is("songposition"))
    {
        if (!fields.shape(1, 1, 1))
            return fail(invalidFormat);

        const auto position = fields.intOr(0, 0);

        // A song position is sent as two 7-bit data bytes, hence the 14-bit limit.
        if (!inRange(position, 0, 16383))
            return fail(invalidValue);

        return made(f.makeSongPosition(static_cast<int>(position)));
    }

    if (is("sysex"))
        return makeSysex(fields, f);

    return fail(unknownType);
}

// Success and unknown codes give an empty string, never null, so the result can be used as text
// without a test.
const char* midiConversionErrorText(int code) noexcept
{
    switch (code)
    {
    case unknownType:
        return "Unknown MIDI message type.";
    case invalidFormat:
        return "Invalid MIDI message format.";
    case invalidChannel:
        return "Invalid MIDI channel.";
    case invalidKey:
        return "Invalid MIDI key.";
    case invalidVelocity:
        return "Invalid MIDI velocity.";
    case invalidValue:
        return "Invalid MIDI value.";
    case invalidController:
        return "Invalid MIDI controller.";
    default:
        return "";
    }
}

// Relies on the order of the tags: the channel message tags must lie between tagNoteOn and
// tagPolyPressure, with no other kind in between.
bool isChannelMessage(const Object* value) noexcept
{
    return value != nullptr && value->getTag() >= tagNoteOn && value->getTag() <= tagPolyPressure;
}

// Returns how many bytes make up the message: 3, 2 for program change and channel pressure, or 0
// when the value is no channel message. Only that many entries of `bytes` are meaningful. A
// note-on with key 60, velocity 100 and channel 1 gives 90 3C 64 in hex.
int channelMessageBytes(const Object* value, std::uint8_t (&bytes)[3]) noexcept
{
    if (!isChannelMessage(value))
        return 0;

    // Keeps the low seven bits, so a data byte can never have the status bit set. Out-of-range
    // fields wrap rather than saturate: 128 becomes 0.
    const auto data = [](int field) { return static_cast<std::uint8_t>(field & 0x7f); };
    // Channels count from 1 in the objects but from 0 on the wire. The clamp keeps the result in
    // the low four bits, so the OR with the message kind below cannot disturb the upper half.
    bytes[0] = static_cast<std::uint8_t>(std::clamp(getChannel(value), 1, 16) - 1);

    switch (value->getTag())
    {
    case tagNoteOn:
    case tagNoteOff:
    {
        auto* n = static_cast<const NoteObj*>(value);
        bytes[0] |= value->getTag() == tagNoteOn ? 0x90 : 0x80;
        bytes[1] = data(n->getKey());
        bytes[2] = data(n->getVelocity());
        return 3;
    }
    case tagProgram:
        bytes[0] |= 0xc0;
        bytes[1] = data(static_cast<const ProgramObj*>(value)->getProgram());
        return 2;
    case tagCc:
    {
        auto* c = static_cast<const CcObj*>(value);
        bytes[0] |= 0xb0;
        bytes[1] = data(c->getController());
        bytes[2] = data(c->getValue());
        return 3;
    }
    case tagPitchBend:
    {
        // Clamping comes before the split into two bytes, so 20000 is sent as the maximum 16383
        // instead of wrapping through the mask.
        const int amount = std::clamp(static_cast<const PitchBendObj*>(value)->getValue(), 0, 16383);
        bytes[0] |= 0xe0;
        // The low seven bits go first, then the high seven: the centre value 8192 becomes 0 and
        // 64.
        bytes[1] = data(amount);
        bytes[2] = data(amount >> 7);
        return 3;
    }
    case tagChannelPressure:
        bytes[0] |= 0xd0;
        bytes[1] = data(static_cast<const ChannelPressureObj*>(value)->getPressure());
        return 2;
    case tagPolyPressure:
    {
        auto* p = static_cast<const PolyPressureObj*>(value);
        bytes[0] |= 0xa0;
        bytes[1] = data(p->getKey());
        bytes[2] = data(p->getPressure());
        return 3;
    }
    default:
        return 0;
    }
}

// Gives 0 for anything that is not a channel message, which stays distinct from the channels 1 to
// 16 that tupleToMidi() accepts.
int getChannel(const Object* value) noexcept
{
    if (!isChannelMessage(value))
        return 0;

    switch (value->getTag())
    {
    case tagNoteOn:
    case tagNoteOff:
        return static_cast<const NoteObj*>(value)->getChannel();
    case tagProgram:
        return static_cast<const ProgramObj*>(value)->getChannel();
    case tagCc:
        return static_cast<const CcObj*>(value)->getChannel();
    case tagPitchBend:
        return static_cast<const PitchBendObj*>(value)->getChannel();
    case tagChannelPressure:
        return static_cast<const ChannelPressureObj*>(value)->getChannel();
    case tagPolyPressure:
        return static_cast<const PolyPressureObj*>(value)->getChannel();
    default:
        return 0;
    }
}

// Copies every other field into a new message. The channel goes to the factory as given, with no
// range check here.
const Object* withChannel(const Object* value, int channel, ObjectFactory& f)
{
    // Values without a channel pass through untouched, null included, so callers can apply this to
    // any value.
    if (!isChannelMessage(value) || getChannel(value) == channel)
        return value;

    switch (value->getTag())
    {
    case tagNoteOn:
    case tagNoteOff:
    {
        auto* n = static_cast<const NoteObj*>(value);

        if (value->getTag() == tagNoteOn)
            return f.makeNoteOn(n->getKey(), n->getVelocity(), channel, n->isUncoupled());

        return f.makeNoteOff(n->getKey(), n->getVelocity(), channel, n->isUncoupled());
    }

    case tagProgram:
        return f.makeProgram(static_cast<const ProgramObj*>(value)->getProgram(), channel);

    case tagCc:
    {
        auto* c = static_cast<const CcObj*>(value);
        return f.makeCc(c->getController(), c->getValue(), channel);
    }

    case tagPitchBend:
        return f.makePitchBend(static_cast<const PitchBendObj*>(value)->getValue(), channel);

    case tagChannelPressure:
        return f.makeChannelPressure(static_cast<const ChannelPressureObj*>(value)->getPressure(), channel);

    case tagPolyPressure:
    {
        auto* p = static_cast<const PolyPressureObj*>(value);
        return f.makePolyPressure(p->getKey(), p->getPressure(), channel);
    }

    default:
        return value;
    }
}

// Notes and polyphonic pressure are the messages that name a key; getKey() and withKey() base
// their casts on this test.
bool hasKey(const Object* value) noexcept
{
    return value != nullptr && (value->getTag() == tagNoteOn || value->getTag() == tagNoteOff ||
                                value->getTag() == tagPolyPressure);
}

// The failure value is -1 because 0 is a valid key.
int getKey(const Object* value) noexcept
{
    if (!hasKey(value))
        return -1;

    if (value->getTag() == tagPolyPressure)
        return static_cast<const PolyPressureObj*>(value)->getKey();

    return static_cast<const NoteObj*>(value)->getKey();
}

const Object* withKey(const Object* value, int key, ObjectFactory& f)
{
    if (!hasKey(value) || getKey(value) == key)
        return value;

    if (auto* p = objectCast<PolyPressureObj>(value))
        return f.makePolyPressure(key, p->getPressure(), p->getChannel());

    // hasKey() has passed and polyphonic pressure is already handled, so only the two note tags
    // remain and the cast holds.
    auto* n = static_cast<const NoteObj*>(value);

    if (value->getTag() == tagNoteOn)
        return f.makeNoteOn(key, n->getVelocity(), n->getChannel(), n->isUncoupled());

    return f.makeNoteOff(key, n->getVelocity(), n->getChannel(), n->isUncoupled());
}

// Only note-on and note-off carry this flag; anything else, null included, comes back as it is.
const Object* withUncoupled(const Object* value, bool uncoupled, ObjectFactory& f)
{
    if (value == nullptr || (value->getTag() != tagNoteOn && value->getTag() != tagNoteOff))
        return value;

    auto* n = static_cast<const NoteObj*>(value);

    if (n->isUncoupled() == uncoupled)
        return value;

    if (value->getTag() == tagNoteOn)
        return f.makeNoteOn(n->getKey(), n->getVelocity(), n->getChannel(), uncoupled);

    return f.makeNoteOff(n->getKey(), n->getVelocity(), n->getChannel(), uncoupled);
}

// Accepts a number from 0 to 11 or a note name. Numbers are not reduced by octave, so 12 gives no
// result rather than 0.
std::optional<int> toPitchClass(const Object* value) noexcept
{
    if (isNumber(value))
    {
        const auto n = toInt(value);

        if (inRange(n, 0, 11))
            return static_cast<int>(n);

        return std::nullopt;
    }

    if (auto* s = objectCast<StringObj>(value))
    {
        // Two runs of twelve names, upper case then lower case, each in semitone order from C; the
        // lookup depends on that order. Accidentals are spelled with sharps only, so "Db" is not
        // found.
        static const char* const names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B",
                                            "c", "c#", "d", "d#", "e", "f", "f#", "g", "g#", "a", "a#", "b"};

        for (int i = 0; i < 24; ++i)
        {
            const auto length = std::strlen(names[i]);

            // The length test keeps "C" from matching "C#". The remainder folds the second run
            // onto the first: "c#" sits at index 13 and gives 1.
            if (static_cast<size_t>(s->getLength()) == length &&
                std::memcmp(s->getBytes(), names[i], length) == 0)
                return i % 12;
        }
    }

    return std::nullopt;
}

} // namespace vm
