/*
 * Feeds the step calculator on each tick from the pattern that the setter says is playing. The
 * setter runs first and may report a switch through patternChanged(); then waiting triggers and
 * the gate are handed over, and the calculator runs. Its parameters come in two stages:
 * fillParameters() sets the few needed at once and marks the rest as not read, and the calculator
 * calls complete() when it needs them. Completing also marks the row copies stale, and the first
 * row asked for after that renews them together.
 */
#include "sequencers/SeqPositionCalc.h"

#include "patterns/Patterns.h"

#include <algorithm>

namespace
{
// The count, speed, multiply and divide rows hold one unsigned byte a step.
constexpr int byteRowKind = 2;
} // namespace

SeqPositionCalc::SeqParams::SeqParams(SeqPositionCalc& o)
    : owner(o), speeds(byteRowKind), counts(byteRowKind), multiplies(byteRowKind), divides(byteRowKind)
{
}

// Does its work at most once after each fillParameters(), however often the calculator asks, so
// the values stay the same within a tick.
void SeqPositionCalc::SeqParams::complete() noexcept
{
    if (completed || pattern == nullptr)
        return;

    owner.completeParameters(*pattern);
    completed = true;
    // The new step count decides how much of the rows is copied, so they are copied again at the
    // next access.
    dirty = true;
}

void SeqPositionCalc::SeqParams::refresh() noexcept
{
    if (!dirty || pattern == nullptr)
        return;

    auto update = [this](RowCache& cache, const RowAttr* row)
    {
        // A row of another kind than the cache is skipped, which leaves the cache as it was.
        if (row != nullptr && row->getKind() == cache.getKind())
            cache.update(*row, std::clamp(steps, 1, 1024));
    };

    update(speeds, pattern->speedRow());
    update(counts, pattern->countRow());
    update(multiplies, pattern->multiplyRow());
    update(divides, pattern->divideRow());
    dirty = false;
}

const std::uint8_t* SeqPositionCalc::SeqParams::speedRow()
{
    // Copies the four rows if they are stale, so a tick that reads no row pays for no copy.
    refresh();
    return speeds.getData();
}

const std::uint8_t* SeqPositionCalc::SeqParams::countRow()
{
    refresh();
    return counts.getData();
}

const std::uint8_t* SeqPositionCalc::SeqParams::multiplyRow()
{
    refresh();
    return multiplies.getData();
}

const std::uint8_t* SeqPositionCalc::SeqParams::divideRow()
{
    refresh();
    return divides.getData();
}

SeqPositionCalc::SeqPositionCalc(Disposer<Pattern*>& disposer, SeqStepCalculator::Listener* listener,
                                 std::mt19937& random)
    : setter(disposer, *this), params(*this), calculator(listener, random)
{
}

SeqPositionCalc::~SeqPositionCalc() = default;

void SeqPositionCalc::setPatternMap(const RtPatterns* snapshot) noexcept
{
    patternMap = snapshot;
    setter.setPatternMap(snapshot);
}

void SeqPositionCalc::setConduct(int newConduct) noexcept
{
    conduct = newConduct;
    setter.setConduct(newConduct);
}

void SeqPositionCalc::updatePatterns(dataflow::CallState* state)
{
    setter.process(playing, tickNow, signature, state);
}

// Triggers add up until tick() hands them over, while the gate keeps just its latest state: on,
// off, on between two ticks leaves two triggers and a held gate.
void SeqPositionCalc::trigger(bool on, dataflow::CallState* state)
{
    // A switch that is due happens first, so the test below sees the pattern that results from it.
    updatePatterns(state);

    if (setter.getCurrent() == nullptr && setter.getPending() == nullptr)
        return;

    if (on)
        pendingTriggers = pendingTriggers.value_or(0) + 1;

    pendingGate = on;
}

void SeqPositionCalc::reset() noexcept
{
    // A zero and a false are set here rather than empty values, so the next handover passes an
    // open gate on to the calculator.
    pendingTriggers = 0;
    pendingGate = false;
    calculator.reset();
    setter.stop();
}

Pattern* SeqPositionCalc::currentOrPendingPattern() const noexcept
{
    auto* current = setter.getCurrent();
    return current != nullptr ? current : setter.getPending();
}

