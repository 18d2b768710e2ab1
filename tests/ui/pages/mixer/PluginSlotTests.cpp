// A plug-in's slot in its lane: its colours and layout by state and width,
// and its deletion, which clears every reference to the plug-in in the same
// undo step.

#include "MixerPageRig.h"

#include "hosting/mixer/TrackSinks.h"
#include "mappings/ControllerMappings.h"
#include "mappings/sources/SourceTags.h"
#include "operators/io/PluginAutomationOperator.h"
#include "patch/PatchActions.h"
#include "ui/pages/mixer/PluginInstanceComponent.h"
#include "values/attributes/PodAttrBase.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/lookandfeel/Theme.h"

using mixerrig::MixerPage;

namespace
{
class PluginSlot : public MixerPage
{
protected:
    // Finds the slot by way of the track's lane and throws when there is none, so the test fails
    // with a message and not on a null pointer. The reference is good for as long as the slot
    // lives; after a deletion or an undo it has to be looked up again.
    PluginInstanceComponent& slotOf(mixer::Track& track, int nodeId)
    {
        auto* slot = body().getPlugins().findLane(&track)->findSlot(nodeId);
        if (slot == nullptr)
            throw std::runtime_error("no slot");
        return *slot;
    }
};
} // namespace

TEST_F(PluginSlot, TheColourTellsActiveBypassedMissingAndSelected)
{
    // The active colour needs a plug-in that really loads, so the test is skipped where the synth
    // is absent.
    auto synth = offerSynth();
    if (!synth)
        GTEST_SKIP() << "the synth plug-in is not installed";
    auto& track = addTracks(1);
    layOut(1200, 600);
    controller().insertPlugin(track, 0, *synth);
    // The insertion chose this node's id, so it is read back from the track; the missing plug-in
    // gets the id 300 from the test.
    const int synthId = track.getPlugin(0)->getNodeId();
    const int missing = addMissingPlugin(track, "Gone", 300);
    auto& present = slotOf(track, synthId);
    auto& absent = slotOf(track, missing);
    // A selected slot is shaded, so any selection left by the insertions would spoil the plain
    // colours compared first.
    selection().clear();

    EXPECT_EQ(present.getBackgroundColour(), juce::Colour(0xff43a047));
    EXPECT_EQ(absent.getBackgroundColour(), juce::Colour(0xffff5555));
    track.setPluginBypass(synthId, true);
    EXPECT_EQ(present.getBackgroundColour(), juce::Colour(0xff607d8b));
    track.setPluginBypass(missing, true);
    EXPECT_EQ(absent.getBackgroundColour(), juce::Colour(0xffff5555)) << "missing wins over bypassed";

    // Selection shades the colour of the state beneath it and does not replace it, so a selected
    // slot still tells bypassed from missing.
    selection().selectNode(&track, synthId);
    EXPECT_EQ(present.getBackgroundColour(), Theme::hoverShade(juce::Colour(0xff607d8b)));
    selection().selectNode(&track, missing);
    EXPECT_EQ(absent.getBackgroundColour(), Theme::hoverShade(juce::Colour(0xffff5555)));
    // Selecting the other node has replaced the selection, so this slot is back to its unshaded
    // colour.
    EXPECT_EQ(present.getBackgroundColour(), juce::Colour(0xff607d8b));
}

TEST_F(PluginSlot, ANarrowSlotHasNoDeleteButtonAndMoreRoomForItsName)
{
    auto& track = addTracks(1);
    layOut(1200, 600);
    // A missing plug-in will do here, as only the width matters; the test thus runs without the
    // synth.
    auto& slot = slotOf(track, addMissingPlugin(track, "Narrow", 300));
    // Without the button the name gets 32 - 8 = 24 pixels; with it 33 - 22 = 11, so the one pixel
    // more costs the name 13.
    for (const auto& [width, button, text] : {std::tuple{32, false, 24}, std::tuple{33, true, 11}})
    {
        slot.setSize(width, 32);
        EXPECT_EQ(slot.getDeleteButton().getParentComponent() == &slot, button) << width;
        EXPECT_EQ(slot.getTextWidth(), text) << width;
    }
}

