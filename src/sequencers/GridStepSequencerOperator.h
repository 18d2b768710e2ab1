#pragma once

#include "patterns/Patterns.h"
#include "sequencers/NoteStepSequencerOperator.h"

/**
    The grid step sequencer (type 4): eight parts, each playing its own note
    (60 to 67 at first) on the steps where its cell is on, with its own
    velocity, gate and probability rows.
*/
class GridStepSequencerOperator final : public NoteStepSequencerOperator
{
public:
    static constexpr operators::TypeId typeId = 4;
    static constexpr int numParts = 8;
    /** The inlets of this kind; part p (0 .. numParts - 1) adds p to the part keys. */
    enum InletKey
    {
        channelInlet = 600,
        velocityModInlet = 601,
        gateModInlet = 602,
        partTriggerRowInlet = 603,
        partVelocityRowInlet = 611,
        partGateRowInlet = 619,
        partNoteInlet = 627,
        probabilityModInlet = 635,
        partProbabilityRowInlet = 636,
    };

    GridStepSequencerOperator(int id, int serial, operators::TypeId type, Operator* parent,
                              const CommonOpObjs& common, const Services& services);

    GridStepSequencerPatterns& getKindPatterns() override;
    /** Hands itself to the visitor's sequencer visit. */
    int accept(OperatorVisitor& visitor) override;

    AttrInt& selectedRow() const noexcept { return *selectedRowAttr; }
    CnAttrInt& channel() const noexcept { return *channelAttr; }
    CnAttrInt& velocityMod() const noexcept { return *velocityModAttr; }
    CnAttrInt& gateMod() const noexcept { return *gateModAttr; }
    CnAttrInt& probabilityMod() const noexcept { return *probabilityModAttr; }
    /** Parts 0 .. 7, unchecked. */
    AttrEnum& partNote(int part) const noexcept { return *partNotes[part]; }
    AttrString& partName(int part) const noexcept { return *partNames[part]; }
    int partNoteValue(int part) const;

    /** The velocity the part plays at the step: the row value truncated, plus "velocityMod", 1 .. 127. */
    int velocityAt(int part, int step, const Pattern& pattern) const;

    int getChannel() const override;
    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;

protected:
    void playStep(std::int64_t tick, const StepEvent& event, Pattern& pattern,
                  dataflow::CallState* state) override;
    void recordInput(Pattern& pattern, const vm::Object* midi) override;

    /** The kind's mapping targets, with the shared ones; once, from the constructor. */
    void setupControllerSinks(Patterns& patterns);

private:
    AttrInt* selectedRowAttr = nullptr;
    CnAttrInt* channelAttr = nullptr;
    CnAttrInt* velocityModAttr = nullptr;
    CnAttrInt* gateModAttr = nullptr;
    CnAttrInt* probabilityModAttr = nullptr;
    AttrEnum* partNotes[numParts] = {};
    AttrString* partNames[numParts] = {};
};
