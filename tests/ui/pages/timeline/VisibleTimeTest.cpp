/*
 * Checks how a zoom, a pixel offset and a width turn into grid lines, labels, signature marks and
 * tempo marks. Zoom is in ticks per pixel, so a larger value shows more music; a 4/4 bar is 3840
 * ticks and a beat 960. Each test edits the maps of a Grid, calls fill and then reads the result.
 * The later tests sweep many zooms and metres to hold the spacing limits.
 */
#include "ui/pages/timeline/VisibleTime.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
/** A view of the grid over a metre, with labels measured as 6 px a character. */
struct Grid
{
    // Both maps are keyed by the bar number counted from 0, so key 2 is the bar that is labelled
    // "3".
    std::map<int, metre::TimeSignature> signatures{{0, {4, 4}}};
    std::map<int, double> tempos{{0, 120.0}};
    metre::BarTimeline bars;
    VisibleTime time;

    void fill(double zoom, double offset = 0.0, int width = 1000)
    {
        // The bar timeline has to be rebuilt first, because the view only points at it and would
        // otherwise be filled from the previous signatures.
        bars.rebuild(signatures);
        VisibleTime::View view;
        view.zoom = zoom;
        view.offset = offset;
        view.width = width;
        view.bars = &bars;
        view.signatures = &signatures;
        view.tempos = &tempos;
        view.measure = [](int, const juce::String& label) { return 6.0f * (float)label.length(); };
        time.fill(view);
    }

    std::vector<std::int64_t> ticks(bool labelled) const
    {
        std::vector<std::int64_t> found;
        for (const auto& [tick, line] : time.getGridLines())
            if (line.labelled == labelled)
                found.push_back(tick);
        return found;
    }
};

std::int64_t commonStep(const std::vector<std::int64_t>& ticks)
{
    // Looks at the first two ticks only, so it needs ascending input; 0 stands for too few lines
    // to have a step.
    return ticks.size() < 2 ? 0 : ticks[1] - ticks[0];
}
} // namespace

TEST(VisibleTime, LabelsAndMinorLinesFollowTheZoomIn44)
{
    struct Case
    {
        double zoom;
        std::int64_t labelledStep, minorStep;
    };
    // 48: a bar is 80 px, beats 20 px; 960: a bar is 4 px, so 8 bars labelled and 4 bars between;
    // 0.5: a bar is 7680 px, labels every 60 ticks (120 px), minor lines every 30 ticks (60 px).
    for (const auto& c : {Case{48.0, 3840, 960}, Case{960.0, 8 * 3840, 4 * 3840}, Case{0.5, 60, 30}})
    {
        SCOPED_TRACE(c.zoom);
        Grid grid;
        grid.fill(c.zoom);
        const auto labelled = grid.ticks(true);
        ASSERT_GE(labelled.size(), 2u);
        EXPECT_EQ(labelled.front(), 0);
        EXPECT_EQ(commonStep(labelled), c.labelledStep);

        // The unlabelled lines alone leave holes where the labelled ones stand. At zoom 960 they
        // are 30720 ticks apart, and only the merged list shows the real step of 15360.
        auto all = grid.ticks(false);
        all.insert(all.end(), labelled.begin(), labelled.end());
        std::sort(all.begin(), all.end());
        EXPECT_EQ(commonStep(all), c.minorStep);
    }
}

TEST(VisibleTime, LinesCarryTheirLevelLabelAndPixelPosition)
{
    Grid grid;
    grid.fill(48.0, 100.0);
    const auto& lines = grid.time.getGridLines();

    const auto& bar2 = lines.at(3840);
    EXPECT_TRUE(bar2.labelled);
    EXPECT_EQ(bar2.level, 0);
    EXPECT_EQ(bar2.label, "2");
    // The offset is in pixels: 3840 / 48 = 80, less 100, is -20. A line left of the view is still
    // kept.
    EXPECT_DOUBLE_EQ(bar2.x, 80.0 - 100.0);
    EXPECT_FLOAT_EQ(bar2.labelWidth, 6.0f);

    const auto& beat = lines.at(3840 + 960);
    EXPECT_FALSE(beat.labelled);
    EXPECT_EQ(beat.level, 1);
    EXPECT_TRUE(beat.label.isEmpty());

    // Offset 100 px keeps 50 px to the left filled: from tick 2400 on.
    EXPECT_EQ(lines.begin()->first, 2880);
}

