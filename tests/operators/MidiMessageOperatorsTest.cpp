/*
 * Builds, takes apart and converts MIDI messages by sending values straight into operators and
 * comparing what leaves them as text. A rig makes an operator, a value goes to a numbered inlet,
 * and the rig's outcome lists arrivals as "outlet:value" joined by " | ", followed by each
 * reported error after " ! ". Reading the outcome also empties it, so one rig can serve several
 * steps. Tests that chain operators make them bare, wire them and then install the cables before
 * sending anything. Where identity or equality of objects matters, a capturing receiver takes the
 * place of the text recorder.
 */
#include "FlowRig.h"

#include "operators/midi/MidiTypeIds.h"
#include "support/HeapCounter.h"
#include "values/heap/MidiObjects.h"
#include "values/heap/ObjectFactory.h"

#include <gtest/gtest.h>

namespace
{

namespace kinds = operators::types;

// One value in the text form that the rig parses, where "!" stands for a signal, and the inlet it
// is sent to.
struct Feed
{
    int inlet;
    std::string value;
};

struct PackCase
{
    int type;
    std::vector<Feed> feeds; ///< in order; the outcome is that of the last
    std::string expected;
};

// Each case gets a rig of its own, because a pack operator stores its arguments between triggers
// and a value left by one case would change the message of the next.
void runPack(const std::vector<PackCase>& cases)
{
    for (auto& c : cases)
    {
        // Names the failing case by its type number and its feeds: key 60.9 followed by a trigger
        // adds " 0<60.9 4<!".
        std::string trace = std::to_string(c.type);
        for (auto& feed : c.feeds)
            trace += " " + std::to_string(feed.inlet) + "<" + feed.value;
        SCOPED_TRACE(trace);

        optest::FlowRig rig;
        auto& op = rig.make(c.type);
        for (auto& feed : c.feeds)
            rig.feed(op, feed.inlet, feed.value);
        // Read once, after the last feed, so errors from earlier feeds are included. They stand
        // behind the messages even when the refusal came first, as in "0:noteon 60 64 1 !
        // unexpected type ...".
        EXPECT_EQ(rig.outcome(), c.expected);
    }
}

/** Keeps what arrives, as it arrived, so that tests can compare values and identities. */
class Capture final : public Operator
{
public:
    explicit Capture(testsupport::OperatorEngine& engine) : Operator(9998, 9998, 1, nullptr, engine.common) {}

    bool doReceive(int, const vm::Object* value, dataflow::CallState&) override
    {
        // Only the pointer is stored, which lets a test tell a message that was passed on from an
        // equal one that was newly made.
        values.push_back(value);
        return true;
    }

    // Grows in order of arrival until a test clears it. Check the size before indexing.
    std::vector<const vm::Object*> values;
};

} // namespace

