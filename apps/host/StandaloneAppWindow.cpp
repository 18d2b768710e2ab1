/*
 * Brings up the standalone program in one constructor: player, processor, audio and MIDI devices,
 * then the editor as the window's content. The destructor detaches the callbacks first and then
 * releases what they point to. Device changes and window moves are written to the processor's
 * settings, which the constructor reads to restore them. A close click goes to the application
 * object, which AppClass sends back to requestQuit.
 */
#include "StandaloneAppWindow.h"

#include "core/PluginCore.h"
#include "foundation/settings/Settings.h"
#include "root/PluginProcess.h"
#include "ui/window/UIEditor.h"

namespace
{
StandaloneAppWindow* mainWindow = nullptr;
}

StandaloneAppWindow* StandaloneAppWindow::getMainWindow() noexcept
{
    return mainWindow;
}

StandaloneAppWindow::StandaloneAppWindow(const juce::String& title, juce::Colour background)
    : juce::DocumentWindow(title, background, juce::DocumentWindow::allButtons, false)
{
    // The title bar and the resizing both decide the desktop window's style, and a
    // change of style on the desktop replaces the window: settle both before the
    // window is put on the desktop once, below.
    setUsingNativeTitleBar(true);
    setResizable(true, false);

    player = std::make_unique<Player>();
    Player::setStandalonePlayer(player.get());

    // The AudioProcessor constructor picks up this type, so it is set before the processor is
    // created and reset after, or a later processor would inherit it.
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Standalone);
    processor.reset(static_cast<PluginCore*>(createPluginFilter()));
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);

    mainWindow = this;
    EditorBaseImpl::setStandaloneOptionsHandler([this](EditorBaseImpl& editor)
                                                { showAudioSettings(editor); });

    // quit only asks the message loop to end, so the window lives on for a while with no content;
    // this is why moved and requestQuit test for null.
    if (processor == nullptr)
    {
        juce::JUCEApplicationBase::quit();
        return;
    }

    // Done before the channel counts are read, so that the device is opened for the main buses
    // alone.
    processor->disableNonMainBuses();
    processor->setPlayHead(player.get());
    processor->setPlayConfigDetails(processor->getTotalNumInputChannels(),
                                    processor->getTotalNumOutputChannels(), 44100.0, 512);

    deviceManager.addAudioCallback(player.get());
    deviceManager.addMidiInputDeviceCallback({}, player.get());
    player->setProcessor(processor.get());
    deviceManager.addChangeListener(this);

    auto* settings = processor->getSettings();
    auto savedState = settings::getAudioSetup(settings);
    // A null saved state makes JUCE open the default devices, and the true lets it fall back to
    // them when the saved ones fail to open.
    deviceManager.initialise(processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels(),
                             savedState.get(), true, {}, nullptr);

    setContentOwned(processor->createEditorIfNeeded(), true);
    addToDesktop();

    if (settings::isFullScreen(settings))
        setFullScreen(true);
    else if (settings::hasWindowPosition(settings))
        setTopLeftPosition(settings::getWindowPosition(settings));
    else
        centreWithSize(getWidth(), getHeight());
}

StandaloneAppWindow::~StandaloneAppWindow()
{
    deviceManager.removeChangeListener(this);
    deviceManager.removeMidiInputDeviceCallback({}, player.get());
    deviceManager.removeAudioCallback(player.get());
    player->setProcessor(nullptr);

    // The window owns the editor, which refers to the processor, so the editor must go first. The
    // processor is told before the deletion because JUCE expects an editor to be no longer active
    // when it is destroyed.
    if (processor != nullptr)
        if (auto* editor = processor->getActiveEditor(); editor != nullptr && getContentComponent() == editor)
        {
            processor->editorBeingDeleted(editor);
            clearContentComponent();
        }

    // The processor goes before the player, which it was given as its play head.
    processor = nullptr;
    Player::setStandalonePlayer(nullptr);
    player = nullptr;
    deviceManager.closeAudioDevice();

    // A newer window may have taken over the pointer and the handler; they are then left to it.
    if (mainWindow == this)
    {
        mainWindow = nullptr;
        EditorBaseImpl::setStandaloneOptionsHandler(nullptr);
    }
}

void StandaloneAppWindow::requestQuit()
{
    if (processor != nullptr)
        if (auto* editor = dynamic_cast<UIEditor*>(processor->getActiveEditor()))
            if (editor->tryToQuitApplication())
                return;

    juce::JUCEApplicationBase::quit();
}

void StandaloneAppWindow::showAudioSettings(juce::Component& editor)
{
    if (processor == nullptr)
        return;

    auto* frame = dynamic_cast<EditorBaseImpl*>(&editor);
    auto* core = dynamic_cast<PluginProcess*>(processor.get());
    if (frame == nullptr || core == nullptr)
        return;

    // The options open on their first tab, the devices of this window.
    core->openOptions(*frame, 0, &deviceManager);
}

void StandaloneAppWindow::closeButtonPressed()
{
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}

void StandaloneAppWindow::moved()
{
    juce::DocumentWindow::moved();
    if (processor == nullptr)
        return;
    if (auto* settings = processor->getSettings())
    {
        settings::setWindowPosition(settings, getScreenPosition());
        settings::setFullScreen(settings, isFullScreen());
    }
}

void StandaloneAppWindow::changeListenerCallback(juce::ChangeBroadcaster*)
{
    if (processor == nullptr)
        return;
    if (auto* settings = processor->getSettings())
    {
        // JUCE returns null until a device setup has been chosen explicitly, so setAudioSetup can
        // be handed null.
        auto state = deviceManager.createStateXml();
        settings::setAudioSetup(settings, state.get());
    }
    logDeviceSetup();
}

void StandaloneAppWindow::logDeviceSetup()
{
    // The number after each device name counts its enabled channels: bits 0 and 1 set give 2. A
    // side without a device name is left out.
    auto setup = deviceManager.getAudioDeviceSetup();
    juce::String line("AUDIO");
    if (setup.outputDeviceName.isNotEmpty())
        line << " out: " << setup.outputDeviceName << " " << setup.outputChannels.countNumberOfSetBits();
    if (setup.inputDeviceName.isNotEmpty())
        line << " in: " << setup.inputDeviceName << " " << setup.inputChannels.countNumberOfSetBits();
    line << " sample-rate: " << setup.sampleRate << "Hz buffer-size: " << setup.bufferSize;
    processor->log(line);
}
