/*
 * Feeds the scale operators, chosen by type number, through tables of inlet steps and compares the
 * recorded arrivals and console texts with one expected string. A case gets a fresh rig, so tonic
 * and scale carry over only between the steps of that case. Checks on attributes, on a feed's
 * return value or on an added scale use a FlowRig directly.
 */
#include "TableRun.h"

#include "operators/notes/ScaleOperators.h"
#include "timing/scales/Scale.h"

#include <gtest/gtest.h>

using optest::expect;
using optest::setAttr;

TEST(ScaleOperators, KeysAreForcedTestedListedAndSteppedInTheScale)
{
    // With tonic 2, key 60 lies outside the scale and moves up to 61. Operator 311 lists the scale
    // from its tonic, not from C, so tonic 5 leaves the default list unchanged. Operator 59 keeps
    // within 127: one step up from 127 is 129, which comes out an octave lower as 117.
    optest::runTable({
        // Keys already in the scale leave as they came, a float included.
        {163,
         {{2, "[60, 61, 62.5]"}, {3, "!"}, {2, "61"}, {3, "!"}, {2, "[]"}, {3, "!"}},
         "0:[60, 62, 62.5] | 0:62 | 0:[]"},
        {163, {{0, "2"}, {2, "60"}, {3, "!"}}, "0:61"},
        {310,
         {{0, "2"}, {2, "62"}, {2, "63"}, {2, "[60, 61]"}, {2, "66"}, {2, "65"}},
         "0:true | 0:false | 0:[false, true] | 0:true | 0:false"},
        {310, {{0, "'F#'"}, {2, "[64, 66, 65]"}}, "0:[false, true, true]"},
        {311,
         {{0, "5"}, {2, "!"}, {1, "'Chromatic'"}, {2, "!"}},
         "0:[true, false, true, false, true, true, false, true, false, true, false, true] | "
         "0:[true, true, true, true, true, true, true, true, true, true, true, true]"},
        {59,
         {{4, "!"}, {2, "-1"}, {4, "!"}, {2, "0"}, {4, "!"}, {3, "127"}, {2, "1"}, {4, "!"}},
         "0:62 | 0:59 | 0:60 | 0:117"},
        {59,
         {{3, "[60, 62, 64]"}, {4, "!"}, {3, "60"}, {2, "[1, 2]"}, {4, "!"}},
         "0:[62, 64, 65] | 0:[62, 64]"},
        {59, {{optest::argument, "keys="}, {4, "!"}}, " ! missing argument"},
    });
}

TEST(ScaleOperators, TonicAndScaleInletsRefuseWhatTheyCannotName)
{
    // A refused inlet value leaves the former tonic or scale in force, so 60 still tests true. An
    // unknown name written straight to the attribute is noticed only when a key or note arrives.
    optest::runTable({
        {310, {{0, "12"}, {0, "'H'"}, {2, "60"}}, "0:true ! invalid tonic ! invalid tonic"},
        {310, {{1, "'Nope'"}, {2, "60"}}, "0:true ! scale could not be found"},
        {310, {{setAttr, "scale=Nope"}, {2, "60"}}, " ! no scale has been selected"},
        {56, {{setAttr, "scale=Nope"}, {2, "on 60 1"}}, " ! no scale has been selected"},
    });

    optest::FlowRig rig;
    auto& op = dynamic_cast<operators::ScaleOperator&>(rig.make(310));
    EXPECT_TRUE(rig.feed(op, 0, "'F#'"));
    EXPECT_EQ(op.getTonic().getValue(), 6);
    EXPECT_FALSE(rig.feed(op, 0, "12"));
    EXPECT_EQ(op.getTonic().getValue(), 6);
    EXPECT_TRUE(rig.feed(op, 1, "'Dorian'"));
    EXPECT_EQ(op.getScaleName().getText(), "Dorian");
}

TEST(ScaleOperators, ANoteOffLeavesWithTheKeyItsNoteOnWasForcedTo)
{
    // Tonic 1 with Minor contains 61, so forcing the later messages afresh would give 61; they
    // must follow the sounding 62. The first note-off ends that link, and the second is dropped.
    optest::runTable({
        {56,
         {{2, "on 61 1"},
          {expect, "0:noteon 62 100 1"},
          {0, "1"},
          {1, "'Minor'"},
          {2, "pp 61 40 1"},
          {2, "off 61 1"},
          {2, "off 61 1"},
          {2, "cc 1 2 3"}},
         "0:polypressure 62 40 1 | 0:noteoff 62 0 1 | 0:controller 1 2 3"},
        {56, {{2, "onu 61 1"}, {2, "off 61 1"}, {2, "offu 61 1"}}, "0:noteon 62 100 1 | 0:noteoff 62 0 1"},
    });
}

TEST(ScaleOperators, ALibraryNameLongerThanTheAttributeHoldsIsTakenButFindsNothingLater)
{
    optest::FlowRig rig;
    const std::string longName(32, 'x');
    rig.scales.addUserScale(std::make_unique<scale::Scale>(juce::String(longName), scale::Mask(4095)));
    rig.scalesConduit->publish();
    rig.scalesConduit->takeNewest();

    auto& op = dynamic_cast<operators::ScaleOperator&>(rig.make(310));
    // The lookup here uses all 32 characters and succeeds, but the attribute keeps 31, so looking
    // up the kept name for the next key fails.
    EXPECT_TRUE(rig.feed(op, 1, "'" + longName + "'"));
    EXPECT_EQ(op.getScaleName().getText(), juce::String(longName.substr(0, 31)));
    EXPECT_FALSE(rig.feed(op, 2, "60"));
    EXPECT_EQ(rig.outcome(), " ! no scale has been selected");
}
