/*
 * Runs the CV out and plug-in automation operators inside a real core and checks what arrives at
 * the other end. Each test creates its operators in the patch, hands them values through receive
 * with a call state that carries a sample position, and then reads the mixer's CV node or the
 * hosted plug-in's parameter. The block and tick calls are made by hand, so their order in the
 * tests matters.
 */
#include "BlockProcessingRig.h"
#include "hosting/graph/FilterGraph.h"
#include "hosting/mixer/Mixer.h"
#include "hosting/mixer/nodes/CvOutNode.h"
#include "operators/io/CvOutOperator.h"
#include "operators/io/PluginAutomationOperator.h"
#include "operators/midi/MidiTypeIds.h"
#include "patch/dataflow/CallState.h"
#include "patch/Patch.h"
#include "values/attributes/CnPodAttrBase.h"
#include "values/attributes/PodAttrBase.h"
#include "values/heap/ObjectFactory.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

namespace kinds = operators::types;

// Only the sample position varies between the tests' call states; it decides where in the block a
// received value starts to apply.
dataflow::CallState tickAt(int sample)
{
    return dataflow::CallState(256, 2000000, true, 0, sample);
}

// The channel is set after creation, and that change makes the operator claim it. Channels count
// from 1 here but from 0 in the CV node, so channel 3 is index 2 there.
operators::CvOutOperator& addCvOut(Patch& patch, int channel)
{
    auto* op = patch.createAndActivateOperator(patch.nextFreeId(), patch.nextSerial(), kinds::cvOut, 0, -1, 0,
                                               0, nullptr);
    auto& cvOut = dynamic_cast<operators::CvOutOperator&>(*op);
    cvOut.getChannelAttribute().setValue(channel);
    return cvOut;
}

/** The first VST 2 plug-in in the system folder with at least one parameter, found as a scan finds it. */
std::unique_ptr<juce::PluginDescription> findPluginWithParameters(juce::AudioPluginFormatManager& formats)
{
    for (auto* format : formats.getFormats())
    {
        if (format->getName() != "VST")
            continue;
        auto files = juce::File("/usr/lib/vst").findChildFiles(juce::File::findFiles, false, "Kars*.so");
        for (const auto& file : files)
        {
            juce::OwnedArray<juce::PluginDescription> found;
            format->findAllTypesForFile(found, file.getFullPathName());
            if (!found.isEmpty())
                return std::make_unique<juce::PluginDescription>(*found[0]);
        }
    }
    // Null means that no matching file gave a description; the caller then skips its test.
    return nullptr;
}

} // namespace

// Claims are counted per channel: two operators on channel 3 give index 2 two users, and the index
// becomes free only when the last one has moved away or been deleted.
TEST(CvOutOperator, OperatorsShareChannelsOfTheMixersCvNodeAndMoveWithTheirChannel)
{
    BlockRig rig(juce::AudioProcessor::wrapperType_Standalone);
    auto& patch = rig.core->getDocumentParts().getPatch();
    auto* node = rig.core->getHosting().getMixer().getCvOutNode();
    ASSERT_NE(node, nullptr);
    auto& cv = node->getCv();

    auto& first = addCvOut(patch, 3);
    auto& second = addCvOut(patch, 3);
    EXPECT_EQ(cv.getUsers(2), 2);
    EXPECT_EQ(first.getClaimedChannel(), 3);

    // Changing the attribute gives up the old claim and takes the new one, so one user moves from
    // index 2 to index 4.
    second.getChannelAttribute().setValue(5);
    EXPECT_EQ(cv.getUsers(2), 1);
    EXPECT_EQ(cv.getUsers(4), 1);

    patch.deleteOperator(first.getId());
    patch.takeDeletedOperators();
    EXPECT_EQ(cv.getUsers(2), 0);
    EXPECT_EQ(cv.getUsers(4), 1);
    EXPECT_EQ(cv.getUsedChannels(), std::vector<int>{4});
}

