/*
 * Turns requests, clips and pattern removals into patternChanged calls. Requests only store a
 * pending pattern; process() compares it with the current one on each call and switches when the
 * conduct allows. A pattern's identity and its start tick together decide whether something has
 * changed. Removal arrives from another thread, so it clears the atomic pointers and leaves the
 * report to process().
 */
#include "sequencers/PatternSetter.h"

#include "patterns/Patterns.h"
#include "timing/time/MusicalTime.h"

#include <algorithm>

PatternSetter::PatternSetter(Disposer<Pattern*>& d, Callback& c) : disposer(d), callback(c)
{
    disposer.addListener(this);
}

PatternSetter::~PatternSetter()
{
    disposer.removeListener(this);
}

void PatternSetter::disposing(Pattern* pattern)
{
    if (pattern == nullptr)
        return;

    // The exchange clears the pointer only if it still names this pattern, so a switch made
    // meanwhile on the audio thread is not overwritten.
    Pattern* expected = pattern;
    if (current.compare_exchange_strong(expected, nullptr))
        currentDisposed.store(true);

    // A failed exchange writes the value it found into expected, so it has to be set again.
    expected = pattern;
    pending.compare_exchange_strong(expected, nullptr);
}

Pattern* PatternSetter::requestPattern(int index) noexcept
{
    auto* pattern = patternMap != nullptr ? patternMap->find(index) : nullptr;
    pending.store(pattern);
    return pattern;
}

void PatternSetter::stop() noexcept
{
    // The pending request goes too; otherwise the "Play" conduct would start it again after the
    // stop.
    stopRequested = true;
    pending.store(nullptr);
}

void PatternSetter::reportNone(std::int64_t tick, dataflow::CallState* state)
{
    currentStart = 0;
    callback.patternChanged(tick, nullptr, 0, std::nullopt, state);
}

void PatternSetter::setCurrent(std::int64_t tick, Pattern* pattern, std::int64_t start,
                               std::optional<std::int64_t> clipEnd, dataflow::CallState* state)
{
    // Having no pattern is always stored with start 0, so repeated calls with null compare equal
    // below and are not reported again on each tick.
    if (pattern == nullptr)
    {
        start = 0;
        clipEnd.reset();
    }

    // The start counts as well: the same pattern in a later clip is a change and is reported with
    // its new start.
    if (pattern == current.load() && start == currentStart)
        return;

    current.store(pattern);
    currentStart = start;
    callback.patternChanged(tick, pattern, start, clipEnd, state);
}

PatternSetter::ClipHit PatternSetter::findClip(std::int64_t tick) const noexcept
{
    if (patternMap == nullptr)
        return {};

    // The clips must be sorted by start. With clips 0 to 960 and 1920 to 2880, tick 1000 finds the
    // second as the first later one, steps back to the first, and misses because 1000 is past 960.
    const auto& clips = patternMap->getClips();
    auto after = std::upper_bound(clips.begin(), clips.end(), tick,
                                  [](std::int64_t t, const arrange::ClipData& clip) { return t < clip.start; });

    if (after == clips.begin())
        return {};

    const auto& clip = *std::prev(after);
    if (tick >= clip.getEnd())
        return {};

    return {clip.patternId, clip.start, clip.getEnd()};
}

void PatternSetter::process(bool playing, std::int64_t tick, const metre::Signature& signature,
                            dataflow::CallState* state)
{
    // Removal and stop are handled before the conduct, so the switch below already sees no current
    // pattern and may start another in the same call.
    if (currentDisposed.exchange(false))
        reportNone(tick, state);

    if (stopRequested)
    {
        current.store(nullptr);
        reportNone(tick, state);
        stopRequested = false;
    }

    switch (conduct)
    {
    case playConduct:
    case modulateConduct:
    {
        auto* next = pending.load();
        auto* now = current.load();

        if (next == now)
            break;

        // With the transport standing, a stop takes effect at once, without waiting for the grid,
        // while a switch to another pattern stays pending.
        if (!playing)
        {
            if (next == nullptr)
                setCurrent(tick, nullptr, 0, std::nullopt, state);
            break;
        }

        if (conduct == playConduct)
        {
            // A stop has no pattern of its own to give a quantize value, so the one that is ending
            // decides. They differ, so one of them is set.
            const auto* decider = next != nullptr ? next : now;
            if (!metre::isOnGrid(tick, decider->quantize()->getValue(), signature))
                break;
        }

        setCurrent(tick, next, tick, std::nullopt, state);
        break;
    }
    case timelineConduct:
    {
        if (!playing)
        {
            setCurrent(tick, nullptr, 0, std::nullopt, state);
            break;
        }

        const auto hit = findClip(tick);

        if (hit.patternIndex < 0)
        {
            pending.store(nullptr);
            setCurrent(tick, nullptr, 0, std::nullopt, state);
            break;
        }

        auto* clipPattern = patternMap != nullptr ? patternMap->find(hit.patternIndex) : nullptr;
        pending.store(clipPattern);

        if (clipPattern == current.load() && hit.start == currentStart)
            break;

        setCurrent(tick, clipPattern, hit.start, hit.end, state);
        break;
    }
    case autoConduct:
    {
        // Only fills an empty place: once a pattern is current, this conduct does not replace it.
        if (!playing || current.load() != nullptr || patternMap == nullptr || patternMap->getPatterns().empty())
            break;

        auto* first = patternMap->getPatterns().begin()->second;
        if (first == nullptr || !metre::isOnGrid(tick, first->quantize()->getValue(), signature))
            break;

        setCurrent(tick, first, tick, std::nullopt, state);
        // Pending is matched to current, so a change to the "Play" conduct finds nothing to
        // switch; a null there would count as a stop.
        pending.store(first);
        break;
    }
    default:
        break;
    }
}
