/*
 * Builds the objects the editor works with, registering each with the teardown stack as its turn
 * comes. The caller picks the order, and it matters, because later cases dereference what earlier
 * ones made: the operator selection feeds the inspected module, which feeds the open module, which
 * the UI state, play items and lanes selection then use. The console and the learn mode take two
 * steps: build() registers pointers that are still empty, and createConsole() and
 * createLearnMode() fill them. The layout makes a round trip through the settings, read while
 * building and written by save().
 */
#include "root/EditorState.h"

#include "arrangement/ArrLanes.h"
#include "arrangement/ArrLanesSelection.h"
#include "core/PluginCore.h"
#include "core/document/UiState.h"
#include "core/presets/FactoryPresets.h"
#include "foundation/files/FileSystemImpl.h"
#include "foundation/logging/ConsoleEntries.h"
#include "foundation/settings/PropertiesXml.h"
#include "foundation/settings/Settings.h"
#include "hosting/mixer/Selection.h"
#include "library/PresetNavigator.h"
#include "library/RecentPresets.h"
#include "mappings/ControllerMapper.h"
#include "patch/Patch.h"
#include "patch/cables/CableConfig.h"
#include "patch/dataflow/Debugger.h"
#include "patch/operators/OpenModule.h"
#include "patch/operators/OperatorFactoryImpl.h"
#include "patch/operators/OperatorSelection.h"
#include "root/DocumentParts.h"
#include "root/HostingParts.h"
#include "root/RealTimeRuntime.h"
#include "root/TeardownStack.h"
#include "ui/pages/sequencer/SelectedPlayItems.h"

/** Names the operator behind a console line's source serial. */
class EditorState::PatchSourceNames : public console::Entries::SourceNames
{
public:
    explicit PatchSourceNames(Patch& patch) : patch(patch) {}

    // The operator is looked up on every call, so a renamed operator appears under its current
    // name. The name is returned as a copy, and a serial without an operator gives no name.
    std::optional<std::string> findNameOfSerial(int serial) override
    {
        if (auto* op = patch.findOperatorBySerial(serial))
            return op->getName().toStdString();
        return std::nullopt;
    }

private:
    Patch& patch;
};

EditorState::EditorState(PluginCore& coreToServe, RealTimeRuntime& runtimeToUse, DocumentParts& documentToUse,
                         HostingParts& hostingToUse)
    : core(coreToServe), runtime(runtimeToUse), document(documentToUse), hosting(hostingToUse)
{
}

EditorState::~EditorState() = default;

// A member left out of the list stays empty, and its getter must then not be called, since the
// getters dereference without a check.
void EditorState::build(std::initializer_list<Member> members, TeardownStack& teardown)
{
    for (auto member : members)
        switch (member)
        {
        case Member::nameHolder:
            teardown.make("name holder", nameHolder);
            break;
        case Member::console:
            // The names are registered before the entries that refer to them, so the reverse
            // release order lets the entries go first.
            teardown.hold("console source names", consoleSourceNames);
            teardown.hold("console entries", consoleEntries);
            break;
        case Member::cableChangeEvents:
            teardown.make("cable change events", cableChangeEvents);
            break;
        case Member::debugger:
            teardown.make("debugger", debugger);
            break;
        case Member::learnMode:
            teardown.hold("controller mapper", controllerMapper);
            break;
        case Member::layout:
        {
            // The dictionary exists from here on, whatever the settings hold; each failed test
            // below leaves it as constructed. The size is tested before parsing, so 262144 bytes
            // are still read and 262145 are not.
            auto& dictionary = teardown.make("layout", layout);
            if (auto* settings = core.getSettings())
                if (settings->getValue("Layout").getNumBytesAsUTF8() <= (size_t)maxLayoutBytes)
                    if (auto element = settings::getXmlValue(*settings, "Layout"))
                        dictionary.readFromXml(*element);
            break;
        }
        case Member::operatorSelection:
            teardown.make("operator selection", operatorSelection, document.getPatch());
            break;
        case Member::inspectedModule:
            teardown.make("inspected module", inspectedModule, document.getPatch(), *operatorSelection);
            break;
        case Member::openModule:
            teardown.make("open module", openModule, document.getPatch(), *inspectedModule);
            break;
        case Member::selectedCables:
            teardown.make("selected cables", selectedCables, document.getPatch().getCableDisposer());
            break;
        case Member::uiState:
            // Keeps using the layout dictionary and the open module, so both cases must have run
            // already.
            teardown.make("UI state", uiState, *layout, *openModule);
            break;
        case Member::mixerSelection:
            teardown.make("mixer selection", mixerSelection, hosting.getMixer());
            break;
        case Member::selectedPlayItems:
            teardown.make("selected play items", selectedPlayItems, document.getPlaylist(),
                          *operatorSelection, *openModule);
            break;
        case Member::arrangementLanes:
            teardown.make("arrangement lanes view", arrangementLanes, document.getLanes());
            break;
        case Member::laneSelection:
            teardown.make("lane selection", laneSelection, *arrangementLanes, *operatorSelection,
                          *openModule);
            break;
        case Member::recentPresets:
            teardown.make("recent presets", recentPresets, maxRecentPresets);
            break;
        case Member::presetNavigator:
            // The file system is dereferenced and must exist, while the settings go in as a
            // pointer, which the layout case treats as possibly null.
            teardown.make("preset navigator", presetNavigator, *core.getFileSystem(),
                          core.getFactoryPresets(), core.getSettings());
            break;
        }
}

void EditorState::createConsole()
{
    // The entries take a reference to the names, so the names are made first.
    consoleSourceNames = std::make_unique<PatchSourceNames>(document.getPatch());
    consoleEntries = std::make_unique<console::Entries>(*consoleSourceNames, runtime.getPrintBuffer());
}

void EditorState::fill(OperatorServices& services)
{
    // Ownership stays here; the pointer is null if the debugger has not been built.
    services.editor.debugger = debugger.get();
}

void EditorState::createLearnMode(ControllerMappings& mappings, juce::TimeSliceThread& jobs, PluginCore& core)
{
    controllerMapper = std::make_unique<ControllerMapper>(mappings, jobs, core, core.getShortcuts());
}

void EditorState::save(juce::PropertiesFile& settings)
{
    settings::setRecentPresets(&settings, recentPresets->toString());

    juce::XmlElement layoutElement("LAYOUT");
    // The UI state saves before the layout is serialised; in the other order the XML would hold
    // the layout as it stood before that save.
    uiState->save();
    layout->writeToXml(layoutElement);
    settings.setValue("Layout", &layoutElement);
}
