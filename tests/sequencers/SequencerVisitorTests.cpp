/*
 * Checks the double dispatch of operators to a visitor: accept must lead to exactly one visit of
 * the right sort, carrying the operator itself. A visitor that tallies its calls is handed to a
 * sequencer of each of four kinds and to an arpeggiator, and its counters and last operator are
 * then compared. For the sequencers, a shared template also checks that the patterns accessor
 * leads to one and the same object, whether it is called on the kind or through the base.
 */
#include "ArpRig.h"

#include "patch/operators/OperatorVisitor.h"
#include "patterns/Patterns.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <utility>

using seqtest::SequencerRig;

namespace
{
/** Counts the sequencer and arpeggiator visits with the operator handed over, and every other visit. */
class CountingVisitor : public OperatorVisitor
{
public:
    int visitSequencer(Operator& op) override
    {
        ++sequencers;
        last = &op;
        return 1;
    }
    int visitArpeggiator(Operator& op) override
    {
        ++arpeggiators;
        last = &op;
        return 1;
    }
    // The overloads from here on share one counter, so a dispatch that ends in any of them shows
    // up as a nonzero others.
    int visit(XyPad1Operator&) override { return other(); }
    int visit(SliderOperator&) override { return other(); }
    int visit(ComboOperator&) override { return other(); }
    int visit(GridOperator&) override { return other(); }
    int visit(MacroOperator&) override { return other(); }
    int visit(MidiKeyboardOperator&) override { return other(); }
    int visit(ConstantTypeOperator&) override { return other(); }
    int visit(TemplateOperator&) override { return other(); }
    int visit(GraphMultiLineText&) override { return other(); }
    int visit(GraphSingleLineText&) override { return other(); }
    int visit(PanelMultiLineText&) override { return other(); }
    int visit(PanelSingleLineText&) override { return other(); }
    int visit(ToggleButtonOperator&) override { return other(); }
    int visit(SignalButtonOperator&) override { return other(); }
    int visit(RotaryOperator&) override { return other(); }
    int visit(NumericValueOperator&) override { return other(); }
    int visit(TableOperator&) override { return other(); }
    int visit(UiRect&) override { return other(); }
    int visit(LedModule&) override { return other(); }
    int visit(CheckboxOperator&) override { return other(); }

    int sequencers = 0, arpeggiators = 0, others = 0;
    Operator* last = nullptr;

private:
    int other()
    {
        ++others;
        return 1;
    }
};

// KindPatterns is named by the caller instead of being deduced, so that a kind returning only the
// base class fails.
template <class Kind, class KindPatterns>
void expectOneSequencerVisitAndTheKindsOwnPatterns()
{
    // Checked at compile time, on the declared return type; the checks further down cover the
    // object at run time.
    static_assert(std::is_same_v<decltype(std::declval<Kind&>().getKindPatterns()), KindPatterns&>,
                  "the kind hands its own patterns class");
    SequencerRig<Kind> rig;
    CountingVisitor visitor;

    // Each visit returns 1, so this shows only that accept passes the result on; the counters tell
    // which visit it was.
    EXPECT_EQ(rig.op->accept(visitor), 1);
    EXPECT_EQ(visitor.sequencers, 1);
    EXPECT_EQ(visitor.arpeggiators + visitor.others, 0);
    EXPECT_EQ(visitor.last, rig.op.get());

    auto& kindPatterns = rig.op->getKindPatterns();
    EXPECT_EQ(static_cast<Patterns*>(&kindPatterns), rig.op->getPatterns());
    // Through the base, too: the same object, of the kind's class.
    Patterns& viaBase = static_cast<StepSequencerOperator&>(*rig.op).getKindPatterns();
    EXPECT_EQ(&viaBase, rig.op->getPatterns());
    // The pointer form of dynamic_cast gives null for a wrong class, so a mismatch is a failed
    // expectation and not an exception.
    EXPECT_NE(dynamic_cast<KindPatterns*>(&viaBase), nullptr);
}

TEST(SequencerVisitor, EachStepSequencerKindIsVisitedOnceAsASequencerWithItsOwnPatterns)
{
    expectOneSequencerVisitAndTheKindsOwnPatterns<AuxStepSequencerOperator, AuxStepSequencerPatterns>();
    expectOneSequencerVisitAndTheKindsOwnPatterns<MonoStepSequencerOperator, MonoStepSequencerPatterns>();
    expectOneSequencerVisitAndTheKindsOwnPatterns<PolyStepSequencerOperator, PolyStepSequencerPatterns>();
    expectOneSequencerVisitAndTheKindsOwnPatterns<GridStepSequencerOperator, GridStepSequencerPatterns>();
}

TEST(SequencerVisitor, TheArpeggiatorIsVisitedOnceAsAnArpeggiator)
{
    seqtest::ArpRig rig;
    CountingVisitor visitor;

    EXPECT_EQ(rig.op->accept(visitor), 1);
    EXPECT_EQ(visitor.arpeggiators, 1);
    // The counters only ever grow from zero, so a sum of zero means that both are zero.
    EXPECT_EQ(visitor.sequencers + visitor.others, 0);
    EXPECT_EQ(visitor.last, rig.op.get());
}
} // namespace
