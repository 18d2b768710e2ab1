/*
 * Tests the editor's outer frame over a real core: its default geometry, the switch between main
 * content and a full-window view, MIDI activity, the frame timer and the options request. Each
 * test builds its own EditorRig and acts through the editor or core, then looks at components,
 * listener logs or shared ownership. Posted work is reached by running the message loop until a
 * condition holds, while broadcasts and timer ticks are mostly triggered by hand to make their
 * order exact. Listeners are local objects registered by address, so they are taken off again
 * before they go out of scope.
 */
#include "EditorRig.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using editorrig::EditorRig;

TEST(EditorFrame, AnEditorOverARealCoreOpensAtTheDefaultSizeAndScale)
{
    EditorRig rig;
    auto& editor = rig.editor();

    EXPECT_EQ(editor.getWidth(), 1085);
    EXPECT_EQ(editor.getHeight(), 675);
    EXPECT_EQ(editor.getUiScale(), 1.0);
    // The content fills the editor and the main component fills the content; each is compared with
    // its parent's local bounds.
    EXPECT_EQ(editor.getContent().getBounds(), editor.getLocalBounds());
    EXPECT_EQ(editor.getMainComponent().getBounds(), editor.getContent().getLocalBounds());
    EXPECT_EQ(editor.getOptions().getHeaderHeight(), 48);
    EXPECT_FALSE(editor.getOptions().getShowFooter());
    EXPECT_EQ(rig.getCore().getActiveEditor(), &editor);

    // A frame painted: the content's background fills the window.
    const auto image = rig.paint();
    // At the default size this is the pixel (542, 655), 20 above the bottom edge.
    EXPECT_EQ(image.getPixelAt(editor.getWidth() / 2, editor.getHeight() - 20), juce::Colour(0xff101010));
}

namespace
{
/** Counts what happens to the component it watches. */
struct Watcher : juce::ComponentListener
{
    // Registers itself for its own lifetime, so the watched component must outlive the watcher.
    explicit Watcher(juce::Component& c) : watched(c) { watched.addComponentListener(this); }
    ~Watcher() override { watched.removeComponentListener(this); }

    void componentParentHierarchyChanged(juce::Component&) override { ++hierarchyChanges; }
    void componentMovedOrResized(juce::Component&, bool, bool) override { ++moves; }
    void componentVisibilityChanged(juce::Component&) override { ++visibilityChanges; }

    int total() const { return hierarchyChanges + moves + visibilityChanges; }

    juce::Component& watched;
    int hierarchyChanges = 0, moves = 0, visibilityChanges = 0;
};
} // namespace

TEST(EditorFrame, ShowingWhatIsAlreadyShownChangesNothing)
{
    EditorRig rig;
    auto& editor = rig.editor();
    auto& main = editor.getMainComponent();

    {
        // The block ends this watcher early; its total covers the one call to showMainContent.
        Watcher watchMain(main);
        editor.showMainContent();
        EXPECT_EQ(watchMain.total(), 0);
        EXPECT_EQ(main.getParentComponent(), &editor.getContent());
    }

    auto view = std::make_shared<juce::Component>();
    editor.showFullWindowView(view);
    ASSERT_EQ(editor.getContent().getFullWindowView(), view.get());
    EXPECT_EQ(view->getBounds(), editor.getContent().getLocalBounds());

    // Attached after the view was first shown, so the moves and the new parent of that first call
    // are not counted.
    Watcher watchView(*view), watchMain(main);
    editor.showFullWindowView(view);
    EXPECT_EQ(watchView.total(), 0);
    EXPECT_EQ(watchMain.total(), 0);
    EXPECT_EQ(editor.getContent().getFullWindowView(), view.get());

    // The command message that the preset manager posts as it closes brings the main content back.
    editor.postCommandMessage(EditorBaseImpl::showMainContentMessage);
    // The message is posted, not handled at once, so the loop has to run before the view is gone.
    EXPECT_TRUE(rig.runUntil([&] { return editor.getContent().getFullWindowView() == nullptr; }));
    EXPECT_EQ(main.getParentComponent(), &editor.getContent());
    // Just the test's own pointer is left: the editor has given up its share.
    EXPECT_EQ(view.use_count(), 1);
}

TEST(EditorFrame, ClosingTheEditorWhileAFullWindowViewIsShownReleasesTheView)
{
    EditorRig rig;
    std::weak_ptr<juce::Component> watched;
    {
        auto view = std::make_shared<juce::Component>();
        watched = view;
        // Moving the pointer leaves the editor as the owner, and the weak pointer watches without
        // keeping the view alive.
        rig.editor().showFullWindowView(std::move(view));
    }
    // Makes sure the editor really held the view; otherwise the check after closing would prove
    // nothing.
    ASSERT_FALSE(watched.expired());

    rig.closeEditor();
    EXPECT_TRUE(watched.expired());
}

TEST(EditorFrame, ANewPresetClosesTheFullWindowViewAndTheEditorsModalComponents)
{
    EditorRig rig;
    auto& editor = rig.editor();
    std::weak_ptr<juce::Component> watched;
    {
        auto view = std::make_shared<juce::Component>();
        watched = view;
        editor.showFullWindowView(std::move(view));
    }
    // A stack object, declared after the rig so that it is destroyed first and leaves its parent
    // by itself.
    juce::Component inside;
    editor.getMainComponent().addAndMakeVisible(inside);
    inside.enterModalState(false);
    // A marker: if the name is still there afterwards, the document was not replaced.
    rig.getCore().getDocumentState().getPresetAttributes().setName("Edited");

    editor.doRequestNewPreset();
    EXPECT_TRUE(watched.expired());
    // The argument false asks whether the component is modal at any depth, not just whether it is
    // the foremost one.
    EXPECT_FALSE(inside.isCurrentlyModal(false));
    EXPECT_NE(rig.getCore().getDocumentState().getPresetAttributes().getName(), "Edited");
}

