#include "root/EditorPages.h"

#include "arrangement/timeline/ArrangeFrame.h"
#include "browsers/views/AudioPoolUi.h"
#include "browsers/views/DragOutFolder.h"
#include "browsers/views/MidiPoolUi.h"
#include "browsers/views/PoolDesktop.h"
#include "browsers/views/ScaleFileChooser.h"
#include "browsers/views/ScalesUi.h"
#include "editor/UiState.h"
#include "editor/sidebar/PropertiesDisplayController.h"
#include "editor/window/SidebarContainer.h"
#include "editor/window/UIEditor.h"
#include "editor/window/WindowSheetEditors.h"
#include "foundation/files/FileSystemImpl.h"
#include "foundation/settings/Dictionary.h"
#include "graph_editor/RackPage.h"
#include "library/Export.h"
#include "library/Library.h"
#include "mixer_ui/MixerPage.h"
#include "panel/DashboardFrame.h"
#include "panel/PanelServices.h"
#include "panel/SubComponentFactoryImpl.h"
#include "patch/operators/Operator.h"
#include "patch/operators/OperatorSelection.h"
#include "properties/pools/JuceRecordingPrompts.h"
#include "root/DocumentParts.h"
#include "root/EditorState.h"
#include "root/PluginProcess.h"
#include "root/RealTimeRuntime.h"

namespace
{
/** The sidebar follows the inspected module again, as it does whenever the graph is used. */
void showModuleProperties(UIEditor& window)
{
    auto& sidebar = window.getSidebarContainer();
    sidebar.getController().setSource(sidebar.getModuleSource());
}

/** The canvas page, registered as the window's graph locator for as long as it exists; a press anywhere in it
    points the sidebar at the inspected module. */
class GraphCanvasPage : public juce::Component, public ui::GraphLocator
{
public:
    GraphCanvasPage(UIEditor& owner, const RackServices& services)
        : window(owner), page(makeRackPage(services))
    {
        addAndMakeVisible(*page);
        window.setGraphLocator(this);
        addMouseListener(this, true);
    }

    ~GraphCanvasPage() override
    {
        removeMouseListener(this);
        if (window.getGraphLocator() == this)
            window.setGraphLocator(nullptr);
    }

    void resized() override { page->setBounds(getLocalBounds()); }
    void mouseDown(const juce::MouseEvent&) override { showModuleProperties(window); }

    void scrollToModule(Operator& module) override { page->getRack().showModule(module.getId()); }

private:
    UIEditor& window;
    std::unique_ptr<RackPage> page;
};
/** The panel page; a press anywhere in it points the sidebar at the inspected module, as the graph does. */
class PanelPage : public juce::Component
{
public:
    PanelPage(UIEditor& owner, const panel::DashboardServices& services)
        : window(owner), frame(std::make_unique<panel::DashboardFrame>(services))
    {
        addAndMakeVisible(*frame);
        addMouseListener(this, true);
    }

    ~PanelPage() override { removeMouseListener(this); }

    void resized() override { frame->setBounds(getLocalBounds()); }
    void mouseDown(const juce::MouseEvent&) override { showModuleProperties(window); }

private:
    UIEditor& window;
    std::unique_ptr<panel::DashboardFrame> frame;
};
} // namespace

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

/** The graph's "Import": the system's file dialog for a fragment, handing on the file chosen. */
void chooseFragmentFile(std::function<void(const juce::File&)> chosen)
{
    auto chooser = std::make_shared<juce::FileChooser>("Import module(s)", juce::File(), "*.frag", true);
    chooser->launchAsync(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                         [chooser, chosen](const juce::FileChooser& finished)
                         {
                             const auto file = finished.getResult();
                             if (file != juce::File())
                                 chosen(file);
                         });
}

} // namespace

ui::PageMakers editorpages::makePages(UIEditor& window, patch::CableChangeEvents& cableEvents,
                                      RealTimeRuntime& runtime, DashboardSettings& dashboard,
                                      arrange::ArrLanes& lanes, arrange::ArrLanesSelection& laneSelection)
{
    ui::PageMakers makers;
    makers[1].make = [&window, &cableEvents, &runtime]() -> std::unique_ptr<juce::Component>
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
                              chooseFragmentFile};
        services.transactionFlag = &window.getTransactionFlag();
        services.uiState = &window.getUiState();
        return std::make_unique<GraphCanvasPage>(window, services);
    };
    makers[1].chosen = [&window](juce::Component&) { showModuleProperties(window); };
    // The panel page keeps its palette in the window's layout and exports through the document's exporter.
    auto& process = static_cast<PluginProcess&>(window.getProcess());
    auto& fragmentExporter = process.getDocumentParts().getFragmentExporter();
    auto& layout = process.getEditorState().getLayout();
    makers[2].make = [&window, &dashboard, &fragmentExporter, &layout]() -> std::unique_ptr<juce::Component>
    {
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
        services.showHoverBox = [&window](juce::Component* content, juce::Rectangle<int> onScreen)
        {
            // Kept inside the main component: moved in, and cut to its size when larger.
            auto& main = window.getMainComponent();
            auto target = main.getLocalArea(nullptr, onScreen);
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
            window.getUiState().showPageBeside(2, 1);
            if (auto* op = patch.findOperator(id))
                ui::locateInGraph(window, *op);
        };
        services.exportModules = [&window, &fragmentExporter](const std::set<int>& ids)
        { fragmentExporter.exportSelection(ids, window.getSheetEditors().getExport()); };
        return std::make_unique<PanelPage>(window, services);
    };
    makers[2].chosen = [&window](juce::Component&) { showModuleProperties(window); };

    makers[ui::timelinePage].make = [&window, &lanes, &laneSelection]() -> std::unique_ptr<juce::Component>
    {
        return std::make_unique<ArrangeFrame>(window, window.getSidebarContainer().getController(),
                                              window.getPropertiesSources(), window.getUiState(), lanes,
                                              laneSelection);
    };
    makers[ui::timelinePage].chosen = [](juce::Component& page)
    { static_cast<ArrangeFrame&>(page).pageShown(); };
    makers[ui::timelinePage].handedOut = makers[ui::timelinePage].chosen;

    // The mixer selection is the instance's, so that it outlives any one window.
    makers[5] = mixerpage::makeMaker(window, process.getEditorState().getMixerSelection());
    return makers;
}

Sidebar::UtilityMakers editorpages::makeUtilities(UIEditor& window)
{
    Sidebar::UtilityMakers makers;
    makers[ui::midiPoolUtility - 1] =
        [&window](PropertiesDisplayController& display) -> std::unique_ptr<juce::Component>
    {
        return std::make_unique<midi::PoolUi>(
            window.getMidiPool(),
            midi::PoolUi::Services{window, window.getUiState(), display, window.getPropertiesSources(),
                                   window.getSheets(), getJucePoolDesktop(), DragOutFolder::getShared()});
    };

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
                                          return files != nullptr ? juce::File(files->getFolder("Scales"))
                                                                  : juce::File();
                                      }});
    };

    return makers;
}
