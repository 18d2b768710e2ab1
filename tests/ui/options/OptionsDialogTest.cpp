/*
 * Checks the options window as a whole: which tabs stand in it, which page a tab builds and when a
 * setting reaches the editor. Each test makes an OptionsRig before the dialog, so that what the
 * dialog refers to in the rig outlives it. Some tests build the dialog directly on the stack;
 * those about modality, window scale and closing go through openOptionsDialog and have to run the
 * message loop. Two settings differ in timing: the renderer changes at once, the scale only when
 * the dialog is destroyed.
 */
#include "OptionsRig.h"

#include "ui/options/AppearanceDialog.h"
#include "ui/options/AudioDeviceSelectorComponent.h"
#include "ui/options/AudioPoolAppSettingsDialog.h"
#include "ui/options/KeyBindingsDialog.h"
#include "ui/options/OptionsDialog.h"
#include "ui/options/PluginsOptionsDialog.h"
#include "widgets/controls/FlatSlider.h"
#include "widgets/controls/RoundedDropDown.h"

#include <gtest/gtest.h>

using optionsrig::OptionsRig;

namespace
{
class OptionsDialogTest : public editorrig::WindowTest
{
};

/** The options window shown now, when it is on top. */
ui::OptionsDialog* shownDialog()
{
    // Only the topmost modal component is searched, so an alert over the options window gives null
    // here, as does having no modal component at all.
    if (auto* modal = juce::Component::getCurrentlyModalComponent())
        return optionsrig::findChild<ui::OptionsDialog>(*modal);
    return nullptr;
}
} // namespace

TEST_F(OptionsDialogTest, TabsStandInAColumnWithoutGapsForEitherProgramForm)
{
    struct Case
    {
        bool standalone;
        std::vector<int> tabs;
    };
    // The plug-in form has no tabs 0 and 1, so its tab 2 moves up to the first row.
    const Case cases[] = {{true, {0, 1, 2, 3, 4, 5}}, {false, {2, 3, 4, 5}}};

    OptionsRig rig;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.standalone ? "standalone" : "plug-in");
        ui::OptionsDialog dialog(rig.editor(), rig.services(), ui::audioExportTab, c.standalone);
        EXPECT_EQ(dialog.getWidth(), 600);
        EXPECT_EQ(dialog.getHeight(), 640);

        for (int index = 0; index <= 5; ++index)
        {
            auto* tab = dialog.getTab(index);
            const auto at = std::find(c.tabs.begin(), c.tabs.end(), index);
            // An absent tab must be null, not just hidden. Stopping here also protects the bounds
            // check below, which needs a valid position in the list.
            ASSERT_EQ(tab != nullptr, at != c.tabs.end()) << "tab " << index;
            if (tab != nullptr)
            {
                // Rows are counted among the present tabs, not by index: tab 3 starts at 4 + 28 *
                // 3 = 88 in the standalone form, but at 4 + 28 * 1 = 32 in the plug-in.
                EXPECT_EQ(tab->getBounds(),
                          juce::Rectangle<int>(0, 4 + 28 * (int)(at - c.tabs.begin()), 120, 28));
            }
        }

        ASSERT_NE(dialog.getPage(), nullptr);
        EXPECT_NE(dynamic_cast<ui::AudioPoolAppSettingsDialog*>(dialog.getPage()), nullptr);
        // The page starts 12 pixels right of the 120 wide tab column, and 132 + 468 fills the
        // width of 600. Its own bounds start at 0, 0 because they are relative to its parent,
        // which carries the offset.
        EXPECT_EQ(dialog.getPage()->getScreenPosition() - dialog.getScreenPosition(),
                  juce::Point<int>(132, 0));
        EXPECT_EQ(dialog.getPage()->getBounds(), juce::Rectangle<int>(0, 0, 468, 640));
    }
}

TEST_F(OptionsDialogTest, AnAbsentTabOpensTheLowestPresentOne)
{
    OptionsRig rig;
    struct Case
    {
        int requested;
        bool standalone;
        int shown;
    };
    // Two tabs the plug-in form lacks, then an index past the end and one below zero. The fallback
    // depends on the form: devices in the standalone program, plug-ins otherwise.
    const Case cases[] = {{ui::devicesTab, false, ui::pluginsTab},
                          {ui::synchronisationTab, false, ui::pluginsTab},
                          {9, true, ui::devicesTab},
                          {-1, false, ui::pluginsTab}};
    for (const auto& c : cases)
    {
        ui::OptionsDialog dialog(rig.editor(), rig.services(), c.requested, c.standalone);
        EXPECT_EQ(dialog.getSelectedTab(), c.shown) << "asked for " << c.requested;
        EXPECT_TRUE(dialog.getTab(c.shown)->isSelected());
    }
}

