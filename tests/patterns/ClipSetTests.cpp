/*
 * Checks how a set of cells and curves is written to JSON and read back, and how its tick range is
 * computed. Most tests go through cellsToJson, cellsFromJson or both. The reader is expected to be
 * tolerant of single entries, skipping unknown types and pinning numbers, but to give an empty set
 * for text that is malformed, nested too deeply or too long. The tick tests build their sets
 * directly, without any JSON.
 */
#include "patterns/ClipSet.h"
#include "patterns/Pattern.h"

#include <gtest/gtest.h>

#include <limits>

using pattern::CellUpdate;
using pattern::ClipSet;
using pattern::CurveClip;

namespace
{

// Leaves the optional fields unset, so a test sets just those it wants to see written.
CellUpdate cellOf(int module, int type, int pattern = 0)
{
    CellUpdate cell;
    cell.module = module;
    cell.type = type;
    cell.pattern = pattern;
    return cell;
}

} // namespace

TEST(ClipJson, WritesTheKeysInTheirOrderAndOnlyThosePresent)
{
    ClipSet clips;
    auto full = cellOf(12, CellUpdate::clip, 3);
    full.sourceRow = 4;
    full.rowOffset = -1;
    full.startTick = 3840;
    full.tickLength = 7680;
    full.tickOffset = 10;
    full.patternType = "MonoStep";
    full.patternData = "QUJD";
    full.name = "Verse";
    full.colour = juce::Colour(0xff00ff00u);
    clips.cells.push_back(full);
    // The 5 is there to be dropped: a continue cell is written without its pattern and reads back
    // with the default 0.
    clips.cells.push_back(cellOf(13, CellUpdate::continuePlaying, 5));

    CurveClip curve;
    curve.id = 2;
    curve.position = 100;
    curve.end = 0.25;
    curve.segments.push_back({0.5, 0.3, 50});
    clips.curves.push_back(curve);

    const auto text = pattern::cellsToJson(clips);
    const juce::StringArray keys{"\"cells\"", "\"module\"", "\"type\": \"clip\"", "\"sourceRow\"", "\"rowOffset\"",
                                 "\"startTick\"", "\"tickLength\"", "\"tickOffset\"", "\"pattern\"",
                                 "\"patternType\"", "\"patternData\"", "\"name\"", "\"colour\": \"ff00ff00\"",
                                 "\"type\": \"continue\"", "\"curves\"", "\"id\"", "\"position\"", "\"end\"",
                                 "\"segments\"", "\"start\"", "\"curvature\"", "\"length\""};
    // Each key is searched from where the previous one was found, so a key in the wrong place is
    // missed. The quotes are part of the keys, which keeps "pattern" from matching "patternType".
    int from = 0;
    for (const auto& key : keys)
    {
        const auto at = text.indexOf(from, key);
        EXPECT_GE(at, 0) << key << " after " << from << " in " << text;
        // A miss gives -1; taking the larger value keeps the search position, so the later keys
        // are still checked sensibly.
        from = juce::jmax(from, at);
    }

    // A continue cell carries no pattern.
    const auto second = text.fromFirstOccurrenceOf("\"continue\"", false, false);
    EXPECT_FALSE(second.upToFirstOccurrenceOf("}", false, false).contains("\"pattern\""));

    const auto back = pattern::cellsFromJson(text);
    ASSERT_EQ(back.cells.size(), 2u);
    EXPECT_EQ(back.cells[0].startTick, std::optional<std::int64_t>(3840));
    EXPECT_EQ(back.cells[0].colour, std::optional<juce::Colour>(juce::Colour(0xff00ff00u)));
    EXPECT_EQ(back.cells[0].patternData, std::optional<juce::String>("QUJD"));
    EXPECT_EQ(back.cells[1].pattern, 0);
    EXPECT_FALSE(back.cells[1].startTick.has_value());
    ASSERT_EQ(back.curves.size(), 1u);
    EXPECT_EQ(back.curves[0].segments[0].length, 50);
}

TEST(ClipJson, AnEmptySetIsAnEmptyObject)
{
    const auto text = pattern::cellsToJson({});
    EXPECT_FALSE(text.contains("cells"));
    EXPECT_FALSE(text.contains("curves"));
    EXPECT_TRUE(pattern::cellsFromJson(text).isEmpty());
}

TEST(ClipJson, ReadsTheFiveTypesAndSkipsOthers)
{
    // The first five entries are in the order of the type numbers 0 to 4. The last three are
    // dropped: type names are case-sensitive, a missing type is no cell, and 42 is not an object.
    const auto clips = pattern::cellsFromJson(R"({"cells": [
        {"module": 1, "type": "clip"},
        {"module": 2, "type": "continue", "pattern": 9},
        {"module": 3, "type": "restart"},
        {"module": 4, "type": "stop"},
        {"module": 5, "type": "group", "name": "A", "colour": "#FF00ff00"},
        {"module": 6, "type": "Clip"},
        {"module": 7},
        42
    ]})");

    ASSERT_EQ(clips.cells.size(), 5u);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(clips.cells[(size_t)i].type, i);
        EXPECT_EQ(clips.cells[(size_t)i].module, i + 1);
        // Module 2 names pattern 9, which is ignored on a continue cell, so it reads as 0 like the
        // others.
        EXPECT_EQ(clips.cells[(size_t)i].pattern, 0);
    }
    EXPECT_EQ(clips.cells[4].colour, std::optional<juce::Colour>(juce::Colour(0xff00ff00u)));
}

