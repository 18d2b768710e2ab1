/*
 * Checks the two stages in which a command disposes of removed operators: perform releases their
 * run state and complete destroys them. The command owns the operators from construction, so its
 * destructor has to finish whatever stage was not reached, without doing anything twice.
 */
#include "PatchFixture.h"

#include "patch/dataflow/CleanOperatorRtCommand.h"

#include <juce_events/juce_events.h>

using namespace patchtest;

namespace
{

class CleanOperatorRtCommandTest : public PatchFixture
{
protected:
    // Keeps JUCE's message system initialised for the length of each test.
    juce::ScopedJuceInitialiser_GUI juce;
};

/** Tells when its run state was released and when it died. */
class Tracked : public TestOp
{
public:
    // The counters belong to the test and are written from the destructor, so they must outlive
    // the operator.
    Tracked(const CommonOpObjs& common, int* released, int* destroyed)
        : TestOp(1, 1, plainType, nullptr, common), released(released), destroyed(destroyed)
    {
    }
    ~Tracked() override { ++*destroyed; }
    void releaseRunState() override { ++*released; }

    int* released;
    int* destroyed;
};

} // namespace

TEST_F(CleanOperatorRtCommandTest, PerformEmptiesAndCompleteDestroysOnce)
{
    int released = 0, destroyed = 0;
    std::vector<std::unique_ptr<Operator>> removed;
    removed.push_back(std::make_unique<Tracked>(common, &released, &destroyed));
    removed.push_back(std::make_unique<Tracked>(common, &released, &destroyed));

    {
        CleanOperatorRtCommand command(std::move(removed));
        command.perform();
        // After perform both operators are emptied but still alive, because destruction is left to
        // complete.
        EXPECT_EQ(released, 2);
        EXPECT_EQ(destroyed, 0);
        command.complete();
        EXPECT_EQ(destroyed, 2);
        // A repeated complete, and the destructor at the end of the block, find nothing left, so
        // the count stays at 2.
        command.complete();
    }

    EXPECT_EQ(destroyed, 2);
}

TEST_F(CleanOperatorRtCommandTest, ACommandDroppedBeforeCompletionStillDestroysItsOperators)
{
    int released = 0, destroyed = 0;
    std::vector<std::unique_ptr<Operator>> removed;
    removed.push_back(std::make_unique<Tracked>(common, &released, &destroyed));

    // The temporary command dies at the end of this statement, so its destructor does the
    // destroying that complete would have done.
    CleanOperatorRtCommand(std::move(removed)).perform();
    EXPECT_EQ(destroyed, 1);
}

TEST_F(CleanOperatorRtCommandTest, ACommandNeverPerformedEmptiesItsOperatorsBeforeDestroyingThem)
{
    // A queue whose audio thread stopped before reaching the command deletes it unperformed.
    int released = 0, destroyed = 0;
    std::vector<std::unique_ptr<Operator>> removed;
    removed.push_back(std::make_unique<Tracked>(common, &released, &destroyed));

    CleanOperatorRtCommand{std::move(removed)};
    // With perform skipped, the release also falls to the destructor, once for the one operator.
    EXPECT_EQ(released, 1);
    EXPECT_EQ(destroyed, 1);
}
