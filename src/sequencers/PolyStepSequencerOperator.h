#pragma once

#include "patterns/Patterns.h"
#include "sequencers/PitchStepSequencerOperator.h"
#include "values/grids/GridCache.h"

/**
    The poly step sequencer (type 3): a chord per step from the 128-note
    "pitches" grid, forced onto the pattern's scale and started in ascending
    order. Recording writes a chord into one step and moves on when all its
    keys are released.
*/
class PolyStepSequencerOperator final : public PitchStepSequencerOperator
{
public:
    static constexpr operators::TypeId typeId = 3;

    PolyStepSequencerOperator(int id, int serial, operators::TypeId type, Operator* parent,
                              const CommonOpObjs& common, const Services& services);

    PolyStepSequencerPatterns& getKindPatterns() override;
    /** Hands itself to the visitor's sequencer visit. */
    int accept(OperatorVisitor& visitor) override;

    /** The note of sub-row k before the scale: transposition and octaves added. */
    int pitchOf(int subRow, int step, const Pattern& pattern) const;

protected:
    void playStep(std::int64_t tick, const StepEvent& event, Pattern& pattern,
                  dataflow::CallState* state) override;
    void recordInput(Pattern& pattern, const vm::Object* midi) override;

    /** The kind's mapping targets, with the shared ones; once, from the constructor. */
    void setupControllerSinks(Patterns& patterns);

private:
    GridCache pitchCache{128};
};