namespace
{
struct MidiRecorder : MidiIoIndicatorListener
{
    MidiRecorder(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
    void midiInputActivity() override
    {
        log.push_back(name + " in");
        // The entry is logged before the action, so a listener that removes itself here still
        // shows the call that made it do so.
        if (onActivity)
            onActivity();
    }
    void midiOutputActivity() override
    {
        log.push_back(name + " out");
        if (onActivity)
            onActivity();
    }

    std::vector<std::string>& log;
    std::string name;
    std::function<void()> onActivity;
};
} // namespace

TEST(EditorFrame, MidiActivityReachesTheListenersAndOneMayRemoveItselfDuringItsNotification)
{
    EditorRig rig;
    auto& editor = rig.editor();
    auto& core = rig.getCore();
    std::vector<std::string> log;
    MidiRecorder a(log, "a"), b(log, "b");
    a.onActivity = [&] { editor.removeMidiIoIndicatorListener(&a); };

    // a twice: removing itself on its first call takes both of its entries out of the walk.
    editor.addMidiIoIndicatorListener(&a);
    editor.addMidiIoIndicatorListener(&b);
    editor.addMidiIoIndicatorListener(&a);

    // Both signals are raised before one delivery, which reports input first and output second.
    // The list a, b, a gives "a in", then "b in" since a's second entry is gone, then "b out".
    core.signalMidiIn();
    core.signalMidiOut();
    EXPECT_TRUE(core.getStatusBroadcaster().deliverIfPending());
    EXPECT_EQ(log, (std::vector<std::string>{"a in", "b in", "b out"}));

    log.clear();
    core.signalMidiOut();
    EXPECT_TRUE(core.getStatusBroadcaster().deliverIfPending());
    EXPECT_EQ(log, (std::vector<std::string>{"b out"}));

    // Flags taken once: a delivery without new activity tells nobody.
    log.clear();
    // Makes a delivery pending without raising either MIDI flag, so it takes place but has nothing
    // to report.
    core.getStatusBroadcaster().triggerAsync();
    EXPECT_TRUE(core.getStatusBroadcaster().deliverIfPending());
    EXPECT_TRUE(log.empty());

    // The editor outlives b, so b must be taken off its list; a has already removed itself.
    editor.removeMidiIoIndicatorListener(&b);
}

namespace
{
// One object listens to both sources and writes one log, so the order between them can be
// compared.
struct OrderRecorder : PerFrame::Listener, AsyncBroadcaster::Listener
{
    void onFrame() override { log.push_back("frame"); }
    void asyncBroadcasterChanged(AsyncBroadcaster&) override { log.push_back("parameters"); }
    std::vector<std::string> log;
};
} // namespace

TEST(EditorFrame, TheFrameTimerDeliversThePendingParameterChangesBeforeItTicksTheFrame)
{
    EditorRig rig;
    auto& editor = rig.editor();
    auto& broadcaster = rig.getCore().getParameterBroadcaster();
    broadcaster.deliverIfPending(); // what building the core raised
    OrderRecorder recorder;
    broadcaster.addListener(&recorder);
    editor.getPerFrame().addListener(&recorder);

    // Called by hand with nothing pending, so the tick produces just the frame.
    editor.timerCallback();
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"frame"}));
    // 33 milliseconds, about 30 frames a second.
    EXPECT_EQ(editor.getTimerInterval(), 33);

    recorder.log.clear();
    broadcaster.triggerAsync();
    editor.timerCallback();
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"parameters", "frame"}));
    // The tick has already delivered the change, so nothing is left that could reach the listeners
    // a second time.
    EXPECT_FALSE(broadcaster.deliverIfPending());

    // And by itself on the message loop.
    recorder.log.clear();
    EXPECT_TRUE(rig.runUntil([&] { return recorder.log.size() >= 3; }));

    editor.getPerFrame().removeListener(&recorder);
    broadcaster.removeListener(&recorder);
}

TEST(EditorFrame, OptionsAskTheStandaloneWindowForItsDeviceDialogAndNothingInThePlugIn)
{
    struct Case
    {
        juce::AudioProcessor::WrapperType type;
        int asked;
    };
    for (auto c : {Case{juce::AudioProcessor::wrapperType_Standalone, 1},
                   Case{juce::AudioProcessor::wrapperType_VST, 0}})
    {
        // The wrapper type is fixed when the rig is built, so each case needs a new one.
        EditorRig rig(c.type);
        int asked = 0;
        EditorBaseImpl* askedBy = nullptr;
        EditorBaseImpl::setStandaloneOptionsHandler(
            [&](EditorBaseImpl& e)
            {
                ++asked;
                askedBy = &e;
            });
        rig.editor().showOptions();
        // The handler is shared by all editors and captures this pass's locals by reference, so it
        // must be cleared before they go out of scope.
        EditorBaseImpl::setStandaloneOptionsHandler(nullptr);
        EXPECT_EQ(asked, c.asked) << c.type;
        if (c.asked > 0)
        {
            EXPECT_EQ(askedBy, &rig.editor());
        }
    }

    // Without a window to ask, nothing happens.
    EditorRig standalone(juce::AudioProcessor::wrapperType_Standalone);
    // The loop left no handler set; the check is simply that the call returns.
    standalone.editor().showOptions();
}
