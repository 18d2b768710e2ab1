#include "root/EditorPages.h"

#include "editor/UiState.h"
#include "editor/sidebar/PropertiesDisplayController.h"
#include "editor/window/SidebarContainer.h"
#include "editor/window/UIEditor.h"
#include "editor/window/WindowSheetEditors.h"
#include "foundation/settings/Dictionary.h"
#include "graph_editor/RackPage.h"
#include "library/Export.h"
#include "library/Library.h"
#include "panel/DashboardFrame.h"
#include "panel/PanelServices.h"
#include "panel/SubComponentFactoryImpl.h"
#include "patch/operators/Operator.h"
#include "patch/operators/OperatorSelection.h"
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

ui::PageMakers editorpages::makePages(UIEditor& window, patch::CableChangeEvents& cableEvents,
                                      RealTimeRuntime& runtime, DashboardSettings& dashboard,
                                      module::Export& fragmentExporter, Dictionary& layout)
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
                              &window.getMainComponent()};
        return std::make_unique<GraphCanvasPage>(window, services);
    };
    makers[1].chosen = [&window](juce::Component&) { showModuleProperties(window); };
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
    return makers;
}
