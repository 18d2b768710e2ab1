#pragma once

#include "sequencers/NoteStepSequencerOperator.h"

#include <optional>

class PitchStepSequencerPattern;

/**
    The base of the mono and poly sequencers: the channel, the key and the
    modulation offsets of the pitched notes, the scale lookup and the pitch
    inlets. Audio thread for the tick and inlets; the value accessors also run
    on the message thread for the editors.
*/
class PitchStepSequencerOperator : public NoteStepSequencerOperator
{
public:
    /** The inlets of the pitched kinds; octaveInlet .. probabilityRowInlet are theirs. */
    enum InletKey
    {
        octaveInlet = 600,
        transposeInlet = 601,
        channelInlet = 602,
        tonicInlet = 603,
        scaleInlet = 604,
        tonicModInlet = 605,
        transposeModInlet = 606,
        octaveModInlet = 607,
        velocityModInlet = 608,
        gateModInlet = 609,
        velocityRowInlet = 610,
        octaveRowInlet = 611,
        gateRowInlet = 612,
        probabilityModInlet = 613,
        probabilityRowInlet = 614,
    };

    AttrBool& highlightScale() const noexcept { return *highlightScaleAttr; }
    CnAttrInt& channel() const noexcept { return *channelAttr; }
    CnAttrInt& tonicMod() const noexcept { return *tonicModAttr; }
    CnAttrInt& transposeMod() const noexcept { return *transposeModAttr; }
    CnAttrInt& octaveMod() const noexcept { return *octaveModAttr; }
    CnAttrInt& velocityMod() const noexcept { return *velocityModAttr; }
    CnAttrInt& gateMod() const noexcept { return *gateModAttr; }
    CnAttrInt& probabilityMod() const noexcept { return *probabilityModAttr; }

    int getChannel() const override;

    /** The velocity the step plays with: the row value truncated, plus "velocityMod", within 1 .. 127. */
    int velocityAt(int step, const Pattern& pattern) const;
    /** The pattern's key, "tonic" plus "tonicMod", 0 .. 11. */
    int rootOf(const Pattern& pattern) const;

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;

protected:
    PitchStepSequencerOperator(int id, int serial, operators::TypeId type, Operator* parent,
                               const CommonOpObjs& common, const Services& services);

    /** The shared mapping targets and those of the pitched kinds. */
    void setupControllerSinks(Patterns& patterns);

    /** The mask of the pattern's scale; nothing (reported) when the library has no such scale. */
    std::optional<std::uint32_t> scaleMaskOf(const Pattern& pattern);

    /** The shared values of a step: velocity, length, legato. */
    struct StepNotes
    {
        int velocity = 100;
        std::int32_t length = 1;
        bool legato = false;
        int channel = 1;
    };
    StepNotes stepValues(std::int64_t tick, const StepEvent& event, const PitchStepSequencerPattern& pattern);

private:
    AttrBool* highlightScaleAttr = nullptr;
    CnAttrInt* channelAttr = nullptr;
    CnAttrInt* tonicModAttr = nullptr;
    CnAttrInt* transposeModAttr = nullptr;
    CnAttrInt* octaveModAttr = nullptr;
    CnAttrInt* velocityModAttr = nullptr;
    CnAttrInt* gateModAttr = nullptr;
    CnAttrInt* probabilityModAttr = nullptr;
};