// The last inlet of these operators is the trigger; the ones before it only store arguments, and
// those never set keep their defaults, such as key 60, velocity 64 and channel 1 for a note-on.
// One trigger sends as many messages as the longest array has entries, and shorter arrays start
// again from their first entry.
TEST(PackOperators, ArgumentsBuildOneMessageOrOneRunPerLongestArray)
{
    // With keys [60, 64, 67], velocities [100, 50] and channel 2, the third note is back at
    // velocity 100 and the channel serves all three. Fractions are cut off, so 60.9 gives key 60.
    // In the last case inlet 5 does not exist on the controller operator, and feeding it adds
    // neither a message nor an error.
    runPack({
        {kinds::packNoteOn, {{4, "!"}}, "0:noteon 60 64 1"},
        {kinds::packNoteOn, {{0, "60.9"}, {1, "100"}, {4, "!"}}, "0:noteon 60 100 1"},
        {kinds::packNoteOn,
         {{0, "[60, 64, 67]"}, {1, "[100, 50]"}, {2, "2"}, {4, "!"}},
         "0:noteon 60 100 2 | 0:noteon 64 50 2 | 0:noteon 67 100 2"},
        {kinds::packNoteOff, {{4, "!"}}, "0:noteoff 60 0 1"},
        {kinds::packController,
         {{0, "7"}, {1, "[1, 2]"}, {3, "!"}},
         "0:controller 7 1 1 | 0:controller 7 2 1"},
        {kinds::packProgramChange, {{0, "5"}, {1, "16"}, {2, "!"}}, "0:program 5 16"},
        {kinds::packPitchBend, {{2, "!"}}, "0:pitchbend 8192 1"},
        {kinds::packPitchBend, {{0, "16383"}, {2, "!"}}, "0:pitchbend 16383 1"},
        {kinds::packChannelPressure, {{0, "99"}, {2, "!"}}, "0:channelpressure 99 1"},
        {kinds::packPolyPressure, {{0, "61"}, {1, "30"}, {2, "3"}, {3, "!"}}, "0:polypressure 61 30 3"},
        // Refused values leave the stored argument as it was.
        {kinds::packNoteOn,
         {{0, "128"}, {4, "!"}},
         "0:noteon 60 64 1 ! unexpected type at 'key': expected integer (0-127) or nonempty array[integer "
         "(0-127)]"},
        {kinds::packNoteOn,
         {{2, "0"}, {0, "[]"}, {4, "!"}},
         "0:noteon 60 64 1 ! unexpected type at 'channel': expected integer (1-16) or nonempty array[integer "
         "(1-16)] "
         "! unexpected type at 'key': expected integer (0-127) or nonempty array[integer (0-127)]"},
        {kinds::packController, {{3, "!"}, {5, "!"}}, "0:controller 0 0 1"},
    });
}

TEST(PackOperators, RefusedArgumentsAreReportedWithTheInletName)
{
    optest::FlowRig rig;
    auto& pack = rig.make(kinds::packNoteOn);
    // Channels run from 1 to 16, so 17 is the first value above the range.
    EXPECT_FALSE(rig.feed(pack, 2, "17"));
    EXPECT_FALSE(rig.feed(pack, 0, "[]"));
    // Kept in a variable because reading the outcome empties it, and both searches need the same
    // text.
    const auto outcome = rig.outcome();
    EXPECT_NE(outcome.find("unexpected type at 'channel'"), std::string::npos) << outcome;
    EXPECT_NE(outcome.find("unexpected type at 'key'"), std::string::npos) << outcome;
    // A note-on packer has inlets 0 to 4; a value for one that does not exist is answered with
    // false.
    EXPECT_FALSE(rig.feed(pack, 5, "!"));
}

TEST(PackOperators, NoteDefaultsAreCoupledAndTheUncoupledFlagFollowsItsTruth)
{
    optest::FlowRig rig;
    // Bare operators have no receiver yet. The unpacker is wired between the packer and the
    // recorder because the text of a packed note does not show the uncoupled flag, while the
    // unpacker sends it separately on outlet 3.
    auto& pack = rig.makeBare(kinds::packNoteOn);
    auto& unpack = rig.makeBare(kinds::unpackNoteOn);
    rig.wire(pack, 0, unpack, 0, 1);
    rig.wireToRecorder(unpack, 5);
    rig.install();

    rig.feed(pack, 4, "!");
    EXPECT_EQ(rig.outcome(), "0:60 | 1:64 | 2:1 | 3:false");
    // Two entries make the next trigger send two notes. The number 0 counts as false and the
    // nonempty string as true, so the eight fields below belong to two messages, not to a repeat
    // of the first outcome.
    rig.feed(pack, 3, "[0, 'yes']");
    rig.feed(pack, 4, "!");
    EXPECT_EQ(rig.outcome(), "0:60 | 1:64 | 2:1 | 3:false | 0:60 | 1:64 | 2:1 | 3:true");
}

