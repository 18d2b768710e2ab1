/*
 * Builds the pictures of step-sequencer patterns and keeps them up to date lazily. A subclass for
 * each sequencer kind turns its rows into bars measured in ticks across and 0 to 1 down, and
 * StepWalk supplies the horizontal timing for all of them. The base class watches the attributes a
 * picture depends on; a change sets the dirty flag and signals the observers without building
 * anything. Drawing and the length and revision queries pass through refresh, which clears the
 * flag and calls buildPath. PatternThumbnail::create picks the subclass.
 */
#include "ui/patterns/PatternThumbnail.h"

#include "foundation/text/NumericHelpers.h"
#include "patch/descriptors/TypeId.h"
#include "patch/operators/Operator.h"
#include "patterns/PatternKinds.h"
#include "timing/steps/PitchRange.h"
#include "timing/steps/StepDurations.h"
#include "values/attributes/AsyncNotifier.h"
#include "values/attributes/RangeSource.h"
#include "values/attributes/SyncNotifier.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <tuple>

namespace
{

/** Walks one pass of the pattern in play order and hands every repetition of a step to the drawer. */
class StepWalk
{
public:
    /** (step, x in ticks, step length in ticks) */
    using Drawer = std::function<void(int, float, int)>;

    // Copies the play ranges and the four per-step timing rows once, with the step count held to
    // 1..1024. The pattern-wide duration values are read later, in run.
    explicit StepWalk(const Pattern& p)
        : pattern(p), ranges(p.playRanges()), numSteps(std::clamp(p.steps()->getValue(), 1, 1024)),
          multiply(p.multiplyRow()->copyValues(numSteps)), divide(p.divideRow()->copyValues(numSteps)),
          count(p.countRow()->copyValues(numSteps)), speed(p.speedRow()->copyValues(numSteps))
    {
    }

    bool isEmpty() const noexcept { return ranges.empty(); }
    int getNumSteps() const noexcept { return numSteps; }

    /** The final x, in ticks: the length of the pass as drawn. */
    int run(const Drawer& draw) const
    {
        const auto base = durationStepTicks(pattern.duration()->getValue(), pattern.multiply()->getValue(),
                                            pattern.divide()->getValue(), pattern.speed()->getValue());
        // Held in 64 bits so that adding a step cannot overflow before the cap below: both terms
        // are at most INT_MAX.
        std::int64_t x = 0;

        for (const auto& [first, last] : ranges)
        {
            // A range may run backwards: (3, 1) visits steps 3, 2, 1.
            const int direction = first <= last ? 1 : -1;

            // The loop has no condition because last is included in either direction; the test at
            // the end of the body stops it after that step. A range with equal ends visits one
            // step.
            for (int step = first;; step += direction)
            {
                // A step outside the pattern is passed over without taking any time.
                if (step >= 0 && step < numSteps)
                {
                    // The cap is applied in double because converting a value beyond int's range
                    // to int is undefined.
                    const auto ticks = (int)std::min<double>(
                        INT_MAX, scaledStepTicks(base, (int)multiply.get(step), (int)divide.get(step),
                                                 speed.get(step)));
                    // A count of 0 or less means the step is neither drawn nor given any ticks, so
                    // the next step moves up to its x.
                    const auto repeats = (int)count.get(step);

                    for (int r = 0; r < repeats; ++r)
                    {
                        draw(step, (float)x, ticks);
                        // A pass longer than an int can count is cut there rather than wrapping round.
                        x = std::min<std::int64_t>(INT_MAX, x + ticks);
                    }
                }

                if (step == last)
                    break;
            }
        }

        return (int)x;
    }

private:
    // A reference, so a walk must not outlive its pattern; the walks here live only inside one
    // buildPath call.
    const Pattern& pattern;
    const std::vector<std::pair<int, int>> ranges;
    // Must stay declared before the row copies: members are initialised in declaration order, and
    // the copies are taken with this count.
    const int numSteps;
    const StepValues multiply, divide, count, speed;
};

// Turns a gate in percent into a share of the step: 50 gives 0.5, and 150 is held at 1 so that a
// bar does not run into the next step.
float gateFraction(double gate)
{
    return (float)std::clamp(gate / 100.0, 0.0, 1.0);
}

/** A span of at least three notes around lo..hi, as the pitch kinds show it. */
std::pair<int, int> widenSpan(int lo, int hi)
{
    // A single note gains its neighbours: 60 becomes 59..61, while at the ends 0 becomes 0..2 and
    // 127 becomes 125..127.
    if (lo == hi)
    {
        if (lo <= 0)
            return {0, 2};
        if (lo >= 127)
            return {125, 127};
        return {lo - 1, lo + 1};
    }

    // Two notes gain one below, so 60..61 becomes 59..61; at the bottom 0..1 becomes 0..2 instead.
    if (hi - lo == 1)
        return lo <= 0 ? std::make_pair(lo, hi + 1) : std::make_pair(lo - 1, hi);

    return {lo, hi};
}

// Leaves out bars without area, such as those of a step with gate 0.
void addBar(juce::Path& path, float x, float y, float width, float height)
{
    if (width > 0.0f && height > 0.0f)
        path.addRectangle(x, y, width, height);
}

//==============================================================================
class MonoStepPatternThumbnail : public PatternThumbnail
{
public:
    MonoStepPatternThumbnail(MonoStepSequencerPattern* p, AttributeSubscriptions& s, zu::AsyncButler& b)
        : PatternThumbnail(p, s, b), mono(p)
    {
        // The base constructor already watches the timing attributes. What buildPath reads beyond
        // those must be watched here, or a change to it would leave a stale picture.
        watch(p->triggerRow());
        watch(p->tonic());
        watch(p->range());
        watch(p->pitchRow());
        watch(p->gateRow());
    }