// Each value holds from its own sample until the next one: 0 up to sample 99, 0.5 from 100 to 299,
// then 1.0 to the end of the block.
TEST(CvOutOperator, AValueHoldsFromItsTicksSampleAndReachesTheNodeOnlyThroughItsClamp)
{
    BlockRig rig(juce::AudioProcessor::wrapperType_Standalone);
    rig.prepare(512);
    auto& patch = rig.core->getDocumentParts().getPatch();
    auto& cvOut = addCvOut(patch, 3);
    auto& cv = rig.core->getHosting().getMixer().getCvOutNode()->getCv();
    auto& values = *cvOut.getFactory();

    cv.beginBlock();
    auto at100 = tickAt(100);
    EXPECT_TRUE(cvOut.receive(0, values.makeFloat(0.5), at100));
    auto at300 = tickAt(300);
    // The integer 5 is outside the range and reaches the node as 1.0.
    EXPECT_TRUE(cvOut.receive(0, values.makeInt(5), at300));
    auto at400 = tickAt(400);
    // A NaN must not get into the levels; the 1.0 set at sample 300 is still there at sample 511.
    EXPECT_TRUE(cvOut.receive(0, values.makeFloat(std::nan("")), at400));
    // Levels are written only as far as needed, so the last value has to be extended to the
    // block's end before the buffer is read.
    cv.fillTo(2, 512);

    const float* level = cv.getLevels().getReadPointer(2);
    EXPECT_EQ(level[0], 0.0f);
    EXPECT_EQ(level[99], 0.0f);
    EXPECT_EQ(level[100], 0.5f);
    EXPECT_EQ(level[299], 0.5f);
    EXPECT_EQ(level[300], 1.0f);
    EXPECT_EQ(level[511], 1.0f);

    // A string is no CV value, and receive reports that by returning false.
    auto text = tickAt(0);
    EXPECT_FALSE(cvOut.receive(0, values.makeString("x", 1), text));
}

TEST(PluginAutomationOperator, AHostedPlugInsParameterReallyMovesAndWaitsWhileTheGraphIsEdited)
{
    BlockRig rig(juce::AudioProcessor::wrapperType_Standalone);
    auto& graph = rig.core->getHosting().getFilterGraph();
    const auto description = findPluginWithParameters(graph.getFormatManager());
    if (description == nullptr)
        GTEST_SKIP() << "no Kars VST 2 plug-in in /usr/lib/vst";
    // The node id 20 is the number the operator's plug-in attribute is given below; the two must
    // match for the operator to find this instance.
    graph.addNode(20, *description);
    graph.rebuild();
    auto* instance = graph.getPluginInstance(20);
    ASSERT_NE(instance, nullptr);
    // Kars' first parameter is a switch; its last, the volume, takes any value.
    const int index = instance->getParameters().size() - 1;
    // A plug-in without parameters would give index -1, so this must stop the test before the
    // array is accessed.
    ASSERT_GE(index, 0);
    auto* target = instance->getParameters()[index];
    const float start = target->getValue();
    // The target lies in the other half of the range, at least 0.375 from the start, so a
    // parameter that never moved cannot pass the final comparison.
    const float wanted = start > 0.5f ? 0.125f : 0.875f;

    auto& patch = rig.core->getDocumentParts().getPatch();
    auto& op = dynamic_cast<operators::PluginAutomationOperator&>(*patch.createAndActivateOperator(
        patch.nextFreeId(), patch.nextSerial(), kinds::mixerParameter, 0, -1, 0, 0, nullptr));
    op.getPluginAttribute().setValue(20);
    auto& values = *op.getFactory();
    auto state = tickAt(0);

    op.beginBlock(512);
    op.beginTick(true, 0);
    // Inlet 0 selects the parameter by index and inlet 1 carries its new value.
    EXPECT_TRUE(op.receive(0, values.makeInt(index), state));
    graph.getAccessFlag().enter(); // an edit of the graph on the message thread
    EXPECT_TRUE(op.receive(1, values.makeFloat(wanted), state));
    // While the access flag is held, the end of the tick keeps the change pending and leaves the
    // plug-in untouched.
    op.endTick(true, 0);
    EXPECT_EQ(op.getNumPending(), 1);
    EXPECT_FLOAT_EQ(target->getValue(), start);
    graph.getAccessFlag().exit();

    // No new value is sent in this tick; the pending one alone must reach the plug-in now that the
    // flag is free.
    op.beginTick(true, 1);
    op.endTick(true, 1);
    EXPECT_EQ(op.getNumPending(), 0);
    EXPECT_NEAR(target->getValue(), wanted, 1e-3);
}
