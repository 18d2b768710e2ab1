/*
 * Checks the notes that the mono, poly and grid step sequencers send, and how notes and values
 * sent to their inlets end up in the pattern. Playback tests fill a pattern's rows, take a probe
 * on the note outlet, run a range of ticks and compare what arrived at which tick. Previews take
 * another path: they are posted to the rig's queue as inner events and handled on the next tick,
 * even with the transport standing. The recording tests need no ticks, since an inlet writes as
 * soon as it receives.
 */
#include "SequencerRig.h"

#include "values/attributes/AttrEnum.h"
#include "values/attributes/CnPodAttrBase.h"
#include "values/attributes/PodAttrBase.h"
#include "values/grids/GridAttr.h"
#include "values/grids/RowAttr.h"

#include <gtest/gtest.h>

using seqtest::SequencerRig;

namespace
{

/** A pattern that starts at tick 0 under "Auto" and plays every step. */
template <class Kind>
Pattern& autoPlaying(SequencerRig<Kind>& rig)
{
    auto& pattern = rig.pattern();
    // Entry 21 starts the pattern at once instead of at a later grid point, which lets the tests
    // count their expected ticks from 0.
    pattern.quantize()->setValue(21);
    rig.op->conduct().setValue(StepSequencerOperator::autoConduct);
    return pattern;
}

MonoStepSequencerPattern& mono(Pattern& p)
{
    // Casting to a reference throws std::bad_cast for a pattern of another kind, so a wrong rig
    // fails here and not through a null pointer later.
    return dynamic_cast<MonoStepSequencerPattern&>(p);
}

/** (tick, value) of every arrival, for timing checks. */
std::vector<std::pair<std::int64_t, std::string>> timeline(const seqtest::Probe& probe)
{
    // The order of arrival is kept, so comparing two timelines also checks the sequence of
    // messages that share a tick.
    std::vector<std::pair<std::int64_t, std::string>> result;
    for (const auto& a : probe.received)
        result.emplace_back(a.tick, a.value);
    return result;
}

} // namespace

TEST(NoteOutput, MonoNotesLastTheGateShareOfTheStepOnTheirChannel)
{
    SequencerRig<MonoStepSequencerOperator> rig;
    auto& pattern = mono(autoPlaying(rig));
    for (int step = 0; step < 16; ++step)
    {
        pattern.triggerRow()->setValue(step, 1);
        pattern.pitchRow()->setValue(step, 60);
        // Half of a 480-tick step is 240, the tick at which the first note-off is expected.
        pattern.gateRow()->setValue(step, 50);
        // A row velocity of 0 must go out as 1, because a note-on with velocity 0 would be read as
        // a note-off.
        pattern.velocityRow()->setValue(step, 0);
    }
    rig.op->channel().setValue(16);
    auto& notes = rig.probe(NoteStepSequencerOperator::noteOutletKey);

    // The upper limit is exclusive: 481 lets tick 480 be processed, where the second step starts.
    rig.run(0, 481);
    using Arrivals = std::vector<std::pair<std::int64_t, std::string>>;
    EXPECT_EQ(timeline(notes), (Arrivals{{0, "noteon 60 1 16"}, {240, "noteoff 60 0 16"}, {480, "noteon 60 1 16"}}));
}

TEST(NoteOutput, MonoPitchAddsOctavesAndKeepsThePitchRowInItsRange)
{
    struct Case
    {
        const char* what;
        int range, tonic, pitchRow, octave, octaveRow;
        int expected;
    };
    // In the first case two octaves are added, 60 + 24 = 84. In the others the pitch is held
    // within twelve semitones of 62: 10 is raised to 50, 120 lowered to 74, and 60 stays as it is.
    const Case cases[] = {
        {"full range", 4, 0, 60, 1, 1, 84},
        {"one octave around D: low", 0, 2, 10, 0, 0, 50},
        {"one octave around D: high", 0, 2, 120, 0, 0, 74},
        {"one octave around D: inside", 0, 2, 60, 0, 0, 60},
    };

    for (const auto& c : cases)
    {
        SequencerRig<MonoStepSequencerOperator> rig;
        auto& pattern = mono(rig.pattern());
        pattern.range()->setValue(c.range);
        pattern.tonic()->setValue(c.tonic);
        pattern.pitchRow()->setValue(0, c.pitchRow);
        pattern.octave()->setValue(c.octave);
        pattern.octaveRow()->setValue(0, c.octaveRow);
        EXPECT_EQ(rig.op->pitchAt(0, pattern), c.expected) << c.what;
    }
}

