// The mixer page's frame: its toolbar band, its key commands, the track
// removal and the view toggles that mark the document modified.

#include "MixerPageRig.h"

#include "foundation/settings/Shortcuts.h"
#include "hosting/mixer/TrackSinks.h"
#include "hosting/mixer/nodes/DigitalLevelMeterNode.h"
#include "hosting/mixer/nodes/MuteSoloNode.h"
#include "mappings/ControllerMappings.h"
#include "mappings/sources/SourceTags.h"
#include "operators/MidiOutputOperator.h"
#include "patch/PatchActions.h"
#include "patch/operators/Operator.h"
#include "timing/pools/AudioPool.h"
#include "ui/pages/mixer/LanesToolbar.h"
#include "ui/sidebar/PropertiesDisplayController.h"
#include "ui/window/SidebarContainer.h"
#include "values/attributes/AttrString.h"
#include "widgets/buttons/SvgToggleButton.h"

#include "support/BroadcastCounter.h"

using mixerrig::MixerPage;

namespace
{
// Looks up the first key assigned to a command, so the tests follow the shortcut table and keep
// working when a default key changes.
juce::KeyPress keyOf(keyboard::Shortcuts& keys, const char* command)
{
    return keys.getKeyPress(command, 0);
}
} // namespace

TEST_F(MixerPage, TheToolbarTakesAtMostThirtyPixelsAndTheContentsTheRest)
{
    struct Case
    {
        // The toolbar gets the smaller of the height and 30, and the contents get what is left:
        // 400 splits into 30 and 370, while 20 leaves nothing for the contents.
        int height, toolbar, contents;
    };
    for (const auto& c : {Case{20, 20, 0}, Case{30, 30, 0}, Case{400, 30, 370}})
    {
        layOut(800, c.height);
        EXPECT_EQ(frame().getToolbar().getHeight(), c.toolbar) << c.height;
        EXPECT_EQ(frame().getContents().getHeight(), c.contents) << c.height;
        EXPECT_EQ(frame().getContents().getY(), c.toolbar) << c.height;
    }
}

TEST_F(MixerPage, DeleteCopyAndCutWithoutASelectedTrackAreLeftToTheWindow)
{
    addTracks(2);
    // addTracks can leave a track selected, so the selection is emptied before the keys are sent.
    selection().clear();
    auto& keys = window().getShortcuts();
    // In JUCE a keyPressed that returns false lets the key travel on to the parent component. The
    // unchanged track count and the empty clipboard then show that the page did not act before
    // declining.
    for (const char* command : {"edit--delete", "edit--copy", "edit--cut"})
        EXPECT_FALSE(frame().keyPressed(keyOf(keys, command))) << command;
    EXPECT_EQ(mixer().getNumTracks(), 2);
    EXPECT_TRUE(window().getClipboard().isEmpty());
}

// The steps build on each other, so their order matters: the paste needs the text the copy left,
// and the later commands act on the track added along the way. The track count runs 2, 3 after the
// paste, 4 after the duplicate, 3 after the delete and 4 after the new track.
TEST_F(MixerPage, TheKeysActInTheTableOrder)
{
    auto& keys = window().getShortcuts();
    auto& track = addTracks(2);
    selection().selectTrack(&track, true, true);

    // Each command, its effect on what the test can see.
    EXPECT_TRUE(frame().keyPressed(keyOf(keys, "edit--copy")));
    EXPECT_TRUE(window().getClipboard().startsWith("TRACKS//"));
    EXPECT_TRUE(frame().keyPressed(keyOf(keys, "edit--paste")));
    EXPECT_EQ(mixer().getNumTracks(), 3);
    EXPECT_TRUE(frame().keyPressed(keyOf(keys, "edit--duplicate")));
    EXPECT_EQ(mixer().getNumTracks(), 4);
    EXPECT_TRUE(frame().keyPressed(keyOf(keys, "edit--delete")));
    EXPECT_EQ(mixer().getNumTracks(), 3);

    // The flags are read from the page's configuration before the toggles but compared with the
    // window's settings afterwards, so this also shows that a change made on the page reaches the
    // settings.
    const bool sends = configuration().showSends, io = configuration().showIo;
    const bool strips = configuration().showChannelStrip, master = configuration().showMaster;
    EXPECT_TRUE(frame().keyPressed(keyOf(keys, "mixer--toggle-sends")));
    EXPECT_TRUE(frame().keyPressed(keyOf(keys, "mixer--toggle-io-routings")));
    EXPECT_TRUE(frame().keyPressed(keyOf(keys, "mixer--toggle-channel-strips")));
    EXPECT_TRUE(frame().keyPressed(keyOf(keys, "mixer--toggle-master")));
    auto& settings = window().getMixerSettings();
    EXPECT_EQ(settings.isShowSends(), !sends);
    EXPECT_EQ(settings.isShowIo(), !io);
    EXPECT_EQ(settings.isShowChannelStrip(), !strips);
    EXPECT_EQ(settings.isShowMaster(), !master);

    EXPECT_TRUE(frame().keyPressed(keyOf(keys, "mixer--add-new-track")));
    EXPECT_EQ(mixer().getNumTracks(), 4);
    auto& last = *mixer().getTrack(3);
    // The new track is the selected one, and this is what directs the send, mute and solo commands
    // below to it.
    EXPECT_TRUE(selection().isTrackSelected(&last));
    EXPECT_TRUE(frame().keyPressed(keyOf(keys, "mixer--add-new-send")));
    EXPECT_EQ(last.getNumSends(), 1);

    const bool visible = configuration().browserVisible;
    EXPECT_TRUE(frame().keyPressed(keyOf(keys, "mixer--toggle-plugin-palette")));
    EXPECT_EQ(configuration().browserVisible, !visible);
    // Unlike the toggle before it, this command always ends with the browser visible. If the
    // browser was showing at the start, the toggle has just hidden it and this has to bring it
    // back.
    EXPECT_TRUE(frame().keyPressed(keyOf(keys, "mixer--add-plugin")));
    EXPECT_TRUE(configuration().browserVisible);

    EXPECT_TRUE(frame().keyPressed(keyOf(keys, "mixer--toggle-track-mute")));
    EXPECT_TRUE(mixer::nodes::MuteSoloNode::isMuted(*last.getMuteSoloNode()));
    EXPECT_TRUE(frame().keyPressed(keyOf(keys, "mixer--toggle-track-solo")));
    EXPECT_TRUE(mixer::nodes::MuteSoloNode::isSoloed(*last.getMuteSoloNode()));

    // A key with no command on the page must be reported as unused, or the window would never see
    // it.
    EXPECT_FALSE(frame().keyPressed(juce::KeyPress('q')));
}

