#include "root/EditorPages.h"

#include "editor/sidebar/PropertiesDisplayController.h"
#include "editor/window/SidebarContainer.h"
#include "editor/window/UIEditor.h"
#include "graph_editor/RackPage.h"
#include "panel/PanelServices.h"
#include "panel/SubComponentFactoryImpl.h"
#include "patch/operators/Operator.h"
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
                                      RealTimeRuntime& runtime)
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
        return std::make_unique<GraphCanvasPage>(window, services);
    };
    makers[1].chosen = [&window](juce::Component&) { showModuleProperties(window); };
    return makers;
}
