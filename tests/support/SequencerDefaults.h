#pragma once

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

} // namespace testsupport
