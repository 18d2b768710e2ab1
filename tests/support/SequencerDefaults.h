#pragma once

#include "foundation/queues/InnerEventQueue.h"
#include "patterns/RtPlaylist.h"
#include "values/attributes/AttrEnum.h"

namespace testsupport
{

/**
    The answers of a step sequencer that a fake does not care about: nothing
    queued, pattern conduct "Auto", the patterns it is given (none by
    default). Fakes derive from it and record the queue calls.
*/
class SequencerDefaults : public pattern::RtPlaylist::Sequencer
{
public:
    int nextPatternIndex() const override { return next; }
    const AttrEnum& patternConduct() const override { return conduct; }
    Patterns* getPatterns() override { return patterns; }

    int next = -1;
    AttrEnum conduct{4, 0};
    Patterns* patterns = nullptr;
};

/** A step sequencer as the launcher sees it: it queues its changes as inner events of kind 2. */
class QueueingSequencer : public SequencerDefaults
{
public:
    QueueingSequencer(events::InnerEventQueue& q, int id, int playing = -1)
        : queue(q), operatorId(id), current(playing)
    {
    }

    void queuePatternChange(int index) override { post(0, index); }
    void queuePatternStart(int index) override { post(1, index); }
    int currentPatternIndex() const override { return current; }

private:
    void post(int command, int index)
    {
        InnerEvent event;
        event.kind = 2;
        event.target = operatorId;
        event.subCommand = (std::uint8_t)command;
        event.value = index;
        queue.post(event);
    }

    events::InnerEventQueue& queue;
    int operatorId;
    int current;
};

} // namespace testsupport
