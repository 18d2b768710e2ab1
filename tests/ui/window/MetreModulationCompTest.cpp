/*
 * Tests the transport panel with its tempo, signature, sync and metronome controls, and the volume
 * popup it opens. Most tests build the panel over fakes and plain settings objects, send it mouse
 * events, and then compare the setting, the control and the number of undo steps. Settings are
 * also changed behind the panel's back, to show that the controls follow without recording a step
 * of their own. The last fixture repeats the metronome check over a real core, so that the step
 * lands in the document's own undo history.
 */
#include "ui/window/MetreModulationComp.h"
#include "PointerInput.h"
#include "ui/window/MetronomeSettingsPanel.h"
#include "ui/window/SyncButton.h"

#include "EditorRig.h"
#include "core/WrapperType.h"
#include "foundation/settings/DefaultCommands.h"
#include "foundation/settings/Shortcuts.h"
#include "patch/settings/ChangeSettingsAction.h"
#include "patch/settings/MetronomeSettings.h"
#include "patch/settings/TransportSettings.h"
#include "support/HistoryHandler.h"
#include "support/WindowFixture.h"
#include "timing/time/Metre.h"
#include "ui/header/TempoComponent.h"
#include "ui/header/TickDisplay.h"
#include "ui/header/TimeSignatureComponent.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/buttons/SvgToggleButton.h"
#include "widgets/controls/FlatSlider.h"
#include "widgets/gfx/SvgComp.h"
#include "widgets/properties/EditorBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using pointerinput::click;
using pointerinput::FakeTransport;
using pointerinput::mouseAt;

class FakeSignatures : public metre::SignatureSource
{
public:
    metre::Signature signature;
    metre::Signature getSignature() const override { return signature; }
    void setSignature(const metre::Signature& s) override { signature = s; }
};

/** The editor as the panel sees it: keys, a main component and one hover box, kept rather than shown. */
class FakeEditor : public EditorBase
{
public:
    // The main component gets a size but no window. It serves as the space in which hover box
    // targets are measured.
    FakeEditor(ActionHandler& a, keyboard::Shortcuts& k) : actions(a), keys(k) { main.setSize(1200, 800); }

    ActionHandler& getActionHandler() override { return actions; }
    juce::Component& getMainComponent() override { return main; }
    keyboard::Shortcuts& getShortcuts() override { return keys; }
    void cancelAllModalComponents() override {}
    void showMainContent() override {}
    void showFullWindowView(std::shared_ptr<juce::Component>) override {}

    void showHoverBox(juce::Component* content, juce::Rectangle<int> target, int) override
    {
        // Takes ownership of the content. The box held before is deleted here, which is what the
        // popup test watches for when it opens a second one.
        box.reset(content);
        boxTarget = target;
        ++boxesShown;
    }

    ActionHandler& actions;
    keyboard::Shortcuts& keys;
    juce::Component main;
    std::unique_ptr<juce::Component> box;
    juce::Rectangle<int> boxTarget;
    int boxesShown = 0;
};

// Sets the program-wide wrapper type for a scope and puts the old one back at its end. Scopes may
// nest, since each remembers the value it found: a 1 inside a 7 returns to 7.
class ScopedWrapper
{
public:
    // The member is initialised before the body runs, so the old type is read before the new one
    // is written.
    explicit ScopedWrapper(int type) : previous(getProgramWrapperType()) { setProgramWrapperType(type); }
    ~ScopedWrapper() { setProgramWrapperType(previous); }

private:
    int previous;
};

/** A 4/4 song at 120 BPM, the panel built for the program the wrapper names. */
struct MetrePanel : testsupport::WindowFixture
{
    explicit MetrePanel(int wrapper = 7) : wrapper(wrapper)
    {
        // The commands are registered before a panel exists, so the panel is built over a full set
        // of keys.
        keyboard::addCoreCommands(keys);
        keyboard::addProcessCommands(keys);
    }

