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
#include "foundation/files/FileSystemImpl.h"
#include "graph_editor/RackPage.h"
#include "mixer_ui/MixerPage.h"
#include "panel/DashboardFrame.h"
#include "panel/PanelServices.h"
#include "panel/SubComponentFactoryImpl.h"
#include "patch/operators/Operator.h"
#include "properties/pools/JuceRecordingPrompts.h"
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
} // namespace

std::unique_ptr<SubComponentFactory> editorpages::makePanelControls(UIEditor& window,
                                                                    DashboardSettings& dashboard)
{
    return panel::makeSubComponentFactory(
        panel::PanelServices{window.getPatch(), window.getActionHandler(), window.getAttributeSubscriptions(),
                             window.getLocalMappings(), window.getShortcuts(), window.getPerFrame()},
        window.getRackSettings(), dashboard);
}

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
                              &window.getClipboard()};
        return std::make_unique<GraphCanvasPage>(window, services);
    };
    makers[1].chosen = [&window](juce::Component&) { showModuleProperties(window); };
    makers[2].make = [&window, &dashboard]() -> std::unique_ptr<juce::Component>
    {
        return std::make_unique<panel::DashboardFrame>(panel::DashboardServices{
            window.getPatch(), window.getActionHandler(), window.getOperatorSelection(),
            window.getDashboardChange(), dashboard, window.getSubComponentFactory(),
            window.getLocalMappings(), window.getShortcuts(), window.getClipboard(), window.getLanes(),
            *window.getPlaylist(), window.getSelectedCables()});
    };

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
    auto& core = static_cast<PluginProcess&>(window.getProcess());
    makers[5] = mixerpage::makeMaker(window, core.getEditorState().getMixerSelection());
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