TEST(NoteOutput, GateAboveAHundredTiesTheSameNoteAndOverlapsOthersByOneTickInTheMonoKind)
{
    SequencerRig<MonoStepSequencerOperator> rig;
    auto& pattern = mono(autoPlaying(rig));
    for (int step = 0; step < 16; ++step)
    {
        pattern.triggerRow()->setValue(step, 1);
        // 101 is the gate value that ties. Steps 0 and 1 share pitch 60, so nothing is sent at
        // 480; at 960 the pitch changes to 62, and the old note ends one tick after the new one
        // starts.
        pattern.gateRow()->setValue(step, 101);
        pattern.velocityRow()->setValue(step, 100);
    }
    pattern.pitchRow()->setValue(0, 60);
    pattern.pitchRow()->setValue(1, 60);
    pattern.pitchRow()->setValue(2, 62);
    pattern.pitchRow()->setValue(3, 62);
    // The loop covers steps 0 to 2, so the values written to step 3 are not reached.
    pattern.end()->setValue(2);
    auto& notes = rig.probe(NoteStepSequencerOperator::noteOutletKey);

    // Tick 961 has to be included, as the overlapping note-off comes there.
    rig.run(0, 962);
    using Arrivals = std::vector<std::pair<std::int64_t, std::string>>;
    EXPECT_EQ(timeline(notes), (Arrivals{{0, "noteon 60 100 1"},
                                         {960, "noteon 62 100 1"},
                                         {961, "noteoff 60 0 1"}}));
}

TEST(NoteOutput, PolyChordsStartInAscendingOrderAndLegatoEndsRightAfterTheNextNoteOn)
{
    SequencerRig<PolyStepSequencerOperator> rig;
    auto& pattern = dynamic_cast<PolyStepSequencerPattern&>(autoPlaying(rig));
    // Cell 64 is set before 60, so the ascending order of the note-ons cannot come from the order
    // of entry. The transpose of 12 turns the two into 72 and 76.
    pattern.pitches()->setCell(64, 0, true);
    pattern.pitches()->setCell(60, 0, true);
    pattern.pitches()->setCell(62, 1, true);
    pattern.transpose()->setValue(12);
    pattern.gateRow()->setValue(0, 150);
    pattern.velocityRow()->setValue(0, 90);
    pattern.velocityRow()->setValue(1, 90);
    auto& notes = rig.probe(NoteStepSequencerOperator::noteOutletKey);

    rig.run(0, 481);
    using Arrivals = std::vector<std::pair<std::int64_t, std::string>>;
    // Unlike the mono kind, the tied chord ends on the same tick as the next note-on, but after
    // it. The order within tick 480 is therefore part of what is checked.
    EXPECT_EQ(timeline(notes), (Arrivals{{0, "noteon 72 90 1"},
                                         {0, "noteon 76 90 1"},
                                         {480, "noteon 74 90 1"},
                                         {480, "noteoff 72 0 1"},
                                         {480, "noteoff 76 0 1"}}));
}

TEST(NoteOutput, GridPartsPlayTheirNotes)
{
    SequencerRig<GridStepSequencerOperator> rig;
    auto& pattern = dynamic_cast<GridStepSequencerPattern&>(autoPlaying(rig));
    for (int part = 0; part < 8; ++part)
    {
        // Without any setting, part 0 plays 60 and part 7 plays 67, and the part names are empty.
        EXPECT_EQ(rig.op->partNoteValue(part), 60 + part);
        EXPECT_EQ(rig.op->partName(part).getValue(), "");
        pattern.onCells()->setCell(part, 0, true);
        pattern.velocityRow(part)->setValue(0, 100);
    }
    auto& notes = rig.probe(NoteStepSequencerOperator::noteOutletKey);
    rig.run(0, 1);
    // All eight notes share tick 0 and arrive in the order of their parts.
    EXPECT_EQ(notes.values(), (std::vector<std::string>{"noteon 60 100 1", "noteon 61 100 1", "noteon 62 100 1",
                                                        "noteon 63 100 1", "noteon 64 100 1", "noteon 65 100 1",
                                                        "noteon 66 100 1", "noteon 67 100 1"}));
}