    // Works in two passes: the first finds the pitch span of the triggered steps, which fixes the
    // row height, and the second walks the steps in play order and adds the bars.
    std::pair<juce::Path, int> buildPath() override
    {
        const StepWalk walk(*mono);

        if (walk.isEmpty())
            return {};

        const auto n = walk.getNumSteps();
        const auto trigger = mono->triggerRow()->copyValues(n);
        const auto pitch = mono->pitchRow()->copyValues(n);
        const auto gate = mono->gateRow()->copyValues(n);
        std::optional<std::pair<int, int>> span;

        // Looks at all steps of the pattern, not just those in the play ranges, so a triggered
        // step that is not played still affects the vertical scale.
        for (int s = 0; s < n; ++s)
            if (trigger.get(s) > 0)
            {
                const auto p = (int)pitch.get(s);
                span = span ? std::make_pair(std::min(span->first, p), std::max(span->second, p))
                            : std::make_pair(p, p);
            }

        // With nothing triggered the length is 0 as well, although the pass itself may take time.
        if (!span)
            return {};

        // Plain variables, not a structured binding: the lambda below captures them.
        int lo, hi;
        std::tie(lo, hi) = widenSpan(span->first, span->second);
        const auto range = mono->range()->getValue();
        const auto tonic = mono->tonic()->getValue();
        const auto lowest = pitchRangeLowestNote(range, tonic);
        // std::clamp requires its lower bound not to exceed the upper one, so highest is kept at
        // or above lowest.
        const auto highest = std::max(lowest, pitchRangeHighestNote(range, tonic));
        lo = std::clamp(lo, lowest, highest);
        hi = std::clamp(hi, lowest, highest);
        // A span of 60..64 under a range of 48..62 is cut to 60..62, which makes three rows of 1/3
        // each.
        const auto row = 1.0f / (float)(hi - lo + 1);

        juce::Path path;
        const auto length = walk.run(
            [&](int s, float x, int ticks)
            {
                // The highest pitch sits at y 0: with 60..62, pitch 61 starts at 1/3. A pitch the
                // range has cut off is drawn on the nearest edge row, so 64 shares the row of 62.
                if (trigger.get(s) > 0)
                    addBar(path, x, row * (float)(hi - std::clamp((int)pitch.get(s), lo, hi)),
                           (float)ticks * gateFraction(gate.get(s)), row);
            });
        return {std::move(path), length};
    }

private:
    MonoStepSequencerPattern* const mono;
};

//==============================================================================
class PolyStepPatternThumbnail : public PatternThumbnail
{
public:
    PolyStepPatternThumbnail(PolyStepSequencerPattern* p, AttributeSubscriptions& s, zu::AsyncButler& b)
        : PatternThumbnail(p, s, b), poly(p)
    {
        watch(p->pitches());
        watch(p->gateRow());
    }