TEST_F(MixerPage, SelectAllOfAFullSelectionIsConsumedWithoutABroadcast)
{
    addTracks(3);
    auto& keys = window().getShortcuts();
    ASSERT_TRUE(frame().keyPressed(keyOf(keys, "edit--select-all")));
    EXPECT_EQ(selection().getNumSelectedTracks(), 3);

    // Attached after the first select-all, so it counts just what the second one sends. The key is
    // still consumed although there is nothing left to select.
    testsupport::BroadcastCounter counter(selection());
    EXPECT_TRUE(frame().keyPressed(keyOf(keys, "edit--select-all")));
    EXPECT_EQ(counter.count, 0);
}

TEST_F(MixerPage, ShiftExtendsLeftAndRightWhileThePlainKeysReplace)
{
    addTracks(4);
    controller().selectTrack(1, false);
    const auto right = juce::KeyPress(juce::KeyPress::rightKey);
    const auto shiftLeft = juce::KeyPress(juce::KeyPress::leftKey, juce::ModifierKeys::shiftModifier, 0);

    // Starting from index 1, the plain key moves to 2 and drops 1. The two shifted presses then
    // add 1 and 0, giving the selection 2, 1, 0 in order of age. The second press has to step from
    // the newest entry, since stepping from the oldest would reach 1 again.
    EXPECT_TRUE(frame().keyPressed(right));
    EXPECT_EQ(selection().getNumSelectedTracks(), 1);
    EXPECT_EQ(selection().getSelectedTrack(0), mixer().getTrack(2));

    EXPECT_TRUE(frame().keyPressed(shiftLeft));
    EXPECT_TRUE(frame().keyPressed(shiftLeft));
    EXPECT_EQ(selection().getNumSelectedTracks(), 3);
    EXPECT_EQ(selection().getSelectedTrack(0), mixer().getTrack(2));
    EXPECT_EQ(selection().getSelectedTrack(2), mixer().getTrack(0))
        << "the newest entry is the one extended to";
}

TEST_F(MixerPage, RemovingATrackResetsTheMidiOutputsNamingItAndDropsItsMappingsInTheSameStep)
{
    auto& track = addTracks(2);
    auto& patch = window().getPatch();
    const int opId = patch.nextFreeId();
    ASSERT_TRUE(window().getActionHandler().performAction(
        makeAddModuleAction(patch, opId, MidiOutputOperator::typeId, 0, -1, 0, 0, nullptr), false));
    auto* device = dynamic_cast<AttrString*>(patch.findAttributeOwner(opId)->findPersistable("device"));
    ASSERT_NE(device, nullptr);
    // The operator names its device by the track's id as text. This is the link that has to be
    // reset to "None" when the track goes.
    device->setValue(track.getIdString());

    auto& mappings = window().getControllerMappings();
    // The tag is built from the track's owner id before the deletion and reused after the undo.
    // Finding a mapping under it again therefore proves that the restored mapping has the same
    // target.
    const auto sink = mixer::makeTrackAttributeTag(track.getSinkProvider().getOwnerId(), "volume");
    ASSERT_TRUE(
        mappings.addMapping(controller::makeKeyPressSourceTag(juce::KeyPress('k')), sink, true, nullptr));
    deleteTracks({&track}, patch, mixer(), mappings, window().getActionHandler());
    EXPECT_EQ(mixer().getNumTracks(), 1);
    EXPECT_EQ(device->getValue(), "None");
    EXPECT_TRUE(mappings.findBySink(sink).empty());

    // A single undo has to restore the track, the device name and the mapping together. If they
    // were separate steps, one of the checks below would still see the deleted state.
    undo().undo();
    EXPECT_EQ(mixer().getNumTracks(), 2);
    // The track is fetched again from the mixer, since the reference taken at the start names a
    // track that has been deleted in between.
    auto* restored = mixer().getTrack(1);
    EXPECT_EQ(device->getValue(), restored->getIdString());
    EXPECT_EQ(mappings.findBySink(sink).size(), 1u);
    undo().redo();
    EXPECT_EQ(mixer().getNumTracks(), 1);
    EXPECT_EQ(device->getValue(), "None");
    EXPECT_TRUE(mappings.findBySink(sink).empty());
}

