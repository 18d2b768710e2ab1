// The plug-in row: selecting by press and release, dragging plug-ins within
// and between tracks, the insertion marker, its menus and keys, and what is
// dropped on it from the browser and from the desktop.

#include "MixerPageRig.h"

#include "foundation/files/ClipboardText.h"
#include "foundation/settings/Shortcuts.h"
#include "hosting/mixer/PluginScanner.h"
#include "support/TempFolder.h"
#include "ui/options/PluginsPageSettings.h"
#include "ui/pages/mixer/MixerFrameCursor.h"
#include "ui/pages/mixer/PluginInstanceComponent.h"
#include "ui/pages/mixer/PluginsCompDropState.h"
#include "ui/pages/mixer/PluginsCompTools.h"

#include <atomic>

using mixerrig::MixerPage;

namespace
{
/**
    A plug-in format over files named "*.fake": a file holding the text
    "plugin" describes one effect, anything else none. It counts every look
    into a file, which is where a real format would load the library.
*/
class FakeFormat : public juce::AudioPluginFormat
{
public:
    // Atomic because a dropped file is scanned on the scanner's thread while the test reads the
    // count on its own.
    std::atomic<int> looks{0};

    juce::String getName() const override { return "Fake"; }
    bool canScanForPlugins() const override { return true; }
    bool isTrivialToScan() const override { return false; }
    // Judged by the name alone, without touching the disk. A directory or a missing file ending in
    // ".fake" passes here, so the row has to refuse those by itself.
    bool fileMightContainThisPluginType(const juce::String& path) override
    {
        return juce::File(path).hasFileExtension(".fake");
    }
    juce::String getNameOfPluginFromIdentifier(const juce::String& id) override
    {
        return juce::File(id).getFileNameWithoutExtension();
    }
    bool pluginNeedsRescanning(const juce::PluginDescription&) override { return false; }
    bool doesPluginStillExist(const juce::PluginDescription& d) override
    {
        return juce::File(d.fileOrIdentifier).existsAsFile();
    }
    juce::StringArray searchPathsForPlugins(const juce::FileSearchPath&, bool, bool) override { return {}; }
    juce::FileSearchPath getDefaultLocationsToSearch() override { return {}; }
    bool requiresUnblockedMessageThreadDuringCreation(const juce::PluginDescription&) const override
    {
        return false;
    }
    // The look is counted before the file is checked, so a file that yields no description still
    // raises the count. The text must be exactly "plugin"; on anything else the results stay as
    // they were, which the scan reads as no plug-in found.
    void findAllTypesForFile(juce::OwnedArray<juce::PluginDescription>& results,
                             const juce::String& path) override
    {
        ++looks;
        const juce::File file(path);
        if (!file.existsAsFile() || file.loadFileAsString() != "plugin")
            return;
        auto d = std::make_unique<juce::PluginDescription>();
        d->name = file.getFileNameWithoutExtension();
        d->pluginFormatName = getName();
        d->fileOrIdentifier = path;
        d->uniqueId = 77;
        d->numInputChannels = d->numOutputChannels = 2;
        // The array owns its entries, so the pointer is released to it.
        results.add(d.release());
    }

private:
    // The callback is answered at once with no instance and an error text. A dropped fake plug-in
    // still takes its place in the chain under its name, which is all the drop test looks at.
    void createPluginInstance(const juce::PluginDescription&, double, int,
                              PluginCreationCallback callback) override
    {
        callback(nullptr, "a fake plug-in makes no instance");
    }
};

// Drives the plug-in row of a laid-out mixer page with made-up mouse events in the row's own
// coordinates. The helpers follow a gesture from press through drag to release, and read lanes and
// slots afresh on each call, as edits and layouts can change them.
class PluginRow : public MixerPage
{
protected:
    void SetUp() override
    {
        MixerPage::SetUp();
        layOut(1400, 800);
    }

