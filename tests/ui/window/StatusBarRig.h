#pragma once

#include "EditorRig.h"
#include "foundation/logging/ConsoleEntries.h"
#include "hosting/mixer/PluginScanner.h"
#include "root/EditorState.h"
#include "root/PluginProcess.h"
#include "ui/window/EditorBaseImpl.h"
#include "widgets/popup/HoverBox.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>

/** What the status bar's tests build it in: a processor core with an editor window in a home of their own,
    a plug-in format whose scan waits, and ways to find what the bar shows. */
namespace statusrig
{

/** A real editor window over a real core, made as the given wrapper, with what the bar is built from. */
class Rig
{
public:
    explicit Rig(juce::AudioProcessor::WrapperType type = juce::AudioProcessor::wrapperType_Standalone)
        : editors(type)
    {
    }

    EditorBaseImpl& window() { return editors.editor(); }
    PluginProcess& core() { return editors.getCore(); }
    ui::UiState& uiState() { return core().getEditorState().getUiState(); }
    console::Entries& consoleEntries() { return core().getEditorState().getConsoleEntries(); }
    DocumentState& document() { return core().getDocumentState(); }

    /** A console line, as an operator prints it, delivered at once. */
    void print(const char* text)
    {
        auto& buffer = core().getRuntime().getPrintBuffer();
        buffer.setEnabled(true);
        buffer.print(text, (int)std::strlen(text), 0);
        consoleEntries().drain();
    }

private:
    editorrig::EditorRig editors;
};

/** A format of plain identifiers, each found at once as one plug-in, except the gated one, whose scan waits
    until the format is opened (or the scan is told to stop). */
class GatedFormat : public juce::AudioPluginFormat
{
public:
    GatedFormat(juce::StringArray identifiers, juce::String gatedIdentifier)
        : ids(std::move(identifiers)), gated(std::move(gatedIdentifier))
    {
    }

    void open() { opened = true; }

    std::atomic<bool> waiting{false};

    juce::String getName() const override { return "Gated"; }

    void findAllTypesForFile(juce::OwnedArray<juce::PluginDescription>& results,
                             const juce::String& id) override
    {
        if (id == gated)
        {
            waiting = true;
            while (!opened && !juce::Thread::currentThreadShouldExit())
                juce::Thread::sleep(2);
        }

        auto* description = results.add(new juce::PluginDescription());
        description->name = id;
        description->pluginFormatName = getName();
        description->fileOrIdentifier = id;
        description->uniqueId = id.hashCode();
    }

    bool fileMightContainThisPluginType(const juce::String&) override { return true; }
    juce::String getNameOfPluginFromIdentifier(const juce::String& id) override { return id; }
    bool pluginNeedsRescanning(const juce::PluginDescription&) override { return false; }
    bool doesPluginStillExist(const juce::PluginDescription&) override { return true; }
    bool canScanForPlugins() const override { return true; }
    bool isTrivialToScan() const override { return false; }
    juce::StringArray searchPathsForPlugins(const juce::FileSearchPath&, bool, bool) override { return ids; }
    juce::FileSearchPath getDefaultLocationsToSearch() override { return {}; }
    bool requiresUnblockedMessageThreadDuringCreation(const juce::PluginDescription&) const override
    {
        return false;
    }

private:
    void createPluginInstance(const juce::PluginDescription&, double, int,
                              PluginCreationCallback callback) override
    {
        callback(nullptr, "not loadable");
    }

    juce::StringArray ids;
    juce::String gated;
    std::atomic<bool> opened{false};
};

/** Calls back with every state the scanner reports, after the listeners registered before it. */
class StateWatcher : public mixer::PluginScanner::Listener
{
public:
    StateWatcher(mixer::PluginScanner& scannerToWatch, std::function<void(int)> callback)
        : scanner(scannerToWatch), onState(std::move(callback))
    {
        scanner.addListener(this);
    }

    ~StateWatcher() override { scanner.removeListener(this); }

    void scanStateChanged(mixer::PluginScanner&, int state) override { onState(state); }

private:
    mixer::PluginScanner& scanner;
    std::function<void(int)> onState;
};

/** The release of a left press on the component's middle, after a drag or without one. */
inline juce::MouseEvent mouseUpOn(juce::Component& component, bool dragged)
{
    const auto centre = component.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), centre, juce::ModifierKeys(),
                            juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, &component, &component, now,
                            dragged ? centre.translated(-30.0f, 0.0f) : centre, now, 1, dragged);
}

inline HoverBox* findHoverBox(juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* box = dynamic_cast<HoverBox*>(child))
            return box;
    return nullptr;
}

/** The texts of every label inside the component. */
inline juce::StringArray labelTexts(juce::Component& component)
{
    juce::StringArray texts;
    for (auto* child : component.getChildren())
    {
        if (auto* label = dynamic_cast<juce::Label*>(child))
            texts.add(label->getText());
        texts.addArray(labelTexts(*child));
    }
    return texts;
}

inline juce::TextButton* findTextButton(juce::Component& component, const juce::String& text)
{
    for (auto* child : component.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*>(child);
            button != nullptr && button->getButtonText() == text)
            return button;
    return nullptr;
}

} // namespace statusrig
