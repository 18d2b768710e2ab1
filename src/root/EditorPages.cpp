/*
 * Supplies the makers from which a window gets its graph, panel, timeline and mixer pages and its
 * sidebar's pool and scales views. Nothing visual is built up front: each maker captures
 * references and puts together the services record of its page or view when it is called. The
 * window, and the runtime, dashboard, cable events and lane objects passed in, must therefore
 * outlive the makers and what they make. The chosen and handedOut callbacks cast a component back
 * to the type made by the same slot without a check, so a slot's callbacks have to change together
 * with its maker.
 */
#include "root/EditorPages.h"

#include "core/document/UiState.h"
#include "foundation/files/FileSystemImpl.h"
#include "foundation/settings/Dictionary.h"
#include "library/Export.h"
#include "library/Library.h"
#include "patch/operators/Operator.h"
#include "patch/operators/OperatorSelection.h"
#include "root/DocumentParts.h"
#include "root/EditorState.h"
#include "root/PluginProcess.h"
#include "root/RealTimeRuntime.h"
#include "ui/browsers/views/AudioPoolUi.h"
#include "ui/browsers/views/DragOutFolder.h"
#include "ui/browsers/views/MidiPoolUi.h"
#include "ui/browsers/views/PoolDesktop.h"
#include "ui/browsers/views/ScaleFileChooser.h"
#include "ui/browsers/views/ScalesUi.h"
#include "ui/options/PluginsPageSettings.h"
#include "ui/pages/graph/RoutingFrame.h"
#include "ui/pages/mixer/MixerPage.h"
#include "ui/pages/mixer/PluginFileScan.h"
#include "ui/pages/panel/DashboardFrame.h"
#include "ui/pages/panel/PanelServices.h"
#include "ui/pages/panel/SubComponentFactoryImpl.h"
#include "ui/pages/timeline/ArrangeFrame.h"
#include "ui/sheets/pools/JuceRecordingPrompts.h"
#include "ui/sidebar/PropertiesDisplayController.h"
#include "ui/window/SidebarContainer.h"
#include "ui/window/UIEditor.h"
#include "ui/window/WindowSheetEditors.h"

namespace
{
/** The panel page; the frame points the sidebar at its own properties source when it is pressed or shown. */
class PanelPage : public juce::Component
{
public:
    explicit PanelPage(const panel::DashboardServices& services)
        : frame(std::make_unique<panel::DashboardFrame>(services))
    {
        addAndMakeVisible(*frame);
    }

    void resized() override { frame->setBounds(getLocalBounds()); }
    // The slot's chosen and handedOut callbacks go through here, since it is the frame and not
    // this wrapper that has to hear that the page is shown.
    panel::DashboardFrame& getFrame() noexcept { return *frame; }

private:
    std::unique_ptr<panel::DashboardFrame> frame;
};
} // namespace

// The caller owns the factory. It works on the window's patch, action handler and mappings, so it
// has to be gone before the window is.
std::unique_ptr<SubComponentFactory> editorpages::makePanelControls(UIEditor& window,
                                                                    DashboardSettings& dashboard)
{
    return panel::makeSubComponentFactory(
        panel::PanelServices{window.getPatch(), window.getActionHandler(), window.getAttributeSubscriptions(),
                             window.getLocalMappings(), window.getShortcuts(), window.getPerFrame()},
        window.getRackSettings(), dashboard);
}