    PluginsComp& row() { return body().getPlugins(); }
    MixerFrame::Cursor& cursor() { return frame().getCursor(); }
    // Dereferenced unchecked: the track must already have a lane, so call this after the tracks
    // are laid out.
    LaneComponent& lane(mixer::Track& track) { return *row().findLane(&track); }
    int laneX(mixer::Track& track) { return lane(track).getX() + 10; }
    /** The top of the slot at a chain position, in row coordinates. */
    int slotTop(mixer::Track& track, int position)
    {
        // The slot is found by node id rather than by index, and must exist; a position beyond the
        // chain's end is not allowed here.
        return lane(track).findSlot(track.getPlugin(position)->getNodeId())->getY();
    }

    void press(juce::Point<int> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        // Remembered for the drag and the release, whose events carry the point where the button
        // went down. A press has to come first in each gesture.
        pressedAt = at;
        row().mouseDown(pointerinput::mouseAt(row(), at, at, mods));
    }
    void drag(juce::Point<int> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        row().mouseDrag(mixerrig::draggedEvent(row(), at, pressedAt, mods));
    }
    // By default no modifiers at all, since the button is already up when the event arrives. A
    // test of copying passes shift or ctrl here, as the modifiers at the release decide.
    void release(juce::Point<int> at, juce::ModifierKeys mods = {})
    {
        row().mouseUp(pointerinput::mouseAt(row(), at, pressedAt, mods));
    }
    /** Press, drag past the threshold to the point, release there. */
    void dragTo(juce::Point<int> from, juce::Point<int> to, juce::ModifierKeys releaseMods = {})
    {
        press(from);
        // A first small step starts the drag: 6 px is more than the 5 px that the first test shows
        // to be enough. The next step then moves a drag that is already under way to its target.
        drag(from + juce::Point<int>(0, 6));
        drag(to);
        release(to, releaseMods);
    }
    juce::Point<int> onSlot(mixer::Track& track, int position)
    {
        return {laneX(track), slotTop(track, position) + 10};
    }

    /** Nodes 300 + 10 × track + position, named after their track and position ("A0", "B1" ...). */
    void fillTracks(int tracks, int pluginsEach)
    {
        // Track 1, position 2 becomes "B2" with node 312. Ids advance by ten per track, so more
        // than ten plug-ins each would repeat ids of the next track.
        addTracks(tracks);
        for (int t = 0; t < tracks; ++t)
            for (int p = 0; p < pluginsEach; ++p)
                addMissingPlugin(*mixer().getTrack(t),
                                 juce::String::charToString(juce::juce_wchar('A' + t)) + juce::String(p),
                                 300 + 10 * t + p);
        // Laid out once more after the plug-ins are added, because the position helpers read the
        // lanes' and slots' bounds.
        layOut(1400, 800);
    }

    std::vector<int> selectedNodes() { return selection().getSelectedNodes(); }
    std::vector<mixer::Track*> selectedTracks()
    {
        std::vector<mixer::Track*> tracks;
        for (int i = 0; i < selection().getNumSelectedTracks(); ++i)
            tracks.push_back(selection().getSelectedTrack(i));
        return tracks;
    }

    static std::vector<std::pair<int, juce::String>> items(const juce::PopupMenu& menu)
    {
        std::vector<std::pair<int, juce::String>> found;
        // The iterator stays on the menu's top level, so entries of a submenu would not appear in
        // the result.
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        {
            const auto& item = it.getItem();
            // A separator is noted as 0 and "-". No command can be mistaken for it, since a popup
            // menu keeps 0 for being dismissed without a choice.
            found.emplace_back(item.isSeparator ? 0 : item.itemID,
                               item.isSeparator ? juce::String("-") : item.text);
        }
        return found;
    }

    juce::Point<int> pressedAt;
};

const auto rowShiftLeft =
    juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
const auto rowCtrlLeft =
    juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
const auto rowRight = juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier);
} // namespace

