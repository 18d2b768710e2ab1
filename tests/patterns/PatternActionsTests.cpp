/*
 * Checks the undoable actions that add, remove, restore and duplicate the patterns of a container,
 * along with the clips that refer to a pattern. The rig holds a mono container with patterns 0 and
 * 1, and marks pattern 0 with 7 steps and the colour red so that a copied state can be recognised.
 * Actions get the container through an accessor, which may return null. Tests run perform, then
 * often undo and perform again, and look at indices, attributes and notifications.
 */
#include "patterns/PatternActions.h"

#include "support/SequencerRanges.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

struct ContainerAccessor : Accessor<Patterns>
{
    explicit ContainerAccessor(Patterns* p) : patterns(p) {}
    Patterns* get() const override { return patterns; }
    Patterns* patterns;
};

struct Disposed : Disposer<Pattern*>::Listener
{
    // Keeps the index, not the pointer, so the record stays readable after the pattern is gone.
    void disposing(Pattern* pattern) override { indices.push_back(pattern->getIndex()); }
    std::vector<int> indices;
};

struct PatternActionRig
{
    PatternActionRig()
    {
        for (const auto index : {0, 1})
            patterns->addPattern(index);
        patterns->find(0)->steps()->setValue(7);
        patterns->find(0)->colour()->setColour(juce::Colours::red);
    }

    testsupport::SequencerRanges rig;
    // The container is made from the rig above and the accessor below takes its raw pointer, so
    // these three members must stay in this order.
    std::unique_ptr<Patterns> patterns = rig.makeContainer(Pattern::monoKind);
    std::shared_ptr<ContainerAccessor> accessor = std::make_shared<ContainerAccessor>(patterns.get());
};

} // namespace

TEST(PatternActions, AddWithAStateThenUndoAndRedo)
{
    PatternActionRig f;
    Disposed disposed;
    f.patterns->getDisposer().addListener(&disposed);
    const auto state = makePatternState(*f.patterns, 0);

    const auto action = makePatternsBroadcastAction(f.accessor, makeAddPatternAction(f.accessor, 2, state.get()));
    ASSERT_TRUE(action->perform());
    EXPECT_EQ(f.patterns->find(2)->steps()->getValue(), 7);

    ASSERT_TRUE(action->undo());
    EXPECT_EQ(f.patterns->find(2), nullptr);
    EXPECT_EQ(disposed.indices, std::vector<int>{2});

    // The redo has to apply the state again, as undo disposed of the pattern that first received
    // it.
    ASSERT_TRUE(action->perform());
    EXPECT_EQ(f.patterns->find(2)->colour()->getColour(), juce::Colours::red);
    // The container outlives this listener, so the registration must end before the test returns.
    f.patterns->getDisposer().removeListener(&disposed);
}

TEST(PatternActions, RemoveThenUndoBringsBackANewObjectWithTheOldState)
{
    PatternActionRig f;
    auto* old = f.patterns->find(0);
    const auto action = makeRemovePatternAction(f.accessor, 0);

    ASSERT_TRUE(action->perform());
    EXPECT_FALSE(f.patterns->contains(0));
    ASSERT_TRUE(action->undo());
    auto* back = f.patterns->find(0);
    ASSERT_NE(back, nullptr);
    EXPECT_NE(back, old);
    EXPECT_EQ(back->steps()->getValue(), 7);
    EXPECT_EQ(back->colour()->getColour(), juce::Colours::red);
}

TEST(PatternActions, RestoringAStateOfAnotherKindChangesNothingAndSucceeds)
{
    PatternActionRig f;
    const auto aux = f.rig.makePattern(Pattern::auxKind);
    juce::XmlElement foreign("Pattern");
    aux->writeAttributes(foreign);

    // The state comes from an aux pattern while the target is a mono pattern. The mismatch counts
    // as success with no effect, so the 7 steps remain.
    const auto action = makeSetPatternStateAction(f.accessor, 0, &foreign);
    EXPECT_TRUE(action->perform());
    EXPECT_EQ(f.patterns->find(0)->steps()->getValue(), 7);
    EXPECT_TRUE(action->undo());
}

