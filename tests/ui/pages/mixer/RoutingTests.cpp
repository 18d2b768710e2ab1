// The routing rows and their panels: a cell per track that follows the
// tracks, the node, channel and MIDI lists, choices as single undo steps,
// panels that follow renamed and removed sources, and routes the lists do not
// hold shown safely.

#include "MixerPageRig.h"

#include "core/WrapperType.h"
#include "foundation/resources/FontHolder.h"
#include "hosting/mixer/TrackActions.h"
#include "timing/midi/MidiDeviceAccess.h"
#include "ui/pages/mixer/LanesLayout.h"
#include "ui/pages/mixer/RoutingComp.h"
#include "ui/pages/mixer/RoutingRows.h"
#include "ui/pages/mixer/TrackMouseFocusListener.h"

using mixerrig::MixerPage;

namespace
{
/** MIDI device names a test chooses; opens nothing. */
struct FakeDevices : MidiDeviceAccess
{
    // Port names handed to the panels, both empty at first. They are read when a MIDI list is
    // built, so a test that assigns one later has to call rebuildMidiList before the change shows.
    juce::StringArray inputs, outputs;
    juce::StringArray getOutputNames() override { return outputs; }
    std::unique_ptr<MidiOutputDevice> openOutput(const juce::String&) override { return nullptr; }
    juce::StringArray getInputNames() override { return inputs; }
    std::unique_ptr<MidiInputDevice> openInput(const juce::String&, juce::MidiInputCallback&) override
    {
        return nullptr;
    }
    // A clock standing still at zero, enough because no test here waits for time to pass.
    double getMillisecondCounterHiRes() override { return 0.0; }
};

// Searches depth first and returns the first plain item with this id, or null. Separators and
// sub-menu headings are passed over even if their id matches. The pointer leads into the given
// list, so it is good until that list is rebuilt.
const DropDown::Item* findItem(const std::vector<DropDown::Item>& items, int id)
{
    for (const auto& item : items)
    {
        if (item.kind == DropDown::Item::plain && item.id == id)
            return &item;
        if (item.kind == DropDown::Item::subMenuKind)
            if (auto* inner = findItem(item.subItems, id))
                return inner;
    }
    return nullptr;
}

// Flattens the top level to texts, a separator becoming "-". A sub-menu counts by its heading
// alone, so "Devices" in a result says nothing about the ports inside it.
std::vector<juce::String> topTexts(const DropDown& box)
{
    std::vector<juce::String> texts;
    for (const auto& item : box.getItems())
        texts.push_back(item.kind == DropDown::Item::separatorKind ? "-" : item.text);
    return texts;
}

/** Two stereo output buses, "Main" and "Aux", and a stereo input. */
class TwoBusInstance : public mixerrig::FakePlugin
{
public:
    // Main takes output channels 0 and 1 and Aux takes 2 and 3, which is why the channel list test
    // expects the ids 0 and 2.
    TwoBusInstance()
        : FakePlugin(BusesProperties()
                         .withInput("In", juce::AudioChannelSet::stereo())
                         .withOutput("Main", juce::AudioChannelSet::stereo())
                         .withOutput("Aux", juce::AudioChannelSet::stereo()),
                     describe())
    {
    }

    static juce::PluginDescription describe() { return describeAs("TwoBus", 22, 2, 4); }
};

// Fixture with the input and output rows switched on. Edits go either through a panel's drop-downs
// or through perform, and both end up as steps that undo can take back.
class Routing : public MixerPage
{
protected:
    void SetUp() override
    {
        MixerPage::SetUp();
        // Switched on before the layout runs, so that the rows are part of it.
        configuration().setShowIo(true);
        layOut(1400, 900);
    }