// These operators have no separate trigger: a value at inlet 0 sends the message at once. A
// refused value therefore sends nothing, and the outcome begins directly with " ! ".
TEST(PackOperators, SysexSongPositionAndRealTimeMessages)
{
    // The sysex cases give data bytes only, and the operator adds f0 and f7 around them. One entry
    // out of range refuses the whole array: [1, 200] does not send the 1. Song position takes a
    // single integer up to 16383, the largest 14-bit number, and no array. Start, stop, continue
    // and clock go out for whatever arrives, even undefined or an empty array.
    runPack({
        {kinds::packSysex, {{0, "[1, 2, 3]"}}, "0:sysex f0 01 02 03 f7"},
        {kinds::packSysex, {{0, "5"}}, "0:sysex f0 05 f7"},
        {kinds::packSysex, {{0, "127.5"}}, "0:sysex f0 7f f7"},
        {kinds::packSysex,
         {{0, "128"}},
         " ! unexpected type at 'data': expected integer (0-127) or nonempty array[integer (0-127)]"},
        {kinds::packSysex,
         {{0, "[1, 200]"}},
         " ! unexpected type at 'data': expected integer (0-127) or nonempty array[integer (0-127)]"},
        {kinds::packSongPosition, {{0, "100"}}, "0:songposition 100"},
        {kinds::packSongPosition, {{0, "16383"}}, "0:songposition 16383"},
        {kinds::packSongPosition,
         {{0, "16384"}},
         " ! unexpected type at 'position': expected integer (0-16383)"},
        {kinds::packSongPosition,
         {{0, "[1]"}},
         " ! unexpected type at 'position': expected integer (0-16383)"},
        {kinds::packStart, {{0, "undefined"}}, "0:start"},
        {kinds::packStop, {{0, "1"}}, "0:stop"},
        {kinds::packContinue, {{0, "!"}}, "0:continue"},
        {kinds::packClock, {{0, "[]"}}, "0:clock"},
    });
}

// Fields leave on outlets 0 upward and the surplus outlet follows the last field, so its number
// depends on the kind: 4 for notes, 3 for controllers, 1 for sysex. Start, stop, continue and
// clock carry no fields, so their own kind leaves as a plain signal on outlet 0.
TEST(UnpackOperators, TheirKindLeavesAsFieldsAndEveryOtherValueThroughSurplus)
{
    optest::FlowRig rig;
    auto& f = rig.engine.factory;
    // Sysex objects are made from the complete message including f0 and f7, and unpacking removes
    // both: five bytes give [1, 2, 3] and two bytes give an empty array.
    const std::uint8_t five[] = {0xf0, 1, 2, 3, 0xf7};
    const std::uint8_t two[] = {0xf0, 0xf7};
    // 0x90 is 144, more than the packer would accept as data, yet the unpacker passes it on as it
    // is.
    const std::uint8_t high[] = {0xf0, 0x90, 0xf7};

    struct UnpackCase
    {
        int type;
        const vm::Object* value;
        std::string expected;
    };
    const std::vector<UnpackCase> cases = {
        {kinds::unpackNoteOn, f.makeNoteOn(61, 100, 2, true), "0:61 | 1:100 | 2:2 | 3:true"},
        {kinds::unpackNoteOn, f.makeNoteOff(61, 0, 2, false), "4:noteoff 61 0 2"},
        {kinds::unpackNoteOff, f.makeNoteOff(62, 5, 16, false), "0:62 | 1:5 | 2:16 | 3:false"},
        {kinds::unpackController, f.makeCc(7, 99, 3), "0:7 | 1:99 | 2:3"},
        {kinds::unpackController, f.makeProgram(7, 3), "3:program 7 3"},
        {kinds::unpackProgramChange, f.makeProgram(12, 4), "0:12 | 1:4"},
        {kinds::unpackPitchBend, f.makePitchBend(8192, 1), "0:8192 | 1:1"},
        {kinds::unpackChannelPressure, f.makeChannelPressure(70, 9), "0:70 | 1:9"},
        {kinds::unpackPolyPressure, f.makePolyPressure(64, 33, 10), "0:64 | 1:33 | 2:10"},
        {kinds::unpackSysex, f.makeSysex(5, five), "0:[1, 2, 3]"},
        {kinds::unpackSysex, f.makeSysex(2, two), "0:[]"},
        {kinds::unpackSysex, f.makeSysex(3, high), "0:[144]"},
        {kinds::unpackSysex, f.makeClock(), "1:clock"},
        {kinds::unpackSongPosition, f.makeSongPosition(300), "0:300"},
        {kinds::unpackSongPosition, f.makeStart(), "1:start"},
        {kinds::unpackSongPosition, f.makeClock(), "1:clock"},
        {kinds::unpackStart, f.makeStart(), "0:signal"},
        {kinds::unpackStop, f.makeStop(), "0:signal"},
        {kinds::unpackStop, f.makeStart(), "1:start"},
        {kinds::unpackContinue, f.makeContinue(), "0:signal"},
        {kinds::unpackClock, f.makeClock(), "0:signal"},
        {kinds::unpackClock, f.makeNoteOn(1, 1, 1, false), "1:noteon 1 1 1"},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.expected);
        auto& op = rig.make(c.type);
        // The objects are handed over directly instead of being parsed from text. The answer is
        // true for the surplus outlet as well, so a message of another kind does not count as
        // refused.
        EXPECT_TRUE(op.receive(0, c.value, rig.state));
        EXPECT_EQ(rig.outcome(), c.expected);
    }
}

