/*
 * Converts between MIDI values and tuples such as (noteon, 60, 100, 2, false) and checks both
 * directions, first apart and then as a round trip. tupleToMidi returns a value with error 0, or
 * no value with a code from 1 to 7, while midiToTuple returns null for anything that is not MIDI.
 * The later tests cover helpers that read or replace a channel, key or uncoupled flag, that
 * produce the raw bytes of channel messages, and that derive a pitch class. Values are immutable
 * in these helpers: a change yields a new object, and no change returns the same pointer.
 */
#include "ValueHeapFixture.h"

#include "values/heap/MidiConversion.h"
#include "values/heap/MidiObjects.h"

#include <vector>

using namespace vm;

namespace
{
class MidiConversion : public ValueHeapFixture
{
protected:
    const BoolObj* yes() { return factory.makeBool(true); }

    /** The array of byte values a sysex tuple carries. */
    ArrayObj* bytes(std::initializer_list<std::int64_t> values)
    {
        // The array gets its full length up front and is then filled by index, so the counter must
        // advance once per value.
        auto* a = factory.makeArray((int)values.size());
        int i = 0;
        for (auto v : values)
            a->set(i++, num(v));
        return a;
    }
};
} // namespace

TEST_F(MidiConversion, EveryErrorCodeHasItsText)
{
    // The position in this list is the error code, so the order matters; code 0 stands for success
    // and has an empty text.
    const char* texts[] = {"",
                           "Unknown MIDI message type.",
                           "Invalid MIDI message format.",
                           "Invalid MIDI channel.",
                           "Invalid MIDI key.",
                           "Invalid MIDI velocity.",
                           "Invalid MIDI value.",
                           "Invalid MIDI controller."};

    for (int code = 0; code <= 7; ++code)
        EXPECT_STREQ(midiConversionErrorText(code), texts[code]);
}

TEST_F(MidiConversion, BadTuplesGiveTheirErrorCodeAndNoValue)
{
    // When several fields are bad, the first one checked decides: key 128, velocity 128 and
    // channel 17 give 4 for the key, and controller 130 with value 200 and channel 0 gives 7 for
    // the controller. Wrong types, missing or surplus elements, and input that is not a tuple give
    // 2. A first element that is a string but not a known name gives 1, and names are case
    // sensitive, so "NoteOn" is unknown. Limits are tested one step outside: channels 0 and 17,
    // data value 128, and 16384 for 14-bit values.
    struct Case
    {
        const Object* tuple;
        int code;
    } cases[] = {
        {tuple({str("noteon"), num(60), num(100), num(17)}), 3},
        {tuple({str("noteon"), num(60), num(100), num(0)}), 3},
        {tuple({str("noteon"), num(128)}), 4},
        {tuple({str("noteon"), num(-1)}), 4},
        {tuple({str("noteon"), num(60), num(128)}), 5},
        {tuple({str("noteoff"), num(60), flt(-0.5 - 1)}), 5},
        {tuple({str("noteon"), num(128), num(128), num(17)}), 4},
        {tuple({str("noteon"), str("x")}), 2},
        {tuple({str("noteon")}), 2},
        {tuple({str("noteon"), num(1), num(1), num(1), num(0), num(0)}), 2},
        {tuple({str("noteon"), num(60), num(100), factory.makeBool(true)}), 2},
        {tuple({str("programchange"), num(128)}), 6},
        {tuple({str("programchange"), num(1), num(17)}), 3},
        {tuple({str("programchange")}), 2},
        {tuple({str("controller"), num(7), num(200)}), 6},
        {tuple({str("controller"), num(130), num(1)}), 7},
        {tuple({str("controller"), num(130), num(200), num(0)}), 7},
        {tuple({str("controller"), num(7)}), 2},
        {tuple({str("pitchbend"), num(16384)}), 6},
        {tuple({str("pitchbend"), num(0), num(0)}), 3},
        {tuple({str("channelpressure"), num(128)}), 6},
        {tuple({str("polypressure"), num(128), num(1)}), 4},
        {tuple({str("polypressure"), num(1), num(128)}), 6},
        {tuple({str("polypressure"), num(1)}), 2},
        {tuple({str("start"), num(1)}), 2},
        {tuple({str("songposition"), num(16384)}), 6},
        {tuple({str("songposition")}), 2},
        {tuple({str("sysex"), factory.makeArray(0)}), 2},
        {tuple({str("sysex"), bytes({65, 128})}), 6},
        {tuple({str("sysex"), array({str("a")})}), 2},
        {tuple({str("sysex"), num(65)}), 2},
        {tuple({str("sysex")}), 2},
        {tuple({str("bogus")}), 1},
        {tuple({str("NoteOn"), num(60)}), 1},
        {tuple({str("program"), num(1)}), 1},
        {tuple({num(1), num(60)}), 2},
        {factory.makeTuple(0), 2},
        {array({str("noteon"), str("60")}), 2},
        {str("noteon"), 2},
        {nullptr, 2},
    };

    for (auto& c : cases)
    {
        auto result = tupleToMidi(c.tuple, factory);
        EXPECT_EQ(result.error, c.code) << text(c.tuple);
        // An error must come without a value, so callers can never pick up a half-built message.
        EXPECT_EQ(result.value, nullptr) << text(c.tuple);
    }
}

