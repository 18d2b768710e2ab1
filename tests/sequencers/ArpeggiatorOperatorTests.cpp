/*
 * Exercises an arpeggiator operator as a whole: a test sets attributes, presses keys on an ArpRig,
 * runs a number of ticks and compares the notes and outlet values that came out. Consecutive runs
 * on one rig continue the same clock, so a second run goes on where the first ended. Other tests
 * send values straight to numbered inlets, or save one operator and load the result into another.
 * Each test builds its own rig, so no state passes between them.
 */
#include "ArpRig.h"
#include "patch/pins/VectorPinSorter.h"
#include "values/attributes/RtStringAttr.h"
#include "values/pins/OptionalPinCategories.h"

#include <gtest/gtest.h>

#include <cmath>

using seqtest::ArpRig;

TEST(ArpeggiatorSettings, OctavesAndTransposesSumIntoOneTranspose)
{
    ArpRig rig;
    rig.alwaysOn();
    rig.op->octave().setValue(2);
    rig.op->octaveMod().setValue(-1);
    rig.op->transpose().setValue(3);
    rig.op->transposeMod().setValue(-2);
    rig.press(60);
    rig.run(1);

    // Octaves 2 - 1 = 1 count as twelve semitones and transposes 3 - 2 = 1 as one, which makes 13
    // above the held key.
    EXPECT_EQ(rig.playedKeys(), (std::vector<int>{60 + 13}));
}

TEST(ArpeggiatorSettings, ADurationPastTheTablePlaysThirtyTickSteps)
{
    ArpRig rig;
    rig.alwaysOn();
    rig.op->duration().setValue(20);
    // 20 + 5 lies beyond the last table entry. Entry 20 already stands for 30 ticks, so the
    // clamped value shows as onsets 30 apart, and 61 ticks just reach the one at tick 60.
    rig.op->durationMod().setValue(5);
    rig.press(60);
    rig.run(61);

    EXPECT_EQ(rig.noteOnTicks(), (std::vector<std::int64_t>{0, 30, 60}));
}

TEST(ArpeggiatorSettings, ModulatedRegionAndFactorsAreClamped)
{
    ArpRig rig;
    rig.alwaysOn();
    rig.op->duration().setValue(20);
    rig.op->begin().setValue(3);
    rig.op->beginMod().setValue(-5);
    rig.op->endMod().setValue(4);
    rig.op->multiplyMod().setValue(-3);
    rig.press(60);
    rig.run(31);

    EXPECT_EQ(rig.probe(ArpeggiatorOperator::stepOutlet).values(),
              (std::vector<std::string>{"int 0", "int 1"}))
        << "begin 3 - 5 starts at 0; multiply 1 - 3 plays as 1";
}

TEST(ArpeggiatorSettings, ShrinkingTheStepCountClampsBeginAndEnd)
{
    ArpRig rig;
    rig.op->begin().setValue(12);
    rig.op->end().setValue(15);
    rig.op->numSteps().setValue(8);

    // Eight steps end at index 7, so the stored 12 and 15 are themselves pulled down, not merely
    // limited while playing.
    EXPECT_EQ(rig.op->begin().getValue(), 7);
    EXPECT_EQ(rig.op->end().getValue(), 7);
}

TEST(ArpeggiatorSettings, GrowingTheStepCountReadsTheNewSteps)
{
    ArpRig rig;
    rig.alwaysOn();
    rig.op->duration().setValue(20);
    rig.op->pitchRow().setValue(20, 5);
    rig.op->begin().setValue(0);
    rig.press(60);
    rig.run(1);

    rig.op->numSteps().setValue(32);
    // The step count has to grow first, because a begin beyond the last step is clamped to it.
    // Step 20 then comes at tick 30 with its row value 5, giving 60 + 5.
    rig.op->begin().setValue(20);
    rig.op->end().setValue(20);
    rig.run(30);

    EXPECT_EQ(rig.playedKeys(), (std::vector<int>{60, 65}));
}

TEST(ArpeggiatorOperator, AProgramChangePassesThroughAndNotesDoNot)
{
    ArpRig rig;
    EXPECT_TRUE(rig.receive(ArpeggiatorOperator::midiInletKey, rig.engine.factory.makeProgram(5, 1)));
    rig.press(60);
    rig.release(60);

    // One arrival for three messages: the press and the release feed the arpeggiator and do not
    // reach this outlet.
    EXPECT_EQ(rig.probe(ArpeggiatorOperator::midiOutletKey).values(), (std::vector<std::string>{"other"}));
}