namespace
{

/** The graph's "Import": the system's file dialog for a fragment, starting in the library's "Fragments"
    folder, handing on the file chosen (nothing on cancel). */
void chooseFragmentFile(UIEditor& window, std::function<void(const juce::File&)> chosen)
{
    // Without a file system the path is empty, and the place where the dialog starts is left to
    // the dialog itself.
    auto* files = window.getProcess().getFileSystem();
    const juce::File folder(files != nullptr ? files->getFolder("Fragments") : juce::String());
    // launchAsync() returns at once, and destroying a FileChooser closes its dialog. The callback
    // therefore holds a share of the chooser, which keeps it alive after this function returns;
    // JUCE lets go of the callback once it has run, and the chooser goes with it.
    auto chooser = std::make_shared<juce::FileChooser>("Import module(s)", folder, "*.frag", true);
    chooser->launchAsync(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                         [chooser, chosen](const juce::FileChooser& finished)
                         {
                             const auto file = finished.getResult();
                             // A cancelled dialog gives a default File, which is how cancelling is
                             // told from a choice.
                             if (file != juce::File())
                                 chosen(file);
                         });
}

/** The timeline's record over the window's services and the core's lanes view and lane selection. */
TimelineContext makeTimelineContext(UIEditor& window, arrange::ArrLanes& lanes,
                                    arrange::ArrLanesSelection& laneSelection)
{
    const auto& core = window.getServices();
    auto& process = window.getProcess();
    // The record is filled by position, so a new member of TimelineContext needs its value at the
    // same place here. The closing callback changes how the content is held: the timeline gives a
    // unique_ptr, showHoverBox() takes a raw pointer, and after release() that pointer is the only
    // handle on the component.
    return TimelineContext{window.getPatch(),
                           window.getLanes(),
                           window.getAutomationCurves(),
                           window.getControllerMappings(),
                           core.metre,
                           core.arrangerSettings,
                           core.transportSettings,
                           window.getRackSettings(),
                           process.getDocumentState(),
                           process.getModifiedFlag(),
                           lanes,
                           laneSelection,
                           core.transportInfo,
                           core.signatures,
                           window.getActionHandler(),
                           window.getShortcuts(),
                           window.getClipboard(),
                           window.getAttributeSubscriptions(),
                           window.getPatternThumbnails(),
                           window.getAsyncButler(),
                           window.getLocalMappings(),
                           window.getPerFrame(),
                           window.getUiState(),
                           window.getSidebarContainer().getController(),
                           window.getPropertiesSources(),
                           window.getSheets(),
                           window.getMainComponent(),
                           [&window](std::unique_ptr<juce::Component> content, juce::Rectangle<int> target)
                           { window.showHoverBox(content.release(), target, 1); }};
}

/** The mixer's services over the window's and the instance's mixer selection. */
MixerFrame::Services makeMixerServices(UIEditor& window, mixer::Selection& selection)
{
    const auto& core = window.getServices();
    // Filled by position, like the timeline's record. The callbacks capture the window by
    // reference and read its services when they run, so a hook or scanner that changes after the
    // page is made is still the one used.
    return MixerFrame::Services{
        window.getActionHandler(),
        window.getShortcuts(),
        core.layout.getGroup("mixer"),
        window.getSidebarContainer().getController(),
        window.getPropertiesSources(),
        window.getSheets(),
        window.getMixer(),
        selection,
        window.getMixerSettings(),
        window.getPatch(),
        window.getControllerMappings(),
        window.getClipboard(),
        window.getPerFrame(),
        window.getDpiUnawarePlugins(),
        window.getAudioPool(),
        [&window] { window.markModified(); },
        [&window]
        {
            // The hook is optional; where it is unset the request does nothing.
            if (window.getServices().openOptions)
                window.getServices().openOptions(window, 3);
        },
        {},
        nullptr,
        &window.getLocalMappings(),
        [&window]
        {
            if (window.getServices().openOptions)
                window.getServices().openOptions(window, 2);
        },
        [&window](juce::AudioPluginFormat& format, const juce::String& path, std::function<void()> finished)
        {
            // False tells the mixer that no scan was started. On that path finished is dropped
            // without being called, so the caller must not wait for it.
            auto* scanner = window.getServices().pluginScanner;
            if (scanner == nullptr)
                return false;
            // Read for each scan rather than once, so a changed setting holds from the next scan
            // on without remaking the page.
            const bool separate = ui::PluginsPageSettings::read(window.getSettings(), {}).useSeparateProcess;
            return pluginfilescan::start(*scanner, format, path, separate, &window.getFileSystem(),
                                         window.getInstanceLog(), std::move(finished));
        }};
}

/** The window's graph locator for the graph pages that offer themselves: it brings a box into view on the
    page that offered itself last, and leaves the window once that page goes. */
class PageLocator : public ui::GraphLocator
{
public:
    explicit PageLocator(UIEditor& editor) : window(editor) {}

    // Several graph pages can exist at once, and the last to offer itself wins. If page A offers
    // itself and then page B, shown is B; when A withdraws, it isn't the shown page and nothing
    // changes; when B withdraws, shown becomes null and the window loses this locator. A is not
    // brought back, even if it is still there, until it offers itself again.
    void offer(RoutingFrame& page, bool offered)
    {
        if (offered)
        {
            shown = &page;
            window.setGraphLocator(this);
        }
        else if (shown == &page)
        {
            shown = nullptr;
            // Something else may have become the window's locator in the meantime, so it is
            // cleared only while it is still this one.
            if (window.getGraphLocator() == this)
                window.setGraphLocator(nullptr);
        }
    }

    void scrollToModule(Operator& module) override
    {
        // With no page on offer the request is ignored. The page is given the id, not the
        // operator, and finds the module itself.
        if (shown != nullptr)
            shown->showModule(module.getId());
    }

private:
    UIEditor& window;
    // Not owned. A page must withdraw through offer() before it is destroyed, or this pointer
    // would dangle.
    RoutingFrame* shown = nullptr;
};

} // namespace

