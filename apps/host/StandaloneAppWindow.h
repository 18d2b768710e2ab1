#pragma once

#include "core/transport/Player.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class PluginCore;

/**
    The standalone program's only window: it owns the audio device manager,
    the Player that is the device's callback and the processor core, shows the
    core's editor, and keeps the device state ("AudioSetup") and its own place
    ("WindowX", "WindowY", "FullScreen") in the settings file. Message thread.
*/
class StandaloneAppWindow : public juce::DocumentWindow, private juce::ChangeListener
{
public:
    StandaloneAppWindow(const juce::String& title, juce::Colour background);
    ~StandaloneAppWindow() override;

    /** The processor core, or null when it could not be made. */
    PluginCore* getProcessor() const noexcept { return processor.get(); }
    Player& getPlayer() noexcept { return *player; }

    /** Quits, unless the editor takes the request over to ask about unsaved changes. */
    void requestQuit();

    /** Opens the modal "Audio & MIDI Configuration" dialog over this window:
        the device selector for the window's device manager, with as many
        input and output channels as the processor has, the MIDI inputs, and
        channels in stereo pairs. editor is the editor that asks; the dialog is
        shown at the editor's UI scale. Does nothing without a processor.
        Returns at once; message thread. The editor's options ask for it.
    */
    void showAudioSettings(juce::Component& editor);

    /** The process-wide main window (null in the plug-in). */
    static StandaloneAppWindow* getMainWindow() noexcept;

    void moved() override;
    void closeButtonPressed() override;

private:
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void logDeviceSetup();

    juce::AudioDeviceManager deviceManager;
    std::unique_ptr<Player> player;
    std::unique_ptr<PluginCore> processor;

    JUCE_DECLARE_NON_COPYABLE(StandaloneAppWindow)
};