    // Uses the same two passes as the mono kind, but the row index serves as the pitch and there
    // is no range to cut the span.
    std::pair<juce::Path, int> buildPath() override
    {
        const StepWalk walk(*poly);

        if (walk.isEmpty())
            return {};

        const auto n = walk.getNumSteps();
        const auto rows = poly->pitches()->getNumRows();
        const auto bits = poly->pitches()->copyBits(n);
        const auto gate = poly->gateRow()->copyValues(n);
        std::optional<std::pair<int, int>> span;

        for (int s = 0; s < n; ++s)
            for (int r = 0; r < rows; ++r)
                if (bits.get(r, s))
                    span = span ? std::make_pair(std::min(span->first, r), std::max(span->second, r))
                                : std::make_pair(r, r);

        if (!span)
            return {};

        int lo, hi;
        std::tie(lo, hi) = widenSpan(span->first, span->second);
        lo = std::clamp(lo, 0, 127);
        hi = std::clamp(hi, 0, 127);
        const auto row = 1.0f / (float)(hi - lo + 1);

        juce::Path path;
        const auto length = walk.run(
            [&](int s, float x, int ticks)
            {
                // The gate belongs to the step, so all notes of a chord start at the same x and
                // have the same width.
                const auto width = (float)ticks * gateFraction(gate.get(s));

                for (int r = 0; r < rows; ++r)
                    if (bits.get(r, s))
                        addBar(path, x, row * (float)(hi - r), width, row);
            });
        return {std::move(path), length};
    }

private:
    PolyStepSequencerPattern* const poly;
};

//==============================================================================
class GridStepPatternThumbnail : public PatternThumbnail
{
public:
    // The distance between the tops of neighbouring parts. It exceeds partHeight by 0.01, which is
    // the gap between rows; eight rows would end at 7 × 0.12625 + 0.11625 = 1.
    static constexpr float partPitch = 0.12625f;
    static constexpr float partHeight = 0.11625f;

    GridStepPatternThumbnail(GridStepSequencerPattern* p, AttributeSubscriptions& s, zu::AsyncButler& b)
        : PatternThumbnail(p, s, b), grid(p)
    {
        watch(p->onCells());

        for (int k = 0; k < GridStepSequencerPattern::numParts; ++k)
            watch(p->gateRow(k));
    }

