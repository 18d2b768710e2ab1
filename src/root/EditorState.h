#pragma once

#include "foundation/settings/Dictionary.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <initializer_list>
#include <memory>
#include <optional>

class ControllerMappings;
class ControllerMapper;
class DocumentParts;
class HostingParts;
class InspectedModule;
class OperatorSelection;
class PluginCore;
class RealTimeRuntime;
class SelectedCables;
class TeardownStack;
struct OperatorServices;
namespace arrange
{
class ArrLanes;
class ArrLanesSelection;
} // namespace arrange
namespace console
{
class Entries;
}
namespace mixer
{
class Selection;
}
namespace patch
{
class CableChangeEvents;
class Debugger;
} // namespace patch
namespace presetfinder
{
class PresetNavigator;
class RecentPresets;
} // namespace presetfinder
namespace ui
{
class OpenModule;
class SelectedPlayItems;
class UiState;
} // namespace ui

/**
    What the editor works with, kept by the core so that it outlives every
    editor window: the "Layout" read from the settings, the selections
    (operators, cables, mixer items, play items, arrangement lanes), the
    inspected and the open module, the UI state, the console's lines, the
    debugging switch, the learn mode of the controller mappings and the
    preset library's recent presets and navigator (the library is built
    above the core, so its objects live here).

    The core's construction script builds its members among the other parts'
    ones (the selections after the patch and the mixer they select in), and
    the core's teardown releases them in the reverse order. The console's
    lines and the learn mode get their places then and are made once the
    sections exist. Message thread, except the learn mode's note calls, which
    come from the audio thread.
*/
class EditorState
{
public:
    static constexpr int maxRecentPresets = 20;
    /** The largest stored window layout read back, in bytes. The program writes a few kilobytes; anything
        near this is not its own, and the window then opens with the default layout. */
    static constexpr int maxLayoutBytes = 256 * 1024;

    /** The members, in the order the core builds them. */
    enum class Member
    {
        nameHolder,
        console,
        cableChangeEvents,
        debugger,
        learnMode,
        layout,
        operatorSelection,
        inspectedModule,
        openModule,
        selectedCables,
        uiState,
        mixerSelection,
        selectedPlayItems,
        arrangementLanes,
        laneSelection,
        recentPresets,
        presetNavigator
    };

    /** Builds nothing yet: the core's construction script calls build(). */
    EditorState(PluginCore& core, RealTimeRuntime& runtime, DocumentParts& document, HostingParts& hosting);
    ~EditorState();

    /** Builds the members in the order given; the teardown releases each at its place. */
    void build(std::initializer_list<Member> members, TeardownStack& teardown);
    /** Hands the debugging switch to the operators. */
    void fill(OperatorServices& services);
    /** The console's lines, named after the patch's operators; made once the sections exist. */
    void createConsole();
    /** The learn mode of the mappings; made once the host parameters and the document exist. */
    void createLearnMode(ControllerMappings& mappings, juce::TimeSliceThread& jobs, PluginCore& core);
    /** Writes the recent presets and the "Layout" to the settings file. */
    void save(juce::PropertiesFile& settings);

    /** A name the editor may keep with the core; empty at construction. */
    juce::String& getNameHolder() noexcept { return *nameHolder; }
    Dictionary& getLayout() noexcept { return *layout; }
    patch::Debugger& getDebugger() noexcept { return *debugger; }
    patch::CableChangeEvents& getCableChangeEvents() noexcept { return *cableChangeEvents; }
    console::Entries& getConsoleEntries() noexcept { return *consoleEntries; }
    /** The internal clipboard: a kind, "//" and the payload, copied and pasted between the editors of this
        instance only; never the system's clipboard and never saved. */
    juce::String& getClipboard() noexcept { return clipboard; }
    OperatorSelection& getOperatorSelection() noexcept { return *operatorSelection; }
    InspectedModule& getInspectedModule() noexcept { return *inspectedModule; }
    ui::OpenModule& getOpenModule() noexcept { return *openModule; }
    SelectedCables& getSelectedCables() noexcept { return *selectedCables; }
    ui::UiState& getUiState() noexcept { return *uiState; }
    mixer::Selection& getMixerSelection() noexcept { return *mixerSelection; }
    ui::SelectedPlayItems& getSelectedPlayItems() noexcept { return *selectedPlayItems; }
    arrange::ArrLanes& getArrangementLanes() noexcept { return *arrangementLanes; }
    arrange::ArrLanesSelection& getLaneSelection() noexcept { return *laneSelection; }
    ControllerMapper& getControllerMapper() noexcept { return *controllerMapper; }
    presetfinder::RecentPresets& getRecentPresets() noexcept { return *recentPresets; }
    presetfinder::PresetNavigator& getPresetNavigator() noexcept { return *presetNavigator; }

private:
    class PatchSourceNames;

    PluginCore& core;
    RealTimeRuntime& runtime;
    DocumentParts& document;
    HostingParts& hosting;

    // Made by build() or the wiring and released by the core's teardown, each at its place.
    std::optional<juce::String> nameHolder;
    std::unique_ptr<PatchSourceNames> consoleSourceNames;
    std::unique_ptr<console::Entries> consoleEntries;
    std::unique_ptr<patch::CableChangeEvents> cableChangeEvents;
    juce::String clipboard;
    std::unique_ptr<patch::Debugger> debugger;
    std::unique_ptr<ControllerMapper> controllerMapper;
    std::optional<Dictionary> layout;
    std::unique_ptr<OperatorSelection> operatorSelection;
    std::unique_ptr<InspectedModule> inspectedModule;
    std::unique_ptr<ui::OpenModule> openModule;
    std::unique_ptr<SelectedCables> selectedCables;
    std::unique_ptr<ui::UiState> uiState;
    std::unique_ptr<mixer::Selection> mixerSelection;
    std::unique_ptr<ui::SelectedPlayItems> selectedPlayItems;
    std::unique_ptr<arrange::ArrLanes> arrangementLanes;
    std::unique_ptr<arrange::ArrLanesSelection> laneSelection;
    std::unique_ptr<presetfinder::RecentPresets> recentPresets;
    std::unique_ptr<presetfinder::PresetNavigator> presetNavigator;

    JUCE_DECLARE_NON_COPYABLE(EditorState)
};
