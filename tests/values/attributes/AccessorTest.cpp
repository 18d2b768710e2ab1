/*
 * Exercises undoable edits whose actions find their attribute by operator id and name through an
 * accessor. The fixture joins a FakePatch to an UndoHistory: edit() performs an action before
 * recording it, and the tests then undo or redo and read the attribute straight from the patch.
 * Other tests build actions directly to check melding, clamping and notification. The last two
 * cover makeSetStringAttributeAction, which follows cables from an inlet operator and gathers the
 * string arguments that would change.
 */
#include "support/FakePatch.h"

#include "foundation/undo/UndoHistory.h"
#include "values/attributes/CallbackNotifier.h"
#include "values/attributes/OperatorAttributeAccessorFactory.h"
#include "values/actions/SetStringAttributeAction.h"
#include "values/actions/SetValueAction.h"
#include "values/attributes/TypedAttributes.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{

struct Flag : UndoHistory::ModifiedFlag
{
    bool isSet() const override { return modified; }
    void set(bool m) override { modified = m; }
    bool modified = false;
};

struct AccessorFixture : ::testing::Test
{
    FakePatch patch;
    Flag flag;
    std::uint32_t now = 1000;
    // Must stay below flag and now, because members are initialised in declaration order and
    // history is built from both. The lambda makes a plain number the clock, so the tests control
    // time themselves.
    UndoHistory history{flag, [this] { return now; }};

    // The way an editor makes an edit: read the current value, perform, record.
    template <typename A>
    std::shared_ptr<attribute::SetValueAction<A>> edit(int id, const juce::String& name,
                                                       typename A::ValueType newValue, bool meld = true)
    {
        std::shared_ptr<Accessor<A>> accessor = OperatorAttributeAccessorFactory(patch, id).create<A>(name);
        // The old value is read here, before perform() overwrites it, since this is what undo
        // writes back.
        auto action =
            std::make_shared<attribute::SetValueAction<A>>(accessor->get()->getValue(), newValue, accessor);
        EXPECT_TRUE(action->perform());
        history.add(action, meld);
        // Successive edits see the clock at 1000, 1100, 1200 and so on, steps that are close
        // enough for edits of one attribute to meld.
        now += 100;
        return action;
    }
};

} // namespace

TEST_F(AccessorFixture, AnActionReachesTheAttributeOfAnOperatorReCreatedWithTheSameId)
{
    patch.create(7).add<AttrInt>("steps", 16);
    edit<AttrInt>(7, "steps", 32);

    patch.remove(7);
    // The new attribute starts at 32, the value the edit left behind, so the 16 seen after undo
    // can only come from the action looking up this new object by id and name.
    auto& recreated = patch.create(7).add<AttrInt>("steps", 32);
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(recreated.getValue(), 16);
    ASSERT_TRUE(history.redo());
    EXPECT_EQ(recreated.getValue(), 32);
}

TEST_F(AccessorFixture, GettingAMissingOperatorOrAttributeOrAnotherTypeThrowsBadCast)
{
    patch.create(3).add<AttrDouble>("swing", 0.5);
    OperatorAttributeAccessorFactory factory(patch, 3);

    EXPECT_NO_THROW(factory.create<AttrDouble>("swing")->get());
    // A wrong type, an unknown name and an unknown operator id all end in the same exception, so a
    // caller cannot tell them apart by its type.
    EXPECT_THROW(factory.create<AttrInt>("swing")->get(), std::bad_cast);
    EXPECT_THROW(factory.create<AttrDouble>("missing")->get(), std::bad_cast);
    EXPECT_THROW(OperatorAttributeAccessorFactory(patch, 99).create<AttrDouble>("swing")->get(),
                 std::bad_cast);
}

TEST_F(AccessorFixture, SuccessiveEditsOfOneAttributeMeldIntoOneUndoStep)
{
    auto& steps = patch.create(1).add<AttrInt>("steps", 16);
    edit<AttrInt>(1, "steps", 17);
    edit<AttrInt>(1, "steps", 18);
    edit<AttrInt>(1, "steps", 19);

    // The melded step keeps the first old value, 16, and the last new value, 19. One undo
    // therefore skips 18 and 17 and leaves the history with nothing more to undo.
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(steps.getValue(), 16);
    EXPECT_FALSE(history.canUndo());
    ASSERT_TRUE(history.redo());
    EXPECT_EQ(steps.getValue(), 19);
}

TEST_F(AccessorFixture, EditsOfTwoAttributesOfOneOperatorDoNotMeld)
{
    auto& op = patch.create(1);
    auto& a = op.add<AttrInt>("a", 0);
    auto& b = op.add<AttrInt>("b", 0);
    // Both edits name operator 1, so only the attribute name keeps them apart. A single undo takes
    // b from 2 back to 0 and leaves a at 1.
    edit<AttrInt>(1, "a", 1);
    edit<AttrInt>(1, "b", 2);

    ASSERT_TRUE(history.undo());
    EXPECT_EQ(b.getValue(), 0);
    EXPECT_EQ(a.getValue(), 1);
}

TEST_F(AccessorFixture, ActionsOfDifferentAttributeTypesNeverMeld)
{
    auto& op = patch.create(1);
    op.add<AttrInt>("a", 0);
    op.add<CnAttrInt>("b", 0, 0, 10);
    auto first = edit<AttrInt>(1, "a", 1);
    auto second = edit<CnAttrInt>(1, "b", 2);
    // The two actions are separate instantiations of SetValueAction, so canMeldWith() is handed an
    // action of another class and has to answer false.
    EXPECT_FALSE(first->canMeldWith(second.get()));
}

