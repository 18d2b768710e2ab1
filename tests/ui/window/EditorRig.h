#pragma once

#include "root/PluginProcess.h"
#include "support/MessageLoop.h"
#include "support/TempFolder.h"
#include "support/WindowFixture.h"
#include "ui/window/UIEditor.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace editorrig
{

/**
    Points HOME, XDG_CONFIG_HOME and XDG_DATA_HOME at a fresh temporary folder for
    its life, so that a processor core built meanwhile reads and writes its
    settings file and library there; the folder goes with everything in it.
*/
class TempHome
{
public:
    TempHome() : folder("tav-editor-home")
    {
        for (auto& place : places)
        {
            if (const char* old = std::getenv(place.name))
                place.previous = old;
            auto inside = folder.get().getChildFile(place.sub);
            inside.createDirectory();
            setenv(place.name, inside.getFullPathName().toRawUTF8(), 1);
        }
    }

    /** Puts the environment back as it was. */
    ~TempHome()
    {
        for (const auto& place : places)
            if (place.previous.has_value())
                setenv(place.name, place.previous->c_str(), 1);
            else
                unsetenv(place.name);
    }

    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const juce::File& getFolder() const noexcept { return folder.get(); }

private:
    struct Place
    {
        const char* name;
        const char* sub;
        std::optional<std::string> previous;
    };

    testsupport::TempFolder folder;
    Place places[3] = {
        {"HOME", "", {}}, {"XDG_CONFIG_HOME", ".config", {}}, {"XDG_DATA_HOME", ".local/share", {}}};
};

/**
    A real editor window (UIEditor) over a real processor core (PluginProcess),
    made the way a host or the standalone window makes them, in a home of its
    own. The editor is not on the desktop: tests lay it out, paint it into an
    image and call its operations directly; pump() runs the message loop so that
    its timers tick.

    A second rig made while the first lives shares the first one's home only
    when given it (reopen-after-quit tests build one rig after another over one
    TempHome). Message thread: the test's thread.
*/
class EditorRig
{
public:
    explicit EditorRig(juce::AudioProcessor::WrapperType type = juce::AudioProcessor::wrapperType_VST,
                       TempHome* sharedHome = nullptr)
        : ownHome(sharedHome == nullptr ? std::make_unique<TempHome>() : nullptr),
          home(sharedHome != nullptr ? *sharedHome : *ownHome)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin(type);
        core.reset(static_cast<PluginProcess*>(createPluginFilter()));
        juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
        openEditor();
    }

    ~EditorRig()
    {
        closeEditor();
        core.reset();
    }

    /** The editor as the core hands it out; a new one after closeEditor(). */
    UIEditor& openEditor()
    {
        if (window == nullptr)
            window.reset(core->createEditorIfNeeded());
        return editor();
    }

    /** Destroys the editor the way a host does when its window closes. */
    void closeEditor() { window.reset(); }

    UIEditor& editor() { return dynamic_cast<UIEditor&>(*window); }
    bool hasEditor() const noexcept { return window != nullptr; }
    PluginProcess& getCore() { return *core; }
    juce::PropertySet& settings() { return *core->getSettings(); }
    const juce::File& getHome() const noexcept { return home.getFolder(); }

    /** Runs the message loop until done() holds or the limit passes; returns done(). */
    bool runUntil(const std::function<bool()>& done, int limitMilliseconds = 5000)
    {
        return loop.runUntil(done, limitMilliseconds);
    }

    /** Runs the message loop for about that long. */
    void pump(int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds); }

    /** The editor painted into an image of its size (what a first paint draws). */
    juce::Image paint()
    {
        auto& e = editor();
        return e.createComponentSnapshot(e.getLocalBounds(), true, 1.0f);
    }

private:
    testsupport::MessageLoop loop;
    std::unique_ptr<TempHome> ownHome;
    TempHome& home;
    std::unique_ptr<PluginProcess> core;
    std::unique_ptr<juce::AudioProcessorEditor> window;
};

/**
    For tests whose editor opens windows of its own (alerts, dialogs, the editor
    on the desktop): skipped without a display, the virtual display's X errors
    ignored, and whatever modal component is left open is closed at the end.
*/
class WindowTest : public testsupport::WindowFixture
{
protected:
    void TearDown() override { juce::ModalComponentManager::getInstance()->cancelAllModalComponents(); }
};

} // namespace editorrig
