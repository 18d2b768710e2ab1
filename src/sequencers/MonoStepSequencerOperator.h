#pragma once

#include "patterns/Patterns.h"
#include "sequencers/PitchStepSequencerOperator.h"

/**
    The mono step sequencer (type 1): one note per step from the pitch row,
    forced onto the pattern's scale, and the step's trigger decision on the
    "trigger" outlet. A new note ends the notes before it at the next tick;
    a legato step tied to the same note keeps it sounding.
*/
class MonoStepSequencerOperator final : public PitchStepSequencerOperator
{
public:
    static constexpr operators::TypeId typeId = 1;
    static constexpr int triggerOutletKey = 200;
    /** The inlets of this kind. */
    enum InletKey
    {
        rangeInlet = 700,
        triggerModInlet = 701,
        pitchRowInlet = 702,
        triggerRowInlet = 703,
    };

    MonoStepSequencerOperator(int id, int serial, operators::TypeId type, Operator* parent,
                              const CommonOpObjs& common, const Services& services);

    MonoStepSequencerPatterns& getKindPatterns() override;
    /** Hands itself to the visitor's sequencer visit. */
    int accept(OperatorVisitor& visitor) override;

    AttrEnum& triggerMod() const noexcept { return *triggerModAttr; }

    /** The step's note before the scale: key, octave and transposition, the pitch row within the range. */
    int pitchAt(int step, const Pattern& pattern) const;

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;

protected:
    void playStep(std::int64_t tick, const StepEvent& event, Pattern& pattern,
                  dataflow::CallState* state) override;
    void recordInput(Pattern& pattern, const vm::Object* midi) override;

    /** The kind's mapping targets, with the shared ones; once, from the constructor. */
    void setupControllerSinks(Patterns& patterns);

private:
    AttrEnum* triggerModAttr = nullptr;
    Outlet* triggerOut = nullptr;
};