TEST(ClipJson, ColoursOfEveryAlphaReadBackUnchanged)
{
    // Values with zero alpha or leading zero digits are the risky ones: 0x00000001 must not be
    // taken for an opaque colour, and 0 must stay a present colour rather than become none.
    for (const juce::uint32 argb : {0xff00ff00u, 0x00000001u, 0x0000ff00u, 0x80112233u, 0u})
    {
        ClipSet clips;
        auto cell = cellOf(1, CellUpdate::group);
        cell.colour = juce::Colour(argb);
        clips.cells.push_back(cell);
        EXPECT_EQ(pattern::cellsFromJson(pattern::cellsToJson(clips)).cells.at(0).colour->getARGB(), argb) << argb;
    }
}

TEST(ClipJson, CurveValuesAreClampedAndMissingSegmentsReadAsNone)
{
    const auto clips = pattern::cellsFromJson(R"({"curves": [
        {"id": 1, "position": 5, "end": 0.5, "segments": [{"start": -0.5, "curvature": 1, "length": -10}]},
        {"id": 2},
        {"id": 3, "segments": null}
    ]})");

    ASSERT_EQ(clips.curves.size(), 3u);
    // Start -0.5 is raised to 0, curvature 1 is lowered to 0.999 and length -10 becomes 0.
    const auto& s = clips.curves[0].segments.at(0);
    EXPECT_EQ(s.start, 0.0);
    EXPECT_EQ(s.curvature, 0.999);
    EXPECT_EQ(s.length, 0);
    EXPECT_TRUE(clips.curves[1].segments.empty());
    EXPECT_TRUE(clips.curves[2].segments.empty());

    ClipSet noSegments;
    noSegments.curves.push_back(clips.curves[1]);
    // No segments are written as an explicit null, the same form as curve 3 above, which reads
    // back as an empty list.
    EXPECT_TRUE(pattern::cellsToJson(noSegments).contains("\"segments\": null"));
}

TEST(ClipJson, EarliestAndLatestTicks)
{
    // With nothing to compare, the earliest tick is the largest value, so taking a minimum with it
    // changes nothing. Test for that value before using it as a position.
    EXPECT_EQ(ClipSet{}.earliestTick(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(ClipSet{}.latestTick(), 0);

    ClipSet clips;
    CurveClip curve;
    curve.position = 100;
    curve.segments = {{0, 0.5, 50}, {0, 0.5, 25}};
    clips.curves.push_back(curve);
    auto cell = cellOf(1, CellUpdate::clip);
    cell.startTick = 120;
    clips.cells.push_back(cell);
    // The curve at 100 starts before the cell at 120. It ends at 100 + 50 + 25 = 175, since its
    // segments follow one another, and that is the latest tick.
    EXPECT_EQ(clips.earliestTick(), 100);
    EXPECT_EQ(clips.latestTick(), 175);

    // Launch-grid cells have no ticks.
    ClipSet grid;
    grid.cells.push_back(cellOf(1, CellUpdate::stop));
    EXPECT_EQ(grid.earliestTick(), std::numeric_limits<std::int64_t>::max());

    // Values at the ends of the range saturate instead of overflowing.
    auto far = cellOf(1, CellUpdate::clip);
    far.startTick = std::numeric_limits<std::int64_t>::max() - 1;
    // The plain sum of start and length would pass the 64-bit maximum by 9, which is undefined for
    // signed integers.
    far.tickLength = 10;
    grid.cells.push_back(far);
    EXPECT_EQ(grid.latestTick(), std::numeric_limits<std::int64_t>::max());
}

TEST(ClipJson, HostileTextGivesAnEmptySet)
{
    // The pattern data is four characters over the limit. Everything else in this text is well
    // formed, so the length alone is what empties the set.
    const juce::String huge = "{\"cells\": [{\"module\": 1, \"type\": \"clip\", \"patternData\": \"" +
                              juce::String::repeatedString("A", maxStateTextLength + 4) + "\"}]}";

    const juce::String cases[] = {
        "",
        "not json",
        "[1, 2, 3]",
        "{\"cells\": 5}",
        "{\"cells\": [{\"type\": \"clip\"}",                                    // cut short
        juce::String::repeatedString("[", 100000),                               // far too deep for the parser
        "{\"cells\": [{\"type\": \"clip\", \"x\": " + juce::String::repeatedString("[", 20) + "]}]}",
        huge,                                                                     // one state far too long
    };

    // A single bad cell discards the whole set, not just itself. The message shows 60 characters
    // because some of these texts are huge.
    for (const auto& text : cases)
        EXPECT_TRUE(pattern::cellsFromJson(text).isEmpty()) << text.substring(0, 60);
}

TEST(ClipJson, NumbersOutsideTheirRangeArePinned)
{
    // The numbers exceed what their fields can hold, and converting 1e300 straight to an integer
    // would be undefined. The row offset is a number in quotes and is still read as 12.
    const auto clips = pattern::cellsFromJson(
        R"({"cells": [{"type": "clip", "module": 99999999999, "pattern": -1e300, "startTick": 1e300,
                        "rowOffset": "12"}]})");
    ASSERT_EQ(clips.cells.size(), 1u);
    EXPECT_EQ(clips.cells[0].module, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(clips.cells[0].pattern, std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(clips.cells[0].startTick, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(clips.cells[0].rowOffset, 12);
}