    // Builds a panel over the fixture's parts and runs one frame by hand, so that whatever it
    // updates per frame is current before a test looks. An earlier panel is destroyed only after
    // the new one has been constructed; a test that must not have both alive resets panel first.
    MetreModulationComp& make()
    {
        panel = std::make_unique<MetreModulationComp>(metre, transport, signatures, frames, metronome,
                                                      transportSettings, actions, editor);
        panel->resized();
        frames.callListeners();
        return *panel;
    }

    // The order of these members matters. The wrapper type is set before the rest is built, the
    // editor refers to actions and keys and so comes after them, and the panel is last so that it
    // is destroyed before everything it refers to.
    ScopedWrapper wrapper;
    keyboard::Shortcuts keys;
    Metre metre;
    FakeSignatures signatures;
    FakeTransport transport;
    PerFrame frames;
    MetronomeSettings metronome;
    TransportSettings transportSettings;
    testsupport::HistoryHandler actions;
    FakeEditor editor{actions, keys};
    std::unique_ptr<MetreModulationComp> panel;
};

// TEST_F needs a fixture it can construct without arguments, so the plug-in's wrapper type gets a
// fixture of its own.
struct PluginMetrePanel : MetrePanel
{
    PluginMetrePanel() : MetrePanel(1) {}
};
} // namespace

TEST_F(MetrePanel, TheStandalonePanelHasExtAndTheMetronomeAndThePlugInHasOnlyInt)
{
    struct Case
    {
        int wrapper;
        int width;
        const char* syncText;
        bool metronome;
        int tempoX;
        int positionX;
    };
    // Without the metronome the panel is 10 pixels narrower and its fields move left by the same
    // amount: 328 to 318, 44 to 34 and 196 to 186.
    for (const auto c : {Case{7, 328, "EXT", true, 44, 196}, Case{1, 318, "INT", false, 34, 186}})
    {
        // Overrides the fixture's wrapper type for one pass. It has to be set before make(),
        // because the panel is built for the type in force.
        ScopedWrapper program(c.wrapper);
        auto& p = make();
        EXPECT_EQ(p.getBounds(), juce::Rectangle<int>(0, 0, c.width, 48)) << c.wrapper;
        auto& shown = c.metronome ? p.getExternalSyncButton() : p.getInternalSyncButton();
        auto& absent = c.metronome ? p.getInternalSyncButton() : p.getExternalSyncButton();
        EXPECT_EQ(shown.getText(), c.syncText);
        EXPECT_EQ(shown.getParentComponent(), &p) << c.syncText;
        EXPECT_EQ(absent.getParentComponent(), nullptr) << c.syncText;
        EXPECT_EQ(shown.getBounds(), juce::Rectangle<int>(6, 4, 32, 16));
        EXPECT_EQ(p.getMetronomeButton().getParentComponent() != nullptr, c.metronome) << c.wrapper;
        EXPECT_EQ(p.getOptionsButton().getParentComponent() != nullptr, c.metronome) << c.wrapper;
        EXPECT_EQ(p.getTempoField().getBounds(), juce::Rectangle<int>(c.tempoX, 24, 64, 18)) << c.wrapper;
        EXPECT_EQ(p.getPositionField().getBounds(), juce::Rectangle<int>(c.positionX, 24, 126, 18))
            << c.wrapper;
        EXPECT_EQ(p.getTempoLock().isVisible(), !c.metronome) << "the host owns the plug-in's tempo";
        // The panel goes while its own wrapper type is still set, and before the next pass builds
        // another.
        panel.reset();
    }
}

TEST_F(MetrePanel, TheMetronomeSwitchIsOneUndoStepAndFollowsTheUndo)
{
    auto& p = make();
    click(p.getMetronomeButton());
    EXPECT_TRUE(metronome.isEnabled());
    EXPECT_EQ(actions.steps(), 1);

    ASSERT_TRUE(actions.history.undo());
    EXPECT_FALSE(metronome.isEnabled());
    // The undo changes the setting, not the button, so the switch has to hear of it. If following
    // the setting counted as a click, a new step would appear and the next check would find 1
    // instead of 0.
    EXPECT_FALSE(p.getMetronomeButton().getToggleState());
    EXPECT_EQ(actions.steps(), 0) << "following the undo makes no action";

    // The key command changes the setting the same way; the switch follows it.
    changeSetting<bool>(
        true, [this] { return metronome.isEnabled(); }, [this](bool v) { metronome.setEnabled(v); }, actions);
    // This change never touched the button, and the count of 1 is the command's own step: the
    // switch added none.
    EXPECT_TRUE(p.getMetronomeButton().getToggleState());
    EXPECT_EQ(actions.steps(), 1);
}

