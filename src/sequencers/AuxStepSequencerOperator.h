#pragma once

#include "patterns/Patterns.h"
#include "sequencers/StepSequencerOperator.h"

/**
    The aux step sequencer (type 2): no notes, only the values of its three
    aux rows on the steps that pass the pattern's probability row.
*/
class AuxStepSequencerOperator final : public StepSequencerOperator
{
public:
    static constexpr operators::TypeId typeId = 2;
    /** The inlets of this kind. */
    enum InletKey
    {
        probabilityModInlet = 500,
        probabilityRowInlet = 501,
    };

    AuxStepSequencerOperator(int id, int serial, operators::TypeId type, Operator* parent,
                             const CommonOpObjs& common, const Services& services);

    AuxStepSequencerPatterns& getKindPatterns() override;
    /** Hands itself to the visitor's sequencer visit. */
    int accept(OperatorVisitor& visitor) override;

    CnAttrInt& probabilityMod() const noexcept { return *probabilityModAttr; }
    AttrInt& selectedCv() const noexcept { return *selectedCvAttr; }

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;

protected:
    void playStep(std::int64_t tick, const StepEvent& event, Pattern& pattern,
                  dataflow::CallState* state) override;

    /** The kind's mapping targets, with the shared ones; once, from the constructor. */
    void setupControllerSinks(Patterns& patterns);

private:
    CnAttrInt* probabilityModAttr = nullptr;
    AttrInt* selectedCvAttr = nullptr;
};