TEST(UnpackOperators, ARefusedFieldEndsTheSendsAndTheAnswer)
{
    optest::FlowRig rig;
    auto& unpack = rig.make(kinds::unpackNoteOn);
    // The recorder notes a value before refusing it, which is why the key still shows in the
    // outcome. Velocity, channel and flag would follow on outlets 1 to 3, but the first refusal
    // stops them and becomes the operator's own answer.
    rig.recorder.refusing = {0};
    EXPECT_FALSE(unpack.receive(0, rig.engine.factory.makeNoteOn(60, 100, 1, false), rig.state));
    EXPECT_EQ(rig.outcome(), "0:60");

    // MIDI reaches every cable whatever the receivers answer.
    rig.recorder.refusing = {4};
    EXPECT_TRUE(unpack.receive(0, rig.engine.factory.makeCc(1, 2, 3), rig.state));
    EXPECT_EQ(rig.outcome(), "4:controller 1 2 3");
}

TEST(MidiConversionOperators, EveryKindSurvivesTheRoundTripThroughItsTuple)
{
    optest::FlowRig rig;
    Capture capture(rig.engine);
    auto& f = rig.engine.factory;
    auto& toTuple = rig.makeBare(kinds::midiToTuple);
    auto& toMidi = rig.makeBare(kinds::tupleToMidi);
    // The cable between the two converters carries a tuple and leaves out the last argument; the
    // cables that carry MIDI in these tests pass 1 there.
    rig.wire(toTuple, 0, toMidi, 0);
    rig.wire(toMidi, 0, capture, 0, 1);
    rig.install();

    const std::uint8_t sysex[] = {0xf0, 0x7d, 0x00, 0x7f, 0xf7};
    // The values sit at the ends of their ranges where possible: keys 0 and 127, channels 1 and
    // 16, pitch bends 0 and 16383. Both states of the uncoupled flag occur too, since a tuple
    // could lose it.
    const vm::Object* messages[] = {f.makeNoteOn(60, 100, 1, false),
                                    f.makeNoteOn(0, 1, 16, true),
                                    f.makeNoteOff(127, 0, 3, false),
                                    f.makeNoteOff(5, 64, 2, true),
                                    f.makeProgram(127, 9),
                                    f.makeCc(7, 100, 16),
                                    f.makePitchBend(0, 4),
                                    f.makePitchBend(16383, 5),
                                    f.makeChannelPressure(12, 6),
                                    f.makePolyPressure(64, 127, 7),
                                    f.makeSongPosition(16383),
                                    f.makeSysex(5, sysex),
                                    f.makeStart(),
                                    f.makeStop(),
                                    f.makeContinue(),
                                    f.makeClock()};
    for (const auto* message : messages)
    {
        SCOPED_TRACE(optest::describe(message));
        // Without this the size check would fail from the second message on.
        capture.values.clear();
        EXPECT_TRUE(toTuple.receive(0, message, rig.state));
        ASSERT_EQ(capture.values.size(), 1u);
        // Compared by value, because the message that arrives has been built anew from the tuple.
        EXPECT_TRUE(capture.values[0]->equals(message));
    }
    // The recorder is not wired in this test, so an outcome could only consist of reported errors.
    EXPECT_EQ(rig.outcome(), "");

    // A sysex without data bytes has a tuple with an empty array, which describes no message.
    const std::uint8_t empty[] = {0xf0, 0xf7};
    capture.values.clear();
    // The first converter sends the tuple, and the second refuses it. That refusal travels back
    // along the cable and becomes the answer of the first.
    EXPECT_FALSE(toTuple.receive(0, f.makeSysex(2, empty), rig.state));
    EXPECT_TRUE(capture.values.empty());
    EXPECT_EQ(rig.outcome(), " ! Invalid MIDI message format.");

    // A value that is not MIDI has no tuple.
    EXPECT_FALSE(toTuple.receive(0, f.makeInt(3), rig.state));
    EXPECT_TRUE(capture.values.empty());
}