TEST(ArpeggiatorOperator, AChordReleasedByVelocityZeroNoteOnsFallsSilent)
{
    ArpRig rig;
    rig.alwaysOn();
    rig.op->duration().setValue(20);
    for (int key : {60, 64, 67})
        rig.press(key);
    // Ticks 0 to 44 contain the steps at 0 and 30, hence the two played keys expected at the end.
    rig.run(45);
    // A note-on with velocity 0 counts as a release, as in MIDI. Taken as a press, it would leave
    // the keys held and the steps sounding.
    for (int key : {60, 64, 67})
        rig.press(key, 0);
    rig.run(200);

    EXPECT_EQ(rig.op->getEngine().getNumHeld(), 0);
    const auto notes = rig.notes();
    ASSERT_FALSE(notes.empty());
    EXPECT_FALSE(notes.back().on);
    EXPECT_EQ(rig.playedKeys().size(), 2u) << "nothing plays after the release";
}

TEST(ArpeggiatorOperator, ANewOneWithDefaultsPlaysNothing)
{
    ArpRig rig;
    rig.press(60);
    rig.run(2000);

    EXPECT_TRUE(rig.playedKeys().empty());
    // Without alwaysOn the steps still run, 480 ticks apart: 0, 480, 960, 1440 and 1920 fall
    // within 2000 ticks, and the first reports false.
    EXPECT_EQ(rig.probe(ArpeggiatorOperator::triggerOutlet).values().size(), 5u);
    EXPECT_EQ(rig.probe(ArpeggiatorOperator::triggerOutlet).values().front(), "bool 0");
}

TEST(ArpeggiatorOperator, ThePlayPositionBeforeTheFirstStepIsNotPlayingAtZero)
{
    ArpRig rig;
    rig.alwaysOn();
    rig.press(60);
    rig.run(1);

    const auto& position = rig.op->playPosition();
    EXPECT_FALSE(position.playing.load());
    EXPECT_EQ(position.progress.load(), 0.0f);

    rig.run(240);
    EXPECT_TRUE(position.playing.load());
    EXPECT_EQ(position.step.load(), 0);
    // 240 more ticks are half of a 480-tick step; the tolerance leaves room for about a tick
    // either way.
    EXPECT_NEAR(position.progress.load(), 0.5f, 0.01f);
}

TEST(ArpeggiatorOperator, RangeSetsThePitchRowAndTheEngineClampsAgain)
{
    ArpRig rig;
    rig.alwaysOn();
    rig.op->range().setValue(2);
    rig.op->pitchRow().setValue(0, 30);
    EXPECT_EQ(rig.op->pitchRow().getValue(0), 30);

    rig.op->range().setValue(0);
    // Narrowing the range rewrites the stored 30 to 12 at once, and the note then sounds 12 above
    // the held 60.
    EXPECT_EQ(rig.op->pitchRow().getValue(0), 12);
    rig.press(60);
    rig.run(1);
    EXPECT_EQ(rig.playedKeys(), (std::vector<int>{72}));
}

TEST(ArpeggiatorOperator, TonicAndScaleForceTheNote)
{
    ArpRig rig;
    rig.alwaysOn();
    rig.op->tonic().setValue(11);
    rig.op->tonicMod().setValue(3);
    // The tonic wraps around the twelve notes instead of clamping: 11 + 3 = 14 becomes 2, and
    // further down 0 - 1 becomes 11.
    EXPECT_EQ(rig.op->effectiveTonic(), 2);
    rig.op->tonic().setValue(0);
    rig.op->tonicMod().setValue(-1);
    EXPECT_EQ(rig.op->effectiveTonic(), 11);

    // With an unknown scale name the operator must send no note at all, rather than an unscaled
    // one, and must report the error.
    rig.op->scale().setText("no such scale");
    rig.press(60);
    rig.run(1);
    EXPECT_TRUE(rig.playedKeys().empty());
    EXPECT_TRUE(rig.op->hasError());
    EXPECT_EQ(rig.engine.consoleTexts().back().find(
                  "cannot create a note because no scale has been selected") != std::string::npos,
              true);
}