TEST_F(MixerPage, ViewTogglesAndTrackWidthsMarkTheDocumentModified)
{
    auto& document = rig.getCore().getDocumentState();
    // Setting up the fixture may already have changed the document, so it is marked as saved first
    // and the later check can only see the toggle's effect.
    document.markSaved();
    ASSERT_FALSE(isModified());
    const bool couldUndo = undo().canUndo();
    // The target is the opposite of the current state, because setting a JUCE button to the state
    // it already has notifies nobody. The flag asks for that notification, which carries the click
    // to the settings.
    frame().getToolbar().getSendsButton().setToggleState(!configuration().showSends, true);
    EXPECT_TRUE(isModified());
    EXPECT_EQ(window().getMixerSettings().isShowSends(), configuration().showSends);
    // A view toggle marks the document modified but adds no undo step. The earlier value is
    // compared, rather than a fixed one, so the check holds whatever the fixture recorded.
    EXPECT_EQ(undo().canUndo(), couldUndo);
}

TEST_F(MixerPage, ASettingsChangeElsewhereMovesTheToggles)
{
    auto& settings = window().getMixerSettings();
    // The change is made on the shared settings and not through the page, so the configuration and
    // the button can agree with it only if the page listens to them.
    settings.setShowIo(!settings.isShowIo());
    EXPECT_EQ(configuration().showIo, settings.isShowIo());
    EXPECT_EQ(frame().getToolbar().getRoutingsButton().getToggleState(), settings.isShowIo());
}

TEST_F(MixerPage, PageFiveIsTheMixerAndChoosingItShowsTheMixersSelectionInTheSidebar)
{
    auto& controller = window().getSidebarContainer().getController();
    // The sidebar's source is emptied before each check. Without this the second one would pass on
    // the source left over from the first.
    controller.setSource(nullptr);
    window().getPages().pageChosen(5);
    EXPECT_NE(dynamic_cast<MixerFrame*>(window().getPages().findPage(5)), nullptr);
    EXPECT_EQ(controller.getSourceName(), "mixer");

    controller.setSource(nullptr);
    frame().mouseDown(pointerinput::mouseAt(frame(), {5, 5}, {5, 5}));
    EXPECT_EQ(controller.getSourceName(), "mixer") << "a press anywhere in the page";
}

TEST_F(MixerPage, ResettingTheMetersZeroesEveryTracksAndTheMastersPeaks)
{
    auto& track = addTracks(1);
    auto* meter = dynamic_cast<mixer::nodes::DigitalLevelMeterNode*>(track.getMeterNode());
    ASSERT_NE(meter, nullptr);
    // Both peaks of the track's meter get different non-zero values, so a reset that misses either
    // one is caught.
    meter->getPeak(false)->store(0.7f);
    meter->getPeak(true)->store(0.4f);
    mixer().getMasterMeterNode()->getPeak(false)->store(0.9f);
    frame().resetMeters();
    EXPECT_EQ(meter->getPeak(false)->load(), 0.0f);
    EXPECT_EQ(meter->getPeak(true)->load(), 0.0f);
    EXPECT_EQ(mixer().getMasterMeterNode()->getPeak(false)->load(), 0.0f);
}

TEST_F(MixerPage, TheRecordButtonShowsThePoolsFlagAndTheTooltipsFollowTheKeys)
{
    auto* pool = window().getAudioPool();
    ASSERT_NE(pool, nullptr);
    auto& toolbar = frame().getToolbar();
    pool->setRecordingFlag(true);
    EXPECT_TRUE(toolbar.getRecordButton().getToggleState());
    pool->setRecordingFlag(false);
    EXPECT_FALSE(toolbar.getRecordButton().getToggleState());

    auto& keys = window().getShortcuts();
    // The old key is cleared so that the new one is the command's only key, and the broadcast
    // comes after both changes, so listeners read the finished assignment.
    keys.clearKeys("mixer--toggle-sends");
    keys.addKey("mixer--toggle-sends", juce::KeyPress('j', juce::ModifierKeys::ctrlModifier, 0));
    keys.broadcast();
    EXPECT_TRUE(
        toolbar.getSendsButton().getTooltip().contains(keys.getKeyDescription("mixer--toggle-sends")));
    // The fixed wording comes first and the key's description is added to it, so a new key must
    // not replace the text.
    EXPECT_TRUE(toolbar.getSendsButton().getTooltip().startsWith("Show or hide the sends"));
}
