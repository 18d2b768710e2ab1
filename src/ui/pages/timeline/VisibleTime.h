#pragma once

#include "foundation/notification/Broadcaster.h"
#include "timing/time/BarTimeline.h"
#include "timing/time/TimeSignature.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

/**
    What the timeline's rows draw along time for the part that is on screen
    (plus 50 px to the left, so that labels of lines just off the edge stay
    drawable): the grid lines with their level and position label, the
    time-signature changes and the tempo changes, all in lane-area pixels.

    Owned by the timeline body, which refills it whole whenever zoom, offset,
    width or the metre change and then broadcasts it; the ruler rows and the
    lane components read it when they paint. Message thread.
*/
class VisibleTime : public Broadcaster
{
public:
    struct GridLine
    {
        double x = 0.0; // not rounded
        bool labelled = false;
        juce::String label;
        int level = 2; // 0 bar line, 1 beat, 2 elsewhere
        float labelWidth = 0.0f;
    };

    struct SignatureMark
    {
        int bar = 0;
        std::int64_t tick = 0;
        int x = 0;
        int numerator = 4;
        int denominator = 4;
    };

    struct TempoMark
    {
        int bar = 0;
        std::int64_t tick = 0;
        int x = 0;
        juce::String label;
    };

    /** The view and the metre a refill reads. */
    struct View
    {
        double zoom = 48.0; // ticks per pixel
        double offset = 0.0;
        int width = 0;
        const metre::BarTimeline* bars = nullptr; // never empty
        const std::map<int, metre::TimeSignature>* signatures = nullptr;
        const std::map<int, double>* tempos = nullptr;
        /** The width of a label in its level's font; null: the UI fonts. */
        std::function<float(int level, const juce::String& label)> measure;
    };

    /** Pixels kept filled left of the view. */
    static constexpr int leftMargin = 50;

    /** Clears everything and fills it for the view; does not broadcast. */
    void fill(const View& view);

    const std::map<std::int64_t, GridLine>& getGridLines() const noexcept { return gridLines; }
    const std::vector<SignatureMark>& getSignatureMarks() const noexcept { return signatureMarks; }
    const std::vector<TempoMark>& getTempoMarks() const noexcept { return tempoMarks; }

    /**
        The labelled step of a span at a zoom: one bar doubled until it is 30 px
        wide, then made finer (beats, then halves) while above 120 px. A finer
        step that would be narrower than 30 px ends the search, so that every
        metre and zoom settles in a bounded number of steps.
    */
    static std::int64_t majorStep(std::int64_t barTicks, std::int64_t beatTicks, double zoom);
    /** The unlabelled step below a major step. */
    static std::int64_t minorStep(std::int64_t major, std::int64_t barTicks, std::int64_t beatTicks);
    /** The tempo as the ruler writes it: up to six significant digits and "bpm" ("120bpm", "97.5bpm"). */
    static juce::String tempoLabel(double bpm);
    /** The label font of a grid level. */
    static juce::Font labelFont(int level);

private:
    void addLines(const View& view, const metre::TimeSigSpan& span, std::int64_t step, std::int64_t lower,
                  std::int64_t upper, bool labelled);

    std::map<std::int64_t, GridLine> gridLines;
    std::vector<SignatureMark> signatureMarks;
    std::vector<TempoMark> tempoMarks;
};
