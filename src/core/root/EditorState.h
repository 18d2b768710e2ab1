#pragma once

#include "foundation/settings/Dictionary.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class ControllerMappings;
class ControllerMapper;
class DocumentParts;
class HostingParts;
class InspectedModule;
class OperatorSelection;
class PluginCore;
class RealTimeRuntime;
class SelectedCables;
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

    Built last of the core's parts and destroyed first. Message thread, except
    the learn mode's note calls, which come from the audio thread.
*/
class EditorState
{
public:
    static constexpr int maxRecentPresets = 20;

    EditorState(PluginCore& core, RealTimeRuntime& runtime, DocumentParts& document, HostingParts& hosting);
    ~EditorState();

    /** Hands the debugging switch to the operators. */
    void fill(OperatorServices& services);
    /** The learn mode of the mappings; made once the host parameters and the document exist. */
    void createLearnMode(ControllerMappings& mappings, juce::TimeSliceThread& jobs, PluginCore& core);
    /** Writes the recent presets and the "Layout" to the settings file. */
    void save(juce::PropertiesFile& settings);

    /** A name the editor may keep with the core; empty at construction. */
    juce::String& getNameHolder() noexcept { return nameHolder; }
    Dictionary& getLayout() noexcept { return layout; }
    patch::Debugger& getDebugger() noexcept { return *debugger; }
    patch::CableChangeEvents& getCableChangeEvents() noexcept { return *cableChangeEvents; }
    console::Entries& getConsoleEntries() noexcept { return *consoleEntries; }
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

    // Declared in the order of construction; destroyed in reverse.
    juce::String nameHolder;
    std::unique_ptr<patch::Debugger> debugger;
    std::unique_ptr<patch::CableChangeEvents> cableChangeEvents;
    std::unique_ptr<PatchSourceNames> consoleSourceNames;
    std::unique_ptr<console::Entries> consoleEntries;
    Dictionary layout;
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
    std::unique_ptr<ControllerMapper> controllerMapper;

    JUCE_DECLARE_NON_COPYABLE(EditorState)
};