ui::PageMakers editorpages::makePages(UIEditor& window, patch::CableChangeEvents& cableEvents,
                                      RealTimeRuntime& runtime, DashboardSettings& dashboard,
                                      arrange::ArrLanes& lanes, arrange::ArrLanesSelection& laneSelection)
{
    ui::PageMakers makers;
    // The cast is unchecked: the window's process has to be a PluginProcess, the type through
    // which the document parts and the editor state are reached here.
    auto& process = static_cast<PluginProcess&>(window.getProcess());
    // getFragmentExporter() dereferences the document's member, so the exporter must already be
    // built when the makers are set up, not just when a page is opened.
    auto& fragmentExporter = process.getDocumentParts().getFragmentExporter();
    auto& layout = process.getEditorState().getLayout();
    // The parameters captured by reference are references themselves, so the lambda is bound to
    // the objects behind them and stays valid after makePages() returns.
    makers[1].make = [&window, &cableEvents, &runtime, &fragmentExporter,
                      &layout]() -> std::unique_ptr<juce::Component>
    {
        RackServices services{window.getPatch(),
                              window.getRackSettings(),
                              window.getOperatorSelection(),
                              window.getSelectedCables(),
                              window.getActionHandler(),
                              cableEvents,
                              &window.getSubComponentFactory(),
                              &window.getPerFrame(),
                              &runtime.getResetOrder(),
                              &runtime.getTickOrder(),
                              &runtime.getProcessingOrder(),
                              &window.getMainComponent(),
                              &window.getLanes(),
                              window.getPlaylist(),
                              &window.getControllerMappings(),
                              &window.getShortcuts(),
                              &window.getClipboard(),
                              &window.getLibrary(),
                              &window,
                              [&window](std::function<void(const juce::File&)> chosen)
                              { chooseFragmentFile(window, std::move(chosen)); },
                              [&window, &fragmentExporter](const std::vector<int>& ids) {
                                  // The graph hands over a vector and the braces turn it into a
                                  // set, so order is lost and a repeated id counts once: {7, 4, 7}
                                  // is exported as {4, 7}.
                                  fragmentExporter.exportSelection({ids.begin(), ids.end()},
                                                                   window.getSheetEditors().getExport());
                              }};
        services.transactionFlag = &window.getTransactionFlag();
        services.uiState = &window.getUiState();
        services.debugger = &window.getDebugger();
        // Every copy of the services (the page keeps one) shares the locator, which lives as long as they do.
        services.offerLocator = [locator = std::make_shared<PageLocator>(window)](
                                    RoutingFrame& page, bool offered) { locator->offer(page, offered); };
        auto& sidebar = window.getSidebarContainer();
        return std::make_unique<RoutingFrame>(services, layout.getGroup("graph"), sidebar.getController(),
                                              sidebar.getModuleSource());
    };
    makers[1].chosen = [](juce::Component& page) { static_cast<RoutingFrame&>(page).activate(); };
    // The panel page keeps its palette in the window's layout and exports through the document's exporter.
    makers[2].make = [&window, &dashboard, &fragmentExporter, &layout]() -> std::unique_ptr<juce::Component>
    {
        // The playlist is dereferenced here, while the graph page takes the pointer as it is. The
        // window must have a playlist by the time the panel page is made.
        panel::DashboardServices services{window.getPatch(),
                                          window.getActionHandler(),
                                          window.getOperatorSelection(),
                                          window.getDashboardChange(),
                                          dashboard,
                                          window.getSubComponentFactory(),
                                          window.getLocalMappings(),
                                          window.getShortcuts(),
                                          window.getClipboard(),
                                          window.getLanes(),
                                          *window.getPlaylist(),
                                          window.getSelectedCables()};
        services.library = &window.getLibrary();
        services.pageSettings = &layout.getGroup("panel");
        // With an empty path the member keeps its default instead of being set from an empty
        // string.
        if (const auto& fragments = window.getServices().fragmentsFolder; fragments.isNotEmpty())
            services.fragmentsFolder = juce::File(fragments);
        auto& sidebar = window.getSidebarContainer();
        services.moduleProperties = sidebar.getModuleSource();
        services.propertiesSources = &window.getPropertiesSources();
        services.sidebar = &sidebar.getController();
        services.mainComponent = &window.getMainComponent();
        services.showHoverBox = [&window](juce::Component* content, juce::Rectangle<int> onScreen)
        {
            // Kept inside the main component: moved in, and cut to its size when larger.
            auto& main = window.getMainComponent();
            // A null source component means screen coordinates to getLocalArea(), so the result is
            // relative to the main component, as the bounds below are.
            auto target = main.getLocalArea(nullptr, onScreen);
            // In a main component of 1000 by 700, a target of 300 by 900 at (800, 100) is first
            // cut to 300 by 700 and then moved to (700, 0).
            target = target
                         .withSize(std::min(target.getWidth(), main.getWidth()),
                                   std::min(target.getHeight(), main.getHeight()))
                         .constrainedWithin(main.getLocalBounds());
            window.showHoverBox(content, target, 1);
        };
        services.locateInGraph = [&window](int id)
        {
            auto& patch = window.getPatch();
            locateOperatorInGraph(id, patch, window.getRackSettings(), window.getOperatorSelection(),
                                  window.getActionHandler());
            // Slot 2 is the panel and slot 1 the graph, as in the makers. The graph is brought up
            // before the scrolling below is asked for, because a graph page's locator reaches the
            // window only when that page offers itself.
            window.getUiState().showPageBeside(2, 1);
            // An id that names no operator in the patch skips the scrolling; the steps above have
            // run by then.
            if (auto* op = patch.findOperator(id))
                ui::locateInGraph(window, *op);
        };
        services.exportModules = [&window, &fragmentExporter](const std::set<int>& ids)
        { fragmentExporter.exportSelection(ids, window.getSheetEditors().getExport()); };
        return std::make_unique<PanelPage>(services);
    };
    makers[2].chosen = [](juce::Component& page) { static_cast<PanelPage&>(page).getFrame().pageShown(); };
    // This copies the function as it is now, so it has to come after chosen is set; the other way
    // round, handedOut would stay empty.
    makers[2].handedOut = makers[2].chosen;

    // The context is put together anew for each page made, while the lanes view and the lane
    // selection are the caller's and are shared by each page this maker makes.
    makers[ui::timelinePage].make = [&window, &lanes, &laneSelection]() -> std::unique_ptr<juce::Component>
    { return std::make_unique<ArrangeFrame>(makeTimelineContext(window, lanes, laneSelection)); };
    makers[ui::timelinePage].chosen = [](juce::Component& page)
    { static_cast<ArrangeFrame&>(page).pageShown(); };
    makers[ui::timelinePage].handedOut = makers[ui::timelinePage].chosen;

    // The mixer selection is the instance's, so that it outlives any one window.
    makers[5] = mixerpage::makeMaker([&window, &selection = process.getEditorState().getMixerSelection()]
                                     { return makeMixerServices(window, selection); });
    return makers;
}

