/*
 * Connects mapping tags to the pattern queue of a step sequencer. A matcher first decides whether
 * a tag is a play or a stop target, and a factory then makes the sink for it. When the sink fires,
 * it asks its SequencerLink for the sequencer and queues a change or a start only if it gets one.
 * The link is shared with the provider, so cutting it there silences sinks that already exist.
 */
#include "mappings/sinks/PatternSinks.h"

#include "mappings/base/ActionResponse.h"
#include "mappings/base/TriggerResponse.h"
#include "mappings/modules/SinkFactoryOf.h"
#include "mappings/sinks/FixedActionsList.h"
#include "patterns/Patterns.h"

#include <utility>

namespace module
{

namespace
{

using Sequencer = pattern::RtPlaylist::Sequencer;

// The values double as positions in the name list of PlayPatternSink, so a reordering of the names
// must change these numbers too.
enum PatternAction
{
    nothing = 0,
    selectPatternGateOn = 1,
    gateOff = 2
};

class PlayPatternMatcher final : public SinkMatcher
{
public:
    explicit PlayPatternMatcher(Patterns& p) : patterns(p) {}

    bool matches(const controller::Tag& tag) const override
    {
        if (tag.getString("Type") != "playPattern")
            return false;

        const auto slot = tag.getInt("Slot");
        // The upper bound is inclusive: with maxIndex() at 3, slots 0 to 4 match and 5 does not. A
        // tag without "Slot" reads as 0 and therefore matches as the first slot.
        return slot >= 0 && slot <= patterns.maxIndex() + 1;
    }

private:
    Patterns& patterns;
};

class StopPatternMatcher final : public SinkMatcher
{
public:
    bool matches(const controller::Tag& tag) const override { return tag.getString("Type") == "stop"; }
};

/** The sequencer while its provider's link holds (a factory used outside a provider has none). */
class SequencerLink
{
public:
    SequencerLink(Sequencer& s, std::shared_ptr<SinkLink> l) : sequencer(s), link(std::move(l)) {}

    // The link is asked at each call and its answer is not kept, so a cut takes effect the next
    // time a sink fires. Callers must test the result for null.
    Sequencer* get() const noexcept { return link == nullptr || link->isLive() ? &sequencer : nullptr; }

private:
    Sequencer& sequencer;
    std::shared_ptr<SinkLink> link;
};

class PlayPatternSink final : public controller::Sink,
                              public controller::ActionResponse,
                              public controller::TriggerResponse
{
public:
    PlayPatternSink(const controller::Tag& tag, Sequencer& s, std::shared_ptr<SinkLink> link)
        : Sink(tag), sequencer(s, std::move(link)), slot(tag.getInt("Slot"))
    {
    }

    juce::String getName() const override { return "slot " + juce::String(slot); }

    bool supportsResponse(controller::ResponseType type) const override
    {
        return type == controller::ResponseType::action || type == controller::ResponseType::trigger;
    }

    const controller::Actions& getActions() const override { return actions; }

    void performAction(int index, dataflow::CallState&) override
    {
        auto* target = reachable();
        if (target == nullptr)
            return;

        // "Nothing" and an index outside the list match neither branch, so they queue nothing.
        if (index == selectPatternGateOn)
            target->queuePatternChange(slot);
        else if (index == gateOff)
            target->queuePatternStart(slot);
    }

    void trigger(dataflow::CallState&) override
    {
        if (auto* target = reachable())
            target->queuePatternChange(slot);
    }

private:
    // The slot was checked against the patterns when the mapping was made; the sequencer may hold
    // fewer by now, but never an index outside what a sequencer can hold.
    Sequencer* reachable() const noexcept
    {
        // The factory itself does not test the slot, so this is the guard for sinks made without
        // the matcher. It also keeps a slot of -1 from reaching queuePatternChange, where -1 is
        // the request the stop sink makes.
        return slot >= 0 && slot <= Patterns::maxPatternIndex ? sequencer.get() : nullptr;
    }

    SequencerLink sequencer;
    const int slot;
    // The last three arguments are the defaults for roles 0, 1 and 2, given as positions in the
    // names before them: 1, 2 and 1.
    controller::FixedActionsList actions{{"Nothing", "Select Pattern; Gate On", "Gate Off"},
                                         selectPatternGateOn,
                                         gateOff,
                                         selectPatternGateOn};
};

class StopPatternSink final : public controller::Sink, public controller::TriggerResponse
{
public:
    StopPatternSink(const controller::Tag& tag, Sequencer& s, std::shared_ptr<SinkLink> link)
        : Sink(tag), sequencer(s, std::move(link))
    {
    }

    juce::String getName() const override { return "stop"; }

    bool supportsResponse(controller::ResponseType type) const override
    {
        return type == controller::ResponseType::trigger;
    }

    void trigger(dataflow::CallState&) override
    {
        if (auto* target = sequencer.get())
            target->queuePatternChange(-1);
    }

private:
    SequencerLink sequencer;
};

// Both sinks take the link as their last constructor argument, after the sequencer; a new sink
// used with this factory needs the same parameter order.
template <class TheSink>
using PatternSinkFactory = SinkFactoryOf<TheSink, ProviderLink::appended, Sequencer&>;

} // namespace

SinkMatcher* makePlayPatternMatcher(Patterns& patterns)
{
    return new PlayPatternMatcher(patterns);
}

SinkMatcher* makeStopPatternMatcher()
{
    return new StopPatternMatcher();
}

SinkFactory* makePlayPatternSinkFactory(Sequencer& sequencer)
{
    return new PatternSinkFactory<PlayPatternSink>(sequencer);
}

SinkFactory* makeStopPatternSinkFactory(Sequencer& sequencer)
{
    return new PatternSinkFactory<StopPatternSink>(sequencer);
}

} // namespace module
