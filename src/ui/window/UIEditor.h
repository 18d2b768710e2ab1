#pragma once

#include "ui/mappings/MappingsEditor.h"
#include "ui/window/EditorBaseImpl.h"
#include "ui/window/PagesContainer.h"
#include "ui/window/Sidebar.h"
#include "widgets/buttons/ToggleButton.h"

#include <functional>
#include <memory>
#include <vector>

class ArrangerSettings;
class AttributeSubscriptions;
class ControllerMapper;
class ControllerMappings;
class Dictionary;
class FilterGraph;
class HoverBox;
class InspectedModule;
class KeyPressEvents;
class KeyStates;
class Metre;
class MetreModulationComp;
class MetronomeSettings;
class MixerSettings;
class ModuleSheetEditor;
class Operator;
class OperatorSelection;
class Patch;
class PropertiesSource;
class PropertiesSourceList;
class RackSettings;
class SelectedCables;
class SheetLookup;
class SidebarChoiceComp;
class SubComponentFactory;
class SidebarContainer;
class TransportControl;
class TransportSettings;
class WindowSheetEditors;
class CurveSheetEditor;
class PluginSheetEditor;
namespace arrange
{
class AutomationCurves;
class Lanes;
} // namespace arrange
namespace audio
{
class AudioPool;
class AudioPoolAppSettings;
} // namespace audio
namespace console
{
class Entries;
}
namespace controller
{
class InternalMappingSources;
class LocalMappings;
class ManualMappers;
} // namespace controller
namespace library
{
class Library;
}
namespace metre
{
class SignatureSource;
}
namespace midi
{
class Pool;
class SyncSources;
} // namespace midi
namespace mivo
{
class SvgPushButton;
class SvgToggleButton;
} // namespace mivo
namespace mixer
{
class DpiUnawarePlugins;
class Mixer;
class MixerAppSettings;
class PluginScanner;
} // namespace mixer
namespace patch
{
class Debugger;
}
namespace pattern
{
class PatternThumbnails;
class Playlist;
} // namespace pattern
namespace scale
{
class Scales;
}
namespace transport
{
class TransportInfoSource;
}
namespace types
{
class BroadcastFlag;
}
namespace zu
{
class AsyncButler;
}
class MappingsPresenter;

namespace ui
{
class IndicatorComp;
class OpenModule;
class StatusBar;
class UiBody;
class UiState;

/** What the graph page offers the rest of the window: bringing a module's box into view. */
class GraphLocator
{
public:
    virtual ~GraphLocator() = default;
    virtual void scrollToModule(Operator& module) = 0;
};
} // namespace ui

/**
    The program's editor window: the editor frame with the pages, the page
    bars, the properties sidebar, the console and parameter panes and the
    status bar below the header, and in the header the transport bar
    (standalone only), the metre panel, the panic button, the utility chooser
    and the properties toggle.

    It is the hub through which pages, sheets and dialogs reach the processor
    core: the composition root hands it the core's objects (Services) and the
    pages' makers; the window owns the attribute subscriptions, the pattern
    thumbnails, the building-blocks library, the sheet catalogue, the
    properties sources, the manual mappers and the local mappings, all of
    which outlive the body.

    Keys go through the window's command table first; a key that matches no
    command is offered to the key-press operators, the polled keys and the
    key mappings (all three, every time) and remembered until it is released.
    Loading, starting anew and quitting ask first when the document has
    unsaved changes. Everything layout-like lives in the core's ui::UiState,
    so closing and reopening the window loses nothing. Message thread.
*/
class UIEditor : public EditorBaseImpl, public MappingsEditor, private mivo::ToggleButton::Listener
{
public:
    static constexpr int headerHeight = 48;
    static constexpr int statusBarHeight = 22;
    /** Posted to the window to start a new preset once the preset manager has saved the old one. */
    static constexpr int startNewPresetMessage = 1;

    /** The processor core's objects the window works with; none is owned, all outlive the window. */
    struct Services
    {
        PluginCore& core;
        logging::InstanceLog* log;
        presetfinder::PresetNavigator& presetNavigator;
        presetfinder::RecentPresets& recentPresets;
        /** The folder of the user's fragments; empty: no external folder. */
        juce::String fragmentsFolder;