// Each maker is given the properties display controller when it is called, not when it is stored,
// so a view works with the display of whoever asked for it. The scales view has no use for it and
// leaves the parameter unnamed.
Sidebar::UtilityMakers editorpages::makeUtilities(UIEditor& window)
{
    Sidebar::UtilityMakers makers;
    // Utility numbers count from 1 and the makers from 0, so utility n sits in slot n - 1.
    makers[ui::midiPoolUtility - 1] =
        [&window](PropertiesDisplayController& display) -> std::unique_ptr<juce::Component>
    {
        return std::make_unique<midi::PoolUi>(
            window.getMidiPool(),
            midi::PoolUi::Services{window, window.getUiState(), display, window.getPropertiesSources(),
                                   window.getSheets(), getJucePoolDesktop(), DragOutFolder::getShared()});
    };

    // Without an audio pool the slot keeps its default value, and whoever reads the makers has to
    // allow for that. The test is made once, here, while the lambda dereferences the pool later,
    // so a window that has a pool now must keep it.
    if (window.getAudioPool() != nullptr)
        makers[ui::audioPoolUtility - 1] =
            [&window](PropertiesDisplayController& display) -> std::unique_ptr<juce::Component>
        {
            auto view = std::make_unique<audio::AudioPoolUi>(
                *window.getAudioPool(),
                audio::AudioPoolUi::Services{window, window.getUiState(), display,
                                             window.getPropertiesSources(), getJucePoolDesktop(),
                                             std::make_shared<audio::JuceRecordingPrompts>(&window),
                                             [&window]
                                             {
                                                 // Bound by reference and looked up at each request,
                                                 // so nothing is copied and an unset hook is passed
                                                 // over.
                                                 if (auto& open = window.getServices().openOptions)
                                                     open(window, 3);
                                             }});
            return view;
        };

    makers[ui::scalesUtility - 1] =
        [&window](PropertiesDisplayController&) -> std::unique_ptr<juce::Component>
    {
        return std::make_unique<scale::ScalesUi>(
            window.getScales(),
            scale::ScalesUi::Services{window, scale::getJuceScaleFileChooser(),
                                      [&window]
                                      {
                                          auto* files = window.getProcess().getFileSystem();
                                          // Evaluated each time the view asks for its folder. An
                                          // empty File stands for having none when the process has
                                          // no file system.
                                          return files != nullptr ? juce::File(files->getFolder("Scales"))
                                                                  : juce::File();
                                      }});
    };

    return makers;
}