    // The cast is to a reference, so a row of another type throws std::bad_cast here instead of
    // giving a null that fails later.
    InputRoutingsComp& inputs() { return dynamic_cast<InputRoutingsComp&>(body().getInputRow()); }
    OutputRoutingsComp& outputs() { return dynamic_cast<OutputRoutingsComp&>(body().getOutputRow()); }
    // Wraps the command in an action for the track's id and takes ownership of it. The command
    // makers used with it take the value held now first and the new value second, so the first
    // argument should match the track's state or undo would restore something else.
    void perform(mixer::Track& track, std::unique_ptr<mixer::TrackCommand> command)
    {
        window().getActionHandler().performAction(
            mixer::makeTrackAction(mixer(), track.getId(), std::move(command)), false);
    }
};
} // namespace

TEST_F(Routing, ANewTrackMakesOneCellInEachRowAndDisposalTakesThemAway)
{
    auto& a = addTracks(1);
    auto* first = inputs().findCell(&a);
    ASSERT_NE(first, nullptr);
    auto& b = addTracks(1);
    EXPECT_EQ(inputs().getNumCells(), 2);
    EXPECT_EQ(outputs().getNumCells(), 2);
    // The same pointer as before the second track came, so adding a track must not rebuild the
    // cells already there.
    EXPECT_EQ(inputs().findCell(&a), first) << "the others keep their state";
    // Track 1 starts one 140-pixel strip in, and the scroll offset is taken off because cells move
    // with the lanes.
    EXPECT_EQ(inputs().findCell(&b)->getX(), 140 - body().getLanesLayout().getScrollOffset());

    // Index 1 is the second track, so the first one's cells are those that must remain.
    controller().selectTrack(1, false);
    controller().deleteSelectedTracks();
    EXPECT_EQ(inputs().getNumCells(), 1);
    EXPECT_EQ(outputs().getNumCells(), 1);
}

TEST_F(Routing, PanelsHaveTheirCaptionsAndDropDownsWhereTheRowsPutThem)
{
    auto& track = addTracks(1);
    auto& panel = *outputs().findCell(&track);
    // The height adds up from two caption bands and three boxes: caption 0 to 16, node box 16 to
    // 34, channel box 36 to 54, caption 56 to 72, MIDI box 72 to 90, and 2 pixels below.
    EXPECT_EQ(panel.getHeight(), 92);
    EXPECT_EQ(panel.getNodeBox().getBounds(), juce::Rectangle<int>(2, 16, 136, 18));
    EXPECT_EQ(panel.getChannelBox().getBounds(), juce::Rectangle<int>(2, 36, 136, 18));
    EXPECT_EQ(panel.getMidiBox().getBounds(), juce::Rectangle<int>(2, 72, 136, 18));
    EXPECT_TRUE(panel.getNodeBox().getTooltip().startsWith("Select the audio device"));
}

TEST_F(Routing, AloneTheOutputsOfferNoneAndMasterAndTheInputsNone)
{
    auto& track = addTracks(1);
    auto& in = *inputs().findCell(&track);
    auto& out = *outputs().findCell(&track);
    // The node lists are built on request, so each is rebuilt before its items are read.
    in.rebuildNodeList();
    out.rebuildNodeList();
    // With one track there is no other source to offer, and the list ends at its separator.
    EXPECT_EQ(topTexts(in.getNodeBox()), (std::vector<juce::String>{"None", "-"}));
    EXPECT_EQ(topTexts(out.getNodeBox()), (std::vector<juce::String>{"None", "-", "Master", "-"}));
    EXPECT_EQ(out.getNodeBox().getSelectedId(), 5) << "a new track plays into the master";
}

