#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace pattern
{

/**
    One cell clip of the launch grid or the arrangement timeline: a pattern of
    a step sequencer's column, a continue, restart or stop cell, or a whole
    scene. Optional fields are independent: each is absent or holds a value.
*/
struct CellUpdate
{
    enum Type : std::int32_t
    {
        clip = 0,
        continuePlaying = 1,
        restart = 2,
        stop = 3,
        group = 4
    };

    /** The column id: the step-sequencer operator the clip belongs to. */
    std::int32_t module = 0;
    std::int32_t type = clip;
    /** Meaningful for clips only, 0 otherwise. */
    std::int32_t pattern = 0;
    /** The row the clip was copied from. */
    std::optional<std::int32_t> sourceRow;
    /** Rows between the clip's row and the copy's reference row. */
    std::optional<std::int32_t> rowOffset;
    /** Ticks on the timeline (960 a quarter note). */
    std::optional<std::int64_t> startTick;
    std::optional<std::int64_t> tickLength;
    std::optional<std::int64_t> tickOffset;
    /** The pattern's kind name and state text. */
    std::optional<juce::String> patternType;
    std::optional<juce::String> patternData;
    /** A scene's name and colour (group clips). */
    std::optional<juce::String> name;
    std::optional<juce::Colour> colour;
};

/** One stretch of an automation curve: segments one after the other from the position. */
struct CurveClip
{
    struct Segment
    {
        double start = 0.0;     // value at the segment's start, 0 .. 1
        double curvature = 0.5; // 0.001 .. 0.999
        std::int64_t length = 0; // ticks, not negative
    };

    std::int32_t id = 0;
    std::int64_t position = 0;
    double end = 0.0; // value at the end of the last segment
    std::vector<Segment> segments;
};

/**
    Cell clips and curve stretches as they travel as clip JSON: on the internal
    clipboard under the kind "ARRANGE", and as the description of cells
    dragged out of the launch grid. Message thread.
*/
struct ClipSet
{
    std::vector<CellUpdate> cells;
    std::vector<CurveClip> curves;

    bool isEmpty() const noexcept { return cells.empty() && curves.empty(); }

    /** The smallest start tick of a cell or a curve segment; the largest int64 when there is none. */
    std::int64_t earliestTick() const noexcept;

    /** The largest end tick of a cell with start and length or of a curve segment; 0 when there is none. */
    std::int64_t latestTick() const noexcept;
};

/** The longest clip JSON text read: far above what the largest copy writes. */
constexpr int maxClipJsonLength = 64 * 1024 * 1024;

/** The JSON text of the set ("cells", then "curves", each only when not empty). Never fails. */
juce::String cellsToJson(const ClipSet& clips);

/**
    The set a clip JSON text describes. Cells of an unknown "type" are
    skipped, curve values clamped. Text that is not JSON, longer than
    maxClipJsonLength, nested deeper than the format ever is, or carrying a
    pattern state longer than a state text may be gives an empty set: nothing
    of it is used. Never throws.
*/
ClipSet cellsFromJson(const juce::String& text);

} // namespace pattern
