/*
 * Checks the accessors that lead from a patch, an operator id and a pattern index to a pattern
 * container or one of its attributes. The rig registers two operator types with a factory and
 * creates operator 5, which owns patterns, and operator 6, which has none. Tests then add and
 * remove patterns through the container or through actions and ask the same accessor again. An
 * accessor is expected to repeat the lookup at each get and to return null when a step of it
 * fails.
 */
#include "patch/operators/OperatorFactoryImpl.h"
#include "patch/Patch.h"
#include "patterns/PatternAccessors.h"
#include "patterns/PatternActions.h"
#include "support/OperatorEngine.h"
#include "support/SequencerDefaults.h"

#include "support/SequencerRanges.h"

#include <gtest/gtest.h>

#include <random>

namespace
{

/** A step sequencer that owns its patterns (a mono container), as the accessors find it. */
class PatternsOwner : public Operator, public testsupport::SequencerDefaults
{
public:
    PatternsOwner(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common)
        : Operator(id, serial, type, parent, common), container(rig().makeContainer(Pattern::monoKind, id))
    {
        // The inherited pointer is what others see, while the container member owns the object.
        // Pattern 0 therefore exists in every operator of this class.
        patterns = container.get();
        container->addPattern(0);
    }

    void queuePatternChange(int) override {}
    void queuePatternStart(int) override {}
    int currentPatternIndex() const override { return -1; }

    static testsupport::SequencerRanges& rig()
    {
        // One instance serves all owners and is built on first use. Being static, it outlives the
        // operators that the tests create.
        static testsupport::SequencerRanges shared;
        return shared;
    }

    std::unique_ptr<Patterns> container;
};

std::unique_ptr<Operator> createOwner(int id, int serial, operators::TypeId type, Operator* parent,
                                      const CommonOpObjs& common, const OperatorServices&)
{
    return std::make_unique<PatternsOwner>(id, serial, type, parent, common);
}

std::unique_ptr<Operator> createPlain(int id, int serial, operators::TypeId type, Operator* parent,
                                      const CommonOpObjs& common, const OperatorServices&)
{
    return std::make_unique<Operator>(id, serial, type, parent, common);
}

struct AccessorRig
{
    AccessorRig()
    {
        // The creators have to be registered before the operators are created, because the patch
        // makes them through this factory. Type 1 gives operator 5 its patterns; type 96 gives
        // operator 6 a plain operator.
        factory.setCreator(1, createOwner);
        factory.setCreator(96, createPlain);
        patch.setFactory(&factory);
        patch.createAndActivateOperator(5, 5, 1, 0, -1, 0, 0, nullptr);
        patch.createAndActivateOperator(6, 6, 96, 0, -1, 0, 0, nullptr);
    }

    // The cast is to a reference, so it throws if operator 5 is of another class. A missing
    // operator is not handled here.
    Patterns& patternsOf5() { return *dynamic_cast<PatternsOwner&>(*patch.findOperator(5)).container; }

    testsupport::OperatorEngine engine;
    std::mt19937 random;
    // Complete before the factory, which keeps a copy.
    OperatorServices services = engine.services(random);
    OperatorFactoryImpl factory{services};
    // Declared last, so the patch goes first on destruction, while the factory it points to and
    // the engine still exist.
    Patch patch{nullptr, nullptr};
};

} // namespace

TEST(PatternAccessors, FindTheirTargetAfreshOnEveryCall)
{
    AccessorRig rig;
    const auto container = std::make_shared<PatternsAccessor>(rig.patch, 5);
    ASSERT_EQ(container->get(), &rig.patternsOf5());

    rig.patternsOf5().addPattern(3);
    // The accessors object is a temporary, gone at the end of this statement, so the returned
    // accessor must hold all it needs by itself.
    const auto steps = PatternAttrAccessors{{&rig.patch, 5, 3}}.steps();
    auto* first = steps->get();
    ASSERT_EQ(first, rig.patternsOf5().find(3)->steps());

    // Removed and made again: the accessor reaches the new object.
    ASSERT_TRUE(makeRemovePatternAction(container, 3)->perform());
    // Null rather than the old address shows that the result of the first lookup was not kept.
    EXPECT_EQ(steps->get(), nullptr);
    ASSERT_TRUE(makeAddPatternAction(container, 3, nullptr)->perform());
    EXPECT_EQ(steps->get(), rig.patternsOf5().find(3)->steps());

    const auto aux = PatternAttrAccessors{{&rig.patch, 5, 3}}.auxTriggerRow(2);
    EXPECT_EQ(aux->get(), rig.patternsOf5().find(3)->auxTriggerRow(2));
    const MonoPatternAttrAccessors mono{{&rig.patch, 5, 0}};
    const PitchPatternAttrAccessors pitch{{&rig.patch, 5, 0}};
    EXPECT_NE(mono.pitchRow()->get(), nullptr);
    EXPECT_NE(pitch.scale()->get(), nullptr);
}

TEST(PatternAccessors, AMissingOperatorPatternOrKindGivesNullWithoutThrowing)
{
    AccessorRig rig;
    EXPECT_EQ(PatternsAccessor(rig.patch, 99).get(), nullptr);
    EXPECT_EQ(PatternsAccessor(rig.patch, 6).get(), nullptr); // not a step sequencer
    // Operator 5 has just pattern 0 here, so the lookup of 8 fails at its second step, after the
    // operator was found.
    const PatternAttrAccessors missingPattern{{&rig.patch, 5, 8}};
    // The operator and the pattern both exist in these two cases; the kind of the pattern is what
    // gives null.
    const PolyPatternAttrAccessors poly{{&rig.patch, 5, 0}}; // pattern 0 is a mono pattern
    const GridPatternAttrAccessors grid{{&rig.patch, 5, 0}};
    const AuxPatternAttrAccessors noPatch{{nullptr, 5, 0}};
    EXPECT_EQ(missingPattern.name()->get(), nullptr);
    EXPECT_EQ(poly.pitches()->get(), nullptr);
    EXPECT_EQ(grid.velocityRow(3)->get(), nullptr);
    EXPECT_EQ(noPatch.probabilityRow()->get(), nullptr);
}