TEST_F(OptionsDialogTest, ChoosingATabBuildsItsPageAndTabsWithoutServicesShowNone)
{
    OptionsRig rig;
    ui::OptionsDialog dialog(rig.editor(), rig.services(), ui::pluginsTab, true);
    EXPECT_NE(dynamic_cast<ui::PluginsOptionsDialog*>(dialog.getPage()), nullptr);

    dialog.getTab(ui::keyBindingsTab)->setSelected(true);
    EXPECT_NE(dynamic_cast<ui::KeyBindingsDialog*>(dialog.getPage()), nullptr);
    EXPECT_FALSE(dialog.getTab(ui::pluginsTab)->isSelected());

    // No device manager and no sync sources were handed over: the tabs stay, the page area is empty.
    for (int tab : {ui::devicesTab, ui::synchronisationTab})
    {
        dialog.getTab(tab)->setSelected(true);
        EXPECT_EQ(dialog.getSelectedTab(), tab);
        EXPECT_EQ(dialog.getPage(), nullptr);
    }
}

TEST_F(OptionsDialogTest, ThePendingScaleIsAppliedOnceWhenTheDialogCloses)
{
    struct Case
    {
        double pending;
        juce::Rectangle<int> size;
    };
    // The grown size drops its fractions: 1085 * 1.5 = 1627.5 gives 1627 and 675 * 1.5 = 1012.5
    // gives 1012.
    const Case cases[] = {{1.0, {0, 0, 1085, 675}}, {1.5, {0, 0, 1627, 1012}}};

    for (const auto& c : cases)
    {
        OptionsRig rig;
        auto& editor = rig.editor();
        editor.setSize(1085, 675);
        {
            // The dialog lives in this inner block so that its destruction, which applies the
            // scale, comes before the checks that follow the block.
            ui::OptionsDialog dialog(editor, rig.services(), ui::appearanceTab, false);
            auto* page = dynamic_cast<ui::AppearanceDialog*>(dialog.getPage());
            ASSERT_NE(page, nullptr);
            page->getSlider().setValue(c.pending, true);
            page->getSlider().mouseDoubleClick(optionsrig::mouseEventAt(page->getSlider(), {5, 5}));
            // The double-click took it back to 100 %; the test's value is then typed in by hand.
            EXPECT_EQ(dialog.getPendingUiScale(), 1.0);
            page->getSlider().setValue(c.pending, true);
            // One step up and one down cancel out, so the keys leave the typed value pending; the
            // comparison allows for rounding in the steps.
            page->getSlider().keyPressed(juce::KeyPress(juce::KeyPress::upKey));
            page->getSlider().keyPressed(juce::KeyPress(juce::KeyPress::downKey));
            EXPECT_DOUBLE_EQ(dialog.getPendingUiScale(), c.pending);
            // Nothing reaches the editor before the dialog goes.
            EXPECT_EQ(editor.getUiScale(), 1.0);
            EXPECT_EQ(editor.getBounds().withZeroOrigin(), juce::Rectangle<int>(0, 0, 1085, 675));
        }
        EXPECT_DOUBLE_EQ(editor.getUiScale(), c.pending);
        EXPECT_EQ(editor.getBounds().withZeroOrigin(), c.size);
    }
}

TEST_F(OptionsDialogTest, TheMagnificationStaysWithinHalfToDoubleInTenthSteps)
{
    OptionsRig rig;
    ui::OptionsDialog dialog(rig.editor(), rig.services(), ui::appearanceTab, false);
    auto& slider = dynamic_cast<ui::AppearanceDialog&>(*dialog.getPage()).getSlider();

    struct Case
    {
        double set, shown;
    };
    // The first two values are clamped to the limits, the last two rounded to the nearest tenth.
    // The comparison has a tolerance because tenths such as 1.4 have no exact binary form.
    for (const auto& c : {Case{0.1, 0.5}, Case{3.0, 2.0}, Case{1.44, 1.4}, Case{1.26, 1.3}})
    {
        slider.setValue(c.set, true);
        EXPECT_NEAR(slider.getValue(), c.shown, 1e-9) << c.set;
    }
    slider.setValue(1.0, false);
    EXPECT_EQ(slider.getValueText(), "100%");
}

