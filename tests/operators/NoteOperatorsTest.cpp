/*
 * Runs note operators through scripted steps and compares what they send with a line of text. A
 * table row holds the operator's kind, its steps and the output expected at the end; a step feeds
 * a value to an inlet or uses a marker such as expect, ticks, activate or setAttr. An expect step
 * checks and uses up the output so far, so later text lists only what came afterwards. Outputs
 * read as outlet, colon, value, and errors follow an exclamation mark. The capacity tests drive a
 * FlowRig directly, because they need loops.
 */
#include "TableRun.h"

#include "operators/notes/NoteOperators.h"

#include <gtest/gtest.h>

using optest::activate;
using optest::expect;
using optest::setAttr;
using optest::ticks;

// Inlets 0 to 4 take key, velocity, channel, duration and trigger. The default duration is 960
// ticks, as 959 ticks bring nothing and one more ends the chord. A duration of 0 sends no note at
// all. A shorter duration list repeats: [480, 0] over three keys gives 480, 0 and 480, so key 64
// is left out.
TEST(NoteOperators, PackNoteSendsEachElementsNoteAndEndsItAfterItsDuration)
{
    optest::runTable({
        {35,
         {{0, "[60, 64, 67]"},
          {1, "100"},
          {4, "!"},
          {expect, "0:noteon 60 100 1 | 0:noteon 64 100 1 | 0:noteon 67 100 1"},
          {ticks, "959"},
          {expect, ""},
          {ticks, "1"}},
         "0:noteoff 60 0 1 | 0:noteoff 64 0 1 | 0:noteoff 67 0 1"},
        {35, {{3, "0"}, {4, "!"}, {ticks, "3"}}, ""},
        {35, {{3, "1"}, {4, "!"}, {expect, "0:noteon 60 64 1"}, {ticks, "1"}}, "0:noteoff 60 0 1"},
        {35,
         {{0, "[60, 64, 67]"},
          {3, "[480, 0]"},
          {2, "16"},
          {4, "!"},
          {expect, "0:noteon 60 64 16 | 0:noteon 67 64 16"},
          {ticks, "480"}},
         "0:noteoff 60 0 16 | 0:noteoff 67 0 16"},
        // A new run ends every pending note at its first tick.
        {35, {{4, "!"}, {activate, ""}, {ticks, "1"}}, "0:noteon 60 64 1 | 0:noteoff 60 0 1"},
        {35, {{optest::argument, "duration="}, {4, "!"}}, " ! missing argument"},
    });
}

TEST(NoteOperators, PackNoteWithEveryPendingPlaceTakenEndsTheOldestNoteAtOnce)
{
    optest::FlowRig rig;
    auto& op = rig.make(35);
    // Long enough that no note runs out during the test, which leaves the full store as the only
    // reason for a note to end.
    rig.feed(op, 3, "100000");
    for (int key = 0; key < 128; ++key)
    {
        rig.feed(op, 0, std::to_string(key));
        rig.feed(op, 4, "!");
    }
    // Discards the 128 note-ons so that the next outcome shows only what the extra note causes.
    rig.outcome();
    rig.feed(op, 0, "127");
    rig.feed(op, 4, "!");
    // Key 0 was started first and gives up its place before the new note sounds. Key 127 is now
    // pending twice, so equal keys take separate places and the count stays at 128.
    EXPECT_EQ(rig.outcome(), "0:noteoff 0 0 1 | 0:noteon 127 64 1");
    EXPECT_EQ(dynamic_cast<operators::MakeNoteOperator&>(op).getNumPending(), 128);
}