// Values left out at the end of a tuple take defaults: velocity 64 for a note-on but 0 for a
// note-off, and channel 1. A controller needs both number and value, so ('controller', 7) is a
// format error. The tuple name for a program change is 'programchange', although the message is
// shown as "program".
TEST(MidiConversionOperators, TuplesBecomeMessagesOrRaiseTheConversionMessage)
{
    struct Case
    {
        std::string tuple;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"('noteon', 60)", "0:noteon 60 64 1"},
        {"('noteoff', 60)", "0:noteoff 60 0 1"},
        {"('controller', 7, 100)", "0:controller 7 100 1"},
        {"('programchange', 3)", "0:program 3 1"},
        {"('noteon', 128)", " ! Invalid MIDI key."},
        {"('noteon', 60, 64, 17)", " ! Invalid MIDI channel."},
        {"('noteon', 60, 128)", " ! Invalid MIDI velocity."},
        {"('controller', 128, 1)", " ! Invalid MIDI controller."},
        {"('pitchbend', 16384)", " ! Invalid MIDI value."},
        {"('controller', 7)", " ! Invalid MIDI message format."},
        {"('sysex', [])", " ! Invalid MIDI message format."},
        {"(5, 60)", " ! Invalid MIDI message format."},
        {"('chord', 60)", " ! Unknown MIDI message type."},
        {"[1, 2]", " ! unexpected type at '': expected tuple"},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.tuple);
        optest::FlowRig rig;
        auto& op = rig.make(kinds::tupleToMidi);
        // An expected text that begins with a space holds only an error, so the operator must
        // answer false exactly then: "0:noteon 60 64 1" means true and " ! Invalid MIDI key."
        // means false.
        EXPECT_EQ(rig.feed(op, 0, c.tuple), c.expected[0] != ' ');
        EXPECT_EQ(rig.outcome(), c.expected);
    }
}