TEST_F(MetrePanel, ATempoDragMovesOneBpmPerFivePixelsUnlessASecondTempoLocksIt)
{
    auto& p = make();
    auto& tempo = p.getTempoField();
    const juce::Point<int> press{20, 100};
    // Makes one whole gesture. The drag and the release both carry the original press position,
    // and up is negative y: from y 100, 30 pixels up ends at y 70.
    auto dragUp = [&](int pixels)
    {
        tempo.mouseDown(mouseAt(tempo, press, press));
        tempo.mouseDrag(mouseAt(tempo, press.translated(0, -pixels), press));
        tempo.mouseUp(mouseAt(tempo, press.translated(0, -pixels), press));
    };

    EXPECT_FALSE(p.getTempoLock().isVisible());
    // 30 pixels at five per BPM make 6 BPM, so the tempo goes from 120 to 126, and the whole
    // gesture is one step.
    dragUp(30);
    EXPECT_EQ(metre.getTempos().at(0), 126.0);
    EXPECT_EQ(actions.steps(), 1);

    // A second tempo anywhere in the song locks the field, since one number can no longer stand
    // for all of it.
    metre.setTempo(8, 90.0);
    EXPECT_TRUE(p.getTempoLock().isVisible());
    // Unlocked, these 50 pixels would add 10 BPM and give 136. The tempo stays at 126 and the step
    // count at 1.
    dragUp(50);
    tempo.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_EQ(metre.getTempos().at(0), 126.0);
    EXPECT_EQ(tempo.getInlineEditor().getTextEditor(), nullptr) << "no box to type into";
    EXPECT_EQ(actions.steps(), 1);

    metre.removeTempo(8);
    EXPECT_FALSE(p.getTempoLock().isVisible());
}

TEST_F(PluginMetrePanel, InternalSyncUnlocksTheSignatureAsOneUndoableStep)
{
    auto& p = make();
    EXPECT_TRUE(p.getSignatureLock().isVisible());

    click(p.getInternalSyncButton());
    EXPECT_TRUE(transportSettings.isInternalSync());
    EXPECT_FALSE(p.getSignatureLock().isVisible());
    EXPECT_EQ(actions.steps(), 1);

    ASSERT_TRUE(actions.history.undo());
    EXPECT_FALSE(p.getInternalSyncButton().getToggleState());
    EXPECT_TRUE(p.getSignatureLock().isVisible());

    // Set directly, without an action, to unlock the signature once more. Only then can the next
    // line show that a second signature is a reason to lock by itself, even with internal sync on.
    transportSettings.setInternalSync(true);
    metre.setTimeSignature(4, {3, 4});
    EXPECT_TRUE(p.getSignatureLock().isVisible()) << "a second signature locks it again";
}

TEST_F(MetrePanel, ExtFollowsItsSettingAndSwitchesItUndoably)
{
    auto& p = make();
    click(p.getExternalSyncButton());
    EXPECT_TRUE(transportSettings.isExternalSync());
    EXPECT_EQ(actions.steps(), 1);

    // The setting is changed without an action, so the count must stay at the single step the
    // click made.
    transportSettings.setExternalSync(false);
    EXPECT_FALSE(p.getExternalSyncButton().getToggleState());
    EXPECT_EQ(actions.steps(), 1);
}

