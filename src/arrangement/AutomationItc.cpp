#include "arrangement/AutomationItc.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace arrange
{

namespace
{
std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) noexcept
{
    constexpr auto most = std::numeric_limits<std::int64_t>::max();
    constexpr auto least = std::numeric_limits<std::int64_t>::min();
    if (b > 0 && a > most - b)
        return most;
    if (b < 0 && a < least - b)
        return least;
    return a + b;
}
} // namespace

AutomationItc::CurveReader::CurveReader(const Curve& curve)
{
    const auto n = curve.getNumSegments();
    spans.reserve((size_t)n);
    std::int64_t begin = 0;

    for (int i = 0; i < n; ++i)
    {
        const auto segment = curve.getSegment(i);
        const bool last = i == n - 1;
        const auto length = last ? 0 : segment.length;
        spans.push_back({segment.start, last ? segment.start : curve.getSegment(i + 1).start,
                         segment.curvature, length, begin});
        begin = saturatingAdd(begin, length);
    }
}

double AutomationItc::CurveReader::evaluate(std::int64_t tick) noexcept
{
    const bool inCursor =
        cursor != nullptr && cursor->startTick <= tick && tick - cursor->startTick < cursor->length;

    if (!inCursor)
    {
        if (tick < 0 || spans.empty())
        {
            cursor = nullptr;
            return value = 0.0;
        }

        const Span* found = &spans.back();
        for (auto s = spans.begin(); s + 1 < spans.end(); ++s)
            if (s->startTick <= tick && tick - s->startTick < s->length)
            {
                found = &*s;
                break;
            }

        if (found != cursor)
            moveCursorTo(found);
    }

    if (cursor == &spans.back())
        return value = cursor->endValue;

    const auto x = (double)(tick - cursor->startTick) / (double)cursor->length;
    const auto y = falling ? 1.0 - x : x;
    // Straight spans (curvature 0.5, every new segment's) are common: no pow for them.
    return value = minimum + range * (exponent == 1.0 ? y : std::pow(y, exponent));
}

void AutomationItc::CurveReader::moveCursorTo(const Span* span) noexcept
{
    cursor = span;
    falling = span->startValue > span->endValue;
    minimum = std::min(span->startValue, span->endValue);
    range = std::abs(span->startValue - span->endValue);

    // The logarithm ratio leaves the open interval (0, 1) undefined at its ends: curvature 0 (or below, or
    // not a number) holds the span at its lower value, 1 (or above) at its higher one, as the shape tends to.
    const auto c = span->curvature;
    if (!(c > 0.0))
        exponent = std::numeric_limits<double>::infinity();
    else if (c >= 1.0)
        exponent = 0.0;
    else
        exponent = std::log(c) / std::log(1.0 - c);
}

//==============================================================================
AutomationItc::AutomationItc(AutomationCurves& curvesToServe) : curves(curvesToServe)
{
    curves.addListener(this);
    curves.getDisposer().addListener(this);
    synchronise();
}

AutomationItc::~AutomationItc()
{
    cancelPendingUpdate();
    curves.removeListener(this);
    curves.getDisposer().removeListener(this);

    for (auto* curve : watched)
    {
        curve->removeObserver(this);
        curve->removeListener(this);
    }
}

void AutomationItc::handleAsyncUpdate()
{
    synchronise();
}

void AutomationItc::broadcasterChanged(Broadcaster& source)
{
    if (&source == static_cast<Broadcaster*>(&curves))
    {
        triggerAsyncUpdate();
        return;
    }

    for (auto* curve : watched)
        if (&source == static_cast<Broadcaster*>(curve))
        {
            forget(curve);
            triggerAsyncUpdate();
            return;
        }
}

void AutomationItc::asyncSubjectChanged(zu::AsyncSubject& subject)
{
    for (auto* curve : watched)
        if (&subject == static_cast<zu::AsyncSubject*>(curve))
        {
            forget(curve);
            triggerAsyncUpdate();
            return;
        }
}

void AutomationItc::disposing(Curve* curve)
{
    forget(curve);
    rebuild();
}

void AutomationItc::synchronise()
{
    for (int i = 0; i < curves.getNumCurves(); ++i)
    {
        auto* curve = curves.curveAt(i);
        if (curve == nullptr || std::find(watched.begin(), watched.end(), curve) != watched.end())
            continue;

        curve->addListener(this);
        curve->addObserver(this);
        auto at = std::upper_bound(watched.begin(), watched.end(), curve->getId(),
                                   [](int id, const Curve* c) { return id < c->getId(); });
        watched.insert(at, curve);
    }

    rebuild();
}

void AutomationItc::forget(Curve* curve)
{
    auto found = std::find(watched.begin(), watched.end(), curve);
    if (found == watched.end())
        return;

    curve->removeObserver(this);
    curve->removeListener(this);
    watched.erase(found);
    // Snapshots already queued keep their own reference to the old reader.
    readers.erase(curve->getId());
}

void AutomationItc::rebuild()
{
    for (auto* curve : watched)
        if (curve->isEnabled() && readers.find(curve->getId()) == readers.end())
            readers.emplace(curve->getId(), std::make_shared<CurveReader>(*curve));

    // Snapshots already queued keep their own references to the readers; the ones the audio side has
    // passed are freed here, and the readers they alone held go with them.
    snapshots.post(std::make_unique<Snapshot>(readers.begin(), readers.end()));
}

//==============================================================================
void AutomationItc::evaluate(std::int64_t tick) noexcept
{
    evaluateAll(tick, nullptr);
}

void AutomationItc::evaluate(std::int64_t tick, SequencerClients::Mappings& target)
{
    evaluateAll(tick, &target);
}

void AutomationItc::evaluateAll(std::int64_t tick, SequencerClients::Mappings* target)
{
    lastTick = tick;
    const auto* current = snapshots.takeNewest();

    if (current == nullptr)
        return;

    for (auto& entry : *current)
    {
        const auto value = entry.second->evaluate(tick);
        if (target != nullptr)
            target->handleAutomationCurve(entry.first, value);
    }
}

AutomationItc::Iterator AutomationItc::begin() const noexcept
{
    const auto* current = snapshots.getCurrent();
    return Iterator(current != nullptr ? current->begin() : noReaders.begin());
}

AutomationItc::Iterator AutomationItc::end() const noexcept
{
    const auto* current = snapshots.getCurrent();
    return Iterator(current != nullptr ? current->end() : noReaders.end());
}

bool AutomationItc::findCurveValue(int curveId, double& value) const noexcept
{
    const auto* current = snapshots.getCurrent();
    if (current == nullptr)
        return false;

    const auto found = std::lower_bound(current->begin(), current->end(), curveId,
                                        [](const Snapshot::value_type& entry, int id) { return entry.first < id; });
    if (found == current->end() || found->first != curveId)
        return false;

    value = found->second->getValue();
    return true;
}

} // namespace arrange