TEST(MidiConversionOperators, FieldsTypesSignalsAndCoupling)
{
    optest::FlowRig rig;
    auto& f = rig.engine.factory;
    struct Case
    {
        int type;
        const vm::Object* value;
        std::string expected;
    };
    // A field the message lacks gives undefined and still counts as accepted. The type operator
    // answers 'program' where the tuple says 'programchange', so the two names are not
    // interchangeable.
    const std::vector<Case> cases = {
        {kinds::getKey, f.makeCc(7, 1, 1), "0:undefined"},
        {kinds::getKey, f.makeNoteOff(61, 0, 2, false), "0:61"},
        {kinds::getKey, f.makePolyPressure(62, 1, 2), "0:62"},
        {kinds::getChannel, f.makeClock(), "0:undefined"},
        {kinds::getChannel, f.makePitchBend(1, 12), "0:12"},
        {kinds::getMidiType, f.makeProgram(1, 1), "0:'program'"},
        {kinds::getMidiType, f.makeChannelPressure(1, 1), "0:'channelpressure'"},
        {kinds::getMidiType, f.makeSongPosition(1), "0:'songposition'"},
        {kinds::midiToSignal, f.makeStop(), "0:signal"},
        {kinds::midiToTuple, f.makeProgram(4, 2), "0:('programchange', 4, 2)"},
        {kinds::midiToTuple, f.makeNoteOn(60, 1, 2, true), "0:('noteon', 60, 1, 2, true)"},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.expected);
        auto& op = rig.make(c.type);
        EXPECT_TRUE(op.receive(0, c.value, rig.state));
        EXPECT_EQ(rig.outcome(), c.expected);
    }

    // Both operators send to the same receiver, so the position in the captured list follows the
    // order of the four calls below.
    Capture capture(rig.engine);
    auto& uncouple = rig.makeBare(kinds::uncoupleNote);
    auto& couple = rig.makeBare(kinds::coupleNote);
    rig.wire(uncouple, 0, capture, 0, 1);
    rig.wire(couple, 0, capture, 0, 1);
    rig.install();

    const auto* uncoupled = f.makeNoteOn(60, 100, 1, true);
    const auto* coupled = f.makeNoteOff(60, 0, 1, false);
    const auto* controller = f.makeCc(1, 2, 3);
    uncouple.receive(0, uncoupled, rig.state);
    uncouple.receive(0, controller, rig.state);
    uncouple.receive(0, coupled, rig.state);
    couple.receive(0, uncoupled, rig.state);
    ASSERT_EQ(capture.values.size(), 4u);
    // Nothing has to change for an already uncoupled note or for a controller, so the very same
    // object is passed on.
    EXPECT_EQ(capture.values[0], uncoupled);
    EXPECT_EQ(capture.values[1], controller);
    // Changing the flag takes a new object; the incoming note keeps its own. The casts below rely
    // on entries 2 and 3 being notes, as their inputs were.
    ASSERT_NE(capture.values[2], coupled);
    EXPECT_TRUE(static_cast<const vm::NoteObj*>(capture.values[2])->isUncoupled());
    EXPECT_TRUE(f.makeNoteOff(60, 0, 1, true)->equals(capture.values[2]));
    EXPECT_FALSE(static_cast<const vm::NoteObj*>(capture.values[3])->isUncoupled());
    EXPECT_TRUE(f.makeNoteOn(60, 100, 1, false)->equals(capture.values[3]));
}

TEST(MidiMessageOperators, PackingUnpackingAndConvertingAllocateNothingFromTheHeapAndTakeNoLock)
{
    if (!HeapCounter::isAvailable())
        GTEST_SKIP() << "sanitizer build";

    optest::FlowRig rig;
    auto& pack = rig.makeBare(kinds::packNoteOn);
    auto& toTuple = rig.makeBare(kinds::midiToTuple);
    auto& toMidi = rig.makeBare(kinds::tupleToMidi);
    auto& unpack = rig.makeBare(kinds::unpackNoteOn);
    auto& sysex = rig.makeBare(kinds::packSysex);
    auto& sysexData = rig.makeBare(kinds::unpackSysex);
    rig.wire(pack, 0, toTuple, 0, 1);
    rig.wire(toTuple, 0, toMidi, 0);
    rig.wire(toMidi, 0, unpack, 0, 1);
    rig.wire(sysex, 0, sysexData, 0, 1);
    rig.wireToRecorder(unpack, 5);
    rig.install();
    // The values are parsed before counting begins, so that only the operators' own work is
    // measured.
    const auto* keys = rig.value("[60, 64, 67]");
    const auto* bytes = rig.value("[1, 2, 3, 4]");
    const auto* signal = rig.value("!");
    // Stored once by the packer, so each trigger in the loop sends three notes down the whole
    // chain.
    pack.receive(0, keys, rig.state);
    // Three notes of four fields make 12 arrivals a round and 1,200 in all. Without this room the
    // recorder's own vector would grow during the loop and be counted.
    rig.recorder.arrivals.reserve(4096);

    // Created after the wiring and the first stored argument, which are not part of the
    // measurement.
    HeapCounter heap;
    for (int round = 0; round < 100; ++round)
    {
        pack.receive(4, signal, rig.state);
        sysex.receive(0, bytes, rig.state);
    }
    EXPECT_EQ(heap.allocations(), 0);
    EXPECT_EQ(heap.locks(), 0);
}