TEST(ArpeggiatorOperator, InletsSetTheirAttributes)
{
    ArpRig rig;
    auto& f = rig.engine.factory;

    EXPECT_TRUE(rig.receive(4, f.makeInt(100)));
    // The begin inlet accepts any of these numbers and clamps them to the sixteen steps, whereas
    // the tonic inlet below refuses 12 and keeps its old value.
    EXPECT_EQ(rig.op->begin().getValue(), 15);
    EXPECT_TRUE(rig.receive(4, f.makeInt(-3)));
    EXPECT_EQ(rig.op->begin().getValue(), 0);

    EXPECT_TRUE(rig.receive(44, f.makeInt(1)));
    EXPECT_EQ(rig.op->tonic().getValue(), 1);
    // The last argument of makeString equals the length of the text in each of these calls, so
    // both have to change together.
    EXPECT_TRUE(rig.receive(44, f.makeString("D", 1)));
    EXPECT_EQ(rig.op->tonic().getValue(), 2);
    EXPECT_FALSE(rig.receive(44, f.makeInt(12)));
    EXPECT_EQ(rig.op->tonic().getValue(), 2);

    EXPECT_FALSE(rig.receive(45, f.makeString("nothing", 7)));
    EXPECT_FALSE(rig.receive(45, f.makeInt(3))) << "scale takes only strings";
    EXPECT_TRUE(rig.receive(45, f.makeString("Chromatic", 9)));

    EXPECT_TRUE(rig.receive(43, f.makeString("Down", 4)));
    EXPECT_EQ(rig.op->arpMode().getValue(), 3);

    // A row inlet takes a pair of step and value. The value may be a name: "prev 2" ends up as 7
    // at step 3.
    auto* pair = f.makeTuple(2);
    pair->set(0, f.makeInt(3));
    pair->set(1, f.makeString("prev 2", 6));
    EXPECT_TRUE(rig.receive(22, pair));
    EXPECT_EQ(rig.op->sourceNoteRow().getValue(3), 7);

    EXPECT_TRUE(rig.receive(0, f.makeBool(true)));
    EXPECT_TRUE(rig.op->retrigger().getValue());
}

TEST(ArpeggiatorOperator, OptionalInletsAreHiddenAndLaidOutInTheirOrder)
{
    ArpRig rig;
    auto& pins = *rig.op->getInlets();
    ASSERT_EQ(pins.size(), 1) << "only the MIDI inlet";
    EXPECT_EQ(rig.op->getOutlets()->size(), 1) << "only the MIDI outlet";

    // The categories are enabled in another order than the pins are expected in, so the final list
    // cannot simply follow the order of enabling.
    for (const char* category : {"Probability Row", "Count Row", "Source Note Row", "Channel", "Retrigger"})
        rig.op->optionalPins().setCategoryEnabled(category, true);
    // The new layout is applied here; pins refers to the operator's own list and so shows the
    // result without being fetched again.
    rig.op->applyOptionalPins();

    std::vector<juce::String> names;
    for (int i = 0; i < pins.size(); ++i)
        names.push_back(pins.getName(i));
    EXPECT_EQ(names, (std::vector<juce::String>{"retrigger", "", "count row", "source note row",
                                                "probability row", "channel"}));
}

TEST(ArpeggiatorOperator, SavesAndLoadsItsSettingsAndRows)
{
    ArpRig rig;
    rig.op->arpMode().setValue(4);
    rig.op->numSteps().setValue(8);
    rig.op->gateRow().setValue(3, 17);
    rig.op->scale().setText("Major");
    rig.op->auxRow(1).setValue(2, 40);

    juce::XmlElement saved("Module");
    rig.op->savePersistables(saved, false);

    ArpRig other;
    ASSERT_TRUE(other.op->loadPersistables(saved, false));
    EXPECT_EQ(other.op->arpMode().getValue(), 4);
    EXPECT_EQ(other.op->numSteps().getValue(), 8);
    EXPECT_EQ(other.op->gateRow().getValue(3), 17);
    EXPECT_EQ(other.op->scale().getText(), "Major");
    EXPECT_EQ(other.op->auxRow(1).getValue(2), 40);

    juce::XmlElement again("Module");
    other.op->savePersistables(again, false);
    // Saving what was loaded must give the same XML, which also covers settings not checked one by
    // one above. The false makes the order of attributes count too.
    EXPECT_TRUE(again.isEquivalentTo(&saved, false));
}