TEST_F(MidiConversion, MissingNoteFieldsTakeTheirDefaults)
{
    // Without further elements a note-on gets velocity 64, channel 1 and is not uncoupled; a
    // note-off differs in its velocity, which is 0.
    auto on = tupleToMidi(tuple({str("noteon"), num(60)}), factory);
    ASSERT_EQ(on.error, 0);
    EXPECT_TRUE(on.value->equals(factory.makeNoteOn(60, 64, 1, false)));

    auto off = tupleToMidi(tuple({str("noteoff"), num(60)}), factory);
    ASSERT_EQ(off.error, 0);
    EXPECT_TRUE(off.value->equals(factory.makeNoteOff(60, 0, 1, false)));

    // The key 60.9 loses its fraction and becomes 60. The fifth element need not be a boolean:
    // this string makes the note uncoupled.
    auto uncoupled = tupleToMidi(tuple({str("noteon"), flt(60.9), num(100), num(3), str("any")}), factory);
    ASSERT_EQ(uncoupled.error, 0);
    EXPECT_TRUE(uncoupled.value->equals(factory.makeNoteOn(60, 100, 3, true)));
}

// Controller and value have the same range, so swapping them would raise no error; the distinct
// numbers 7 and 100 expose a mix-up. The channel is left out and becomes 1.
TEST_F(MidiConversion, AControllerTupleNamesTheControllerFirst)
{
    auto result = tupleToMidi(tuple({str("controller"), num(7), num(100)}), factory);
    ASSERT_EQ(result.error, 0);

    auto* cc = objectCast<CcObj>(result.value);
    ASSERT_NE(cc, nullptr);
    EXPECT_EQ(cc->getController(), 7);
    EXPECT_EQ(cc->getValue(), 100);
    EXPECT_EQ(cc->getChannel(), 1);
}

TEST_F(MidiConversion, ASysexTupleBecomesTheFramedMessage)
{
    auto result = tupleToMidi(tuple({str("sysex"), bytes({65, 16})}), factory);
    ASSERT_EQ(result.error, 0);

    auto* sysex = objectCast<SysexObj>(result.value);
    ASSERT_NE(sysex, nullptr);
    // Two data bytes become four, because the conversion adds the start byte 0xF0 and the end byte
    // 0xF7 around 65 (0x41) and 16 (0x10).
    ASSERT_EQ(sysex->getLength(), 4);
    // Copied into ints so that a mismatch is printed as numbers rather than characters.
    EXPECT_EQ(std::vector<int>(sysex->getBytes(), sysex->getBytes() + 4),
              (std::vector<int>{0xF0, 0x41, 0x10, 0xF7}));
}

TEST_F(MidiConversion, MidiValuesBecomeTuplesNamedForTheirKind)
{
    // The framed form, as the factory takes it; the tuple lists just the inner bytes, 65 and 16.
    const std::uint8_t message[] = {0xF0, 0x41, 0x10, 0xF7};

    struct Case
    {
        const Object* midi;
        const char* tupleText;
    } cases[] = {
        {factory.makeNoteOn(60, 100, 2, false), "(noteon, 60, 100, 2, false)"},
        {factory.makeNoteOff(61, 5, 16, true), "(noteoff, 61, 5, 16, true)"},
        {factory.makeProgram(9, 2), "(programchange, 9, 2)"},
        {factory.makeCc(7, 100, 1), "(controller, 7, 100, 1)"},
        {factory.makePitchBend(16383, 4), "(pitchbend, 16383, 4)"},
        {factory.makeChannelPressure(3, 5), "(channelpressure, 3, 5)"},
        {factory.makePolyPressure(60, 70, 6), "(polypressure, 60, 70, 6)"},
        {factory.makeStart(), "(start)"},
        {factory.makeStop(), "(stop)"},
        {factory.makeContinue(), "(continue)"},
        {factory.makeClock(), "(clock)"},
        {factory.makeSongPosition(1234), "(songposition, 1234)"},
        {factory.makeSysex(4, message), "(sysex, [65, 16])"},
    };

    // Tuples are compared by their text, which covers name, field order and values at once.
    // Optional fields are written out even when they hold their defaults, such as channel 1 or
    // false.
    for (auto& c : cases)
    {
        auto* t = midiToTuple(c.midi, factory);
        ASSERT_NE(t, nullptr) << c.tupleText;
        EXPECT_EQ(t->getTag(), tagTuple);
        EXPECT_EQ(text(t), c.tupleText);
    }
}

