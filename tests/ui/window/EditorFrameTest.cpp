/*
 * Checks the editor's frame over a real core: its opening layout, the exchange of main content and
 * full-window view, the delivery of notifications, the making of widgets, and the loading of
 * presets. Each test builds its own rig and registers small recorders that count or log what
 * reaches them. Most deliveries are forced by calling the timer callback or the broadcaster
 * directly, which makes their order exact, while runUntil() covers what must arrive through the
 * message loop. Views are held by shared pointers, so weak pointers and use counts show when the
 * editor has let go.
 */
#include "EditorRig.h"

#include "foundation/notification/AsyncButler.h"
#include "foundation/notification/AsyncSubject.h"
#include "library/RecentPresets.h"
#include "ui/header/HeaderWidgets.h"
#include "ui/header/MidiIndicator.h"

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
    // Bounds are relative to the parent, so each is compared with the parent's local bounds: the
    // content fills the editor, and the main component fills the content.
    EXPECT_EQ(editor.getContent().getBounds(), editor.getLocalBounds());
    EXPECT_EQ(editor.getMainComponent().getBounds(), editor.getContent().getLocalBounds());
    EXPECT_EQ(editor.getOptions().getHeaderHeight(), 48);
    EXPECT_FALSE(editor.getOptions().getShowFooter());
    EXPECT_EQ(rig.getCore().getActiveEditor(), &editor);

    // A frame painted: the content's background shows in the line between the header and the body.
    const auto image = rig.paint();
    // The header is 48 high and covers rows 0 to 47, so this reads the row just below it, in the
    // middle of the width (1085 / 2 = 542).
    EXPECT_EQ(image.getPixelAt(editor.getWidth() / 2, editor.getOptions().getHeaderHeight()),
              juce::Colour(0xff101010));
}

namespace
{
/** Counts what happens to the component it watches. */
struct Watcher : juce::ComponentListener
{
    // Registers itself here and removes itself in the destructor, so the watched component has to
    // outlive the watcher.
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
        // The inner block ends this watcher before the view is shown, as that changes the main
        // component's place for good reason.
        Watcher watchMain(main);
        editor.showMainContent();
        EXPECT_EQ(watchMain.total(), 0);
        EXPECT_EQ(main.getParentComponent(), &editor.getContent());
    }

    auto view = std::make_shared<juce::Component>();
    editor.showFullWindowView(view);
    ASSERT_EQ(editor.getContent().getFullWindowView(), view.get());
    EXPECT_EQ(view->getBounds(), editor.getContent().getLocalBounds());

    // Created after the first showing, so the changes it caused are not counted. Showing the same
    // view again must not detach it and attach it anew, which would raise these counts.
    Watcher watchView(*view), watchMain(main);
    editor.showFullWindowView(view);
    EXPECT_EQ(watchView.total(), 0);
    EXPECT_EQ(watchMain.total(), 0);
    EXPECT_EQ(editor.getContent().getFullWindowView(), view.get());

    // The command message that the preset manager posts as it closes brings the main content back.
    editor.postCommandMessage(EditorBaseImpl::showMainContentMessage);
    // The message is only posted, so the view goes away once the message loop has run.
    EXPECT_TRUE(rig.runUntil([&] { return editor.getContent().getFullWindowView() == nullptr; }));
    EXPECT_EQ(main.getParentComponent(), &editor.getContent());
    // Just the local pointer is left: the editor must not keep a copy of a view it no longer
    // shows.
    EXPECT_EQ(view.use_count(), 1);
}

TEST(EditorFrame, ClosingTheEditorWhileAFullWindowViewIsShownReleasesTheView)
{
    EditorRig rig;
    std::weak_ptr<juce::Component> watched;
    {
        auto view = std::make_shared<juce::Component>();
        watched = view;
        // The pointer is moved in and the local one ends with the block, so from here on the
        // editor alone keeps the view alive.
        rig.editor().showFullWindowView(std::move(view));
    }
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
    juce::Component inside;
    // Placed inside the main component, so that it counts as one of the editor's own modal
    // components.
    editor.getMainComponent().addAndMakeVisible(inside);
    inside.enterModalState(false);
    rig.getCore().getDocumentState().getPresetAttributes().setName("Edited");

    // Called directly and checked without pumping: the view, the modal state and the old name must
    // all be gone when it returns.
    editor.doRequestNewPreset();
    EXPECT_TRUE(watched.expired());
    // The false argument asks about the whole modal stack, so a component merely covered by
    // another would still count as modal.
    EXPECT_FALSE(inside.isCurrentlyModal(false));
    EXPECT_NE(rig.getCore().getDocumentState().getPresetAttributes().getName(), "Edited");
}