TEST_F(OptionsDialogTest, TheDriverListEndsWithOpenGLAndAChoiceIsAppliedAtOnce)
{
    OptionsRig rig;
    auto& editor = rig.editor();
    // In JUCE the rendering engines belong to the window peer, and the editor has a peer of its
    // own only once it is on the desktop, so this comes before the list is read.
    editor.addToDesktop(0);
    editor.setVisible(true);

    ui::OptionsDialog dialog(editor, rig.services(), ui::appearanceTab, false);
    auto& drivers = dynamic_cast<ui::AppearanceDialog&>(*dialog.getPage()).getDriverDropDown();
    const auto engines = editor.getRenderingEngines();
    ASSERT_GE(engines.size(), 2);
    ASSERT_EQ(drivers.getItems().size(), (size_t)engines.size());
    for (int i = 0; i < engines.size(); ++i)
    {
        EXPECT_EQ(drivers.getItems()[(size_t)i].id, i);
        EXPECT_EQ(drivers.getItems()[(size_t)i].text, engines[i]);
    }
    EXPECT_EQ(engines[engines.size() - 1], "OpenGL Renderer");
    EXPECT_EQ(drivers.getSelectedId(), editor.getActiveRenderingEngine());

    const int openGL = engines.size() - 1;
    drivers.setSelectedId(openGL, true);
    EXPECT_EQ(editor.getActiveRenderingEngine(), openGL);
    // The one already active changes nothing.
    drivers.setSelectedId(openGL, true);
    EXPECT_EQ(editor.getActiveRenderingEngine(), openGL);
    drivers.setSelectedId(0, true);
    EXPECT_EQ(editor.getActiveRenderingEngine(), 0);
    editor.removeFromDesktop();
}

TEST_F(OptionsDialogTest, AnEditorDestroyedUnderTheOpenDialogClosesItUntouched)
{
    for (int tab : {ui::pluginsTab, ui::appearanceTab, ui::keyBindingsTab})
    {
        OptionsRig rig;
        ui::openOptionsDialog(rig.editor(), rig.services(), tab);
        auto* dialog = shownDialog();
        ASSERT_NE(dialog, nullptr);
        // Closing the window deletes the dialog, so it is watched through a pointer that turns
        // null by itself.
        juce::Component::SafePointer<ui::OptionsDialog> watch(dialog);
        // Leaves a changed scale pending on the appearance tab; without it the check of 1.0 at the
        // end could not tell a dropped scale from one never set.
        if (auto* page = dynamic_cast<ui::AppearanceDialog*>(dialog->getPage()))
        {
            page->getSlider().setValue(1.5, true);
            page->getSlider().keyPressed(juce::KeyPress(juce::KeyPress::upKey));
        }

        // The page must be gone as soon as the editor is, while the dialog can still be asked for
        // it; the dialog's own deletion follows from the message loop.
        rig.editorRig.closeEditor();
        EXPECT_EQ(watch->getPage(), nullptr) << "tab " << tab;
        EXPECT_TRUE(rig.runUntil([&] { return watch == nullptr; })) << "tab " << tab;

        // A new editor opens as the settings left it: nothing was applied by the dialog afterwards.
        auto& again = rig.editorRig.openEditor();
        EXPECT_EQ(again.getUiScale(), 1.0);
    }
}

TEST_F(OptionsDialogTest, OpeningShowsTheModalOptionsWindowScaledLikeTheEditor)
{
    OptionsRig rig;
    rig.editor().setUiScale(1.5);
    ui::openOptionsDialog(rig.editor(), rig.services(), ui::keyBindingsTab);
    auto* window = dynamic_cast<juce::DocumentWindow*>(juce::Component::getCurrentlyModalComponent());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getName(), "Options");
    auto* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getSelectedTab(), ui::keyBindingsTab);
    // The dialog's width of 600 times the editor's scale of 1.5.
    EXPECT_EQ(window->getContentComponent()->getWidth(), 900);

    juce::Component::SafePointer<ui::OptionsDialog> watch(dialog);
    // Ending the modal state does not delete the window on the spot, so the loop runs until the
    // watched dialog is gone.
    window->exitModalState(0);
    EXPECT_TRUE(rig.runUntil([&] { return watch == nullptr; }));
}

TEST_F(OptionsDialogTest, TheStandaloneWindowsDevicesFillTheDevicesTab)
{
    // openOptionsDialog takes no flag for the program form, so it is set through the rig's wrapper
    // type. In the plug-in form the devices tab would be absent.
    OptionsRig rig(juce::AudioProcessor::wrapperType_Standalone);
    optionsrig::DummyDeviceManager devices;
    ASSERT_EQ(devices.initialise(2, 2, nullptr, true), juce::String());
    auto services = rig.services();
    // The services take the manager's address, so it has to outlive the dialog; the test therefore
    // waits for the dialog to go before it closes the device.
    services.deviceManager = &devices;
    services.numInputChannels = 2;
    services.numOutputChannels = 4;

    ui::openOptionsDialog(rig.editor(), services, ui::devicesTab);
    auto* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getSelectedTab(), ui::devicesTab);
    EXPECT_NE(dynamic_cast<ryn::AudioDeviceSelectorComponent*>(dialog->getPage()), nullptr);

    juce::Component::SafePointer<ui::OptionsDialog> watch(dialog);
    dialog->getTopLevelComponent()->exitModalState(0);
    EXPECT_TRUE(rig.runUntil([&] { return watch == nullptr; }));
    devices.closeAudioDevice();
}