TEST_F(MetrePanel, TheOptionsButtonOpensOneMetronomePopupBelowTheSwitchAndAgainReplacesIt)
{
    auto& p = make();
    // The panel needs a place inside the main component for the popup's target to have coordinates
    // there.
    editor.main.addAndMakeVisible(p);
    p.setTopLeftPosition(300, 0);

    click(p.getOptionsButton());
    ASSERT_EQ(editor.boxesShown, 1);
    auto* first = dynamic_cast<MetronomeSettingsPanel*>(editor.box.get());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getTitle().getText(), "Metronome Settings");
    // The target's x is the panel's 300 plus 2, and its y of 49 is one pixel below the 48 pixel
    // high panel. Its size is that of the popup, 280 by 60.
    EXPECT_EQ(editor.boxTarget, juce::Rectangle<int>(302, 49, 280, 60));

    // A SafePointer becomes null when its component is deleted, so it can be tested after the
    // second click has replaced the box.
    juce::Component::SafePointer<juce::Component> old(editor.box.get());
    click(p.getOptionsButton());
    EXPECT_EQ(editor.boxesShown, 2);
    EXPECT_EQ(old.getComponent(), nullptr);
    EXPECT_NE(dynamic_cast<MetronomeSettingsPanel*>(editor.box.get()), nullptr);
}

TEST_F(MetrePanel, KeyChangesReachTheSwitchTooltips)
{
    auto& p = make();
    // With no key left, the tooltip is the bare description. The change takes effect at the
    // broadcast, which therefore follows both edits.
    keys.clearKeys("transport--toggle-metronome");
    keys.broadcast();
    EXPECT_EQ(p.getMetronomeButton().getTooltip(), "Enable or disable the audio metronome");
    keys.addKey("transport--toggle-metronome", juce::KeyPress('m'));
    keys.broadcast();
    // The key comes after a blank line and a %SMALL% marker, which is part of the tooltip's raw
    // text. The key added as 'm' reads as M.
    EXPECT_EQ(p.getMetronomeButton().getTooltip(), "Enable or disable the audio metronome\n\n%SMALL%M");
}

namespace
{
/** The popup over the settings, its slider dragged by the mouse along its bar. */
struct VolumePopup : testsupport::WindowFixture
{
    // Runs after the popup member has been built, so the slider reaches 0.8 by following the
    // setting rather than by reading it at the start.
    VolumePopup() { metronome.setVolume(0.8); }

    /** The slider's x of a volume, on its bar. */
    int xOf(double volume)
    {
        auto& slider = popup.getSlider();
        for (int x = 0; x < slider.getWidth(); ++x)
        {
            slider.mouseDown(mouseAt(slider, {x, 11}, {x, 11}));
            const double v = slider.getValue();
            slider.mouseUp(mouseAt(slider, {x, 11}, {x, 11}, {}));
            if (std::abs(v - volume) < 1e-6)
                return x;
        }
        ADD_FAILURE() << "no x gives " << volume;
        return 0;
    }

    MetronomeSettings metronome;
    testsupport::HistoryHandler actions;
    MetronomeSettingsPanel popup{metronome, actions};
};
} // namespace

TEST_F(VolumePopup, IsA280By60PanelOverTheVolume)
{
    EXPECT_EQ(popup.getBounds(), juce::Rectangle<int>(0, 0, 280, 60));
    EXPECT_EQ(popup.getTitle().getText(), "Metronome Settings");
    EXPECT_EQ(popup.getSlider().getBounds(), juce::Rectangle<int>(32, 32, 228, 22));
    EXPECT_DOUBLE_EQ(popup.getSlider().getValue(), 0.8);

    // A change from outside moves the slider without performing an action.
    metronome.setVolume(0.4);
    EXPECT_DOUBLE_EQ(popup.getSlider().getValue(), 0.4);
    EXPECT_EQ(actions.performed, 0);
}