TEST(VisibleTime, LinesRestartAtASignatureChange)
{
    Grid grid;
    grid.signatures = {{0, {4, 4}}, {2, {3, 4}}}; // 3/4 from tick 7680
    grid.fill(48.0);
    const auto labelled = grid.ticks(true);
    const std::vector<std::int64_t> firstBars(labelled.begin(), labelled.begin() + 5);
    // A 3/4 bar is 2880 ticks, or 60 px here, so every bar still gets a label and counting goes on
    // from the change at 7680.
    EXPECT_EQ(firstBars, (std::vector<std::int64_t>{0, 3840, 7680, 7680 + 2880, 7680 + 2 * 2880}));

    ASSERT_EQ(grid.time.getSignatureMarks().size(), 2u);
    EXPECT_EQ(grid.time.getSignatureMarks()[1].tick, 7680);
    EXPECT_EQ(grid.time.getSignatureMarks()[1].x, 160);
    EXPECT_EQ(grid.time.getSignatureMarks()[1].numerator, 3);
}

TEST(VisibleTime, TempoMarksAreWrittenWithoutTrailingZeros)
{
    EXPECT_EQ(VisibleTime::tempoLabel(120.0), "120bpm");
    EXPECT_EQ(VisibleTime::tempoLabel(97.5), "97.5bpm");

    Grid grid;
    grid.tempos = {{0, 120.0}, {4, 97.5}, {500, 60.0}};
    grid.fill(48.0);
    const auto& marks = grid.time.getTempoMarks();
    ASSERT_EQ(marks.size(), 2u); // bar 500 lies beyond the view
    EXPECT_EQ(marks[1].label, "97.5bpm");
    // Bar 4 starts at 4 * 3840 = 15360 ticks, and 15360 / 48 = 320 px. Bar 500 would be at 40000
    // px.
    EXPECT_EQ(marks[1].x, 320);
}

TEST(VisibleTime, LabelledLinesStay30To120PixelsApartAndMinorOnesAbove10)
{
    for (double zoom : {0.025, 0.3, 1.0, 7.0, 48.0, 100.0, 333.0, 960.0})
    {
        SCOPED_TRACE(zoom);
        Grid grid;
        grid.fill(zoom);
        // Dividing ticks by the zoom gives pixels. At 0.025 a single tick is already 40 px wide,
        // so no finer step exists there.
        const auto step = commonStep(grid.ticks(true)) / zoom;
        EXPECT_GE(step, 30.0);
        EXPECT_LE(step, 120.0);

        std::int64_t previous = -1;
        for (const auto& [tick, line] : grid.time.getGridLines())
        {
            if (previous >= 0)
            {
                // The small tolerance keeps a gap of 10 px from failing through rounding.
                EXPECT_GT((double)(tick - previous) / zoom, 10.0 - 1e-9);
            }
            previous = tick;
        }
    }
}

TEST(VisibleTime, MetresWhoseBeatsAreTooNarrowSettleOnTheBar)
{
    struct Case
    {
        int numerator, denominator;
    };
    // Wider than 120 px per bar with beats under 30 px: a finer step is refused and the bar stays.
    for (const auto& c : {Case{5, 4}, Case{7, 8}, Case{13, 16}, Case{127, 4}, Case{127, 32}})
        for (double barPixels = 110.0; barPixels < 4000.0; barPixels *= 1.07)
        {
            const auto bar = (std::int64_t)metre::TimeSignature(c.numerator, c.denominator).barTicks();
            const auto beat = (std::int64_t)metre::TimeSignature(c.numerator, c.denominator).beatTicks();
            // The zoom is derived from the wanted bar width, so each metre is tried at the same
            // range of widths on screen.
            const double zoom = (double)bar / barPixels;
            const auto step = VisibleTime::majorStep(bar, beat, zoom);
            EXPECT_GE((double)step / zoom, 29.0)
                << c.numerator << "/" << c.denominator << " at " << barPixels;
        }

    // 5/4 at 121 to 149 px per bar: the bar itself is the labelled step.
    EXPECT_EQ(VisibleTime::majorStep(4800, 960, 4800.0 / 135.0), 4800);
}