TEST_F(Routing, AnotherTracksOutputChosenAsInputIsOneStepBackToTheOldNodeAndChannel)
{
    auto& a = addTracks(1);
    auto& b = addTracks(1);
    // Moves the channel off 0 first. Otherwise the reset to 0 further down, and its return to 2 on
    // undo, could not be told from nothing happening.
    perform(b, mixer::makeSetAudioInputChannelCommand(0, 2));
    auto& panel = *inputs().findCell(&b);
    panel.rebuildNodeList();
    // Node ids serve directly as item ids in the list, so the same number finds the item, selects
    // it and is read back from the track.
    const int source = a.getFixedNodeIds().audioOut;
    ASSERT_NE(findItem(panel.getNodeBox().getItems(), source), nullptr)
        << "another track's output is offered";

    panel.getNodeBox().setSelectedId(source, true);
    EXPECT_EQ(b.getAudioInputNode(), source);
    EXPECT_EQ(b.getAudioInputChannel(), 0);
    EXPECT_FALSE(panel.getChannelBox().getItems().empty()) << "the new node's buses";
    EXPECT_EQ(panel.getChannelBox().getSelectedId(), 0);

    // A single undo has to bring back both node and channel. The channel returns to 2 and not 0
    // because the earlier command is a step of its own and stays done.
    undo().undo();
    EXPECT_EQ(b.getAudioInputNode(), 0);
    EXPECT_EQ(b.getAudioInputChannel(), 2);
    EXPECT_EQ(panel.getNodeBox().getSelectedId(), 0) << "the panel follows the track";
}

TEST_F(Routing, TheHostIsOfferedRightAfterNoneInThePlugInOnlyAndDevicesOnlyWhenThereAreSome)
{
    auto& track = addTracks(1);
    FakeDevices devices;
    auto& graph = mixer().getFilterGraph();
    auto& handler = window().getActionHandler();
    {
        // The list is filled by the constructor, with no rebuild asked for. The inner scope ends
        // this panel before the wrapper type changes.
        OutputRoutingComp plugin(track, mixer(), graph, handler, devices);
        EXPECT_EQ(topTexts(plugin.getMidiBox()), (std::vector<juce::String>{"None", "-", "Host"}));
    }
    // The wrapper type outlives this test, so it is kept and put back. The checks in between are
    // EXPECT and not ASSERT, which lets a failing one still reach the line that restores it.
    const int previous = getProgramWrapperType();
    setProgramWrapperType(7);
    {
        OutputRoutingComp standalone(track, mixer(), graph, handler, devices);
        EXPECT_EQ(topTexts(standalone.getMidiBox()), (std::vector<juce::String>{"None", "-"}));
        devices.outputs = {"Synth Port"};
        // The port was added after the panel was built, so the heading appears once the list is
        // made again.
        standalone.rebuildMidiList();
        EXPECT_EQ(topTexts(standalone.getMidiBox()), (std::vector<juce::String>{"None", "-", "Devices"}));
    }
    setProgramWrapperType(previous);

    InputRoutingComp in(track, mixer(), graph, handler, devices);
    // On the input side id 0 reads "Track Input" where the output side has "None", and the wrapper
    // type is back to its former value by now.
    EXPECT_EQ(topTexts(in.getMidiBox()), (std::vector<juce::String>{"Track Input", "-"}));
    EXPECT_EQ(in.getMidiBox().getSelectedId(), 0);
}

TEST_F(Routing, ARenamedSourceShowsItsNewTextAndARemovedOneLeavesNothingBehind)
{
    auto synth = offerSynth();
    if (!synth)
        GTEST_SKIP() << "the synth plug-in is not installed";
    auto& a = addTracks(1);
    auto& b = addTracks(1);
    controller().insertPlugin(a, 0, *synth);
    // The id is kept in place of a plug-in pointer because it stays the same when removal is
    // undone, while the plug-in object is made anew.
    const int plugin = a.getPlugin(0)->getNodeId();
    auto& panel = *inputs().findCell(&b);
    panel.rebuildNodeList();
    panel.getNodeBox().setSelectedId(plugin, true);
    ASSERT_EQ(b.getAudioInputNode(), plugin);

    window().getActionHandler().performAction(mixer::makeRenamePluginAction(mixer(), plugin, "Strings"),
                                              false);
    // No rebuild is called after the rename, so the new text can come only from the panel reacting
    // to it. The item is looked up again since the list may have been replaced.
    auto* shown = findItem(panel.getNodeBox().getItems(), plugin);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->shortText.contains("Strings")) << shown->shortText;

    controller().removePlugins({plugin});
    // Removing the source also clears the route that named it, and the single undo below restores
    // plug-in and route together.
    EXPECT_EQ(b.getAudioInputNode(), 0);
    EXPECT_EQ(panel.getNodeBox().getSelectedId(), 0);
    undo().undo();
    EXPECT_EQ(b.getAudioInputNode(), plugin);
    window().getActionHandler().performAction(mixer::makeRenamePluginAction(mixer(), plugin, "Pads"), false);
    EXPECT_TRUE(findItem(panel.getNodeBox().getItems(), plugin)->shortText.contains("Pads"))
        << "the panel listens to the plug-in made again";
}