TEST_F(AccessorFixture, SeparatelyMadeAccessorsForOneAttributeMeld)
{
    patch.create(4).add<AttrString>("name", "x");
    auto a = attribute::SetValueAction<AttrString>::make(
        "x", "y", OperatorAttributeAccessorFactory(patch, 4).create<AttrString>("name"));
    auto b = attribute::SetValueAction<AttrString>::make(
        "y", "z", OperatorAttributeAccessorFactory(patch, 4).create<AttrString>("name"));
    // Each factory call made its own accessor, so the comparison has to go by what the accessors
    // refer to, not by their addresses. Melding x to y with y to z gives x to z, and neither
    // action has been performed.
    EXPECT_TRUE(a->canMeldWith(b.get()));
    a->meldWith(b.get());
    EXPECT_EQ(a->getOldValue(), "x");
    EXPECT_EQ(a->getNewValue(), "z");
}

TEST_F(AccessorFixture, ConstrainedValuesAreClampedOnPerformAndUndo)
{
    auto& level = patch.create(2).add<CnAttrInt>("level", 5, 0, 10);
    // Neither 50 nor 200 fits the range 0 to 10, and 50 is not the current value, 5. Undo writes
    // the old value it was given, so 50 is held at 10 and the 5 does not come back.
    auto action = attribute::SetValueAction<CnAttrInt>::make(
        50, 200, OperatorAttributeAccessorFactory(patch, 2).create<CnAttrInt>("level"));
    action->perform();
    EXPECT_EQ(level.getValue(), 10);
    action->undo();
    EXPECT_EQ(level.getValue(), 10);
}

TEST_F(AccessorFixture, EveryPlainKindWritesThroughItsOwnSetterAndNotifiesOncePerChange)
{
    auto& op = patch.create(5);
    struct Counter : CallbackNotifier::Listener
    {
        int calls = 0;
        void attributeChanged(Attribute&) override { ++calls; }
    } counter;
    auto& b = op.add<AttrBool>("b", false);
    auto& e = op.add<AttrEnum>("e", 4, 0);
    auto& d = op.add<CnAttrDouble>("d", 0.0, -1.0, 1.0);
    // All three notifiers report to one counter, so calls is the sum over the three attributes.
    for (Attribute* a : std::initializer_list<Attribute*>{&b, &e, &d})
        a->addNotifier(std::make_unique<CallbackNotifier>(&counter));

    OperatorAttributeAccessorFactory factory(patch, 5);
    attribute::SetValueAction<AttrBool> setB(false, true, factory.create<AttrBool>("b"));
    attribute::SetValueAction<AttrEnum> setE(0, 9, factory.create<AttrEnum>("e"));
    attribute::SetValueAction<CnAttrDouble> setD(0.0, -5.0, factory.create<CnAttrDouble>("d"));
    EXPECT_TRUE(setB.perform());
    EXPECT_TRUE(setE.perform());
    EXPECT_TRUE(setD.perform());
    // This repeat writes -1.0 over -1.0: it succeeds but does not notify, which keeps the count at
    // three. The 9 given to e is likewise held, at 3, the last index of an enum made with 4.
    EXPECT_TRUE(setD.perform());
    EXPECT_EQ(b.getValue(), true);
    EXPECT_EQ(e.getValue(), 3);
    EXPECT_EQ(d.getValue(), -1.0);
    EXPECT_EQ(counter.calls, 3);
}

TEST_F(AccessorFixture, PropagatingAnInletDefaultWithNoCablesOrUnchangedTargetsGivesNothing)
{
    patch.create(10, 15);
    // With no cable to follow, the result is null and not an empty compound, so callers must check
    // it before performing.
    EXPECT_EQ(makeSetStringAttributeAction(10, "x", patch), nullptr);

    auto& target = patch.create(11);
    target.argumentsByInlet[2] = "key";
    // The cable does lead to this argument through inlet 2, but it already holds x, so there is
    // again nothing to change.
    target.add<AttrString>("key", "x");
    patch.connect(10, 0, 11, 2);
    EXPECT_EQ(makeSetStringAttributeAction(10, "x", patch), nullptr);
}

TEST_F(AccessorFixture, PropagatingAnInletDefaultReachesEachArgumentOnceThroughNestedInlets)
{
    patch.create(10, 15);
    auto& nested = patch.create(12, 15);
    nested.argumentsByInlet[0] = "value";
    auto& nestedValue = nested.add<AttrString>("value", "");
    auto& target = patch.create(11);
    target.argumentsByInlet[2] = "key";
    target.argumentsByInlet[3] = "velocity";
    auto& key = target.add<AttrString>("key", "");
    target.add<AttrString>("velocity", "42");
    patch.connect(10, 0, 11, 2);
    patch.connect(10, 0, 11, 2);
    patch.connect(10, 0, 11, 3);
    patch.connect(10, 0, 11, 9); // an inlet that is no argument
    patch.connect(10, 0, 12, 0);
    patch.connect(12, 0, 11, 2);
    patch.connect(12, 0, 10, 0); // a loop back to the first inlet

    auto compound = makeSetStringAttributeAction(10, "42", patch);
    ASSERT_NE(compound, nullptr);
    // The two are key and value. Three cables lead to key, two direct and one through operator 12,
    // yet it counts once; velocity already holds 42, and inlet 9 maps to no argument. The cable
    // back to 10 must not keep the walk going for ever.
    EXPECT_EQ(compound->size(), 2);
    compound->perform();
    EXPECT_EQ(key.getValue(), "42");
    EXPECT_EQ(nestedValue.getValue(), "42");
    compound->undo();
    EXPECT_EQ(key.getValue(), "");
}
