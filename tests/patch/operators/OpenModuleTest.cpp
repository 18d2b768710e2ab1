/*
 * Checks which module counts as open while the inspected module, the selection and the patch
 * change. The fixture's rig makes modules and inspects them, and a counter on the open module
 * shows whether a step really changed it or left it alone.
 */
#include "support/BroadcastCounter.h"
#include "support/PatchRig.h"

#include "patch/operators/OpenModule.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace
{

class OpenModuleTest : public ::testing::Test, public PatchRig
{
protected:
    ui::OpenModule open{*patch, *inspected};
    // Declared after the object it listens to, so it is built later and destroyed earlier.
    BroadcastCounter changes{open};
};

} // namespace

TEST_F(OpenModuleTest, StartsEmptyEvenWhenASequencerIsAlreadyInspected)
{
    inspect(add(monoSequencerType));
    // Built after the inspection, so it has seen no change and does not adopt the current state.
    ui::OpenModule late(*patch, *inspected);
    EXPECT_EQ(late.getModule(), nullptr);
}

TEST_F(OpenModuleTest, OpensSequencersAndTheArpeggiatorOnly)
{
    const struct
    {
        int type;
        bool openable;
    } cases[] = {{0, false}, {1, true}, {2, true}, {3, true}, {4, true}, {5, true}, {6, false}, {14, false}};

    for (auto c : cases)
        EXPECT_EQ(ui::OpenModule::isOpenableType(c.type), c.openable) << "type " << c.type;
}

TEST_F(OpenModuleTest, FollowsTheInspectedSequencerAndKeepsItForOtherInspections)
{
    auto* sequencer = add(monoSequencerType);
    auto* arpeggiator = add(arpeggiatorType);
    auto* midiInput = add(midiInputType);

    inspect(sequencer);
    EXPECT_EQ(open.getModule(), sequencer);
    EXPECT_EQ(changes.count, 1);

    inspect(midiInput);
    // Two openable modules are selected at once, which is no single choice, so neither replaces
    // the open one.
    selection->setSelection({sequencer->getId(), arpeggiator->getId()});
    selection->clear();
    EXPECT_EQ(open.getModule(), sequencer) << "no single openable module: the open one stays";
    EXPECT_EQ(changes.count, 1);

    inspect(arpeggiator);
    EXPECT_EQ(open.getModule(), arpeggiator);
    EXPECT_EQ(changes.count, 2);
}

TEST_F(OpenModuleTest, RemovingTheOpenModuleClosesItAndRemovingAnotherDoesNot)
{
    auto* sequencer = add(gridSequencerType);
    auto* other = add(midiInputType);
    inspect(sequencer);
    // The sequencer stays open although it is no longer selected, so the removal below is what
    // closes it.
    selection->clear();

    remove(other);
    EXPECT_EQ(open.getModule(), sequencer);
    EXPECT_EQ(changes.count, 1);

    remove(sequencer);
    EXPECT_EQ(open.getModule(), nullptr);
    EXPECT_EQ(changes.count, 2);
}