TEST_F(VolumePopup, ADragRecordsOneStepOnlyWhenItEndsElsewhere)
{
    struct Case
    {
        // The volumes the drag passes through, starting from 0.8. Going to 0.5 and back to 0.8
        // changes nothing and records no step; ending at 0.6 records one.
        std::vector<double> path;
        int steps;
    };
    for (const auto& c : {Case{{0.5, 0.8}, 0}, Case{{0.5, 0.6}, 1}})
    {
        metronome.setVolume(0.8);
        auto& slider = popup.getSlider();
        std::vector<int> xs;
        for (double v : c.path)
            xs.push_back(xOf(v));

        // This search comes after those for the path because it leaves the volume at 0.8, the
        // value the drag must start from. The steps of all the searches are then cleared.
        const juce::Point<int> start{xOf(0.8), 11};
        actions.history.clear();
        slider.mouseDown(mouseAt(slider, start, start));
        for (int x : xs)
        {
            slider.mouseDrag(mouseAt(slider, {x, 11}, start));
            EXPECT_DOUBLE_EQ(metronome.getVolume(), slider.getValue()) << "the click follows the drag";
        }
        // The step is judged at the release, by comparing where the gesture ended with where it
        // began.
        slider.mouseUp(mouseAt(slider, {xs.back(), 11}, start, {}));

        EXPECT_EQ(actions.steps(), c.steps) << "ending at " << c.path.back();
        if (c.steps == 1)
        {
            ASSERT_TRUE(actions.history.undo());
            // The undo goes back to the volume at the press, 0.8, not to the 0.5 the drag passed
            // on its way.
            EXPECT_DOUBLE_EQ(metronome.getVolume(), 0.8);
            EXPECT_DOUBLE_EQ(slider.getValue(), 0.8);
        }
    }
}

TEST_F(VolumePopup, AResetIsOneStepBackToTheVolumeBeforeIt)
{
    // A reset ends a gesture it never began; its undo must not return to an
    // earlier drag's start.
    auto& slider = popup.getSlider();
    const int x = xOf(0.3);
    slider.mouseDown(mouseAt(slider, {x, 11}, {x, 11}));
    slider.mouseUp(mouseAt(slider, {x, 11}, {x, 11}, {}));
    ASSERT_DOUBLE_EQ(metronome.getVolume(), 0.3);
    // Drops the steps of the search and the click, so that the count below belongs to the reset
    // alone.
    actions.history.clear();

    const auto at = slider.getLocalBounds().getCentre();
    // The double click is sent without a press before it, so the reset has to take 0.3 from the
    // current setting as the value to undo to.
    slider.mouseDoubleClick(mouseAt(slider, at, at));
    EXPECT_DOUBLE_EQ(metronome.getVolume(), 0.8);
    EXPECT_EQ(actions.steps(), 1);
    ASSERT_TRUE(actions.history.undo());
    EXPECT_DOUBLE_EQ(metronome.getVolume(), 0.3);
}

namespace
{
/** The panel over a real standalone core's sections, undone through the core's own undo handler. */
struct MetrePanelOverCore : editorrig::WindowTest
{
    // Declared before the rig, so the wrapper type is in force while the rig's core and editor are
    // built and is restored after they are gone.
    ScopedWrapper standalone{7};
    editorrig::EditorRig rig{juce::AudioProcessor::wrapperType_Standalone};
};
} // namespace

TEST_F(MetrePanelOverCore, TheMetronomeSwitchIsOneUndoStepOfTheDocument)
{
    auto& core = rig.getCore();
    auto& document = core.getDocumentParts();
    auto& editor = rig.editor();
    // Local to the test, so it is destroyed before the rig whose sections it refers to. Its
    // actions go to the editor's handler, and the checks below find them in the core's undo
    // history.
    MetreModulationComp panel(document.getMetre(), core.getRuntime().getTransportInfoSource(),
                              core.getRuntime(), editor.getPerFrame(), document.getMetronomeSettings(),
                              document.getTransportSettings(), editor.getActionHandler(), editor);
    panel.resized();
    ASSERT_FALSE(document.getMetronomeSettings().isEnabled());
    // The history must start empty. Otherwise canUndo() after the click would prove nothing, and
    // one undo could not empty it again.
    ASSERT_FALSE(core.getUndoHandler().canUndo());

    click(panel.getMetronomeButton());
    EXPECT_TRUE(document.getMetronomeSettings().isEnabled());
    ASSERT_TRUE(core.getUndoHandler().canUndo());

    core.getUndoHandler().undo();
    EXPECT_FALSE(document.getMetronomeSettings().isEnabled());
    EXPECT_FALSE(panel.getMetronomeButton().getToggleState());
    EXPECT_FALSE(core.getUndoHandler().canUndo()) << "one step, and following it made none";
}
