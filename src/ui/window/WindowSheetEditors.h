#pragma once

#include "library/ExportHost.h"
#include "ui/sheets/catalog/SheetCatalog.h"
#include "ui/sheets/curves/CurveProperties.h"
#include "ui/sheets/mixer/PluginSheetEditor.h"
#include "ui/sheets/sequencers/SequencerSheetEditor.h"

class MidiDeviceAccess;

namespace filesystem
{
class FileSystem;
}

/**
    What the editor window offers the sheets and the fragment export, in the
    shapes they ask for: one small object per interface, each forwarding the
    EditorBase part to the window and answering the rest from the services
    given here. The window owns them (they cannot be the window itself, since
    some interfaces repeat EditorBase's getters with other return types) and
    hands them to its sheet catalogue with fill().

    Nothing is owned; the window and every service must outlive these objects.
    Message thread.
*/
class WindowSheetEditors
{
public:
    /** The document's and window's services the module, sequencer and curve sheets reach. */
    struct Services
    {
        Patch& patch;
        AttributeSubscriptions& subscriptions;
        RackSettings& rackSettings;
        /** Broadcasts after every edit of what the panel shows. */
        Broadcaster& dashboardChange;
        controller::LocalMappings& localMappings;
        scale::Scales& scales;
        pattern::PatternThumbnails& thumbnails;
        zu::AsyncButler& butler;
        arrange::Lanes& lanes;
        arrange::AutomationCurves& curves;
        ControllerMappings& controllerMappings;
        pattern::Playlist& playlist;
        const filesystem::FileSystem& fileSystem;
        /** Optional: null where the window has none. */
        graph::Order* setupOrder = nullptr;
        graph::Order* eventOrder = nullptr;
        PerFrame* perFrame = nullptr;
        mixer::Mixer* mixer = nullptr;
        /** Where the MIDI device lists come from; null lists none. */
        MidiDeviceAccess* midiDevices = nullptr;
        /** What a plug-in's sheet reaches besides the frame tick; without both (or the frame tick) a plug-in
            shows its title alone. */
        FilterGraph* filterGraph = nullptr;
        mixer::DpiUnawarePlugins* dpiUnawarePlugins = nullptr;
    };

    /** An interface that derives from EditorBase, its EditorBase part forwarded to the window. */
    template <typename Interface>
    class Forwarding : public Interface
    {
    public:
        explicit Forwarding(EditorBase& windowToUse) : window(windowToUse) {}

        ActionHandler& getActionHandler() override { return window.getActionHandler(); }
        juce::Component& getMainComponent() override { return window.getMainComponent(); }
        keyboard::Shortcuts& getShortcuts() override { return window.getShortcuts(); }
        double getUiScale() const override { return window.getUiScale(); }
        juce::PropertySet* getSettings() override { return window.getSettings(); }
        logging::InstanceLog* getInstanceLog() override { return window.getInstanceLog(); }
        void cancelAllModalComponents() override { window.cancelAllModalComponents(); }
        void showMainContent() override { window.showMainContent(); }
        void showFullWindowView(std::shared_ptr<juce::Component> view) override
        {
            window.showFullWindowView(std::move(view));
        }
        void showHoverBox(juce::Component* content, juce::Rectangle<int> target, int flags) override
        {
            window.showHoverBox(content, target, flags);
        }
        void closeHoverBox() override { window.closeHoverBox(); }

    protected:
        EditorBase& window;
    };

    /** The editor of every module sheet; it is a SequencerSheetEditor, so sequencers get their own sheets. */
    class Modules : public Forwarding<SequencerSheetEditor>
    {
    public:
        Modules(EditorBase& window, const Services& services) : Forwarding(window), services(services) {}

        pattern::Playlist* getPlaylist() override { return &services.playlist; }

        // ModuleSheetEditor.
        Patch& getPatch() override { return services.patch; }
        AttributeSubscriptions& getAttributeSubscriptions() override { return services.subscriptions; }
        RackSettings& getRackSettings() override { return services.rackSettings; }
        graph::Order* getSetupOrder() override { return services.setupOrder; }
        graph::Order* getEventOrder() override { return services.eventOrder; }
        Broadcaster& getDashboardChange() override { return services.dashboardChange; }
        controller::LocalMappings& getLocalMappings() override { return services.localMappings; }
        scale::Scales& getScales() override { return services.scales; }
        PerFrame* getPerFrame() override { return services.perFrame; }
        mixer::Mixer* getMixer() override { return services.mixer; }
        juce::StringArray getMidiInputNames() override;
        juce::StringArray getMidiOutputNames() override;
        arrange::AutomationCurves* getAutomationCurves() override { return &services.curves; }
        arrange::Lanes* getTimelineLanes() override { return &services.lanes; }

