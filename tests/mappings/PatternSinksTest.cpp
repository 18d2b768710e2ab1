/*
 * Checks the sinks that let a controller play or stop the patterns of a step sequencer, from tag
 * to effect. PatternRig builds a patch with a stub sequencer and a provider holding the two
 * matcher and factory pairs. A tag passes through the provider, the matching factory makes a sink,
 * and the sink's trigger or action ends in the stub's lists of changes and starts, which the tests
 * compare.
 */
#include "MappingsTestSupport.h"

#include "mappings/base/ActionResponse.h"
#include "mappings/base/TargetTags.h"
#include "mappings/base/TriggerResponse.h"
#include "mappings/modules/ModuleSinkProvider.h"
#include "mappings/sinks/PatternSinks.h"
#include "patch/dataflow/CallState.h"
#include "support/SequencerPatch.h"

#include <gtest/gtest.h>

using namespace mappingstest;

namespace
{

/** A step sequencer with patterns 0, 1 and 3 whose provider offers the pattern pairs first. */
struct PatternRig
{
    // The default indices leave a gap at 2, so the tests can address a slot that lies below the
    // largest pattern but holds none itself.
    explicit PatternRig(std::initializer_list<int> indices = {0, 1, 3})
    {
        for (int index : indices)
            sequencer->getContainer().addPattern(index);
        provider->addSink(module::makePlayPatternMatcher(sequencer->getContainer()),
                          module::makePlayPatternSinkFactory(*sequencer));
        provider->addSink(module::makeStopPatternMatcher(), module::makeStopPatternSinkFactory(*sequencer));
    }

    // Gives null when the provider refuses the slot, so callers must check the result wherever
    // that can happen.
    std::unique_ptr<controller::Sink> slot(int index)
    {
        return provider->createSink(module::makePlayPatternTag(provider->getOwnerId(), index));
    }

    // The sequencer lives in the patch and the provider refers to the sequencer. Declared last,
    // the provider is destroyed first.
    testsupport::SequencerPatch patch;
    testsupport::StubSequencer* sequencer = patch.add(operators::types::monoStepSequencer, 30);
    std::unique_ptr<module::ModuleSinkProvider> provider =
        std::make_unique<module::ModuleSinkProvider>(*sequencer);
};

} // namespace

TEST(PatternSinks, TagsNameASlotOrTheStopAndReadBackOnlyForTheirOwner)
{
    auto play = module::makePlayPatternTag("module-30", 2);
    EXPECT_EQ(play.getString("OwnerId"), "module-30");
    EXPECT_EQ(play.getString("Type"), "playPattern");
    EXPECT_EQ(play.getString("Slot"), "2");
    auto stop = module::makeStopPatternTag("module-30");
    EXPECT_EQ(stop.size(), 2);
    EXPECT_EQ(stop.getString("Type"), "stop");

    // A match yields the slot number itself. Another owner or another type yields an empty
    // optional, which differs from slot 0.
    EXPECT_EQ(module::matchesPlayPatternTag("module-30", play), 2);
    EXPECT_EQ(module::matchesPlayPatternTag("module-31", play), std::nullopt);
    EXPECT_EQ(module::matchesPlayPatternTag("module-30", stop), std::nullopt);
}

TEST(PatternSinks, SlotsUpToOnePastTheLargestPatternAreAcceptedAndNoNegativeOne)
{
    PatternRig rig;
    // The largest pattern is 3, so the limit is 3 + 1 = 4. Slot 2 passes although no pattern is
    // there, and 5 is the first one refused.
    for (int slot : {0, 1, 2, 3, 4})
        EXPECT_NE(rig.slot(slot), nullptr) << slot;
    for (int slot : {5, -1, -5, 100000})
        EXPECT_EQ(rig.slot(slot), nullptr) << slot;

    // Without patterns only slot 0 is left.
    PatternRig empty({});
    EXPECT_NE(empty.slot(0), nullptr);
    EXPECT_EQ(empty.slot(1), nullptr);
}