        Dictionary& layout;
        ui::UiState& uiState;
        ui::OpenModule& openModule;
        OperatorSelection& operatorSelection;
        InspectedModule& inspectedModule;
        SelectedCables& selectedCables;

        Patch& patch;
        pattern::Playlist& playlist;
        Metre& metre;
        midi::Pool& midiPool;
        /** Null when the build has audio disabled. */
        audio::AudioPool* audioPool;
        arrange::AutomationCurves& automationCurves;
        arrange::Lanes& lanes;
        scale::Scales& scales;
        RackSettings& rackSettings;
        MetronomeSettings& metronomeSettings;
        ArrangerSettings& arrangerSettings;
        TransportSettings& transportSettings;
        Broadcaster& dashboardChange;
        types::BroadcastFlag& transactionFlag;
        zu::AsyncButler& asyncButler;

        MixerSettings& mixerSettings;
        mixer::Mixer& mixer;
        mixer::MixerAppSettings& mixerAppSettings;
        mixer::DpiUnawarePlugins& dpiUnawarePlugins;
        FilterGraph& filterGraph;
        juce::KnownPluginList& knownPlugins;
        juce::AudioPluginFormatManager& formatManager;
        /** What the "Audio Export" options page edits. */
        audio::AudioPoolAppSettings& audioExportSettings;
        /** Null: nothing about scanning is shown. */
        mixer::PluginScanner* pluginScanner;
        /** Null in the plug-in. */
        midi::SyncSources* syncSources;

        ControllerMappings& controllerMappings;
        ControllerMapper& controllerMapper;
        controller::InternalMappingSources& internalMappingSources;
        patch::Debugger& debugger;
        console::Entries& consoleEntries;

        transport::TransportInfoSource& transportInfo;
        metre::SignatureSource& signatures;
        KeyPressEvents& keyPressEvents;
        KeyStates& polledKeys;
        /** Restores the graph to its initial state on the audio thread's next block. */
        std::function<void()> requestPanic;
        /** Makes the panel's controls over the window's services once they exist; empty: no controls. */
        std::function<std::unique_ptr<SubComponentFactory>(UIEditor&)> makeSubComponents;
        /** Opens the options dialog on a tab; empty: the frame's own way (the standalone window's). */
        std::function<void(UIEditor&, int tab)> openOptions;
        /** The pages of the later subsystems, made over the window's services before the pages container;
            a maker handed to the constructor takes precedence. */
        std::function<ui::PageMakers(UIEditor&)> makePages;
        /** The core's internal clipboard text, which every page copies to and pastes from. */
        juce::String* clipboard = nullptr;
        /** The sidebar's utility windows of the later subsystems (the pools), made over the window's services
            before the sidebar; the window's own mappings page takes precedence. */
        std::function<Sidebar::UtilityMakers(UIEditor&)> makeUtilities = {};
    };

    /** The page the window makes itself unless a maker is handed in: the open module's editor. */
    static constexpr int contextPage = 6;

    /** The standalone player the transport commands drive; null: the process-wide one. */
    UIEditor(Services services, ui::PageMakers pageMakers, TransportControl* player = nullptr);
    ~UIEditor() override;

    /** What the window was made over (a window opened again over the same core may take them). */
    const Services& getServices() const noexcept { return services; }