TEST_F(PluginRow, PressesSelectASlotAloneKeepAMultipleSelectionAndCtrlDeselectsOnlyOnAPlainRelease)
{
    fillTracks(2, 3);
    auto& a = *mixer().getTrack(0);
    auto& b = *mixer().getTrack(1);

    // An unselected slot: it and its track alone.
    selection().selectNode(&b, 310);
    press(onSlot(a, 1));
    release(onSlot(a, 1));
    EXPECT_EQ(selectedNodes(), std::vector<int>{301});
    EXPECT_EQ(selectedTracks(), std::vector<mixer::Track*>{&a});

    // Shift adds; a plain press and release on a selected one keeps both.
    press(onSlot(a, 2), rowShiftLeft);
    release(onSlot(a, 2));
    // Pressing a slot that is already part of a multiple selection must not reduce it, or several
    // plug-ins could never be dragged together. The row waits in PreDragNodeTool until a drag or a
    // release tells which was meant.
    press(onSlot(a, 1));
    EXPECT_NE(dynamic_cast<PluginsComp::PreDragNodeTool*>(&row().getTool()), nullptr);
    release(onSlot(a, 1));
    EXPECT_EQ(selectedNodes(), (std::vector<int>{301, 302}));

    // Ctrl on a selected slot: deselected on the release, kept when the press became a drag.
    press(onSlot(a, 2), rowCtrlLeft);
    // The ctrl press alone changes nothing; deselecting is left to the release, since the press
    // might still turn into a ctrl drag that copies.
    EXPECT_EQ(selectedNodes(), (std::vector<int>{301, 302}));
    release(onSlot(a, 2), juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ(selectedNodes(), std::vector<int>{301});
    press(onSlot(a, 1), rowCtrlLeft);
    drag(onSlot(a, 1) + juce::Point<int>(0, 2), rowCtrlLeft);
    EXPECT_FALSE(row().isDragging()) << "4 px is no drag yet";
    drag(onSlot(a, 1) + juce::Point<int>(0, 5), rowCtrlLeft);
    EXPECT_TRUE(row().isDragging());
    // The point is 15 px below the slot's top, short of the 20 px where the insertion index turns,
    // so the drop lands where the plug-in already was. What is left to see is that the release
    // after a drag did not deselect it.
    release(onSlot(a, 1) + juce::Point<int>(0, 5));
    EXPECT_EQ(selectedNodes(), std::vector<int>{301});
    EXPECT_NE(dynamic_cast<PluginsComp::HoverTool*>(&row().getTool()), nullptr)
        << "every release ends in Hover";
}

TEST_F(PluginRow, ADragTakesOnlyThePressedTracksPluginsAndMovesOrCopiesThemByTheModifiersAtTheRelease)
{
    fillTracks(2, 3);
    auto& a = *mixer().getTrack(0);
    auto& b = *mixer().getTrack(1);
    // A point 48 px below the top of the third slot is past its turning point, so the insertion
    // index there is 3, the end of either chain.
    const auto below = [&](mixer::Track& t) { return juce::Point<int>(laneX(t), slotTop(t, 2) + 38 + 10); };

    struct Case
    {
        const char* what;
        bool toOtherTrack;
        juce::ModifierKeys mods;
        std::vector<int> a, b;
    };
    // The numbers are the node ids expected in each chain after the drop, and -1 marks a copy,
    // whose id cannot be known beforehand. Moving 301 to the end gives 300, 302, 301, while
    // copying leaves the original in place and makes the chain longer.
    const std::vector<Case> cases{
        {"reorder to the end", false, {}, {300, 302, 301}, {310, 311, 312}},
        {"move to the other track", true, {}, {300, 302}, {310, 311, 312, 301}},
        {"shift copies", true, juce::ModifierKeys::shiftModifier, {300, 301, 302}, {310, 311, 312, -1}},
        {"ctrl copies within the track",
         false,
         juce::ModifierKeys::ctrlModifier,
         {300, 301, 302, -1},
         {310, 311, 312}},
    };
    for (const auto& c : cases)
    {
        // Selected anew for each case, because the previous drag dropped 311 from the selection.
        selection().selectNode(&a, 301);
        selection().addNode(311); // another track's: dropped when the drag starts
        dragTo(onSlot(a, 1), below(c.toOtherTrack ? b : a), c.mods);
        const auto afterA = chain(a), afterB = chain(b);
        // Sizes are asserted before the loops, which index the real chains by the length of the
        // expected ones.
        ASSERT_EQ(afterA.size(), c.a.size()) << c.what;
        ASSERT_EQ(afterB.size(), c.b.size()) << c.what;
        for (size_t i = 0; i < c.a.size(); ++i)
        {
            if (c.a[i] >= 0)
            {
                EXPECT_EQ(afterA[i], c.a[i]) << c.what << " a " << i;
            }
            else
            {
                EXPECT_GE(afterA[i], 100) << c.what;
            }
        }
        for (size_t i = 0; i < c.b.size(); ++i)
        {
            if (c.b[i] >= 0)
            {
                EXPECT_EQ(afterB[i], c.b[i]) << c.what << " b " << i;
            }
        }
        EXPECT_FALSE(selection().isNodeSelected(311)) << c.what;
        EXPECT_FALSE(cursor().isShown()) << c.what;
        // One undo must bring back both chains, so a move between tracks has to be recorded as a
        // single step, not as a removal and an addition.
        undo().undo();
        EXPECT_EQ(chain(a), (std::vector<int>{300, 301, 302})) << c.what;
        EXPECT_EQ(chain(b), (std::vector<int>{310, 311, 312})) << c.what;
        // The undo changed the chains, and the next case reads slot positions, so the page is laid
        // out again first.
        layOut(1400, 800);
    }

    // Dropped where it was: nothing recorded (recording would clear the redo of the last case).
    ASSERT_TRUE(undo().canRedo());
    selection().selectNode(&a, 301);
    // The release is 18 px below the slot's top, still under the 20 px turn, so the index found is
    // 1, the plug-in's own place.
    dragTo(onSlot(a, 1), onSlot(a, 1) + juce::Point<int>(0, 8));
    EXPECT_EQ(chain(a), (std::vector<int>{300, 301, 302}));
    EXPECT_TRUE(undo().canRedo());
}

TEST_F(PluginRow, TheInsertionIndexTurnsTwentyPixelsBelowASlotsTopAndAClickBelowTheLastSlotMarksTheEnd)
{
    fillTracks(1, 3);
    auto& a = *mixer().getTrack(0);
    const int top1 = slotTop(a, 1);
    // Slots are 38 px apart: 18 px above the top of slot 1 is 20 px below the top of slot 0,
    // exactly where the index goes from 0 to 1. One pixel higher it is still 0. Points above the
    // first slot give 0, and points far below the last give the chain's length, 3.
    const std::vector<std::pair<int, int>> cases{
        {slotTop(a, 0) - 10, 0}, {top1 - 19, 0}, {top1 - 18, 1},          {top1, 1},
        {top1 + 19, 1},          {top1 + 20, 2}, {slotTop(a, 2) + 20, 3}, {700, 3},
    };
    for (const auto& [y, expected] : cases)
        EXPECT_EQ(row().findInsertionIndex(lane(a), y), expected) << y;

    // 60 px below the last slot's top is still inside the lane but on no slot, so the click sets
    // the marker instead of selecting a plug-in.
    const juce::Point<int> empty(laneX(a), slotTop(a, 2) + 60);
    press(empty);
    release(empty);
    ASSERT_TRUE(cursor().isShown());
    EXPECT_EQ(cursor().getLane(), &lane(a));
    EXPECT_EQ(cursor().getSlotIndex(), 3);
    EXPECT_EQ(selectedTracks(), std::vector<mixer::Track*>{&a});

    // Right there the lane's menu offers "Paste", enabled only with plug-ins on the clipboard.
    for (const auto& [text, enabled] : std::vector<std::pair<juce::String, bool>>{
             {"PLUGINS//<Nodes/>", true}, {"TRACKS//<Tracks/>", false}, {"", false}})
    {
        // The kind written in front of the double slash decides, not what follows: an empty list
        // of nodes still enables the entry, while tracks or an empty clipboard do not.
        window().getClipboard() = text;
        const auto menu = row().makeLaneMenu();
        juce::PopupMenu::MenuItemIterator it(menu);
        ASSERT_TRUE(it.next());
        EXPECT_EQ(it.getItem().text, "Paste");
        EXPECT_EQ(it.getItem().isEnabled, enabled) << text;
        // Paste is the menu's one entry, so the iterator must end here.
        EXPECT_FALSE(it.next());
    }
    // A right click at the same place opens the lane's menu and has to leave the marker at 3. The
    // menu is then dismissed so that it does not stay open during the following steps.
    press(empty, rowRight);
    release(empty);
    EXPECT_EQ(cursor().getSlotIndex(), 3);
    juce::PopupMenu::dismissAllActiveMenus();

    // Its paste goes to the marker.
    std::vector<int> ids{300};
    window().getClipboard() = "PLUGINS//" + mixer().copyPlugins(ids);
    // Moved to 1, away from both ends, so that a paste ignoring the marker would show. Result 1 is
    // the Paste entry, and the copy of 300 goes between 300 and 301.
    cursor().show(lane(a), 1);
    handleLaneMenuResult(1, lane(a), controller());
    EXPECT_EQ(a.getNumPlugins(), 4);
    EXPECT_GE(a.getPlugin(1)->getNodeId(), 100);
}

TEST_F(PluginRow, APressOutsideEveryLaneClearsTheSelectionUnlessShiftOrCtrlIsHeld)
{
    fillTracks(2, 1);
    auto& b = *mixer().getTrack(1);
    // 50 px to the right of the last track's lane, so no lane lies under the press.
    const juce::Point<int> outside(lane(b).getRight() + 50, 100);
    for (const auto& [mods, cleared] : std::vector<std::pair<juce::ModifierKeys, bool>>{
             {rowShiftLeft, false}, {rowCtrlLeft, false}, {juce::ModifierKeys::leftButtonModifier, true}})
    {
        // Each round starts from one selected plug-in; otherwise a round in which nothing is
        // cleared could not be told from one that began empty.
        selection().selectNode(&b, 310);
        press(outside, mods);
        // The release keeps shift or ctrl but loses the button flags, as in a real release.
        release(outside, mods.withoutMouseButtons());
        EXPECT_EQ(selection().getNumSelectedNodes() == 0 && selection().getNumSelectedTracks() == 0, cleared);
    }
}

TEST_F(PluginRow, EditKeysActOnTheSelectedPluginsAndLeaveOtherKeysToTheWindow)
{
    fillTracks(2, 2);
    auto& keys = window().getShortcuts();
    // Keys are taken from the window's shortcuts by their id, so the test does not depend on which
    // key a command is bound to.
    const auto key = [&](const char* id) { return keys.getKeyPress(id, 0); };
    selection().clear();
    // With nothing to act on the row returns false, which hands the key on to the window instead
    // of swallowing it.
    for (const char* id : {"edit--delete", "edit--duplicate", "edit--copy", "edit--cut"})
        EXPECT_FALSE(row().keyPressed(key(id))) << id << " without a selected plug-in";

    EXPECT_TRUE(row().keyPressed(key("edit--select-all")));
    EXPECT_EQ(selectedNodes(), (std::vector<int>{300, 301, 310, 311}));

    selection().selectNode(mixer().getTrack(0), 301);
    EXPECT_TRUE(row().keyPressed(key("edit--cut")));
    EXPECT_EQ(chain(*mixer().getTrack(0)), std::vector<int>{300});
    EXPECT_TRUE(clipboard::hasKind(window().getClipboard(), "PLUGINS"));
    // Selecting 310, the first plug-in of the second track, makes position 0 the place for the
    // paste. The pasted plug-in is recognised by its name, "A1", which came along through the
    // clipboard.
    selection().selectNode(mixer().getTrack(1), 310);
    EXPECT_TRUE(row().keyPressed(key("edit--paste")));
    ASSERT_EQ(mixer().getTrack(1)->getNumPlugins(), 3);
    EXPECT_EQ(mixer().getTrack(1)->getPlugin(0)->getName(), "A1") << "in front of the selected plug-in";
    EXPECT_FALSE(row().keyPressed(juce::KeyPress('q')));
}

TEST_F(PluginRow, ThePluginMenuListsItsCommandsAndActsOnTheSelection)
{
    fillTracks(1, 3);
    auto& a = *mixer().getTrack(0);
    // The ids matter as much as the texts, because handlePluginMenuResult acts on them; the calls
    // below pass 4, 2 and 5.
    EXPECT_EQ(items(row().makePluginMenu()), (std::vector<std::pair<int, juce::String>>{{5, "Show Window"},
                                                                                        {0, "-"},
                                                                                        {2, "Cut"},
                                                                                        {3, "Copy"},
                                                                                        {4, "Duplicate"},
                                                                                        {0, "-"},
                                                                                        {1, "Delete"}}));

    auto& slot = *lane(a).findSlot(301);
    selection().selectNode(&a, 301);
    selection().addNode(302);
    // The menu belongs to one slot, but Duplicate takes the whole selection: 301 and 302 are both
    // copied, so three plug-ins become five.
    row().handlePluginMenuResult(4, slot);
    EXPECT_EQ(a.getNumPlugins(), 5);
    selection().selectNode(&a, 300);
    // With 300 alone selected, Cut takes away one of the five and leaves its name on the
    // clipboard.
    row().handlePluginMenuResult(2, *lane(a).findSlot(300));
    EXPECT_EQ(a.getNumPlugins(), 4);
    EXPECT_TRUE(window().getClipboard().contains(">A0<"));
    row().handlePluginMenuResult(5,
                                 *lane(a).findSlot(301)); // a missing plug-in has no window: nothing happens
}

TEST_F(PluginRow, BrowserItemsDropByIdentifierAtTheMarkerAndUnknownOnesAddNothing)
{
    auto synth = offerSynth();
    if (!synth)
        GTEST_SKIP() << "the synth plug-in is not installed";
    fillTracks(1, 2);
    auto& a = *mixer().getTrack(0);
    // Stands in for the tree that a real drag would come from; SourceDetails needs some component
    // as its source.
    juce::Component source;
    const auto details = [&](const juce::String& description, juce::Point<int> at)
    { return juce::DragAndDropTarget::SourceDetails(description, &source, at); };
    // 5 px below the top of slot 1 is before the 20 px turn, so the insertion index is 1, between
    // the two plug-ins.
    const juce::Point<int> between(laneX(a), slotTop(a, 1) + 5);

    EXPECT_FALSE(row().isInterestedInDragSource(details("VST-Nothing-1-2", between)));
    // Entering and dropping are called although the row has just refused the item, to show that
    // the drop itself also looks the identifier up and adds nothing when it is unknown. The
    // scrollers start with the enter all the same and must end with the drop.
    row().itemDragEnter(details("VST-Nothing-1-2", between));
    EXPECT_TRUE(row().getDropState().hasScrollers());
    row().itemDropped(details("VST-Nothing-1-2", between));
    EXPECT_EQ(a.getNumPlugins(), 2);
    EXPECT_FALSE(cursor().isShown());
    EXPECT_FALSE(row().getDropState().hasScrollers());

    const auto id = synth->createIdentifierString();
    ASSERT_TRUE(row().isInterestedInDragSource(details(id, between)));
    row().itemDragEnter(details(id, between));
    ASSERT_TRUE(cursor().isShown());
    EXPECT_EQ(cursor().getSlotIndex(), 1);
    row().itemDropped(details(id, between));
    ASSERT_EQ(a.getNumPlugins(), 3);
    EXPECT_EQ(a.getPlugin(1)->getName(), synth->name);
    // The new plug-in ends up as the whole selection, so that the next edit acts on it.
    EXPECT_EQ(selectedNodes(), std::vector<int>{a.getPlugin(1)->getNodeId()});
    EXPECT_FALSE(cursor().isShown());
}

TEST_F(PluginRow, ADraggedFileLoadsNothingWhileItHoversAndIsScannedOnlyOnceDropped)
{
    // The format manager takes ownership of the format. The raw pointer is kept to read the count,
    // and stays valid as long as the window's manager does.
    auto* fake = new FakeFormat;
    window().getPluginFormatManager().addFormat(fake);
    ui::PluginsPageSettings scannerChoice;
    // The fake format exists in this process alone, so the scan has to run here for the file to be
    // recognised. Reading the option back makes sure that the window really sees the change.
    scannerChoice.useSeparateProcess = false;
    scannerChoice.write(rig.settings(), false);
    ASSERT_FALSE(ui::PluginsPageSettings::read(window().getSettings(), {}).useSeparateProcess);

    fillTracks(1, 2);
    auto& a = *mixer().getTrack(0);
    testsupport::TempFolder folder("tav-plugin-drop");
    const auto plugin = folder.get().getChildFile("Dropped.fake");
    plugin.replaceWithText("plugin");
    const auto junk = folder.get().getChildFile("Junk.fake");
    junk.replaceWithText("not a plug-in");
    const auto textSo = folder.get().getChildFile("notes.so");
    textSo.replaceWithText("just text");
    // A directory with the right extension: the format's name check accepts it, so the refusal has
    // to come from the row looking at the disk.
    const auto bundle = folder.get().getChildFile("Folder.fake");
    bundle.createDirectory();
    // This path is accepted alone further down, and so is the one of Junk.fake, so the list
    // holding both is refused for being two files.
    const auto path = plugin.getFullPathName();

    // Refused outright: no marker, nothing looked into.
    for (const auto& files :
         std::vector<juce::StringArray>{{bundle.getFullPathName()},
                                        {path, junk.getFullPathName()},
                                        {},
                                        {folder.get().getChildFile("x.txt").getFullPathName()},
                                        {folder.get().getChildFile("Missing.fake").getFullPathName()},
                                        {"relative.fake"}})
        EXPECT_FALSE(row().isInterestedInFileDrag(files)) << files.joinIntoString(",");

    const juce::Point<int> between(laneX(a), slotTop(a, 1) + 5);
    // The same file that was refused in company is accepted by itself. Entering and moving show
    // the marker, and leaving takes it away, all without a look into the file.
    ASSERT_TRUE(row().isInterestedInFileDrag({path}));
    row().fileDragEnter({path}, between.x, between.y);
    row().fileDragMove({path}, between.x, between.y + 3);
    EXPECT_TRUE(cursor().isShown());
    EXPECT_EQ(fake->looks.load(), 0) << "hovering loads nothing";
    EXPECT_EQ(window().getKnownPluginList().getNumTypes(), 0);
    row().fileDragExit({path});
    EXPECT_FALSE(cursor().isShown());
    EXPECT_EQ(fake->looks.load(), 0);

    // Dropped: scanned on the scanner's thread, then inserted where it was dropped.
    row().fileDragEnter({path}, between.x, between.y);
    row().filesDropped({path}, between.x, between.y);
    EXPECT_FALSE(cursor().isShown());
    // The drop returns while the scan is still going on, so the plug-in is not there yet. runUntil
    // keeps messages flowing until the result has come back and been inserted.
    EXPECT_TRUE(row().getDropState().isScanning());
    ASSERT_TRUE(rig.runUntil([&] { return a.getNumPlugins() == 3; }));
    EXPECT_EQ(fake->looks.load(), 1);
    // At index 1, the place found when the file was dropped, although the marker was hidden before
    // the scan ended.
    EXPECT_EQ(a.getPlugin(1)->getName(), "Dropped");
    EXPECT_EQ(selectedNodes(), std::vector<int>{a.getPlugin(1)->getNodeId()});

    // Files whose scan lists nothing add nothing: a fake one, and a text file named like a library.
    for (const auto& file : {junk, textSo})
    {
        ASSERT_TRUE(row().isInterestedInFileDrag({file.getFullPathName()}));
        row().fileDragEnter({file.getFullPathName()}, between.x, between.y);
        row().filesDropped({file.getFullPathName()}, between.x, between.y);
        EXPECT_TRUE(row().getDropState().isScanning());
        // Here the end of the scan is awaited, not a longer chain, because the chain must stay at
        // 3.
        ASSERT_TRUE(rig.runUntil([&] { return !row().getDropState().isScanning(); }));
        EXPECT_EQ(a.getNumPlugins(), 3) << file.getFileName();
    }
    // One look for Dropped.fake and one for Junk.fake. The fake format does not claim notes.so,
    // whose extension is different, so it was never asked to look into it.
    EXPECT_EQ(fake->looks.load(), 2);
    EXPECT_EQ(window().getKnownPluginList().getNumTypes(), 1);

    // With the scanner's separate-process option the file goes to the scan server, never into this
    // process (the server has no fake format, so nothing is listed).
    scannerChoice.useSeparateProcess = true;
    // Written again for the option to take effect on the next drop; changing the struct alone
    // would not reach the settings.
    scannerChoice.write(rig.settings(), false);
    const auto other = folder.get().getChildFile("Other.fake");
    other.replaceWithText("plugin");
    row().fileDragEnter({other.getFullPathName()}, between.x, between.y);
    row().filesDropped({other.getFullPathName()}, between.x, between.y);
    // Given a longer limit than the scans above, since a separate process has to take part.
    ASSERT_TRUE(rig.runUntil([&] { return !row().getDropState().isScanning(); }, 20000));
    EXPECT_EQ(fake->looks.load(), 2);
    EXPECT_EQ(a.getNumPlugins(), 3);
}

TEST_F(PluginRow, ASlotDragNearAnEdgeScrollsTheLanesAndTheScrollersEndWithTheRelease)
{
    // Sixteen lanes in a page 900 px wide are too many to fit, which the assertion on the scroll
    // bar confirms before anything is dragged.
    fillTracks(16, 1);
    layOut(900, 700);
    auto& first = *mixer().getTrack(0);
    auto& bar = body().getHorizontalScrollBar();
    // Starts at the far left, so that any scrolling to the right shows as a range start above 0.
    bar.setCurrentRangeStart(0.0, juce::sendNotificationSync);
    ASSERT_GT(bar.getMaximumRangeLimit(), bar.getCurrentRangeSize()) << "the tracks are wider than the view";

    const auto from = onSlot(first, 0);
    press(from);
    drag(from + juce::Point<int>(0, 6));
    // Fetched after the drag has begun, because the press alone leaves the row in a different
    // tool.
    auto* tool = dynamic_cast<PluginsComp::DragNodeTool*>(&row().getTool());
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(tool->hasScrollers());
    // 5 px inside the right edge, near enough for the scrollers to act. The pointer then stays
    // still, so the movement that follows comes from the timer.
    drag({row().getWidth() - 5, from.y});
    rig.pump(60); // at most one scroll every 8 ms, so the edge keeps scrolling on the scroller's timer
    EXPECT_GT(bar.getCurrentRangeStart(), 0.0);
    release({row().getWidth() - 5, from.y});
    // The pointer is read after the release, so the test relies on the row keeping its drag tool
    // alive once it has gone back to Hover.
    EXPECT_FALSE(tool->hasScrollers());
}
