#pragma once

#include "foundation/undo/Accessor.h"
#include "patterns/PatternKinds.h"
#include "patterns/Patterns.h"

#include <memory>

class Patch;

/**
    Accessors by which undo actions, mappings and property sheets reach a
    sequencer's patterns and their attributes: each get() looks the target up
    afresh by (patch, sequencer operator id, pattern index), so an accessor
    made before a pattern was removed and re-added reaches the new object.

    Unlike other accessors these never throw: get() returns null when the
    operator is missing or no step sequencer, the pattern is missing or of
    another kind. Message thread.
*/

/** The pattern container of a step sequencer. */
class PatternsAccessor : public Accessor<Patterns>
{
public:
    PatternsAccessor(Patch& patch, int operatorId) noexcept : patch(patch), operatorId(operatorId) {}
    Patterns* get() const override;

private:
    Patch& patch;
    const int operatorId;
};

/** The pattern at (operator id, index); null when there is none. */
Pattern* findPattern(const Patch* patch, int operatorId, int index);

/** An attribute of one pattern, through one of its kind's handles. */
template <typename A, typename P>
class GetPatternAttrAccessor : public Accessor<A>
{
public:
    using Getter = A* (P::*)();

    GetPatternAttrAccessor(Patch* p, int opId, int patternIndex, Getter g) noexcept
        : patch(p), operatorId(opId), index(patternIndex), getter(g)
    {
    }

    A* get() const override
    {
        auto* pattern = dynamic_cast<P*>(findPattern(patch, operatorId, index));
        return pattern != nullptr ? (pattern->*getter)() : nullptr;
    }

private:
    Patch* patch;
    const int operatorId;
    const int index;
    const Getter getter;
};

/** The same for the handles that take a row number (aux rows 0 .. 2, grid parts 0 .. 7). */
template <typename A, typename P>
class GetPatternAttrWithRowAccessor : public Accessor<A>
{
public:
    using Getter = A* (P::*)(int);

    GetPatternAttrWithRowAccessor(Patch* p, int opId, int patternIndex, int rowNumber, Getter g) noexcept
        : patch(p), operatorId(opId), index(patternIndex), row(rowNumber), getter(g)
    {
    }

    A* get() const override
    {
        auto* pattern = dynamic_cast<P*>(findPattern(patch, operatorId, index));
        return pattern != nullptr ? (pattern->*getter)(row) : nullptr;
    }

private:
    Patch* patch;
    const int operatorId;
    const int index;
    const int row;
    const Getter getter;
};

/** Makes accessors of one pattern's attributes; the caller owns each. */
template <typename P>
struct PatternAttrAccessorsOf
{
    Patch* patch = nullptr;
    int operatorId = 0;
    int index = 0;

    template <typename A>
    std::unique_ptr<Accessor<A>> make(A* (P::*getter)()) const
    {
        return std::make_unique<GetPatternAttrAccessor<A, P>>(patch, operatorId, index, getter);
    }

    template <typename A>
    std::unique_ptr<Accessor<A>> make(A* (P::*getter)(int), int row) const
    {
        return std::make_unique<GetPatternAttrWithRowAccessor<A, P>>(patch, operatorId, index, row, getter);
    }
};

struct PatternAttrAccessors : PatternAttrAccessorsOf<Pattern>
{
    auto name() const { return make<AttrString>(&Pattern::name); }
    auto desc() const { return make<AttrString>(&Pattern::desc); }
    auto colour() const { return make<ColourProperty>(&Pattern::colour); }
    auto striping() const { return make<CnAttrInt>(&Pattern::striping); }
    auto steps() const { return make<CnAttrInt>(&Pattern::steps); }
    auto begin() const { return make<CnAttrInt>(&Pattern::begin); }
    auto end() const { return make<CnAttrInt>(&Pattern::end); }
    auto quantize() const { return make<AttrEnum>(&Pattern::quantize); }
    auto direction() const { return make<AttrEnum>(&Pattern::direction); }
    auto control() const { return make<AttrEnum>(&Pattern::control); }
    auto resume() const { return make<AttrBool>(&Pattern::resume); }
    auto duration() const { return make<AttrEnum>(&Pattern::duration); }
    auto multiply() const { return make<CnAttrInt>(&Pattern::multiply); }
    auto divide() const { return make<CnAttrInt>(&Pattern::divide); }
    auto speed() const { return make<CnAttrDouble>(&Pattern::speed); }
    auto swingAmount() const { return make<CnAttrDouble>(&Pattern::swingAmount); }
    auto swingBase() const { return make<AttrEnum>(&Pattern::swingBase); }
    auto multiplyRow() const { return make<RowAttr>(&Pattern::multiplyRow); }
    auto divideRow() const { return make<RowAttr>(&Pattern::divideRow); }
    auto countRow() const { return make<RowAttr>(&Pattern::countRow); }
    auto speedRow() const { return make<RowAttr>(&Pattern::speedRow); }
    auto auxRow(int i) const { return make<RowAttr>(&Pattern::auxRow, i); }
    auto auxTriggerRow(int i) const { return make<RowAttr>(&Pattern::auxTriggerRow, i); }
};

struct PitchPatternAttrAccessors : PatternAttrAccessorsOf<PitchStepSequencerPattern>
{
    using P = PitchStepSequencerPattern;
    auto tonic() const { return make<AttrEnum>(&P::tonic); }
    auto scale() const { return make<RtStringAttr>(&P::scale); }
    auto transpose() const { return make<CnAttrInt>(&P::transpose); }
    auto octave() const { return make<CnAttrInt>(&P::octave); }
    auto octaveRow() const { return make<RowAttr>(&P::octaveRow); }
    auto velocityRow() const { return make<RowAttr>(&P::velocityRow); }
    auto gateRow() const { return make<RowAttr>(&P::gateRow); }
    auto probabilityRow() const { return make<RowAttr>(&P::probabilityRow); }
};

struct MonoPatternAttrAccessors : PatternAttrAccessorsOf<MonoStepSequencerPattern>
{
    using P = MonoStepSequencerPattern;
    auto range() const { return make<AttrEnum>(&P::range); }
    auto pitchRow() const { return make<RowAttr>(&P::pitchRow); }
    auto triggerRow() const { return make<RowAttr>(&P::triggerRow); }
};

struct PolyPatternAttrAccessors : PatternAttrAccessorsOf<PolyStepSequencerPattern>
{
    auto pitches() const { return make<GridAttr>(&PolyStepSequencerPattern::pitches); }
};

struct AuxPatternAttrAccessors : PatternAttrAccessorsOf<AuxStepSequencerPattern>
{
    auto probabilityRow() const { return make<RowAttr>(&AuxStepSequencerPattern::probabilityRow); }
};

struct GridPatternAttrAccessors : PatternAttrAccessorsOf<GridStepSequencerPattern>
{
    using P = GridStepSequencerPattern;
    auto onCells() const { return make<GridAttr>(&P::onCells); }
    auto velocityRow(int k) const { return make<RowAttr>(&P::velocityRow, k); }
    auto probabilityRow(int k) const { return make<RowAttr>(&P::probabilityRow, k); }
    auto gateRow(int k) const { return make<RowAttr>(&P::gateRow, k); }
};
