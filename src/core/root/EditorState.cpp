/*
 * Builds the editor's long-lived objects on top of the document, hosting and runtime parts.
 * Construction runs from the stored layout through operator selection, inspected module and open
 * module to the objects that refer to them. The learn mode is the exception: createLearnMode adds
 * it later. save stores the recent presets and the layout, and the next construction reads the
 * layout back.
 */
#include "core/root/EditorState.h"

#include "arrangement/ArrLanes.h"
#include "arrangement/ArrLanesSelection.h"
#include "core/FactoryPresets.h"
#include "core/PluginCore.h"
#include "core/root/DocumentParts.h"
#include "core/root/HostingParts.h"
#include "core/root/RealTimeRuntime.h"
#include "editor/OpenModule.h"
#include "editor/UiState.h"
#include "foundation/files/FileSystemImpl.h"
#include "foundation/logging/ConsoleEntries.h"
#include "foundation/settings/Settings.h"
#include "hosting/mixer/Selection.h"
#include "library/PresetNavigator.h"
#include "library/RecentPresets.h"
#include "mappings/ControllerMapper.h"
#include "patch/CableConfig.h"
#include "patch/Debugger.h"
#include "patch/OperatorFactoryImpl.h"
#include "patch/OperatorSelection.h"
#include "patch/Patch.h"
#include "seq_editor/SelectedPlayItems.h"

/** Names the operator behind a console line's source serial. */
class EditorState::PatchSourceNames : public console::Entries::SourceNames
{
public:
    explicit PatchSourceNames(Patch& patch) : patch(patch) {}

    // An unknown serial yields no name rather than an empty one.
    std::optional<std::string> findNameOfSerial(int serial) override
    {
        if (auto* op = patch.findOperatorBySerial(serial))
            return op->getName().toStdString();
        return std::nullopt;
    }

private:
    Patch& patch;
};

EditorState::EditorState(PluginCore& core, RealTimeRuntime& runtime, DocumentParts& document,
                         HostingParts& hosting)
{
    auto& patch = document.getPatch();
    debugger = std::make_unique<patch::Debugger>();
    cableChangeEvents = std::make_unique<patch::CableChangeEvents>();
    consoleSourceNames = std::make_unique<PatchSourceNames>(patch);
    consoleEntries = std::make_unique<console::Entries>(*consoleSourceNames, runtime.getPrintBuffer());

    // Without settings or a stored "Layout" the dictionary stays as constructed. It is filled
    // before uiState receives it below.
    if (auto* settings = core.getSettings())
        if (auto element = settings->getXmlValue("Layout"))
            layout.readFromXml(*element);

    // The selection, the inspected module and the open module each build on the one before, so
    // their order is fixed.
    operatorSelection = std::make_unique<OperatorSelection>(patch);
    inspectedModule = std::make_unique<InspectedModule>(patch, *operatorSelection);
    openModule = std::make_unique<ui::OpenModule>(patch, *inspectedModule);
    selectedCables = std::make_unique<SelectedCables>(patch.getCableDisposer());
    uiState = std::make_unique<ui::UiState>(layout, *openModule);
    mixerSelection = std::make_unique<mixer::Selection>(hosting.getMixer());
    selectedPlayItems =
        std::make_unique<ui::SelectedPlayItems>(document.getPlaylist(), *operatorSelection, *openModule);
    arrangementLanes = std::make_unique<arrange::ArrLanes>(document.getLanes());
    laneSelection =
        std::make_unique<arrange::ArrLanesSelection>(*arrangementLanes, *operatorSelection, *openModule);
    recentPresets = std::make_unique<presetfinder::RecentPresets>(maxRecentPresets);
    presetNavigator =
        std::make_unique<presetfinder::PresetNavigator>(*core.getFileSystem(), core.getFactoryPresets());
}

EditorState::~EditorState() = default;

void EditorState::fill(OperatorServices& services)
{
    services.editor.debugger = debugger.get();
}

// getControllerMapper dereferences the pointer set here, so it must not be called before this has
// run.
void EditorState::createLearnMode(ControllerMappings& mappings, juce::TimeSliceThread& jobs, PluginCore& core)
{
    controllerMapper = std::make_unique<ControllerMapper>(mappings, jobs, core, core.getShortcuts());
}

void EditorState::save(juce::PropertiesFile& settings)
{
    settings::setRecentPresets(&settings, recentPresets->toString());

    juce::XmlElement layoutElement("LAYOUT");
    // uiState was given this layout, so it saves before the layout is turned into XML; the other
    // way round, the element would miss what it has just saved.
    uiState->save();
    layout.writeToXml(layoutElement);
    // The settings keep the element as text, so a local one is enough.
    settings.setValue("Layout", &layoutElement);
}
