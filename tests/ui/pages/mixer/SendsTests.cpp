// The sends row: each send's controls by width, its destinations, its edits
// as undo steps (the amount recorded once, melding quick repeats), its
// deletion with its mappings, the add button and a send without processor.

#include "MixerPageRig.h"

#include "hosting/graph/FilterGraph.h"
#include "hosting/mixer/TrackSinks.h"
#include "mappings/ControllerMappings.h"
#include "mappings/sources/SourceTags.h"
#include "ui/pages/mixer/ChannelSendsComp.h"
#include "ui/pages/mixer/MixerKnobs.h"
#include "ui/pages/mixer/SendsComp.h"
#include "ui/pages/mixer/TrackMouseFocusListener.h"
#include "widgets/buttons/SvgPushButton.h"

using mixerrig::MixerPage;

namespace
{
// Fixture with the sends row switched on before layout. Tests add a send through the controller,
// then drive its component and compare that with the track, the graph and the undo history.
class Sends : public MixerPage
{
protected:
    void SetUp() override
    {
        MixerPage::SetUp();
        configuration().setShowSends(true);
        layOut(1400, 900);
    }

    SendsComp& row() { return dynamic_cast<SendsComp&>(body().getSendsRow()); }
    // Looks the component up afresh on each call. Keep the reference no longer than the send
    // lasts, since deleting the send takes its component out of the container.
    ChannelSendsComp::SendComp& sendOf(mixer::Track& track, int index = 0)
    {
        return *row().findChannel(&track)->getContainer().getSend(index);
    }
    // The controller adds to the selected track, so this changes the selection as a side effect.
    // The new send is the last one, and its id is also the id of its node in the graph.
    int addSendTo(mixer::Track& track)
    {
        controller().selectTrack(mixer().indexOfTrack(&track), false);
        controller().addNewSend();
        return track.getSendId(track.getNumSends() - 1);
    }
    // Reads the processor's own first parameter, normalised from 0 to 1, not the knob. It needs
    // the send's node to be in the graph.
    float amount(int sendId)
    {
        return mixer().getFilterGraph().getPluginInstance(sendId)->getParameters()[0]->getValue();
    }
};

// A control without room is taken out of its parent, so the direct parent is what tells, not
// visibility.
bool isIn(juce::Component& child, juce::Component& parent)
{
    return child.getParentComponent() == &parent;
}
} // namespace

TEST_F(Sends, ASendShowsWhatItsWidthHasRoomFor)
{
    auto& track = addTracks(1);
    addSendTo(track);
    auto& send = sendOf(track);
    struct Case
    {
        int width;
        bool knob, text, prePost, remove;
    };
    // Widths come in pairs around each limit: the pre and post buttons need 128, the text 94, the
    // delete button 56 and the knob 36. At 93, for example, the text is gone while the delete
    // button stays.
    for (const auto& c : {Case{128, true, true, true, true}, Case{127, true, true, false, true},
                          Case{94, true, true, false, true}, Case{93, true, false, false, true},
                          Case{56, true, false, false, true}, Case{55, true, false, false, false},
                          Case{36, true, false, false, false}, Case{35, false, false, false, false}})
    {
        send.setSize(c.width, 56);
        EXPECT_EQ(isIn(send.getKnob(), send), c.knob) << c.width;
        EXPECT_EQ(isIn(send.getText(), send), c.text) << c.width;
        EXPECT_EQ(isIn(send.getPreButton(), send), c.prePost) << c.width;
        EXPECT_EQ(isIn(send.getPostButton(), send), c.prePost) << c.width;
        EXPECT_EQ(isIn(send.getDeleteButton(), send), c.remove) << c.width;
        EXPECT_TRUE(isIn(send.getDestinationBox(), send)) << c.width;
    }
}

TEST_F(Sends, DestinationsAreNoneAndTheOtherTracksInputsOnly)
{
    auto& a = addTracks(1);
    auto& b = addTracks(1);
    addSendTo(a);
    auto& send = sendOf(a);
    send.updateDestinations();
    const auto& items = send.getDestinationBox().getItems();
    // Two items exactly, which rules out the send's own track and the master. It is an ASSERT
    // because the lines below index the list.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].id, 0);
    EXPECT_EQ(items[0].text, "None");
    EXPECT_EQ(items[1].id, b.getFixedNodeIds().audioIn);
    EXPECT_EQ(items[1].text, b.getName());
}

TEST_F(Sends, ModeAndDestinationAreUndoableAndShownWithinAFrame)
{
    auto& a = addTracks(1);
    auto& b = addTracks(1);
    const int id = addSendTo(a);
    auto& send = sendOf(a);
    ASSERT_TRUE(send.getPostButton().isSelected());

    // Passing true reports the change as a click would, so the track's mode follows at once.
    send.getPreButton().selectInGroup(true);
    EXPECT_EQ(a.getSendMode(id), mixer::Track::Send::preFader);
    send.getDestinationBox().setSelectedId(b.getFixedNodeIds().audioIn, true);
    EXPECT_EQ(a.getSendDestination(id), b.getFixedNodeIds().audioIn);
    send.getDestinationBox().setSelectedId(0, true);
    EXPECT_EQ(a.getSendDestination(id), 0) << "None";

    // Three steps lie on the stack: mode, destination b, destination None. Two undos pass through
    // b back to the first None, and the third restores the mode.
    undo().undo();
    undo().undo();
    EXPECT_EQ(a.getSendDestination(id), 0);
    undo().undo();
    EXPECT_EQ(a.getSendMode(id), mixer::Track::Send::postFader);
    // The buttons take over the track's mode on a frame, so it is run by hand before they are
    // read.
    send.onFrame();
    EXPECT_TRUE(send.getPostButton().isSelected());
    EXPECT_FALSE(send.getPreButton().isSelected());
}

