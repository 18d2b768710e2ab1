/*
 * Works out what is visible along time, from a view given in pixels and ticks. A fill first
 * converts the view into a tick range, then collects the signature and tempo marks inside it, and
 * finally walks the metre spans, adding labelled major lines before unlabelled minor ones. That
 * order matters because grid lines are keyed by tick and the first line at a tick stays.
 */
#include "ui/pages/timeline/VisibleTime.h"

#include "foundation/resources/FontHolder.h"
#include "timing/time/MusicalTime.h"

#include <cmath>
#include <iomanip>
#include <sstream>

namespace
{
// Truncates, so the width limits below compare whole pixels: at zoom 48 a step of 1440 ticks is 30
// px, while 1439 ticks count as 29.
std::int64_t pixelsOf(std::int64_t step, double zoom)
{
    return (std::int64_t)((double)step / zoom);
}

int roundedX(std::int64_t tick, const VisibleTime::View& view)
{
    return (int)std::lround((double)tick / view.zoom - view.offset);
}

std::int64_t barTicksOf(const metre::TimeSigSpan& span)
{
    return metre::TimeSignature(span.numerator, span.denominator).barTicks();
}

std::int64_t beatTicksOf(const metre::TimeSigSpan& span)
{
    return metre::TimeSignature(span.numerator, span.denominator).beatTicks();
}
} // namespace

// Needs a positive zoom. With a bar of 3840 ticks and a beat of 960, zoom 200 makes a bar 19 px,
// so the step doubles to 7680 (38 px). At zoom 10 a bar is 384 px, so the step drops to the beat,
// 96 px.
std::int64_t VisibleTime::majorStep(std::int64_t barTicks, std::int64_t beatTicks, double zoom)
{
    std::int64_t step = std::max<std::int64_t>(barTicks, 1);

    // A step doubled here ends between 30 and 59 px wide, so the refining loop below leaves it
    // alone.
    while (pixelsOf(step, zoom) < 30)
        step *= 2;

    while (pixelsOf(step, zoom) > 120)
    {
        std::int64_t finer;

        if (step > barTicks)
            finer = step / 2;
        else if (step == barTicks && beatTicks != barTicks)
            finer = beatTicks;
        else
            finer = (step % 2 != 0) ? 1 : step / 2;

        // A refused proposal ends the search: the step would never change again.
        if (finer >= step || finer < 1 || pixelsOf(finer, zoom) < 30)
            break;

        step = finer;
    }

    return step;
}

// Continues one level below the major step: for the same 3840-tick bar, a major step of 7680 gives
// 3840, 3840 gives the beat of 960, and 960 gives 480. An odd step cannot be halved evenly and
// falls to 1.
std::int64_t VisibleTime::minorStep(std::int64_t major, std::int64_t barTicks, std::int64_t beatTicks)
{
    if (major > barTicks)
        return major / 2;

    if (major == barTicks && beatTicks != barTicks)
        return beatTicks;

    return (major % 2 != 0) ? 1 : major / 2;
}

juce::String VisibleTime::tempoLabel(double bpm)
{
    // Six significant digits are enough for hundredths up to 999.99, and the default notation
    // drops trailing zeros.
    std::ostringstream out;
    out << std::setprecision(6) << bpm;
    return juce::String(out.str()) + "bpm";
}

juce::Font VisibleTime::labelFont(int level)
{
    auto* fonts = FontHolder::getInstance();

    if (level == 0)
        return fonts->getBoldFont().withHeight(fontSizeForStep(1));
    if (level == 1)
        return fonts->getBoldFont().withHeight(fontSizeForStep(-1));
    return fonts->getRegularFont().withHeight(fontSizeForStep(-3));
}