TEST_F(PluginSlot, DeletingAPluginClearsEveryReferenceInOneStepThatUndoRestores)
{
    auto synth = offerSynth();
    if (!synth)
        GTEST_SKIP() << "the synth plug-in is not installed";
    auto& a = addTracks(1);
    auto& b = addTracks(1);
    auto& c = addTracks(1);
    layOut(1200, 600);
    controller().insertPlugin(a, 0, *synth);
    const int plugin = a.getPlugin(0)->getNodeId();
    auto& handler = window().getActionHandler();
    // b's send feeds the plug-in, c takes its audio input from it.
    handler.performAction(mixer::makeTrackAction(mixer(), b.getId(), mixer::makeAddSendCommand(400)), false);
    // The command addresses send 400 by its id, so the send has to exist before it is given a
    // destination.
    handler.performAction(
        mixer::makeTrackAction(mixer(), b.getId(), mixer::makeSetSendDestinationCommand(400, 0, plugin)),
        false);
    handler.performAction(
        mixer::makeTrackAction(mixer(), c.getId(), mixer::makeSetAudioInputNodeCommand(0, plugin)), false);
    // A channel other than 0, so that the reset to 0 after the deletion can be seen; the automated
    // parameter 3 below serves the same end.
    handler.performAction(
        mixer::makeTrackAction(mixer(), c.getId(), mixer::makeSetAudioInputChannelCommand(0, 2)), false);
    // A "mixer parameter" module automates it, and a mapping targets its parameter 0.
    auto& patch = window().getPatch();
    const int opId = patch.nextFreeId();
    // Asserted because the next line dereferences the module found under this id.
    ASSERT_TRUE(handler.performAction(makeAddModuleAction(patch, opId, 9, 0, -1, 0, 0, nullptr), false));
    auto& automation = dynamic_cast<operators::PluginAutomationOperator&>(*patch.findAttributeOwner(opId));
    automation.getPluginAttribute().setValue(plugin);
    automation.getParameterAttribute().setValue(3);
    auto& mappings = window().getControllerMappings();
    // The mapping knows the plug-in by a text made from its node id, so it can come back to life
    // only if undo restores the same id.
    const auto sink = mixer::makePluginParameterTag("plugin-" + juce::String(plugin), 0);
    ASSERT_TRUE(
        mappings.addMapping(controller::makeKeyPressSourceTag(juce::KeyPress('p')), sink, true, nullptr));

    // The selection is one more reference to the plug-in and must be emptied with the rest.
    selection().selectNode(&a, plugin);
    auto& slot = slotOf(a, plugin);
    // Handed to the slot directly, so the deletion has run when the call returns. The slot is not
    // used after this, since it may be gone.
    slot.handleCommandMessage(PluginInstanceComponent::deleteCommand);

    EXPECT_EQ(a.getNumPlugins(), 0);
    EXPECT_EQ(selection().getNumSelectedNodes(), 0);
    // Cleared references hold 0 for a node and for the channel, but -1 for the automated
    // parameter, as 0 is a real parameter.
    EXPECT_EQ(b.getSendDestination(400), 0);
    EXPECT_EQ(c.getAudioInputNode(), 0);
    EXPECT_EQ(c.getAudioInputChannel(), 0);
    EXPECT_EQ(automation.getPluginAttribute().getValue(), 0);
    EXPECT_EQ(automation.getParameterAttribute().getValue(), -1);
    EXPECT_TRUE(mappings.findBySink(sink).empty());

    // A single undo must bring everything back; a reference cleared in a step of its own would
    // still be missing below.
    undo().undo();
    ASSERT_EQ(a.getNumPlugins(), 1);
    EXPECT_EQ(a.getPlugin(0)->getNodeId(), plugin);
    // The plug-in itself was made again and not just its entry in the track.
    EXPECT_FALSE(a.getPlugin(0)->isMissing());
    EXPECT_EQ(b.getSendDestination(400), plugin);
    EXPECT_EQ(c.getAudioInputNode(), plugin);
    EXPECT_EQ(c.getAudioInputChannel(), 2);
    EXPECT_EQ(automation.getPluginAttribute().getValue(), plugin);
    EXPECT_EQ(automation.getParameterAttribute().getValue(), 3);
    EXPECT_EQ(mappings.findBySink(sink).size(), 1u);
    EXPECT_NE(body().getPlugins().findLane(&a)->findSlot(plugin), nullptr);
}