TEST_F(Sends, AnAmountDragIsOneStepFromTheValueBefore)
{
    auto& a = addTracks(1);
    const int id = addSendTo(a);
    auto& send = sendOf(a);
    auto& knob = send.getKnob();
    const float before = amount(id);

    // A gesture is start, changes, end, called here as the knob would call them. The start has to
    // come first, as undo must return to the value held then.
    send.rotaryDragStarted(&knob);
    for (double v : {0.6, 0.5, 0.4})
    {
        // The knob is moved without notifying, and the listener is then called by hand, so each
        // value arrives once.
        knob.setValue(v, false);
        send.rotaryValueChanged(&knob, v);
    }
    EXPECT_NEAR(amount(id), 0.4f, 1e-6) << "live";
    send.rotaryDragEnded(&knob);
    // A quick second gesture melds into the first.
    send.rotaryDragStarted(&knob);
    knob.setValue(0.3, false);
    send.rotaryValueChanged(&knob, 0.3);
    send.rotaryDragEnded(&knob);

    // The gestures went to 0.4 and then 0.3, yet one undo lands on the value before both. Without
    // melding it would stop at 0.4.
    undo().undo();
    EXPECT_NEAR(amount(id), before, 1e-6);
    send.onFrame();
    EXPECT_NEAR(knob.getValue(), before, 1e-6);
    EXPECT_EQ(a.getNumSends(), 1) << "the step before is the send's addition";
}

TEST_F(Sends, DeletingASendTakesItsAmountMappingsInTheSameStep)
{
    auto& a = addTracks(1);
    const int id = addSendTo(a);
    auto& mappings = window().getControllerMappings();
    // Made from the track's owner id and the send's id. The same tag is used after the undo, so
    // the send must return under its old id for the mapping to be found.
    const auto sink = mixer::makeTrackSendTag(a.getSinkProvider().getOwnerId(), id);
    ASSERT_TRUE(
        mappings.addMapping(controller::makeKeyPressSourceTag(juce::KeyPress('x')), sink, true, nullptr));

    // Handed over directly and not posted, so the result can be read without running the message
    // loop.
    sendOf(a).handleCommandMessage(ChannelSendsComp::SendComp::deleteCommand);
    EXPECT_EQ(a.getNumSends(), 0);
    EXPECT_TRUE(mappings.findBySink(sink).empty());
    EXPECT_EQ(row().findChannel(&a)->getContainer().getNumSends(), 0);

    // One undo brings back the send, its mapping and its component, so the deletion of all three
    // is a single step.
    undo().undo();
    EXPECT_EQ(a.getNumSends(), 1);
    EXPECT_EQ(mappings.findBySink(sink).size(), 1u);
    EXPECT_EQ(row().findChannel(&a)->getContainer().getNumSends(), 1);
}

TEST_F(Sends, TheAddButtonAddsToTheTrackItsPressSelectedAlone)
{
    auto& a = addTracks(1);
    auto& b = addTracks(1);
    // Both tracks are selected to begin with, so a press that failed to narrow the selection would
    // show up as a send on the second track.
    selection().selectTrack(&a, true, true);
    selection().selectTrack(&b, false, true);
    auto& channel = *row().findChannel(&a);
    TrackMouseFocusListener focus(a, channel, selection());
    // The press reaches the focus listener before the click reaches the button. The order matters,
    // because the add goes by the selection at that moment.
    focus.mouseDown(pointerinput::mouseAt(channel.getAddButton(), {2, 2}, {2, 2}));
    pointerinput::click(channel.getAddButton());
    EXPECT_EQ(a.getNumSends(), 1);
    EXPECT_EQ(b.getNumSends(), 0);
}

TEST_F(Sends, ASendWithoutProcessorKeepsItsValueAndEditsNothing)
{
    auto& a = addTracks(1);
    const int id = addSendTo(a);
    auto& send = sendOf(a);
    auto& knob = send.getKnob();
    const double shown = knob.getValue();
    // Taken straight out of the graph, outside the undo history, so the track still lists a send
    // whose processor is gone.
    mixer().getFilterGraph().removeNode(id);
    ASSERT_EQ(mixer().getFilterGraph().getPluginInstance(id), nullptr);

    send.onFrame();
    EXPECT_DOUBLE_EQ(knob.getValue(), shown);
    // A whole gesture with nothing to write to. Had it recorded a step, the undo below would use
    // that up and the send would still be there.
    send.rotaryDragStarted(&knob);
    send.rotaryValueChanged(&knob, 0.2);
    send.rotaryDragEnded(&knob);
    undo().undo();
    EXPECT_EQ(a.getNumSends(), 0)
        << "no amount step was recorded; the last step is still the send's addition";
}

TEST_F(Sends, ANewSendTakesItsPlaceInTheRow)
{
    auto& a = addTracks(1);
    addSendTo(a);
    auto& channel = *row().findChannel(&a);
    auto& send = sendOf(a);
    // One pixel narrower than its track, so 139 for a track of 140, and 56 high. The container is
    // as high as its single send.
    EXPECT_EQ(send.getBounds(), juce::Rectangle<int>(0, 0, a.getWidth() - 1, 56));
    EXPECT_EQ(channel.getContainer().getHeight(), 56);
    EXPECT_GT(row().getHeight(), 0);
    EXPECT_EQ(channel.getHeight(), row().getHeight());
    // isVisible speaks for one component and not for its parents, so each level is asked in turn.
    EXPECT_TRUE(send.isVisible() && channel.getContainer().isVisible() && channel.isVisible());
}