TEST_F(MidiConversion, ValuesThatAreNotMidiGiveNoTuple)
{
    EXPECT_EQ(midiToTuple(num(1), factory), nullptr);
    // A tuple that describes a note is still not a MIDI value, so it is not passed through.
    EXPECT_EQ(midiToTuple(tuple({str("noteon"), num(60)}), factory), nullptr);
    EXPECT_EQ(midiToTuple(nullptr, factory), nullptr);
}

// Uses the ends of the ranges, such as keys 0 and 127, channels 1 and 16 and pitch bend 0 and
// 16383, where an off-by-one in either direction would show.
TEST_F(MidiConversion, EveryValidMessageSurvivesARoundTrip)
{
    const std::uint8_t message[] = {0xF0, 0x7E, 0x00, 0x09, 0x01, 0xF7};
    // One data byte is the least that can make the trip, because a sysex tuple with an empty array
    // is refused with code 2.
    const std::uint8_t shortest[] = {0xF0, 0x00, 0xF7};

    const Object* messages[] = {
        factory.makeNoteOn(0, 0, 1, false),
        factory.makeNoteOn(127, 127, 16, true),
        factory.makeNoteOff(60, 0, 3, false),
        factory.makeNoteOff(60, 64, 3, true),
        factory.makeProgram(127, 16),
        factory.makeCc(0, 0, 1),
        factory.makeCc(127, 127, 16),
        factory.makePitchBend(0, 1),
        factory.makePitchBend(16383, 16),
        factory.makeChannelPressure(127, 9),
        factory.makePolyPressure(10, 20, 11),
        factory.makeStart(),
        factory.makeStop(),
        factory.makeContinue(),
        factory.makeClock(),
        factory.makeSongPosition(16383),
        factory.makeSysex(6, message),
        factory.makeSysex(3, shortest),
    };

    for (auto* m : messages)
    {
        auto* t = midiToTuple(m, factory);
        auto back = tupleToMidi(t, factory);
        ASSERT_EQ(back.error, 0) << text(t);
        EXPECT_TRUE(back.value->equals(m)) << text(t);
        // The result is equal to the original but a separate object, so the conversion really
        // rebuilt it.
        EXPECT_NE(back.value, m);
    }
}

TEST_F(MidiConversion, ChannelOperationsCopyOnlyWhenTheChannelChanges)
{
    auto* note = factory.makeNoteOn(60, 100, 1, false);

    EXPECT_TRUE(isChannelMessage(note));
    EXPECT_FALSE(isChannelMessage(factory.makeClock()));
    EXPECT_EQ(getChannel(factory.makePitchBend(1, 7)), 7);
    // Channels run from 1 to 16, which leaves 0 free to mean that the message has none.
    EXPECT_EQ(getChannel(factory.makeSongPosition(1)), 0);

    // Asking for the channel the note already has must return the same pointer, with no copy made.
    EXPECT_EQ(withChannel(note, 1, factory), note);
    auto* moved = withChannel(note, 5, factory);
    EXPECT_TRUE(moved->equals(factory.makeNoteOn(60, 100, 5, false)));
    // The original still has channel 1, since other holders may share it.
    EXPECT_TRUE(note->equals(factory.makeNoteOn(60, 100, 1, false)));

    EXPECT_TRUE(withChannel(factory.makeCc(7, 1, 1), 2, factory)->equals(factory.makeCc(7, 1, 2)));
    EXPECT_TRUE(withChannel(factory.makeProgram(4, 1), 2, factory)->equals(factory.makeProgram(4, 2)));
    EXPECT_TRUE(withChannel(factory.makePolyPressure(4, 5, 1), 2, factory)
                    ->equals(factory.makePolyPressure(4, 5, 2)));
    EXPECT_TRUE(withChannel(factory.makeChannelPressure(5, 1), 2, factory)
                    ->equals(factory.makeChannelPressure(5, 2)));

    auto* clock = factory.makeClock();
    // Messages without a channel, and values that are not MIDI, come back untouched instead of
    // raising an error.
    EXPECT_EQ(withChannel(clock, 3, factory), clock);
    auto* number = num(3);
    EXPECT_EQ(withChannel(number, 3, factory), number);
}

