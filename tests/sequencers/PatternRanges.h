/*
 * Supplies pattern containers in tests with the value ranges of their rows, without a sequencer
 * operator to own them.
 */
#pragma once

#include "mappings/base/Range.h"
#include "patterns/Patterns.h"

#include <memory>

/** The row ranges a step sequencer gives its patterns, with the values the sequencers use. */
struct TestPatternRanges
{
    controller::Range trigger{0, 1, 1};
    controller::Range multiply{1, 16, 1};
    controller::Range divide{1, 16, 1};
    controller::Range count{0, 16, 1};
    controller::Range speed{0, 200, 1};
    controller::Range probability{0, 100, 1};
    controller::Range aux{0, 100, 1};
    controller::Range velocity{1, 127, 1};
    controller::Range octave{-5, 5, 1};
    controller::Range gate{0, 101, 1};
    controller::Range pitch{0, 127, 1};

    /* The result holds pointers into this object, not copies, so this object must outlive whatever
       uses them, including the container from makeMono. The three aux rows share one range. */
    PatternRanges ranges() const
    {
        PatternRanges r;
        r.trigger = &trigger;
        r.multiply = &multiply;
        r.divide = &divide;
        r.count = &count;
        r.speed = &speed;
        r.probability = &probability;
        r.aux[0] = r.aux[1] = r.aux[2] = &aux;
        r.velocity = &velocity;
        r.octave = &octave;
        r.gate = &gate;
        r.pitch = &pitch;
        return r;
    }

    /* Each call gives a new container that the caller owns; the second argument is passed as null. */
    std::unique_ptr<Patterns> makeMono(int operatorId = 1) const
    {
        return std::make_unique<MonoStepSequencerPatterns>(operatorId, nullptr, ranges());
    }
};
