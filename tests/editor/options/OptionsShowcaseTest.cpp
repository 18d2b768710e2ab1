// The options window of the standalone program over a real editor, on every
// tab in turn, with a few plug-ins installed and blocklisted and a scan held
// halfway. Set TAV_SHOWCASE_DIR to a folder to get one screenshot per tab
// there ("options-<tab>.png"), to look at.

#include "OptionsRig.h"

#include "editor/options/OptionsDialog.h"
#include "editor/options/PluginsOptionsDialog.h"
#include "support/PngFile.h"
#include "support/TempFolder.h"
#include "timing/midi/SyncSources.h"

#include <gtest/gtest.h>
#include <juce_audio_devices/juce_audio_devices.h>

namespace
{
/** A device of two inputs and four outputs that opens nothing. */
class ShowcaseDevice : public juce::AudioIODevice
{
public:
    // These names must stay the same as the type name and the device list of ShowcaseType below.
    ShowcaseDevice() : juce::AudioIODevice("Dummy", "Dummy Type") {}
    juce::StringArray getOutputChannelNames() override { return {"Out 1", "Out 2", "Out 3", "Out 4"}; }
    juce::StringArray getInputChannelNames() override { return {"In 1", "In 2"}; }
    juce::Array<double> getAvailableSampleRates() override { return {44100.0, 48000.0}; }
    juce::Array<int> getAvailableBufferSizes() override { return {256, 512, 1024}; }
    int getDefaultBufferSize() override { return 512; }
    // Ignores the request and reports success with an empty string; the getters below answer with
    // constants, so the page shows 44100 Hz and 512 samples whatever was asked.
    juce::String open(const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
    void close() override {}
    bool isOpen() override { return true; }
    void start(juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return false; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return 512; }
    double getCurrentSampleRate() override { return 44100.0; }
    int getCurrentBitDepth() override { return 32; }
    // As a bit mask, 3 has bits 0 and 1 set: the first two of the four outputs are active, and
    // below both inputs.
    juce::BigInteger getActiveOutputChannels() const override { return 3; }
    juce::BigInteger getActiveInputChannels() const override { return 3; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }
};

class ShowcaseType : public juce::AudioIODeviceType
{
public:
    ShowcaseType() : juce::AudioIODeviceType("Dummy Type") {}
    void scanForDevices() override {}
    juce::StringArray getDeviceNames(bool) const override { return {"Dummy"}; }
    int getDefaultDeviceIndex(bool) const override { return 0; }
    int getIndexOfDevice(juce::AudioIODevice* d, bool) const override { return d != nullptr ? 0 : -1; }
    bool hasSeparateInputsAndOutputs() const override { return false; }
    // The caller owns the new device.
    juce::AudioIODevice* createDevice(const juce::String&, const juce::String&) override
    {
        return new ShowcaseDevice();
    }
};

class ShowcaseManager : public juce::AudioDeviceManager
{
    // Replaces the base implementation without calling it, so the screenshots do not depend on the
    // machine's devices.
    void createAudioDeviceTypes(juce::OwnedArray<juce::AudioIODeviceType>& types) override
    {
        types.add(new ShowcaseType());
    }
};

// Adds nothing to the window fixture; it gives the test its own suite name.
class OptionsShowcaseTest : public editorrig::WindowTest
{
};
} // namespace

TEST_F(OptionsShowcaseTest, EveryTabShowsItsPage)
{
    optionsrig::OptionsRig rig(juce::AudioProcessor::wrapperType_Standalone);
    // The services below hold plain pointers to this manager and to sync, so the dialog has to be
    // closed before these locals are destroyed.
    ShowcaseManager devices;
    ASSERT_EQ(devices.initialise(2, 2, nullptr, true), juce::String());
    midi::SyncSources sync;

    for (const char* name : {"Kars", "ZynAddSubFX", "Delay", "Compressor"})
        rig.knownPlugins.addType(optionsrig::describe(name, "Maker"));
    // The blocklisted file goes into the same list as the four known plug-ins but is kept apart
    // from them, as a path without a description.
    rig.knownPlugins.addToBlacklist("/usr/lib/vst/broken.so");
    // The parsed element is a temporary that dies at the end of this statement.
    rig.settings().setValue("Plugins",
                            juce::parseXML("<Plugins><InstalledPlugins/><Blocklist/></Plugins>").get());

    auto services = rig.services();
    services.deviceManager = &devices;
    services.numInputChannels = 2;
    services.numOutputChannels = 4;
    services.syncSources = &sync;

    auto& editor = rig.editor();
    // Gives the editor a native window of its own, undone by removeFromDesktop at the end.
    editor.addToDesktop(juce::ComponentPeer::windowHasTitleBar);
    editor.setVisible(true);
    ui::openOptionsDialog(editor, services, ui::devicesTab);
    // The dialog is opened without blocking, so the test goes on and picks it up as the current
    // modal component.
    auto* window = juce::Component::getCurrentlyModalComponent();
    ASSERT_NE(window, nullptr);
    auto* dialog = optionsrig::findChild<ui::OptionsDialog>(*window);
    ASSERT_NE(dialog, nullptr);

    // Without the variable the text is empty and no file is written; the checks run either way.
    const auto folder = juce::SystemStats::getEnvironmentVariable("TAV_SHOWCASE_DIR", {});
    // Relies on the tab numbers running without a gap from the first to the last.
    for (int tab = ui::devicesTab; tab <= ui::keyBindingsTab; ++tab)
    {
        dialog->getTab(tab)->setSelected(true);
        ASSERT_NE(dialog->getPage(), nullptr) << ui::OptionsDialog::tabLabel(tab);
        // Every page must fill the same 468 by 640 area, so changing tabs does not change the
        // layout.
        EXPECT_EQ(dialog->getPage()->getBounds(), juce::Rectangle<int>(0, 0, 468, 640));
        // Lets the page's timers and posted messages run before the picture is taken.
        rig.pump(100);

        // At scale 1.0 one image pixel is one component unit, which is why the widths can be
        // compared directly.
        const auto shot = window->createComponentSnapshot(window->getLocalBounds(), true, 1.0f);
        EXPECT_EQ(shot.getWidth(), window->getWidth());
        if (folder.isNotEmpty())
            testsupport::writePng(shot,
                                  juce::File(folder).getChildFile("options-" + juce::String(tab) + ".png"));
    }

    window->exitModalState(0);
    // JUCE finishes the end of a modal state on the message loop, so it needs a turn before the
    // editor leaves the desktop and the device closes.
    rig.pump(50);
    editor.removeFromDesktop();
    devices.closeAudioDevice();
}