// Only one note sounds at a time, and its note-off goes out before the next note-on. Notes passed
// over are still remembered: with priority 2, ending 62 brings back 64, the latest one still held,
// although 60 is held too. Priority can be given by name or number, and 9 is rejected. Controllers
// pass through, while a note-off for a key that isn't held is dropped.
TEST(NoteOperators, NotePriorityKeepsOneNoteChosenLowHighOrLast)
{
    optest::runTable({
        {97,
         {{11, "on 60 1"},
          {11, "on 64 1"},
          {expect, "0:noteon 60 100 1"},
          {11, "off 60 1"},
          {expect, "0:noteoff 60 0 1 | 0:noteon 64 100 1"},
          {11, "off 64 1"}},
         "0:noteoff 64 0 1"},
        {97,
         {{0, "'High'"}, {11, "on 60 1"}, {11, "on 64 1"}},
         "0:noteon 60 100 1 | 0:noteoff 60 0 1 | 0:noteon 64 100 1"},
        {97,
         {{setAttr, "priority=2"}, {11, "on 60 1"}, {11, "on 64 1"}, {11, "on 62 1"}, {11, "off 62 1"}},
         "0:noteon 60 100 1 | 0:noteoff 60 0 1 | 0:noteon 64 100 1 | 0:noteoff 64 0 1 | 0:noteon 62 100 1 | "
         "0:noteoff 62 0 1 | 0:noteon 64 100 1"},
        // The successor sounds again on its own channel with its own velocity.
        {97,
         {{0, "2"}, {11, "on 60 16 90"}, {11, "on 64 1"}, {11, "off 64 1"}},
         "0:noteon 60 90 16 | 0:noteoff 60 0 16 | 0:noteon 64 100 1 | 0:noteoff 64 0 1 | 0:noteon 60 90 16"},
        {97, {{11, "cc 7 10 1"}, {11, "off 61 1"}}, "0:controller 7 10 1"},
        {97, {{0, "9"}}, " ! error at 'priority': given value doesn't match the enumeration values"},
    });
}

// Note-ons pass at once; note-offs wait while inlet 1 is true and keep their own release velocity
// and channel, here 30 and 16. A new run forgets the waiting ones, so the last row sends nothing.
TEST(NoteOperators, SustainHoldsNoteOffsUntilItEnds)
{
    optest::runTable({
        {61,
         {{1, "true"}, {0, "on 60 16"}, {0, "off 60 16 30"}, {expect, "0:noteon 60 100 16"}, {1, "false"}},
         "0:noteoff 60 30 16"},
        {61, {{0, "onu 60 1"}, {0, "offu 60 1"}}, "0:noteon 60 100 1 | 0:noteoff 60 0 1"},
        {61, {{1, "1"}, {0, "off 60 1"}, {activate, ""}, {1, "0"}}, ""},
    });
}

// The store holds 128 note-offs. One more is sent on immediately rather than dropped or swapped
// for an older one.
TEST(NoteOperators, SustainSendsTheHundredAndTwentyNinthNoteOffAtOnce)
{
    optest::FlowRig rig;
    auto& op = rig.make(61);
    rig.feed(op, 1, "true");
    for (int n = 0; n < 128; ++n)
        rig.feed(op, 0, "off " + std::to_string(n) + " 1");
    EXPECT_EQ(rig.outcome(), "");
    // Channel 2 tells this note-off from the one for key 5 on channel 1 that is already waiting.
    rig.feed(op, 0, "off 5 2");
    EXPECT_EQ(rig.outcome(), "0:noteoff 5 0 2");
    rig.feed(op, 1, "false");
    EXPECT_EQ(std::count(rig.recorder.arrivals.begin(), rig.recorder.arrivals.end(), "0:noteoff 127 0 1"), 1);
    // Exactly the 128 stored note-offs arrive; the one that went straight through was used up by
    // the earlier outcome.
    EXPECT_EQ(rig.recorder.arrivals.size(), 128u);
}

// Kind 102 passes only the first note-on and the last note-off of a key, counted per channel. Kind
// 149 reports the number of held notes, repeats included, on inlet 2 and clears it silently on
// inlet 1. Kind 89 sends one note-off per unfinished note-on, so a doubled key gets two, and a
// second flush finds nothing left.
TEST(NoteOperators, HeldNoteCountersDistinguishCountAndFlush)
{
    optest::runTable({
        {102,
         {{0, "on 60 1"}, {0, "on 60 1"}, {0, "off 60 1"}, {0, "off 60 1"}, {0, "on 60 2"}},
         "0:noteon 60 100 1 | 0:noteoff 60 0 1 | 0:noteon 60 100 2"},
        {149, {{0, "on 60 1"}, {0, "on 64 1"}, {0, "off 60 1"}, {2, "!"}, {1, "!"}, {2, "!"}}, "0:1 | 0:0"},
        {149, {{0, "on 60 1"}, {0, "on 60 1"}, {0, "on 61 16"}, {2, "!"}}, "0:3"},
        {89,
         {{0, "on 60 1"},
          {0, "on 60 1"},
          {0, "on 62 2"},
          {expect, "0:noteon 60 100 1 | 0:noteon 60 100 1 | 0:noteon 62 100 2"},
          {1, "!"},
          {expect, "0:noteoff 60 0 1 | 0:noteoff 60 0 1 | 0:noteoff 62 0 2"},
          {1, "!"}},
         ""},
        // Flush remembers across runs: those notes still sound downstream.
        {89, {{0, "on 60 1"}, {activate, ""}, {1, "!"}}, "0:noteon 60 100 1 | 0:noteoff 60 0 1"},
    });
}