TEST_F(Routing, ARouteNamingAMissingNodeShowsTheFirstItemAndAGoneNodeCommitsNothing)
{
    auto& a = addTracks(1);
    auto& b = addTracks(1);
    // No node has the id 9999, so the MIDI list has no item for this route.
    perform(b, mixer::makeSetMidiInCommand(b.getMidiIn(), {mixer::MidiEndpoint::GraphNode, 9999, {}}));
    auto& panel = *inputs().findCell(&b);
    // The box falls back to id 0 for display, but that must not be written to the track, which
    // still names 9999 below.
    EXPECT_EQ(panel.getMidiBox().getSelectedId(), 0);
    EXPECT_EQ(b.getMidiIn().nodeId, 9999) << "nothing edited";

    // A list built while a node existed, chosen after the node went.
    panel.rebuildNodeList();
    // Read before the deletion, because the track it comes from is about to go.
    const int source = a.getFixedNodeIds().audioOut;
    controller().selectTrack(0, false);
    controller().deleteSelectedTracks();
    // Picks the vanished node as a user would. The choice has to be refused against the present
    // graph, leaving the track at 0 and the box set back to match.
    panel.getNodeBox().setSelectedId(source, true);
    EXPECT_EQ(b.getAudioInputNode(), 0);
    EXPECT_EQ(panel.getNodeBox().getSelectedId(), 0);
}

TEST_F(Routing, APressOnAPanelsDropDownSelectsItsTrackAlone)
{
    auto& a = addTracks(1);
    auto& b = addTracks(1);
    // The other track is selected first, so the count of one at the end also shows that it was
    // deselected.
    selection().selectTrack(&a, true, true);
    auto& box = outputs().findCell(&b)->getNodeBox();
    TrackMouseFocusListener focus(b, *outputs().findCell(&b), selection());
    // The listener is given a press whose origin is the drop-down inside the panel, without the
    // box itself handling it, so no menu has to open.
    focus.mouseDown(pointerinput::mouseAt(box, {2, 2}, {2, 2}));
    EXPECT_EQ(selection().getNumSelectedTracks(), 1);
    EXPECT_TRUE(selection().isTrackSelected(&b));
}

TEST_F(Routing, LoadingADocumentWhilePanelsWatchOtherTracksLeavesThemSound)
{
    auto& document = rig.getCore().getDocumentState();
    // Taken before there are tracks, so that loading it later removes them all.
    const auto empty = document.toXml();
    auto& a = addTracks(1);
    auto& b = addTracks(1);
    // The two tracks feed each other, so each panel watches a node of the other track. Whichever
    // track goes first, a panel is still watching it.
    perform(b, mixer::makeSetAudioInputNodeCommand(0, a.getFixedNodeIds().audioOut));
    perform(a, mixer::makeSetAudioInputNodeCommand(0, b.getFixedNodeIds().audioOut));
    const auto both = document.toXml();

    document.loadXml(*empty, {});
    EXPECT_EQ(inputs().getNumCells(), 0);
    document.loadXml(*both, {});
    ASSERT_EQ(mixer().getNumTracks(), 2);
    // Fetched from the mixer again, since the earlier references belong to tracks the loads have
    // replaced.
    auto& loaded = *mixer().getTrack(1);
    EXPECT_EQ(inputs().findCell(&loaded)->getNodeBox().getSelectedId(), loaded.getAudioInputNode());
    // Loads over a filled mixer, so old tracks go and new ones come in one call. Two cells, not
    // four, show that the old ones were dropped.
    document.loadXml(*both, {});
    EXPECT_EQ(inputs().getNumCells(), 2);
}

