#pragma once

#include "mappings/base/Range.h"
#include "patterns/PatternKinds.h"
#include "patterns/Patterns.h"

#include <memory>

namespace testsupport
{

/**
    The row ranges a step sequencer gives its patterns, with the values the
    sequencers use, and containers and patterns of every kind built on them.
    The three aux rows have ranges of their own so that a test can widen one.
*/
struct SequencerRanges
{
    controller::Range trigger{0, 1, 1};
    controller::Range multiply{1, 16, 1};
    controller::Range divide{1, 16, 1};
    controller::Range count{0, 16, 1};
    controller::Range speed{0, 200, 1};
    controller::Range probability{0, 100, 1};
    controller::Range aux1{0, 100, 1};
    controller::Range aux2{0, 100, 1};
    controller::Range aux3{0, 100, 1};
    controller::Range velocity{1, 127, 1};
    controller::Range octave{-5, 5, 1};
    controller::Range gate{0, 101, 1};
    controller::Range pitch{0, 127, 1};

    PatternRanges ranges() const
    {
        PatternRanges r;
        r.trigger = &trigger;
        r.multiply = &multiply;
        r.divide = &divide;
        r.count = &count;
        r.speed = &speed;
        r.probability = &probability;
        r.aux[0] = &aux1;
        r.aux[1] = &aux2;
        r.aux[2] = &aux3;
        r.velocity = &velocity;
        r.octave = &octave;
        r.gate = &gate;
        r.pitch = &pitch;
        return r;
    }

    /** A container of the kind ("MonoStep", "PolyStep", "AuxStep", "GridStep") for the operator. */
    std::unique_ptr<Patterns> makeContainer(const juce::String& kind, int operatorId = 1) const
    {
        if (kind == Pattern::monoKind)
            return std::make_unique<MonoStepSequencerPatterns>(operatorId, nullptr, ranges());
        if (kind == Pattern::polyKind)
            return std::make_unique<PolyStepSequencerPatterns>(operatorId, nullptr, ranges());
        if (kind == Pattern::auxKind)
            return std::make_unique<AuxStepSequencerPatterns>(operatorId, nullptr, ranges());
        return std::make_unique<GridStepSequencerPatterns>(operatorId, nullptr, ranges());
    }

    /** A pattern of the kind, as its container makes it. */
    std::unique_ptr<Pattern> makePattern(const juce::String& kind, int operatorId = 1, int index = 0) const
    {
        return makeContainer(kind, operatorId)->createPattern(index, nullptr);
    }

    /** One set shared by every stub sequencer; never changed. */
    static const SequencerRanges& get()
    {
        static const SequencerRanges shared;
        return shared;
    }
};

} // namespace testsupport