// The id leaves outlet 0 before the message leaves outlet 1. Ending 62 frees id 1, which 65 then
// takes although 2 is still in use. Messages without a key get undefined. In the second row the
// final off doesn't end the note begun with onu, so nothing follows.
TEST(NoteOperators, GiveNoteIdNumbersNotesWithTheLowestFreeId)
{
    optest::runTable({
        {309,
         {{0, "on 60 1"},
          {0, "on 62 1"},
          {0, "on 64 1"},
          {expect, "0:0 | 1:noteon 60 100 1 | 0:1 | 1:noteon 62 100 1 | 0:2 | 1:noteon 64 100 1"},
          {0, "off 62 1"},
          {expect, "0:1 | 1:noteoff 62 0 1"},
          {0, "on 65 1"},
          {expect, "0:1 | 1:noteon 65 100 1"},
          {0, "pp 64 50 1"},
          {expect, "0:2 | 1:polypressure 64 50 1"},
          {0, "cc 7 10 1"}},
         "0:undefined | 1:controller 7 10 1"},
        {309, {{0, "off 60 1"}, {0, "onu 60 1"}, {0, "off 60 1"}}, "0:0 | 1:noteon 60 100 1"},
    });
}

TEST(NoteOperators, GiveNoteIdRefusesTheHundredAndTwentyNinthNote)
{
    optest::FlowRig rig;
    auto& op = rig.make(309);
    for (int n = 0; n < 128; ++n)
        EXPECT_TRUE(rig.feed(op, 0, "on " + std::to_string(n) + " 1"));
    rig.outcome();
    // Key 5 on channel 2 is a different note from key 5 on channel 1, so it needs a 129th id. The
    // feed fails and no note is sent.
    EXPECT_FALSE(rig.feed(op, 0, "on 5 2"));
    EXPECT_EQ(rig.outcome(), " ! number of simultaneous notes exceed internal buffer sizes");
}

// Each note-on remembers where it was sent, so later pressure and note-offs follow it even after
// inlet 0 changes from [2, 3] to 5. The first note-off clears that memory, and a second sends
// nothing. With matchNotes=0 the note-off goes to the current target instead. Messages with a
// channel but no key are still fanned out by kind 227, while a plain signal passes once.
TEST(NoteOperators, SetChannelAndSetKeyFanNotesOutAndEndThemWhereTheyWent)
{
    optest::runTable({
        {227,
         {{0, "[2, 3]"},
          {1, "on 60 1"},
          {expect, "0:noteon 60 100 2 | 0:noteon 60 100 3"},
          {0, "5"},
          {1, "pp 60 40 1"},
          {expect, "0:polypressure 60 40 2 | 0:polypressure 60 40 3"},
          {1, "off 60 1"},
          {expect, "0:noteoff 60 0 2 | 0:noteoff 60 0 3"},
          {1, "off 60 1"}},
         ""},
        {227,
         {{setAttr, "matchNotes=0"}, {0, "[2, 3]"}, {1, "on 60 1"}, {0, "5"}, {1, "off 60 1"}},
         "0:noteon 60 100 2 | 0:noteon 60 100 3 | 0:noteoff 60 0 5"},
        {227,
         {{0, "[2, 3]"}, {1, "cc 7 10 1"}, {1, "!"}},
         "0:controller 7 10 2 | 0:controller 7 10 3 | 0:signal"},
        {236,
         {{0, "62"}, {1, "on 60 1"}, {0, "64"}, {1, "off 60 1"}, {1, "cc 7 10 1"}},
         "0:noteon 62 100 1 | 0:noteoff 62 0 1 | 0:controller 7 10 1"},
        {236,
         {{setAttr, "matchNotes=0"}, {0, "62"}, {1, "on 60 1"}, {0, "64"}, {1, "off 60 1"}},
         "0:noteon 62 100 1 | 0:noteoff 64 0 1"},
        {236, {{optest::argument, "key="}, {1, "on 60 1"}}, " ! missing argument"},
    });
}
