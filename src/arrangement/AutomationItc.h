#pragma once

#include "arrangement/AutomationCurves.h"
#include "foundation/notification/AsyncObserver.h"
#include "foundation/notification/Broadcaster.h"
#include "foundation/queues/SnapshotQueue.h"
#include "patch/dataflow/SequencerClients.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace arrange
{

/**
    Carries the automation curves to the audio thread and evaluates them there.

    On the message thread it keeps, for every enabled curve, a CurveReader (a
    flattened copy of the curve's segments) and publishes the whole set as an
    immutable snapshot whenever it changes. Changes of the collection, of a
    curve or of a curve's enabled flag are gathered through the AsyncUpdater,
    so that a burst of edits makes one snapshot; handleUpdateNowIfNeeded()
    delivers a pending update at once (before a new document, say). A curve
    about to be deleted is dropped at once.

    On the audio thread evaluate() takes the newest snapshot and brings every
    reader's value up to a tick; begin()/end() then walk the (curve id, value)
    pairs in ascending id. A disabled or missing curve has no pair. Before the
    first snapshot has been taken there is nothing to walk.

    Threads: construction, destruction and every callback on the message
    thread; evaluate(), begin(), end() and getLastTick() on the audio thread,
    where nothing allocates, frees, locks or reads a curve. The collection
    must outlive this object.
*/
class AutomationItc : private juce::AsyncUpdater,
                      private Broadcaster::Listener,
                      private zu::AsyncObserver,
                      private AutomationCurves::CurveDisposer::Listener,
                      public SequencerClients::Automation
{
public:
    /** One curve's segments, flattened for evaluation, with the audio side's evaluation state. */
    class CurveReader
    {
    public:
        struct Span
        {
            double startValue;
            double endValue;
            double curvature;
            std::int64_t length;    // 0 for the last span
            std::int64_t startTick; // the sum of the earlier spans' lengths
        };

        /** Message thread: copies the curve's segments. */
        explicit CurveReader(const Curve& curve);

        /**
            Audio thread: the value at the tick, remembered as getValue(). 0 at
            negative ticks and for a reader without spans; the last span's end
            value from its start on.
        */
        double evaluate(std::int64_t tick) noexcept
        {
            // Most ticks of a span played in turn were worked out already: one compare finds them.
            const auto index = static_cast<std::uint64_t>(tick) - static_cast<std::uint64_t>(aheadTick);
            if (index < aheadCount)
                return value = ahead[index];

            return value = evaluateAway(tick);
        }

        double getValue() const noexcept { return value; }
        const std::vector<Span>& getSpans() const noexcept { return spans; }

        /** How many values of a span one step works out ahead while ticks follow each other. */
        static constexpr int ticksAhead = 32;

    private:
        /** The value at a tick that `ahead` does not hold. */
        double evaluateAway(std::int64_t tick) noexcept;
        void moveCursorTo(const Span* span) noexcept;
        /** The value `offset` ticks into the cursor span, which is curved. */
        double curvedValue(std::int64_t offset, bool following) noexcept;
        /** The value `offset` ticks into the cursor span, which is straight. */
        double straightValue(std::int64_t offset, bool following) noexcept;
        /** Works out the next values from `offset` on into `ahead` (at most to the span's end). */
        void startAhead(std::int64_t offset) noexcept;

        // What a tick held by `ahead` reads besides it comes first, on one cache line: the tick of
        // ahead[0] and how many values from it on `ahead` holds (none outside the cursor span).
        std::int64_t aheadTick = 0;
        std::uint64_t aheadCount = 0;
        double value = 0.0;
        const Span* cursor = nullptr;
        std::int64_t cursorStart = 0;
        std::int64_t cursorLength = 0;
        double minimum = 0.0;
        double range = 0.0;
        double exponent = 1.0;
        bool falling = false;
        // The cursor is the last span, which holds its value from its start on.
        bool cursorIsLast = false;
        // The offset into the cursor span of the last tick that `ahead` did not hold.
        std::int64_t previousOffset = -2;
        std::vector<Span> spans;
        alignas(64) double ahead[ticksAhead] = {};
    };

    struct CurveValue
    {
        int curveId;
        double value;
    };

    /**
        The readers by ascending curve id. The audio side walks the flat arrays
        every tick: ids and reader pointers side by side, and the values of the
        walk, which it alone writes, handed on in one call.
    */
    struct Snapshot
    {
        using Entries = std::vector<std::pair<int, std::shared_ptr<CurveReader>>>;

        explicit Snapshot(Entries entriesToHold);

        Entries entries; // holds the readers
        std::vector<int> ids;
        std::vector<CurveReader*> readers;
        mutable std::vector<double> values;
    };

    /** Walks the current snapshot's pairs in ascending curve id. */
    class Iterator
    {
    public:
        explicit Iterator(Snapshot::Entries::const_iterator position) noexcept : it(position) {}

        CurveValue operator*() const noexcept { return {it->first, it->second->getValue()}; }
        Iterator& operator++() noexcept
        {
            ++it;
            return *this;
        }
        Iterator operator++(int) noexcept
        {
            auto before = *this;
            ++it;
            return before;
        }
        bool operator==(const Iterator& other) const noexcept { return it == other.it; }
        bool operator!=(const Iterator& other) const noexcept { return it != other.it; }

    private:
        Snapshot::Entries::const_iterator it;
    };

    /** Message thread: listens to the collection and its curves and publishes the first snapshot. */
    explicit AutomationItc(AutomationCurves& curves);

    /** Message thread: stops listening and frees every snapshot. */
    ~AutomationItc() override;

    /** Audio thread: takes the newest snapshot and evaluates every reader at the tick. */
    void evaluate(std::int64_t tick) noexcept;

    /** Audio thread: evaluate(tick), then hands each pair, in ascending id, to the target. */
    void evaluate(std::int64_t tick, SequencerClients::Mappings& target) override;

    /** Audio thread: the current pairs; begin() == end() before the first snapshot. */
    Iterator begin() const noexcept;
    Iterator end() const noexcept;

    /** Audio thread: the value of the curve in the current pairs; false when it has none. */
    bool findCurveValue(int curveId, double& value) const noexcept override;

    /** Audio thread: the tick of the last evaluation (0 before any). */
    std::int64_t getLastTick() const noexcept { return lastTick; }

    /** Message thread: delivers a pending update now, when there is one. */
    using juce::AsyncUpdater::handleUpdateNowIfNeeded;

private:
    void handleAsyncUpdate() override;
    void broadcasterChanged(Broadcaster& source) override;
    void asyncSubjectChanged(zu::AsyncSubject& subject) override;
    void disposing(Curve* curve) override;

    void synchronise();
    void rebuild();
    void forget(Curve* curve);
    /** The one walk of both evaluate()s: each value goes to the target, if any, as soon as it is known. */
    void evaluateAll(std::int64_t tick, SequencerClients::Mappings* target);

    AutomationCurves& curves;
    std::vector<Curve*> watched; // ascending id
    std::map<int, std::shared_ptr<CurveReader>> readers;

    SnapshotQueue<const Snapshot> snapshots;
    const Snapshot noReaders{{}};
    std::int64_t lastTick = 0;

    JUCE_DECLARE_NON_COPYABLE(AutomationItc)
};

} // namespace arrange