namespace
{
// Both recorders write into one log, which therefore shows the order across listeners. The entry
// is made before onActivity runs, so a listener that removes itself is still recorded.
struct MidiRecorder : MidiIoIndicatorListener
{
    MidiRecorder(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
    void midiInputActivity() override
    {
        log.push_back(name + " in");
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

    core.signalMidiIn();
    core.signalMidiOut();
    // Both signals arrive in one delivery, input before output. The input walk reaches a, which
    // removes itself, then b, and skips a's second entry. The output walk finds only b.
    EXPECT_TRUE(core.getStatusBroadcaster().deliverIfPending());
    EXPECT_EQ(log, (std::vector<std::string>{"a in", "b in", "b out"}));

    log.clear();
    core.signalMidiOut();
    EXPECT_TRUE(core.getStatusBroadcaster().deliverIfPending());
    EXPECT_EQ(log, (std::vector<std::string>{"b out"}));

    // Flags taken once: a delivery without new activity tells nobody.
    log.clear();
    // Asks for a delivery with neither signal raised, so there is something pending but nothing to
    // report.
    core.getStatusBroadcaster().triggerAsync();
    EXPECT_TRUE(core.getStatusBroadcaster().deliverIfPending());
    EXPECT_TRUE(log.empty());

    editor.removeMidiIoIndicatorListener(&b);
}

namespace
{
// One log for two kinds of notification, so that their relative order can be read from it.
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

    editor.timerCallback();
    // With no parameter change pending, a tick reports the frame alone.
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"frame"}));
    // An interval of 33 milliseconds gives about 30 frames a second.
    EXPECT_EQ(editor.getTimerInterval(), 33);

    recorder.log.clear();
    broadcaster.triggerAsync();
    editor.timerCallback();
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"parameters", "frame"}));
    // The tick has already used up the pending change, so it is not delivered a second time.
    EXPECT_FALSE(broadcaster.deliverIfPending());

    // And by itself on the message loop.
    recorder.log.clear();
    // Nothing calls the timer by hand here: three entries show that the editor's own timer is
    // running.
    EXPECT_TRUE(rig.runUntil([&] { return recorder.log.size() >= 3; }));

    // The recorder is destroyed before the rig, so both registrations have to end first.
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
        EditorRig rig(c.type);
        int asked = 0;
        EditorBaseImpl* askedBy = nullptr;
        // The handler is static and captures this round's locals by reference. It is cleared right
        // after the call, before those locals go out of scope.
        EditorBaseImpl::setStandaloneOptionsHandler(
            [&](EditorBaseImpl& e)
            {
                ++asked;
                askedBy = &e;
            });
        // The frame's own way; the window over it opens the options dialog in the plug-in.
        rig.editor().EditorBaseImpl::showOptions();
        EditorBaseImpl::setStandaloneOptionsHandler(nullptr);
        EXPECT_EQ(asked, c.asked) << c.type;
        if (c.asked > 0)
        {
            EXPECT_EQ(askedBy, &rig.editor());
        }
    }

    // Without a window to ask, nothing happens.
    EditorRig standalone(juce::AudioProcessor::wrapperType_Standalone);
    standalone.editor().showOptions();
}

namespace
{
struct CountingObserver : zu::AsyncObserver
{
    void asyncSubjectChanged(zu::AsyncSubject&) override { ++changes; }
    int changes = 0;
};
} // namespace

TEST(EditorFrame, AChangeSignalledToTheCoresButlerReachesItsObserversAtTheNextFrameOrWhenFlushed)
{
    EditorRig rig;
    auto& editor = rig.editor();
    // Declared after the rig, so the subject is destroyed before the core whose butler it uses.
    zu::AsyncSubject subject(rig.getCore().getDocumentParts().getAsyncButler());
    CountingObserver observer;
    subject.addObserver(&observer);

    subject.signalChange();
    // Signalling leaves the change pending, and the frame's tick passes it on.
    editor.timerCallback();
    EXPECT_EQ(observer.changes, 1);

    // A long edit need not wait for the frame.
    subject.signalChange();
    editor.flushAsyncUpdates();
    // The flush delivers at once, without a tick. The next tick then finds nothing left and the
    // count stays at 2.
    EXPECT_EQ(observer.changes, 2);

    editor.timerCallback();
    EXPECT_EQ(observer.changes, 2);
    subject.removeObserver(&observer);
}