TEST(NoteOutput, GridInletsReachEveryPartAndRefuseNotesOutsideMidi)
{
    SequencerRig<GridStepSequencerOperator> rig;
    auto& values = rig.engine.factory;
    auto& pattern = dynamic_cast<GridStepSequencerPattern&>(rig.pattern());

    // Eight consecutive keys, one for each part, switch on the cell at step 0, the step that the
    // checks read back.
    for (int key = 603; key <= 610; ++key)
        EXPECT_TRUE(rig.receive(key, values.makeInt(1))) << key;
    for (int part = 0; part < 8; ++part)
        EXPECT_TRUE(pattern.onCells()->getCell(part, 0)) << part;
    // These sixteen keys serve the velocity and the gate rows of the eight parts together; the
    // value 70 is valid for both.
    for (int key = 611; key <= 626; ++key)
        EXPECT_TRUE(rig.receive(key, values.makeInt(70))) << key;
    for (int key = 636; key <= 643; ++key)
        EXPECT_TRUE(rig.receive(key, values.makeInt(50))) << key;
    EXPECT_EQ(pattern.velocityRow(7)->getValue(0), 70);
    EXPECT_EQ(pattern.gateRow(0)->getValue(0), 70);
    EXPECT_EQ(pattern.probabilityRow(3)->getValue(0), 50);

    EXPECT_TRUE(rig.receive(629, values.makeInt(64)));
    EXPECT_EQ(rig.op->partNoteValue(2), 64);
    // A note may also be sent by name. The part holds 64 at this point, so reading 60 afterwards
    // proves that "C3" was stored.
    EXPECT_TRUE(rig.receive(629, values.makeString("C3", 2)));
    EXPECT_EQ(rig.op->partNoteValue(2), 60);
    // 0 to 127 is the valid range; the neighbours on both sides are refused instead of being
    // clamped to a note nobody asked for.
    EXPECT_FALSE(rig.receive(629, values.makeInt(128)));
    EXPECT_FALSE(rig.receive(629, values.makeInt(-1)));
}

TEST(NoteOutput, APreviewSoundsAtVelocityHundredForAQuarterNoteAfterEndingThePendingNote)
{
    SequencerRig<MonoStepSequencerOperator> rig;
    auto& notes = rig.probe(NoteStepSequencerOperator::noteOutletKey);

    InnerEvent preview;
    preview.kind = StepSequencerOperator::innerEventKind;
    preview.subCommand = StepSequencerOperator::previewCommand;
    preview.target = rig.op->getId();
    // For a preview, flag carries the key to sound.
    preview.flag = 60;
    rig.tick(0, false);
    // Posted after tick 0 was processed, the event is picked up at tick 1, which is where the
    // first note-on appears.
    rig.queue.post(preview);
    rig.run(1, 10, false);
    // The first preview would last until 961. The second one, taken up at tick 10, ends it there
    // before sounding the same key again, and its own end follows 960 ticks later at 970.
    rig.queue.post(preview);
    rig.run(10, 1000, false);

    using Arrivals = std::vector<std::pair<std::int64_t, std::string>>;
    EXPECT_EQ(timeline(notes), (Arrivals{{1, "noteon 60 100 1"},
                                         {10, "noteoff 60 0 1"},
                                         {10, "noteon 60 100 1"},
                                         {970, "noteoff 60 0 1"}}));
}