// The status byte is the message kind plus the channel less one: note-off 0x80 on channel 16 gives
// 0x8f. Pitch bend is sent as the low seven bits, then the high seven: 8192 is 64 * 128, so it
// becomes 0x00 and 0x40. A note key is masked rather than clamped, which turns -1 into 0x7f.
// Clock, song position and sysex are MIDI but have no channel, so they give length 0, just like a
// number or null.
TEST_F(MidiConversion, ChannelMessagesGiveTheirBytesAndOtherValuesNone)
{
    struct Case
    {
        const Object* value;
        std::vector<int> expected;
    };
    const std::uint8_t sysexBytes[] = {0xf0, 0x01, 0xf7};
    const Case cases[] = {
        {factory.makeNoteOn(60, 100, 1, false), {0x90, 60, 100}},
        {factory.makeNoteOff(61, 0, 16, false), {0x8f, 61, 0}},
        {factory.makeProgram(5, 3), {0xc2, 5}},
        {factory.makeCc(7, 127, 2), {0xb1, 7, 127}},
        {factory.makePitchBend(8192, 1), {0xe0, 0x00, 0x40}},
        {factory.makePitchBend(20000, 1), {0xe0, 0x7f, 0x7f}}, // clamped to 16383
        {factory.makeChannelPressure(9, 10), {0xd9, 9}},
        {factory.makePolyPressure(64, 1, 4), {0xa3, 64, 1}},
        {factory.makeNoteOn(60, 100, 0, false), {0x90, 60, 100}},   // channel clamped to 1
        {factory.makeNoteOn(60, 100, 99, false), {0x9f, 60, 100}},  // and to 16
        {factory.makeNoteOn(-1, 100, 1, false), {0x90, 0x7f, 100}}, // the low 7 bits
        {factory.makeClock(), {}},
        {factory.makeSongPosition(3), {}},
        {factory.makeSysex(3, sysexBytes), {}},
        {num(3), {}},
        {nullptr, {}},
    };

    for (const auto& c : cases)
    {
        // None of the expected bytes is 0xee, so a byte that was counted but not written fails the
        // comparison.
        std::uint8_t bytes[3] = {0xee, 0xee, 0xee};
        const int length = channelMessageBytes(c.value, bytes);
        // Stops the test on a wrong length, because the loop below indexes the expected bytes up
        // to it.
        ASSERT_EQ(length, (int)c.expected.size());
        for (int i = 0; i < length; ++i)
            EXPECT_EQ(bytes[i], c.expected[(std::size_t)i]) << "byte " << i;
    }
}

TEST_F(MidiConversion, KeyAndUncoupledOperationsApplyOnlyToTheirKinds)
{
    auto* note = factory.makeNoteOff(60, 0, 2, false);
    auto* poly = factory.makePolyPressure(61, 9, 2);
    auto* cc = factory.makeCc(1, 2, 3);

    EXPECT_TRUE(hasKey(note));
    EXPECT_TRUE(hasKey(poly));
    EXPECT_FALSE(hasKey(cc));
    EXPECT_EQ(getKey(poly), 61);
    // Key 0 is a valid note, so the absence of a key is reported as -1.
    EXPECT_EQ(getKey(cc), -1);

    EXPECT_EQ(withKey(note, 60, factory), note);
    EXPECT_TRUE(withKey(note, 62, factory)->equals(factory.makeNoteOff(62, 0, 2, false)));
    EXPECT_TRUE(withKey(poly, 1, factory)->equals(factory.makePolyPressure(1, 9, 2)));
    // A control change has no key, so the request is ignored and the same object comes back.
    EXPECT_EQ(withKey(cc, 5, factory), cc);

    EXPECT_EQ(withUncoupled(note, false, factory), note);
    EXPECT_TRUE(withUncoupled(note, true, factory)->equals(factory.makeNoteOff(60, 0, 2, true)));
    // Polyphonic pressure has a key but no uncoupled flag, so it passes through unchanged here
    // although withKey does alter it.
    EXPECT_EQ(withUncoupled(poly, true, factory), poly);
}

// Note names count from C = 0 to B = 11 in either case, with sharps but no flats and no octave
// number. Numbers must fall in the same range once their fraction is dropped: 11.5 gives 11, while
// 12 and -1 give nothing. A boolean is not taken as a number.
TEST_F(MidiConversion, PitchClassesComeFromSmallNumbersAndSharpNoteNames)
{
    EXPECT_EQ(toPitchClass(str("c#")), 1);
    EXPECT_EQ(toPitchClass(str("C")), 0);
    EXPECT_EQ(toPitchClass(str("B")), 11);
    EXPECT_EQ(toPitchClass(str("a#")), 10);
    EXPECT_EQ(toPitchClass(str("Db")), std::nullopt);
    EXPECT_EQ(toPitchClass(str("C4")), std::nullopt);
    EXPECT_EQ(toPitchClass(str("")), std::nullopt);
    EXPECT_EQ(toPitchClass(flt(11.5)), 11);
    EXPECT_EQ(toPitchClass(num(0)), 0);
    EXPECT_EQ(toPitchClass(num(12)), std::nullopt);
    EXPECT_EQ(toPitchClass(num(-1)), std::nullopt);
    EXPECT_EQ(toPitchClass(factory.makeBool(true)), std::nullopt);
}