TEST(PatternActions, AMissingContainerOrTargetFailsAndChangesNothing)
{
    PatternActionRig f;
    const auto gone = std::make_shared<ContainerAccessor>(nullptr);
    EXPECT_FALSE(makeAddPatternAction(gone, 3, nullptr)->perform());
    EXPECT_FALSE(makePatternsBroadcastAction(gone, makeRemovePatternAction(gone, 0))->perform());
    // Duplicating needs the container while the action is built, to pick the new indices. With
    // none there is no action at all, unlike the others, which are built and then fail in perform.
    EXPECT_EQ(makeDuplicatePatternsAction(gone, {0}, *std::make_unique<std::map<int, int>>()), nullptr);

    EXPECT_FALSE(makeAddPatternAction(f.accessor, 1, nullptr)->perform()); // taken
    EXPECT_FALSE(makeRemovePatternAction(f.accessor, 5)->perform());
    EXPECT_FALSE(makeSetPatternStateAction(f.accessor, 5, nullptr)->perform());
    EXPECT_EQ(f.patterns->getIndices(), (std::vector<int>{0, 1}));
}

TEST(PatternActions, DuplicatesTakeTheFreeIndicesInTheOrderOfTheirSources)
{
    PatternActionRig f;
    f.patterns->addPattern(4);
    f.patterns->find(4)->steps()->setValue(9);

    // The entry for 1 is stale on purpose: building the action replaces 77 with the real index.
    std::map<int, int> newIndices{{1, 77}};
    // Patterns 0, 1 and 4 exist, so 2 and 3 are the lowest free indices: 1 is copied to 2 and 4 to
    // 3. The caller knows them before perform runs.
    const auto action = makeDuplicatePatternsAction(f.accessor, {1, 4}, newIndices);
    EXPECT_EQ(newIndices, (std::map<int, int>{{1, 2}, {4, 3}}));

    ASSERT_TRUE(action->perform());
    EXPECT_EQ(f.patterns->getIndices(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(f.patterns->find(3)->steps()->getValue(), 9);
    // Adding the copies leaves the selection where it was.
    EXPECT_EQ(f.patterns->getSelectedIndex(), 0);

    ASSERT_TRUE(action->undo());
    EXPECT_EQ(f.patterns->getIndices(), (std::vector<int>{0, 1, 4}));
}

TEST(PatternActions, RemovingAPatternTakesItsClipsOnlyAndUndoBringsThemBackWithABroadcast)
{
    PatternActionRig f;
    f.patterns->addPattern(3);
    auto& arrangement = f.patterns->getArrangement();
    // Pattern 3 has the clips at 0 and 1920; the one at 960 belongs to pattern 1 and must survive
    // the removal.
    for (const arrange::ClipData clip : {arrange::ClipData{3, 0, 960}, {1, 960, 960}, {3, 1920, 480}})
        arrangement.addClip(clip);

    struct Counter : Broadcaster::Listener
    {
        void broadcasterChanged(Broadcaster&) override { ++count; }
        int count = 0;
    } broadcasts;
    // The qualified call picks the change broadcasts, as the arrangement also takes listeners for
    // disposed clips.
    arrangement.Broadcaster::addListener(&broadcasts);

    const auto action = makePatternsBroadcastAction(f.accessor, makeRemovePatternAction(f.accessor, 3));
    ASSERT_TRUE(action->perform());
    ASSERT_EQ(arrangement.size(), 1);
    EXPECT_EQ(arrangement.getClip(0).getData(), (arrange::ClipData{1, 960, 960}));

    ASSERT_TRUE(action->undo());
    EXPECT_TRUE(f.patterns->contains(3));
    EXPECT_EQ(arrangement.clipsOfPattern(3), (std::vector<arrange::ClipData>{{3, 0, 960}, {3, 1920, 480}}));
    // The count covers perform and undo together, so bringing back two clips does not cause two
    // broadcasts.
    EXPECT_EQ(broadcasts.count, 1);

    ASSERT_TRUE(action->perform());
    EXPECT_EQ(arrangement.size(), 1);
    ASSERT_TRUE(action->undo());
    // The second round gives 1 + 2 = 3 clips again, so the removed clips are still known after a
    // redo.
    EXPECT_EQ(arrangement.size(), 3);
    arrangement.Broadcaster::removeListener(&broadcasts);
}