TEST(EditorFrame, TheHeaderWidgetTypesAreMadeThroughTheEditorAndAnUnknownTypeGivesNone)
{
    EditorRig rig;
    auto& editor = rig.editor();

    for (int type : {3, 5, 8, 9, 12, 13, 14, 24, 26})
        EXPECT_TRUE(editor.getWidgetFactories().contains(type)) << type;

    juce::Component holder;
    // Every call uses up a number: this one gives id and the check below takes id + 1, which the
    // meter uses later.
    const int id = editor.nextWidgetId();
    EXPECT_EQ(editor.nextWidgetId(), id + 1);
    // Given a component as its parent and created hidden at (4, 5). The checks below confirm that
    // the parent, position and visibility all arrive.
    auto indicator = editor.createWidgetIn(&holder, headerwidget::midiIndicator, id, {}, 4, 5, false);
    ASSERT_NE(dynamic_cast<MidiIndicator*>(indicator.get()), nullptr);
    EXPECT_EQ(indicator->getParentComponent(), &holder);
    EXPECT_FALSE(indicator->isVisible());
    EXPECT_EQ(indicator->getPosition(), juce::Point<int>(4, 5));
    EXPECT_EQ(indicator->getEditor(), &editor);

    // Here the parent is named by its widget id, not by pointer. The editor finds the indicator
    // under id, and the meter becomes its child.
    auto meter = editor.createWidget(id, headerwidget::polyMeter, id + 1, {}, 0, 0, true);
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(meter->getParentComponent(), indicator.get());

    EXPECT_EQ(editor.createWidget(0, 77, editor.nextWidgetId(), {}, 0, 0, true), nullptr);
    // The child goes before its parent, and both go before the holder and the editor they were
    // made through.
    meter.reset();
    indicator.reset();
}

TEST(EditorFrame, MarkingAndClearingTheDocumentModifiedSetsTheCoresFlag)
{
    EditorRig rig;
    auto& editor = rig.editor();
    auto& flag = rig.getCore().getModifiedFlag();

    editor.markModified();
    EXPECT_TRUE(flag.isSet());
    editor.clearModified();
    EXPECT_FALSE(flag.isSet());
}

namespace
{
/** A failed load shows its alert in a window of its own. */
class EditorPresets : public editorrig::WindowTest
{
};
} // namespace

TEST_F(EditorPresets, ALoadedPresetJoinsTheRecentPresetsOnlyWhenAskedAndWhenItLoaded)
{
    EditorRig rig;
    auto& editor = rig.editor();
    auto& recent = editor.getRecentPresets();
    auto& attributes = rig.getCore().getDocumentState().getPresetAttributes();
    // Saving puts each first in the recent presets: "Other" is the newest.
    for (auto* name : {"Saved", "Other"})
    {
        attributes.setName(name);
        attributes.setLocation(juce::String("[User]/") + name + ".xml");
        ASSERT_TRUE(rig.getCore().getPresetService().savePreset()) << name;
    }
    ASSERT_EQ(recent.get(0), "[User]/Other.xml");

    // The newestRecent field is the expected first entry after the case. The loaded field tells
    // whether the document's name should turn from "Before" into "Saved".
    struct Case
    {
        const char* path;
        bool addToRecent;
        juce::String newestRecent;
        bool loaded;
    };
    // The cases run in order on one list. The second loads without touching the list, the third
    // moves "Saved" to the front, and the fourth fails to load and so still finds "Saved" there.
    for (const auto& c : {Case{"", true, "[User]/Other.xml", false},
                          Case{"[User]/Saved.xml", false, "[User]/Other.xml", true},
                          Case{"[User]/Saved.xml", true, "[User]/Saved.xml", true},
                          Case{"[User]/Missing.xml", true, "[User]/Saved.xml", false}})
    {
        // Reset for each case, since a name left over from an earlier load would pass for a new
        // one.
        attributes.setName("Before");
        editor.doRequestLoadPreset(c.path, c.addToRecent);
        EXPECT_EQ(attributes.getName(), c.loaded ? "Saved" : "Before") << c.path;
        EXPECT_EQ(recent.get(0), c.newestRecent) << c.path;
    }
}
