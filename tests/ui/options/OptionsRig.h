#pragma once

#include "../window/EditorRig.h"
#include "hosting/mixer/MixerAppSettings.h"
#include "hosting/mixer/PluginScanner.h"
#include "timing/pools/AudioPoolAppSettings.h"
#include "ui/options/OptionsServices.h"
#include "widgets/controls/Checkbox.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace optionsrig
{
/**
    A plug-in format of the tests' own (named "VST" unless told otherwise): every "*.so" file below the
    search path is one instrument named after the file, with no inputs, two
    outputs and the maker "M". Loads nothing.
*/
class FakeFormat : public juce::AudioPluginFormat
{
public:
    explicit FakeFormat(juce::String formatName = "VST") : name(std::move(formatName)) {}

    juce::String getName() const override { return name; }

    void findAllTypesForFile(juce::OwnedArray<juce::PluginDescription>& results,
                             const juce::String& file) override
    {
        if (onFile)
            onFile(file);
        auto* d = results.add(new juce::PluginDescription());
        d->name = juce::File(file).getFileNameWithoutExtension();
        d->pluginFormatName = name;
        d->fileOrIdentifier = file;
        d->manufacturerName = "M";
        d->isInstrument = true;
        d->numInputChannels = 0;
        d->numOutputChannels = 2;
        d->uniqueId = d->deprecatedUid = file.hashCode();
    }
    bool fileMightContainThisPluginType(const juce::String& file) override { return file.endsWith(".so"); }
    juce::String getNameOfPluginFromIdentifier(const juce::String& file) override { return file; }
    bool pluginNeedsRescanning(const juce::PluginDescription&) override { return false; }
    bool doesPluginStillExist(const juce::PluginDescription&) override { return true; }
    bool canScanForPlugins() const override { return true; }
    bool isTrivialToScan() const override { return true; }
    juce::StringArray searchPathsForPlugins(const juce::FileSearchPath& paths, bool recursive, bool) override
    {
        juce::StringArray files;
        for (int i = 0; i < paths.getNumPaths(); ++i)
            for (const auto& f : paths[i].findChildFiles(juce::File::findFiles, recursive, "*.so"))
                files.add(f.getFullPathName());
        return files;
    }
    juce::FileSearchPath getDefaultLocationsToSearch() override { return defaultLocations; }
    bool requiresUnblockedMessageThreadDuringCreation(const juce::PluginDescription&) const override
    {
        return false;
    }

    juce::String name;
    juce::FileSearchPath defaultLocations;
    /** Called on the scan thread for every file before it is described. */
    std::function<void(const juce::String&)> onFile;

protected:
    void createPluginInstance(const juce::PluginDescription&, double, int,
                              PluginCreationCallback callback) override
    {
        callback(nullptr, "not loadable");
    }
};

/** A device of two inputs and four outputs that opens nothing. */
class DummyDevice : public juce::AudioIODevice
{
public:
    DummyDevice() : juce::AudioIODevice("Dummy", "Dummy Type") {}
    juce::StringArray getOutputChannelNames() override { return {"Out 1", "Out 2", "Out 3", "Out 4"}; }
    juce::StringArray getInputChannelNames() override { return {"In 1", "In 2"}; }
    juce::Array<double> getAvailableSampleRates() override { return {44100.0, 48000.0}; }
    juce::Array<int> getAvailableBufferSizes() override { return {256, 512, 1024}; }
    int getDefaultBufferSize() override { return 512; }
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
    juce::BigInteger getActiveOutputChannels() const override { return 3; }
    juce::BigInteger getActiveInputChannels() const override { return 3; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }
};

class DummyDeviceType : public juce::AudioIODeviceType
{
public:
    DummyDeviceType() : juce::AudioIODeviceType("Dummy Type") {}
    void scanForDevices() override {}
    juce::StringArray getDeviceNames(bool) const override { return {"Dummy"}; }
    int getDefaultDeviceIndex(bool) const override { return 0; }
    int getIndexOfDevice(juce::AudioIODevice* d, bool) const override { return d != nullptr ? 0 : -1; }
    bool hasSeparateInputsAndOutputs() const override { return false; }
    juce::AudioIODevice* createDevice(const juce::String&, const juce::String&) override
    {
        return new DummyDevice();
    }
};

/** A device manager that knows only the dummy type. */
class DummyDeviceManager : public juce::AudioDeviceManager
{
    void createAudioDeviceTypes(juce::OwnedArray<juce::AudioIODeviceType>& types) override
    {
        types.add(new DummyDeviceType());
    }
};

/** A description as the fake format makes it, for filling known lists by hand. */
inline juce::PluginDescription describe(const juce::String& name, const juce::String& maker = "M")
{
    juce::PluginDescription d;
    d.name = name;
    d.pluginFormatName = "VST";
    d.fileOrIdentifier = "/plugins/" + name + ".so";
    d.manufacturerName = maker;
    d.isInstrument = true;
    d.numOutputChannels = 2;
    d.uniqueId = d.deprecatedUid = d.fileOrIdentifier.hashCode();
    return d;
}

/**
    The services an options dialog edits, made for the test beside a real
    editor window: an own known list, a format manager holding only the fake
    "VST" format, a scanner (whose scan server installer gives nothing unless a
    test sets one), the processing switches and the recording choice over the
    core's settings file. Message thread.
*/
class OptionsRig
{
public:
    explicit OptionsRig(juce::AudioProcessor::WrapperType type = juce::AudioProcessor::wrapperType_VST)
        : editorRig(type)
    {
        auto format = std::make_unique<FakeFormat>();
        vst = format.get();
        formatManager.addFormat(format.release());
        mixer::PluginScanner::Services scanServices;
        scanServices.installServer = [this](filesystem::FileSystem*, logging::InstanceLog*)
        { return server; };
        scanServices.showWarning = [this](const juce::String& text) { warnings.add(text); };
        scanner = std::make_unique<mixer::PluginScanner>(knownPlugins, std::move(scanServices));
        processing = std::make_unique<mixer::MixerAppSettings>(nullptr, &editorRig.settings());
        recording = std::make_unique<audio::AudioPoolAppSettings>(&editorRig.settings());
    }

    ~OptionsRig()
    {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        scanner.reset();
    }

    ui::OptionsServices services()
    {
        return ui::OptionsServices{formatManager, knownPlugins, *scanner, *processing, *recording};
    }

    /** Makes a fresh recording choice from what the settings file holds now. */
    void reloadRecording()
    {
        recording = std::make_unique<audio::AudioPoolAppSettings>(&editorRig.settings());
    }

    UIEditor& editor() { return editorRig.editor(); }
    juce::PropertySet& settings() { return editorRig.settings(); }
    bool runUntil(const std::function<bool()>& done, int limit = 5000)
    {
        return editorRig.runUntil(done, limit);
    }
    void pump(int ms) { editorRig.pump(ms); }

    editorrig::EditorRig editorRig;
    juce::KnownPluginList knownPlugins;
    juce::AudioPluginFormatManager formatManager;
    FakeFormat* vst = nullptr;
    juce::File server;
    juce::StringArray warnings;
    std::unique_ptr<mixer::PluginScanner> scanner;
    std::unique_ptr<mixer::MixerAppSettings> processing;
    std::unique_ptr<audio::AudioPoolAppSettings> recording;
};

/** Every component below root, depth first. */
inline void forEachChild(juce::Component& root, const std::function<void(juce::Component&)>& visit)
{
    for (auto* child : root.getChildren())
    {
        visit(*child);
        forEachChild(*child, visit);
    }
}

template <typename T>
T* findChild(
    juce::Component& root, const std::function<bool(T&)>& matches = [](T&) { return true; })
{
    T* found = nullptr;
    forEachChild(root,
                 [&](juce::Component& c)
                 {
                     if (auto* t = dynamic_cast<T*>(&c); t != nullptr && found == nullptr && matches(*t))
                         found = t;
                 });
    return found;
}

inline juce::AlertWindow* currentAlert()
{
    return dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent());
}

/** Presses the alert's button of that text; false when there is no alert or no such button. */
inline bool answerAlert(const juce::String& buttonText)
{
    auto* alert = currentAlert();
    if (alert == nullptr)
        return false;
    auto* button =
        findChild<juce::Button>(*alert, [&](juce::Button& b) { return b.getButtonText() == buttonText; });
    if (button == nullptr)
        return false;
    button->triggerClick();
    return true;
}

/** A mouse event of the main mouse on the component at a local point. */
inline juce::MouseEvent mouseEventAt(juce::Component& component, juce::Point<int> at)
{
    const auto position = at.toFloat();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(
        juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys::leftButtonModifier,
        juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
        juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
        juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now, 1, false);
}
/** A user's click (a mouse release over it) on a component that acts on release. */
inline void click(juce::Component& c)
{
    c.mouseUp(mouseEventAt(c, {2, 2}));
}

/** Return on a check box: the user's toggle, which notifies. */
inline void pressReturn(Checkbox& box)
{
    box.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
}
} // namespace optionsrig