        // SequencerSheetEditor.
        pattern::PatternThumbnails& getPatternThumbnails() override { return services.thumbnails; }
        zu::AsyncButler& getAsyncButler() override { return services.butler; }
        arrange::Lanes& getLanes() override { return services.lanes; }
        ControllerMappings& getControllerMappings() override { return services.controllerMappings; }

    private:
        const Services services;
    };

    /** The editor of an automation curve's sheet. */
    class Curves : public Forwarding<CurveSheetEditor>
    {
    public:
        Curves(EditorBase& window, arrange::AutomationCurves& curves,
               controller::LocalMappings& localMappings)
            : Forwarding(window), curves(curves), localMappings(localMappings)
        {
        }

        pattern::Playlist* getPlaylist() override { return window.getPlaylist(); }

        arrange::AutomationCurves& getAutomationCurves() override { return curves; }
        controller::LocalMappings& getLocalMappings() override { return localMappings; }

    private:
        arrange::AutomationCurves& curves;
        controller::LocalMappings& localMappings;
    };

    /** The editor of a hosted plug-in's sheet. */
    class Plugins : public Forwarding<PluginSheetEditor>
    {
    public:
        Plugins(EditorBase& window, const Services& services) : Forwarding(window), services(services) {}

        pattern::Playlist* getPlaylist() override { return window.getPlaylist(); }

        FilterGraph& getFilterGraph() override { return *services.filterGraph; }
        PerFrame& getPerFrame() override { return *services.perFrame; }
        controller::LocalMappings& getLocalMappings() override { return services.localMappings; }
        mixer::DpiUnawarePlugins& getDpiUnawarePlugins() override { return *services.dpiUnawarePlugins; }

        /** Whether every service the sheet reaches was given. */
        bool isComplete() const noexcept
        {
            return services.filterGraph != nullptr && services.perFrame != nullptr &&
                   services.dpiUnawarePlugins != nullptr;
        }

    private:
        const Services services;
    };

    /** What the fragment export runs in; its save dialog and failure alert are the export's defaults. */
    class Export : public module::ExportHost
    {
    public:
        Export(EditorBase& window, arrange::Lanes& lanes, pattern::Playlist& playlist,
               const filesystem::FileSystem& fileSystem)
            : window(window), lanes(lanes), playlist(playlist), fileSystem(fileSystem)
        {
        }

        ActionHandler& getActionHandler() override { return window.getActionHandler(); }
        arrange::Lanes& getLanes() override { return lanes; }
        pattern::Playlist& getPlaylist() override { return playlist; }
        const filesystem::FileSystem& getFileSystem() override { return fileSystem; }
        juce::Component& getMainComponent() override { return window.getMainComponent(); }
        /** The window's one hover box, so that the description box replaces any other the window shows. */
        void showHoverBox(juce::Component* content, juce::Rectangle<int> target) override
        {
            window.showHoverBox(content, target, 0);
        }

    private:
        EditorBase& window;
        arrange::Lanes& lanes;
        pattern::Playlist& playlist;
        const filesystem::FileSystem& fileSystem;
    };

    WindowSheetEditors(EditorBase& window, const Services& services);

    Modules& getModules() noexcept { return modules; }
    Curves& getCurves() noexcept { return curves; }
    Plugins& getPlugins() noexcept { return plugins; }
    Export& getExport() noexcept { return exportHost; }

    /** Points the catalogue's module and curve entries at these editors, and the plug-ins' entry when its
        services were all given (else it is left alone). */
    void fill(SheetCatalog::Editors& editors) noexcept;
    /** The entries these editors fill. */
    SheetCatalog::Editors makeCatalogEditors() noexcept;

private:
    Modules modules;
    Curves curves;
    Plugins plugins;
    Export exportHost;

    JUCE_DECLARE_NON_COPYABLE(WindowSheetEditors)
};