TEST(NoteOutput, WithEveryPlaceTakenTheOldestNoteEndsBeforeANewOne)
{
    SequencerRig<MonoStepSequencerOperator> rig;
    auto& notes = rig.probe(NoteStepSequencerOperator::noteOutletKey);

    // 128 previews fill the list; the 129th, on another channel, ends the first.
    rig.tick(0, false);
    for (int n = 0; n < 128; ++n)
    {
        InnerEvent preview;
        preview.kind = StepSequencerOperator::innerEventKind;
        preview.subCommand = StepSequencerOperator::previewCommand;
        preview.target = rig.op->getId();
        // Each preview uses another key, so none of them ends an earlier one, and within 128 ticks
        // no 960-tick note runs out. All stay pending.
        preview.flag = (std::uint8_t)n;
        rig.queue.post(preview);
        rig.tick(n + 1, false);
    }
    // Key 5 is still sounding on channel 1. On channel 2 the new note does not count as a repeat
    // of it, so the place has to come from the oldest note, key 0.
    rig.op->channel().setValue(2);
    InnerEvent extra;
    extra.kind = StepSequencerOperator::innerEventKind;
    extra.subCommand = StepSequencerOperator::previewCommand;
    extra.target = rig.op->getId();
    extra.flag = 5;
    rig.queue.post(extra);
    // Posting delivers nothing by itself, so clearing here leaves just the messages of tick 129 to
    // compare.
    notes.received.clear();
    rig.tick(129, false);

    EXPECT_EQ(notes.values(), (std::vector<std::string>{"noteoff 0 0 1", "noteon 5 100 2"}));
    EXPECT_EQ(rig.op->getPendingNotes().size(), 128u);
}

TEST(NoteOutput, MonoRecordingWritesStepByStepAndWrapsAtTheEnd)
{
    SequencerRig<MonoStepSequencerOperator> rig;
    auto& values = rig.engine.factory;
    auto& pattern = mono(rig.pattern());

    // Inlet 500 moves the write position to the last of the sixteen steps, so the second note has
    // to wrap to step 0.
    EXPECT_TRUE(rig.receive(500, values.makeInt(15)));
    for (int key : {60, 62, 64})
        EXPECT_TRUE(rig.receive(502, values.makeNoteOn(key, 0, 1, false)));

    EXPECT_EQ(pattern.pitchRow()->getValue(15), 60);
    EXPECT_EQ(pattern.pitchRow()->getValue(0), 62);
    EXPECT_EQ(pattern.pitchRow()->getValue(1), 64);
    // Recorded with velocity 0, the note is stored with 1, the lowest value that still sounds.
    EXPECT_EQ(pattern.velocityRow()->getValue(15), 1);
    EXPECT_EQ(pattern.triggerRow()->getValue(0), 1);
    // Three notes from step 15 fill 15, 0 and 1. The mono kind moves on with every note-on and
    // waits for no release.
    EXPECT_EQ(rig.op->getWriteIndex(), 2);
}

TEST(NoteOutput, PolyRecordingPutsAChordIntoOneStep)
{
    SequencerRig<PolyStepSequencerOperator> rig;
    auto& values = rig.engine.factory;
    auto& pattern = dynamic_cast<PolyStepSequencerPattern&>(rig.pattern());

    for (int key : {60, 64, 67})
        rig.receive(502, values.makeNoteOn(key, 90, 1, false));
    for (int key : {60, 64})
        rig.receive(502, values.makeNoteOff(key, 0, 1, false));
    // Two of three keys are up, but 67 is still held, so the chord is not finished and the write
    // position stays. The last release moves it to step 1.
    EXPECT_EQ(rig.op->getWriteIndex(), 0);
    rig.receive(502, values.makeNoteOff(67, 0, 1, false));
    EXPECT_EQ(rig.op->getWriteIndex(), 1);

    for (int key : {60, 64, 67})
        EXPECT_TRUE(pattern.pitches()->getCell(key, 0)) << key;
    EXPECT_FALSE(pattern.pitches()->getCell(60, 1));
}

TEST(NoteOutput, StoppingTheTransportEndsTheSoundingNotes)
{
    SequencerRig<MonoStepSequencerOperator> rig;
    auto& pattern = mono(autoPlaying(rig));
    pattern.triggerRow()->setValue(0, 1);
    pattern.pitchRow()->setValue(0, 60);
    // At a full gate the note would end at tick 480, so a note-off by tick 101 can only come from
    // stopping the transport.
    pattern.gateRow()->setValue(0, 100);
    auto& notes = rig.probe(NoteStepSequencerOperator::noteOutletKey);

    rig.run(0, 100);
    rig.run(100, 102, false);
    EXPECT_EQ(notes.values().back(), "noteoff 60 0 1");
    EXPECT_TRUE(rig.op->getPendingNotes().empty());
}