    // Services of the window.
    PluginCore& getProcess() noexcept { return getProcessor(); }
    Patch& getPatch() noexcept { return services.patch; }
    pattern::Playlist* getPlaylist() override { return &services.playlist; }
    mixer::Mixer& getMixer() noexcept { return services.mixer; }
    MixerSettings& getMixerSettings() noexcept { return services.mixerSettings; }
    mixer::MixerAppSettings& getMixerAppSettings() noexcept { return services.mixerAppSettings; }
    mixer::DpiUnawarePlugins& getDpiUnawarePlugins() noexcept { return services.dpiUnawarePlugins; }
    juce::KnownPluginList& getKnownPluginList() noexcept { return services.knownPlugins; }
    juce::AudioPluginFormatManager& getPluginFormatManager() noexcept { return services.formatManager; }
    audio::AudioPoolAppSettings& getAudioExportSettings() noexcept { return services.audioExportSettings; }
    midi::Pool& getMidiPool() noexcept { return services.midiPool; }
    audio::AudioPool* getAudioPool() noexcept { return services.audioPool; }
    arrange::AutomationCurves& getAutomationCurves() noexcept { return services.automationCurves; }
    arrange::Lanes& getLanes() noexcept { return services.lanes; }
    scale::Scales& getScales() noexcept { return services.scales; }
    RackSettings& getRackSettings() noexcept { return services.rackSettings; }
    FilterGraph& getFilterGraph() noexcept { return services.filterGraph; }
    midi::SyncSources* getSyncSources() noexcept { return services.syncSources; }
    zu::AsyncButler& getAsyncButler() noexcept { return services.asyncButler; }
    AttributeSubscriptions& getAttributeSubscriptions() noexcept { return *subscriptions; }
    pattern::PatternThumbnails& getPatternThumbnails() noexcept { return *thumbnails; }
    SubComponentFactory& getSubComponentFactory() noexcept { return *subComponents; }
    /** The core's internal clipboard: a kind, "//" and the payload. */
    juce::String& getClipboard() noexcept
    {
        return services.clipboard != nullptr ? *services.clipboard : ownClipboard;
    }
    /** The building-blocks library, built with the window over the user's "Fragments" folder. */
    library::Library& getLibrary() noexcept { return *library; }
    /** The sheet catalogue the sidebar's sources ask for each object's sheet; a module's and a curve's sheet
        are their own. */
    SheetLookup& getSheets() noexcept { return *sheets; }
    WindowSheetEditors& getSheetEditors() noexcept { return *sheetEditors; }
    OperatorSelection& getOperatorSelection() noexcept { return services.operatorSelection; }
    SelectedCables& getSelectedCables() noexcept { return services.selectedCables; }
    ui::UiState& getUiState() override { return services.uiState; }
    ControllerMappings& getControllerMappings() override { return services.controllerMappings; }
    ControllerMapper& getControllerMapper() override { return services.controllerMapper; }
    controller::LocalMappings& getLocalMappings() noexcept { return *localMappings; }
    controller::ManualMappers& getManualMappers() override { return *manualMappers; }
    controller::InternalMappingSources& getInternalMappingSources() noexcept
    {
        return services.internalMappingSources;
    }
    patch::Debugger& getDebugger() noexcept { return services.debugger; }
    types::BroadcastFlag& getTransactionFlag() noexcept { return services.transactionFlag; }
    Broadcaster& getDashboardChange() noexcept { return services.dashboardChange; }
    PropertiesSourceList& getPropertiesSources() noexcept { return *sources; }
    EditorBase& getEditorBase() override { return *this; }

    /** The graph page registers itself here while it exists; null without one. */
    void setGraphLocator(ui::GraphLocator* locator) noexcept { graphLocator = locator; }
    ui::GraphLocator* getGraphLocator() const noexcept { return graphLocator; }

    // The window's parts, for the pages and for tests.
    ui::UiBody& getBody() noexcept { return *body; }
    SidebarContainer& getSidebarContainer() noexcept { return *sidebarContainer; }
    ui::PagesContainer& getPages() noexcept { return *pages; }
    ui::StatusBar& getStatusBar() noexcept { return *statusBar; }
    /** Null in the plug-in. */
    juce::Component* getTransportBar() noexcept { return transportBar.get(); }
    MetreModulationComp& getMetrePanel() noexcept { return *metrePanel; }
    SidebarChoiceComp& getUtilityChooser() noexcept { return *utilityChooser; }
    mivo::SvgToggleButton& getPropertiesToggle() noexcept { return *propertiesToggle; }
    mivo::SvgPushButton& getPanicButton() noexcept { return *panicButton; }
    ui::IndicatorComp& getMappingIndicator() noexcept { return *indicator; }
    /** The keys offered to the key sources and not released yet, oldest first. */
    const std::vector<juce::KeyPress>& getHeldKeys() const noexcept { return heldKeys; }

    /** The sidebar shows the mappings page's properties source. */
    void showMappingsProperties() override;

    /** One hover box at a time: the one shown before is deleted. The weak reference is the window's own. */
    void showHoverBox(juce::Component* content, juce::Rectangle<int> target, int flags) override;
    void closeHoverBox() override;
    /** The hover box shown through this window, or null. */
    HoverBox* getHoverBox() const noexcept;