void VisibleTime::addLines(const View& view, const metre::TimeSigSpan& span, std::int64_t step,
                           std::int64_t lower, std::int64_t upper, bool labelled)
{
    // Lines are counted from the span's start, not from the view's edge, so they stay put while
    // scrolling. With a start of 1000, a step of 400 and lower at 1900, this gives 1800, which the
    // loop skips before adding 2200.
    const auto first = span.startTick + ((lower - span.startTick) / step) * step;

    for (auto tick = first; tick < upper; tick += step)
    {
        // Ticks already present come from the labelled pass; replacing them would lose their
        // labels.
        if (tick < lower || gridLines.count(tick) != 0)
            continue;

        GridLine line;
        line.x = (double)tick / view.zoom - view.offset;
        line.labelled = labelled;
        line.level = metre::gridLineKind(tick, span);

        if (labelled)
        {
            line.label = view.bars->formatPosition(tick, false);
            line.labelWidth = view.measure ? view.measure(line.level, line.label)
                                           : labelFont(line.level).getStringWidthFloat(line.label);
        }

        gridLines.emplace(tick, std::move(line));
    }
}

void VisibleTime::fill(const View& view)
{
    gridLines.clear();
    signatureMarks.clear();
    tempoMarks.clear();

    // Written as a negation so that a NaN zoom is refused too. The lists are already cleared, so a
    // refused view leaves everything empty.
    if (view.bars == nullptr || view.bars->spanCount() == 0 || !(view.zoom > 0.0))
        return;

    // At offset 300, width 800 and zoom 48 the range runs from pixel 250 (tick 12000) to pixel
    // 1100 (tick 52801). The added tick lets a line exactly on the right edge pass the exclusive
    // upper bound in addLines().
    const auto startPixel = (std::int64_t)std::max(0.0, view.offset - leftMargin);
    const auto startTick = (std::int64_t)((double)startPixel * view.zoom);
    const auto endPixel = (std::int64_t)(view.width + view.offset);
    const auto endTick = (std::int64_t)((double)endPixel * view.zoom) + 1;

    // The map is ordered by bar, so the first change beyond the end allows the loop to stop.
    if (view.signatures != nullptr)
        for (const auto& [bar, signature] : *view.signatures)
        {
            const auto tick = view.bars->tickOfBar(bar);
            if (tick > endTick)
                break;
            if (tick >= startTick)
                signatureMarks.push_back(
                    {bar, tick, roundedX(tick, view), signature.numerator, signature.denominator});
        }

    if (view.tempos != nullptr)
        for (const auto& [bar, bpm] : *view.tempos)
        {
            const auto tick = view.bars->tickOfBar(bar);
            if (tick > endTick)
                break;
            if (tick >= startTick)
                tempoMarks.push_back({bar, tick, roundedX(tick, view), tempoLabel(bpm)});
        }

    const int spans = view.bars->spanCount();
    // Finds the span that covers the left edge: the one before the first span starting at or after
    // it, or the last span when none does. The span at bar 0 has no predecessor and is taken
    // itself. If a span starts exactly at the edge, its predecessor gets an empty range and adds
    // nothing.
    int index = spans - 1;

    for (int i = 0; i < spans; ++i)
        if (view.bars->spanAtIndex(i).startTick >= startTick)
        {
            index = (view.bars->spanAtIndex(i).startBar == 0) ? i : i - 1;
            break;
        }

    auto lower = startTick;

    for (; index < spans; ++index)
    {
        const auto span = view.bars->spanAtIndex(index);
        const bool last = index == spans - 1;
        const auto upper = last ? endTick : std::min(view.bars->spanAtIndex(index + 1).startTick, endTick);
        const auto bar = std::max<std::int64_t>(barTicksOf(span), 1);
        const auto beat = std::max<std::int64_t>(beatTicksOf(span), 1);

        // Steps are chosen per span, since bar and beat lengths can differ from one signature to
        // the next.
        const auto major = majorStep(bar, beat, view.zoom);
        addLines(view, span, major, lower, upper, true);

        const auto minor = std::max<std::int64_t>(minorStep(major, bar, beat), 1);
        if (pixelsOf(minor, view.zoom) > 10)
            addLines(view, span, minor, lower, upper, false);

        if (endTick <= upper)
            break;

        lower = upper;
    }
}
