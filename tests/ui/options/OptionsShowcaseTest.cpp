// The options window of the standalone program over a real editor, on every
// tab in turn, with a few plug-ins installed and blocklisted and a scan held
// halfway. Set TAV_SHOWCASE_DIR to a folder to get one screenshot per tab
// there ("options-<tab>.png"), to look at.

#include "OptionsRig.h"

#include "support/PngFile.h"
#include "support/TempFolder.h"
#include "timing/midi/SyncSources.h"
#include "ui/options/OptionsDialog.h"
#include "ui/options/PluginsOptionsDialog.h"

#include <gtest/gtest.h>

namespace
{
class OptionsShowcaseTest : public editorrig::WindowTest
{
};
} // namespace

// The device manager and the sync sources are both handed over, so unlike in a dialog without them
// each of the six tabs must have a page.
TEST_F(OptionsShowcaseTest, EveryTabShowsItsPage)
{
    optionsrig::OptionsRig rig(juce::AudioProcessor::wrapperType_Standalone);
    optionsrig::DummyDeviceManager devices;
    ASSERT_EQ(devices.initialise(2, 2, nullptr, true), juce::String());
    // Declared before the window opens, as the services take its address, and destroyed only after
    // the window has been told to close.
    midi::SyncSources sync;

    for (const char* name : {"Kars", "ZynAddSubFX", "Delay", "Compressor"})
        rig.knownPlugins.addType(optionsrig::describe(name, "Maker"));
    rig.knownPlugins.addToBlacklist("/usr/lib/vst/broken.so");
    // Elements without an Opened child open both lists, so the pictures show their rows.
    rig.settings().setValue("Plugins",
                            juce::parseXML("<Plugins><InstalledPlugins/><Blocklist/></Plugins>").get());

    auto services = rig.services();
    services.deviceManager = &devices;
    services.numInputChannels = 2;
    services.numOutputChannels = 4;
    services.syncSources = &sync;

    auto& editor = rig.editor();
    editor.addToDesktop(juce::ComponentPeer::windowHasTitleBar);
    editor.setVisible(true);
    ui::openOptionsDialog(editor, services, ui::devicesTab);
    auto* window = juce::Component::getCurrentlyModalComponent();
    ASSERT_NE(window, nullptr);
    auto* dialog = optionsrig::findChild<ui::OptionsDialog>(*window);
    ASSERT_NE(dialog, nullptr);

    // Without the variable the name is empty, and the pictures are taken and measured but not
    // written.
    const auto folder = juce::SystemStats::getEnvironmentVariable("TAV_SHOWCASE_DIR", {});
    for (int tab = ui::devicesTab; tab <= ui::keyBindingsTab; ++tab)
    {
        dialog->getTab(tab)->setSelected(true);
        ASSERT_NE(dialog->getPage(), nullptr) << ui::OptionsDialog::tabLabel(tab);
        EXPECT_EQ(dialog->getPage()->getBounds(), juce::Rectangle<int>(0, 0, 468, 640));
        // Gives the message loop time to deliver pending updates of the new page before the
        // picture is taken.
        rig.pump(100);

        // At scale 1.0 a pixel of the picture is one of the window, which the width check relies
        // on.
        const auto shot = window->createComponentSnapshot(window->getLocalBounds(), true, 1.0f);
        EXPECT_EQ(shot.getWidth(), window->getWidth());
        if (folder.isNotEmpty())
            testsupport::writePng(shot,
                                  juce::File(folder).getChildFile("options-" + juce::String(tab) + ".png"));
    }

    window->exitModalState(0);
    // The window is deleted from the message loop, so the loop gets to run before the editor
    // leaves the desktop and the device closes.
    rig.pump(50);
    editor.removeFromDesktop();
    devices.closeAudioDevice();
}