    /** What ends the program once the user has answered the quit prompt; the message loop's end by default
        (the standalone program then quits). Tests replace it. */
    void setQuitAction(std::function<void()> action) { quitAction = std::move(action); }

    // juce::Component and EditorBaseImpl.
    bool keyPressed(const juce::KeyPress& key) override;
    /** Keys that went up are released to the mappings and the polled keys; always false. */
    bool keyStateChanged(bool isKeyDown) override;
    void resized() override;
    void handleCommandMessage(int commandId) override;
    void broadcasterChanged(Broadcaster& source) override;
    /** True when the window asks about unsaved changes first: the caller must not quit now. */
    bool tryToQuitApplication() override;
    void doRequestLoadPreset(const juce::String& path, bool addToRecent) override;
    void doRequestNewPreset() override;
    void pushButtonClicked(mivo::PushButton* button) override;
    bool performEditorCommand(int commandId, int argument) override;
    void editorParameterChanged(int index, float value) override;
    void documentChanged() override;
    /** The core's butler, then the window's subscriptions, always both; true when either delivered. */
    bool dispatchAsyncChanges() override;
    /** The options dialog on its first tab: the standalone window's, with its devices; the plug-in's
        through the services. */
    void showOptions() override;
    presetfinder::PresetNavigator& getPresetNavigator() override { return services.presetNavigator; }
    presetfinder::RecentPresets& getRecentPresets() override { return services.recentPresets; }

    /** The properties toggle and the utility button follow the UI state, without notifying. */
    void syncToolbarToUiState();
    void updateTooltips();

private:
    class PromptAnswer;
    class SavedThen;

    static Options makeOptions();
    bool performKeyCommand(const juce::KeyPress& key);
    void offerToKeySources(const juce::KeyPress& key);
    void releaseKeys();
    void toggleUtility(int item);
    void quitNow();
    /** Saves in place and then goes on; when that cannot be done, the preset manager in save mode goes on
        after a save. */
    void saveThen(std::function<void()> next);
    void toggleStateChanged(mivo::ToggleButton* button, bool on) override;
    void modalStateEnded();

    Services services;
    TransportControl& player;
    std::function<void()> quitAction;
    ui::GraphLocator* graphLocator = nullptr;

    std::unique_ptr<AttributeSubscriptions> subscriptions;
    std::unique_ptr<pattern::PatternThumbnails> thumbnails;
    std::unique_ptr<library::Library> library;
    std::unique_ptr<SubComponentFactory> subComponents;
    juce::String ownClipboard; // without the core's, the window's own
    std::unique_ptr<WindowSheetEditors> sheetEditors;
    std::unique_ptr<SheetLookup> sheets;
    std::unique_ptr<PropertiesSourceList> sources;
    std::unique_ptr<controller::ManualMappers> manualMappers;
    std::unique_ptr<controller::LocalMappings> localMappings;
    std::unique_ptr<MappingsPresenter> mappingsPresenter;

    std::unique_ptr<ui::UiBody> body;
    SidebarContainer* sidebarContainer = nullptr;
    ui::PagesContainer* pages = nullptr;
    ui::StatusBar* statusBar = nullptr;
    std::unique_ptr<juce::Component> transportBar;
    std::unique_ptr<MetreModulationComp> metrePanel;
    std::unique_ptr<SidebarChoiceComp> utilityChooser;
    std::unique_ptr<mivo::SvgPushButton> panicButton;
    std::unique_ptr<ui::IndicatorComp> indicator;
    std::unique_ptr<mivo::SvgToggleButton> propertiesToggle;

    std::vector<juce::KeyPress> heldKeys;
    bool releasePendingAfterModal = false;
    juce::Component::SafePointer<juce::Component> hoverBox;

    JUCE_DECLARE_NON_COPYABLE(UIEditor)
};

namespace ui
{
/** Scrolls the window's graph page to the module; nothing while the window has no graph page. Pages that
    reveal a module first show the graph beside themselves (UiState::showPageBeside), then call this. */
void locateInGraph(UIEditor& editor, Operator& module);
} // namespace ui