    // The rows have fixed places, so no span is searched for. A pattern with no cell set therefore
    // still reports the length of its pass, unlike the mono and poly kinds.
    std::pair<juce::Path, int> buildPath() override
    {
        const StepWalk walk(*grid);

        if (walk.isEmpty())
            return {};

        const auto n = walk.getNumSteps();
        const auto bits = grid->onCells()->copyBits(n);
        std::vector<StepValues> gates;

        // The gate rows are copied up front, one for each part, so that the drawer below reads
        // copies however often a step repeats.
        for (int k = 0; k < GridStepSequencerPattern::numParts; ++k)
            gates.push_back(grid->gateRow(k)->copyValues(n));

        juce::Path path;
        const auto length = walk.run(
            [&](int s, float x, int ticks)
            {
                if (ticks <= 0)
                    return;

                for (int k = 0; k < GridStepSequencerPattern::numParts; ++k)
                    if (bits.get(k, s))
                        addBar(path, x, partPitch * (float)k,
                               (float)ticks * gateFraction(gates[(size_t)k].get(s)), partHeight);
            });
        return {std::move(path), length};
    }

private:
    GridStepSequencerPattern* const grid;
};

//==============================================================================
class AuxStepPatternThumbnail : public PatternThumbnail
{
public:
    AuxStepPatternThumbnail(AuxStepSequencerPattern* p, Operator* sequencer, AttributeSubscriptions& s,
                            zu::AsyncButler& b)
        : PatternThumbnail(p, s, b), aux(p)
    {
        // The vertical scale comes from the sequencer, not from the pattern. A missing attribute,
        // or one that is no RangeSource, leaves range null, and buildPath then falls back to
        // 0..100.
        auto* attribute = sequencer != nullptr ? sequencer->findPersistable("Aux1Range") : nullptr;
        range = dynamic_cast<const controller::RangeSource*>(attribute);

        if (range != nullptr)
            watch(attribute);

        watch(p->auxRow(0));
        watch(p->auxTriggerRow(0));
    }

    std::pair<juce::Path, int> buildPath() override
    {
        const StepWalk walk(*aux);

        if (walk.isEmpty())
            return {};

        const auto n = walk.getNumSteps();
        const auto values = aux->auxRow(0)->copyValues(n);
        const auto trigger = aux->auxTriggerRow(0)->copyValues(n);
        // The sequencer's own default when it offers no range.
        const auto r = range != nullptr ? range->getRange() : controller::RangeValues{0.0, 100.0, 1.0};
        // The range may be inverted, with the minimum above the maximum. Clamping needs ordered
        // bounds, while the y formula below uses the original ones, so an inverted range turns the
        // picture upside down.
        const auto low = std::min(r.minimum, r.maximum);
        const auto high = std::max(r.minimum, r.maximum);

        const auto bar = [&](double value) -> std::pair<float, float>
        {
            // Without a vertical scale every value shows as a thin bar across the middle.
            if (r.minimum == r.maximum)
                return {0.49f, 0.51f};

            // Maps the maximum to 0 and the minimum to 1: in 0..100 the value 25 gives (25 - 100)
            // / (0 - 100) = 0.75.
            const auto y = [&](double v)
            { return (float)((std::clamp(v, low, high) - r.maximum) / (r.minimum - r.maximum)); };
            const auto snapped = snapToInterval(value, r.minimum, r.maximum, r.interval);
            // Bars grow from the zero line. In -50..50 the value 25 spans 0.25 to 0.5 and -25
            // spans 0.5 to 0.75. In 20..120 zero is clamped to 20, so the bars stand on the bottom
            // edge.
            auto top = std::min(y(snapped), y(0.0));
            auto bottom = std::max(y(snapped), y(0.0));

            if (top == bottom)
                return {top - 0.01f, bottom + 0.01f};

            return {top, bottom};
        };

        juce::Path path;
        const auto length = walk.run(
            [&](int s, float x, int ticks)
            {
                if (trigger.get(s) > 0)
                {
                    // This kind has no gate: the bar fills the whole step.
                    const auto [top, bottom] = bar(values.get(s));
                    addBar(path, x, top, (float)ticks, bottom - top);
                }
            });
        return {std::move(path), length};
    }

private:
    AuxStepSequencerPattern* const aux;
    const controller::RangeSource* range = nullptr;
};

} // namespace