int SeqPositionCalc::currentPatternIndex() const noexcept
{
    auto* pattern = setter.getCurrent();
    return pattern != nullptr ? pattern->getIndex() : -1;
}

int SeqPositionCalc::pendingPatternIndex() const noexcept
{
    auto* pattern = setter.getPending();
    return pattern != nullptr ? pattern->getIndex() : -1;
}

// A null pattern becomes index -1, on which the calculator drops its waiting triggers and stops
// processing.
void SeqPositionCalc::patternChanged(std::int64_t tick, Pattern* pattern, std::int64_t start,
                                     std::optional<std::int64_t> clipEnd, dataflow::CallState* state)
{
    if (pattern != nullptr)
        calculator.setPattern(tick, pattern->getIndex(), start, clipEnd, state);
    else
        calculator.setPattern(tick, -1, 0, std::nullopt, state);
}

void SeqPositionCalc::fillParameters(Pattern& p) noexcept
{
    // The fields every tick reads. Where the conduct decides the control, the
    // pattern's own setting is not even read.
    params.signature = signature;

    if (conduct == PatternSetter::autoConduct)
        params.control = SeqStepCalculator::freeRunning;
    else if (conduct == PatternSetter::timelineConduct)
        params.control = SeqStepCalculator::clipFollowing;
    else
        params.control = p.control()->getValue();

    params.pattern = &p;
    // Makes the next complete() read the remaining settings again for this tick.
    params.completed = false;
}

// While a switch is waiting, the grid is that of the pattern to come, not of the one still
// playing.
int SeqPositionCalc::quantizeOf(Pattern& p) const noexcept
{
    auto* pending = setter.getPending();
    return (pending != nullptr ? pending : &p)->quantize()->getValue();
}

void SeqPositionCalc::completeParameters(Pattern& p) noexcept
{
    // Read here, on the tick that needs them, rather than on every tick: nothing
    // the sequencer sends before this point in its tick went out without the
    // offsets being read first (see the operator), so the values are the ones
    // the tick started with.
    if (offsetSource != nullptr)
        offsetSource->readOffsets(*this);

    // Under these two conducts the pattern's own quantize is not read.
    if (conduct == PatternSetter::timelineConduct || conduct == PatternSetter::modulateConduct)
        params.quantize = 21;
    else
        params.quantize = quantizeOf(p);

    params.resume = p.resume()->getValue();
    params.swingBase = p.swingBase()->getValue();
    params.swingAmount = p.swingAmount()->getValue();
    // Comes before begin and end, which are limited by it: with 16 steps, begin 14 and an offset
    // of 5 give 19, held at 15. End may come out below begin, which the calculator takes as a loop
    // that wraps.
    params.steps = std::clamp(p.steps()->getValue(), 1, 1024);
    params.begin = std::clamp(p.begin()->getValue() + beginMod, 0, params.steps - 1);
    params.end = std::clamp(p.end()->getValue() + endMod, 0, params.steps - 1);
    params.duration = p.duration()->getValue() + durationMod;
    params.multiply = p.multiply()->getValue() + multiplyMod;
    params.divide = p.divide()->getValue() + divideMod;
    params.speed = p.speed()->getValue() + speedMod;
    params.direction = std::clamp(p.direction()->getValue() + directionMod, 0, 8);
    params.countMod = countMod;
}

void SeqPositionCalc::tick(dataflow::CallState* state)
{
    // Runs even while the transport stands, so pattern requests are still handled.
    setter.process(playing, tickNow, signature, state);

    auto* current = setter.getCurrent();
    if (!playing || current == nullptr)
        return;

    auto* pending = setter.getPending();
    // While a different pattern waits, triggers and gate stay here, so they reach the new pattern
    // instead of the one about to be replaced.
    if (pending == nullptr || pending == current)
    {
        // An empty value means no news since the last handover, and the calculator then keeps the
        // state it has.
        if (pendingTriggers)
            calculator.addTriggers(*pendingTriggers);
        if (pendingGate)
            calculator.setGate(*pendingGate);
        pendingTriggers.reset();
        pendingGate.reset();
    }

    fillParameters(*current);
    calculator.process(tickNow, params, state);
}