TEST_F(Routing, ANodeWithTwoStereoBusesOffersChannelsZeroAndTwoAndShowsTheFirst)
{
    auto& a = addTracks(1);
    auto& b = addTracks(1);
    ASSERT_TRUE(insertPlugin<TwoBusInstance>(a, 100));
    ASSERT_NE(mixer().getFilterGraph().getPluginInstance(100), nullptr);
    // Starts from channel 2, so that showing channel 0 after the new node is chosen proves a
    // reset.
    perform(b, mixer::makeSetAudioInputChannelCommand(0, 2));

    auto& panel = *inputs().findCell(&b);
    panel.rebuildNodeList();
    ASSERT_NE(findItem(panel.getNodeBox().getItems(), 100), nullptr) << "a plug-in of another track";
    panel.getNodeBox().setSelectedId(100, true);

    EXPECT_EQ(b.getAudioInputNode(), 100);
    EXPECT_EQ(b.getAudioInputChannel(), 0);
    std::vector<std::pair<int, juce::String>> channels;
    for (const auto& item : panel.getChannelBox().getItems())
        channels.emplace_back(item.id, item.text);
    // Each bus is listed under its first channel: Main has two channels and starts at 0, so Aux
    // starts at 2.
    EXPECT_EQ(channels, (std::vector<std::pair<int, juce::String>>{{0, "Main"}, {2, "Aux"}}));
    EXPECT_EQ(panel.getChannelBox().getSelectedId(), 0);

    panel.getChannelBox().setSelectedId(2, true);
    EXPECT_EQ(b.getAudioInputChannel(), 2) << "the second bus by its first channel";
}

TEST_F(Routing, TheCaptionsAreCentredAboveTheirDropDowns)
{
    auto& track = addTracks(1);
    const auto font = FontHolder::getInstance()->getBoldFont().withHeight(fontSizeForStep(-4));
    // The columns a caption's letters light in its 16-pixel band, painted alone.
    auto litSpan = [](juce::Component& panel, int bandTop)
    {
        juce::Image image(juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
        {
            juce::Graphics g(image);
            // Calling paint directly draws the panel without its children, so the drop-downs
            // cannot light pixels in the bands.
            panel.paint(g);
        }
        // The limits start crossed. If nothing is lit, last - first + 1 comes out as minus the
        // panel width and the width check fails.
        int first = panel.getWidth(), last = -1;
        // Rows stay inside one caption band, and the panel's last column is left out so that
        // anything drawn there cannot widen the span.
        for (int y = bandTop; y < bandTop + 16; ++y)
            for (int x = 0; x < panel.getWidth() - 1; ++x)
                if (image.getPixelAt(x, y).getBrightness() > 0.4f)
                {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        return std::make_pair(first, last);
    };
    struct Case
    {
        juce::Component* panel;
        const char* caption;
        int bandTop;
    };
    // The bands lie just above the node box at 16 and the MIDI box at 72, hence 0 and 56.
    const Case cases[] = {{inputs().findCell(&track), "AUDIO INPUT", 0},
                          {inputs().findCell(&track), "MIDI INPUT", 56},
                          {outputs().findCell(&track), "AUDIO OUTPUT", 0},
                          {outputs().findCell(&track), "MIDI OUTPUT", 56}};
    for (const auto& c : cases)
    {
        const auto [first, last] = litSpan(*c.panel, c.bandTop);
        const float width = font.getStringWidthFloat(c.caption);
        // The expected centre sits 2 pixels right of the panel's middle, at 72 for a panel 140
        // wide.
        const float centre = 2.0f + c.panel->getWidth() / 2.0f;
        // Both end columns count, hence the + 1: columns 20 to 119 are 100 wide with their middle
        // at 70. The tolerances allow for soft glyph edges and the blank space beside letters.
        EXPECT_NEAR(last - first + 1, width, 3.0f) << c.caption;
        EXPECT_NEAR((first + last + 1) / 2.0f, centre, 2.0f) << c.caption;
    }
}