//==============================================================================
std::unique_ptr<PatternThumbnail> PatternThumbnail::create(Pattern* pattern, Operator* sequencer,
                                                           AttributeSubscriptions& subscriptions,
                                                           zu::AsyncButler& butler)
{
    if (pattern == nullptr || sequencer == nullptr)
        return nullptr;

    // The type id chooses the kind and the cast confirms that the pattern belongs to it; a
    // mismatch leaves the switch and ends in null.
    switch (sequencer->getType())
    {
    case operators::types::monoStepSequencer:
        if (auto* mono = dynamic_cast<MonoStepSequencerPattern*>(pattern))
            return std::make_unique<MonoStepPatternThumbnail>(mono, subscriptions, butler);
        break;
    case operators::types::auxStepSequencer:
        if (auto* aux = dynamic_cast<AuxStepSequencerPattern*>(pattern))
            return std::make_unique<AuxStepPatternThumbnail>(aux, sequencer, subscriptions, butler);
        break;
    case operators::types::polyStepSequencer:
        if (auto* poly = dynamic_cast<PolyStepSequencerPattern*>(pattern))
            return std::make_unique<PolyStepPatternThumbnail>(poly, subscriptions, butler);
        break;
    case operators::types::gridStepSequencer:
        if (auto* grid = dynamic_cast<GridStepSequencerPattern*>(pattern))
            return std::make_unique<GridStepPatternThumbnail>(grid, subscriptions, butler);
        break;
    default:
        break;
    }

    return nullptr;
}

// Watches the attributes that decide the timing, which the kinds share. The path is not built here
// because a virtual call from this constructor would not reach the subclass; dirty starts at 1, so
// the first refresh builds it.
PatternThumbnail::PatternThumbnail(Pattern* p, AttributeSubscriptions& s, zu::AsyncButler& butler)
    : zu::AsyncSubject(butler), subscriptions(s), pattern(p)
{
    for (auto* attribute : std::initializer_list<PersistableAttribute*>{
             p->duration(), p->multiply(), p->divide(), p->speed(), p->multiplyRow(), p->divideRow(),
             p->countRow(), p->speedRow(), p->begin(), p->end(), p->direction(), p->steps()})
        watch(attribute);
}

PatternThumbnail::~PatternThumbnail() = default;

void PatternThumbnail::watch(PersistableAttribute* attribute)
{
    if (attribute == nullptr)
        return;

    // The asynchronous notifier wins when an attribute has both. An attribute with neither is not
    // watched at all.
    if (attribute->findNotifier<AsyncNotifier>() != nullptr)
        relay.addAsync(*attribute, subscriptions);
    else if (attribute->findNotifier<SyncNotifier>() != nullptr)
        relay.add(*attribute);
}

void PatternThumbnail::draw(juce::Graphics& g, juce::Rectangle<float> area)
{
    refresh();
    paint(g, area);
}

int PatternThumbnail::getLength()
{
    refresh();
    return length;
}

void PatternThumbnail::refresh()
{
    // The flag is taken before the build, not after it, so a mark set while buildPath runs
    // survives and causes another rebuild next time.
    if (dirty.exchange(0, std::memory_order_seq_cst) == 0)
        return;

    auto [newPath, newLength] = buildPath();
    path = std::move(newPath);
    length = newLength;
    ++revision;
}

unsigned PatternThumbnail::getRevision()
{
    refresh();
    return revision;
}

void PatternThumbnail::markDirty()
{
    // The mark precedes the signal so that an observer that responds by drawing finds the path
    // stale and gets a new one.
    dirty.store(1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    signalChange();
}

void PatternThumbnail::attributeChanged(PersistableAttribute&)
{
    markDirty();
}

void PatternThumbnail::paint(juce::Graphics& g, juce::Rectangle<float> area)
{
    // The length test also protects the division below, since an empty picture has length 0.
    if (area.getWidth() <= 4.0f || area.getHeight() <= 4.0f || length <= 0)
        return;

    // Scales first, then moves to the area's corner. With 960 ticks in an area 32 wide, tick 480
    // lands 16 pixels from its left edge.
    g.fillPath(path, juce::AffineTransform::scale(area.getWidth() / (float)length, area.getHeight())
                         .translated(area.getX(), area.getY()));
}
