#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace juce
{
class AudioPluginFormat;
}
class ActionHandler;
class ControllerMappings;
class Dictionary;
class MixerSettings;
class Patch;
class PerFrame;
class PropertiesDisplayController;
class PropertiesSourceList;
class SheetLookup;
class LanesToolbar;
class MidiDeviceAccess;
class MixerPropertiesSource;
namespace audio
{
class AudioPool;
}
namespace controller
{
class LocalMappings;
}
namespace keyboard
{
class Shortcuts;
}
namespace mixer
{
class DpiUnawarePlugins;
class Mixer;
class Selection;
class Track;
} // namespace mixer

/**
    The mixer page of the editor window: the lanes toolbar along the top and,
    below it, the contents (the plug-in browser pane, a splitter and the body
    of lanes). Owns what every part of the page shares: the configuration,
    the plug-in insertion cursor, the controller and the properties source,
    and turns key presses into the mixer's commands.

    Made once, the first time the page is shown, and kept until the window
    closes. Message thread.
*/
class MixerFrame : public juce::Component
{
public:
    class Configuration;
    class Cursor;
    class Controller;
    class Contents;
    /** The sidebar's source "mixer", over this page's mixer and selection. */
    using MixerPropertiesSource = ::MixerPropertiesSource;

    /** What the page works with; nothing is owned and everything outlives the frame. */
    struct Services
    {
        ActionHandler& actionHandler;
        keyboard::Shortcuts& shortcuts;
        /** The "mixer" group of the editor's UI settings. */
        Dictionary& settings;
        PropertiesDisplayController& display;
        PropertiesSourceList& sources;
        SheetLookup& sheets;
        mixer::Mixer& mixer;
        mixer::Selection& selection;
        MixerSettings& mixerSettings;
        Patch& patch;
        ControllerMappings& mappings;
        juce::String& clipboard;
        PerFrame& perFrame;
        mixer::DpiUnawarePlugins& dpiUnaware;
        /** Null: the record button follows nothing. */
        audio::AudioPool* audioPool = nullptr;
        /** Marks the document modified (view toggles and track widths take no undo step). */
        std::function<void()> markModified;
        /** Opens the options dialog on its "Audio Export" tab. */
        std::function<void()> openRecordingSettings;
        /** Arms or disarms recording; empty: audio::setRecording with dialogs over the page. */
        std::function<void(bool)> setRecording;
        /** Where the routing lists take the MIDI device names from; null: the system's. */
        MidiDeviceAccess* midiDevices = nullptr;
        /** What makes the master fader a mapping target; null: it is none. */
        controller::LocalMappings* localMappings = nullptr;
        /** Opens the options dialog on its plug-in tab (the browser's settings button); may be empty. */
        std::function<void()> openPluginSettings;
        /**
            Scans one plug-in file dropped on the plug-in lanes with the user's scanner options and calls
            the function once the scan has ended; false when no scan could be started. Empty: a dropped file
            the known list does not know adds nothing.
        */
        std::function<bool(juce::AudioPluginFormat&, const juce::String&, std::function<void()>)>
            scanPluginFile;
    };

    explicit MixerFrame(const Services& services);
    ~MixerFrame() override;

    void resized() override;
    /** Any press in the page makes the sidebar follow the mixer's properties source. */
    void mouseDown(const juce::MouseEvent&) override;
    /** True when the key was one of the mixer's commands and acted. */
    bool keyPressed(const juce::KeyPress& key) override;

    /** Points the properties sidebar at the mixer's source. */
    void showProperties();
    /** Zeroes the levels of every track's meter and of the master's. */
    void resetMeters();

    const Services& getServices() const noexcept { return services; }
    Configuration& getConfiguration() noexcept { return *configuration; }
    Cursor& getCursor() noexcept { return *cursor; }
    Controller& getController() noexcept { return *controller; }
    MixerPropertiesSource& getPropertiesSource() noexcept { return *propertiesSource; }
    LanesToolbar& getToolbar() noexcept { return *toolbar; }
    Contents& getContents() noexcept { return *contents; }

private:
    Services services;
    std::unique_ptr<Configuration> configuration;
    std::unique_ptr<Cursor> cursor;
    std::unique_ptr<Controller> controller;
    std::unique_ptr<MixerPropertiesSource> propertiesSource;
    std::unique_ptr<LanesToolbar> toolbar;
    std::unique_ptr<Contents> contents;

    JUCE_DECLARE_NON_COPYABLE(MixerFrame)
};

/**
    Removes the tracks as one undo step: MIDI output operators that send to one
    of them get the device "None", controller mappings onto their targets go,
    everything that refers to their nodes is detached, then the tracks go.
    Nothing is performed when there is nothing to do. Message thread.
*/
void deleteTracks(const std::vector<mixer::Track*>& tracks, Patch& patch, mixer::Mixer& mixer,
                  ControllerMappings& mappings, ActionHandler& actionHandler);

class NamesComp;
/** The track menu's choice (1 delete, 2 duplicate, 3 copy, 4 paste, 5 cut; others nothing). */
void handleTrackMenuResult(int result, NamesComp& names);