TEST(PatternSinks, AStopTagIsTakenWhateverElseItHolds)
{
    PatternRig rig;
    auto tag = module::makeStopPatternTag(rig.provider->getOwnerId());
    // The same number makes a play tag fail, as the slot test shows, but the stop matcher does not
    // look at it.
    tag.setInt("Slot", -5);
    auto sink = rig.provider->createSink(tag);
    ASSERT_NE(sink, nullptr);
    EXPECT_EQ(sink->getName(), "stop");
    EXPECT_EQ(supportedResponses(*sink), "trigger");

    auto state = tickState();
    dynamic_cast<controller::TriggerResponse&>(*sink).trigger(state);
    // Stopping is asked for as a change to pattern -1.
    EXPECT_EQ(rig.sequencer->changes, (std::vector<int>{-1}));
}

TEST(PatternSinks, APlayPatternSinkSelectsOrStartsItsSlot)
{
    PatternRig rig;
    auto sink = rig.slot(2);
    EXPECT_EQ(sink->getName(), "slot 2");
    EXPECT_EQ(rig.slot(0)->getName(), "slot 0");
    EXPECT_EQ(supportedResponses(*sink), "action trigger");

    auto& actions = dynamic_cast<controller::ActionResponse&>(*sink);
    const auto& list = actions.getActions();
    ASSERT_EQ(list.getNumActions(), 3);
    EXPECT_EQ(list.getName(0), "Nothing");
    EXPECT_EQ(list.getName(1), "Select Pattern; Gate On");
    EXPECT_EQ(list.getName(2), "Gate Off");
    EXPECT_EQ(list.getDefault(0), 1);
    EXPECT_EQ(list.getDefault(1), 2);
    EXPECT_EQ(list.getDefault(2), 1);

    auto state = tickState();
    // Traced for slot 2: 0 does nothing, 1 asks for a change to 2, 2 asks for a start of 2, and 3
    // and -1 lie outside the list and are ignored. The trigger below adds the second change.
    for (int index : {0, 1, 2, 3, -1})
        actions.performAction(index, state);
    dynamic_cast<controller::TriggerResponse&>(*sink).trigger(state);

    EXPECT_EQ(rig.sequencer->changes, (std::vector<int>{2, 2}));
    EXPECT_EQ(rig.sequencer->starts, (std::vector<int>{2}));
}

TEST(PatternSinks, ASlotPastWhatASequencerCanHoldIsCheckedAgainWhenItFires)
{
    // The one pattern sits at the highest index allowed, so the slot after it passes the
    // one-past-the-largest rule although no pattern can be held there. The sink is made, and only
    // firing it shows the second check.
    PatternRig rig({Patterns::maxPatternIndex});
    auto sink = rig.slot(Patterns::maxPatternIndex + 1);
    ASSERT_NE(sink, nullptr);

    auto state = tickState();
    dynamic_cast<controller::TriggerResponse&>(*sink).trigger(state);
    dynamic_cast<controller::ActionResponse&>(*sink).performAction(1, state);
    dynamic_cast<controller::ActionResponse&>(*sink).performAction(2, state);

    EXPECT_TRUE(rig.sequencer->changes.empty());
    EXPECT_TRUE(rig.sequencer->starts.empty());
}

TEST(PatternSinks, SinksReachTheSequencerNoMoreOnceItsProviderIsGone)
{
    PatternRig rig;
    auto play = rig.slot(1);
    auto stop = rig.provider->createSink(module::makeStopPatternTag(rig.provider->getOwnerId()));
    // The sequencer stays alive in the patch, so a call that still got through would be recorded
    // and not crash.
    rig.provider.reset();

    auto state = tickState();
    dynamic_cast<controller::TriggerResponse&>(*play).trigger(state);
    dynamic_cast<controller::ActionResponse&>(*play).performAction(2, state);
    dynamic_cast<controller::TriggerResponse&>(*stop).trigger(state);

    EXPECT_TRUE(rig.sequencer->changes.empty());
    EXPECT_TRUE(rig.sequencer->starts.empty());
}
