// The context page following the open module: a new sequencer editor built,
// laid out and painted as the next frame shows it, and the pages container
// switching between the graph and the context page. The editors are stand-ins
// of a few hundred step cells, so what is timed is the page's own work and the
// painting of what it shows. Goal: each within one 16 ms frame.

#include "support/PatchRig.h"
#include "support/RecordingEditor.h"

#include "core/document/UiState.h"
#include "foundation/settings/DefaultCommands.h"
#include "foundation/settings/Dictionary.h"
#include "foundation/settings/Shortcuts.h"
#include "patch/operators/OpenModule.h"
#include "patch/operators/SubComponentFactory.h"
#include "support/MessageLoop.h"
#include "ui/sidebar/PropertiesDisplayController.h"
#include "ui/sidebar/SheetLookup.h"
#include "ui/window/ContextTab.h"
#include "ui/window/PagesContainer.h"
#include "widgets/layout/TitleComp.h"
#include "widgets/properties/PropertiesDisplay.h"
#include "widgets/properties/PropertiesSourceList.h"

#include <benchmark/benchmark.h>

namespace
{
/** A grid of 16 by 16 step cells, each a child that paints itself. */
class StepGrid : public juce::Component
{
public:
    // The cells are members of the grid. JUCE's child list does not own them, so they are freed
    // with the grid and not by it.
    StepGrid()
    {
        for (auto& cell : cells)
            addAndMakeVisible(cell);
    }

    void resized() override
    {
        // Whole pixels only: a grid 330 wide gives w = 20, cells 19 wide with a gap of 1, and 10
        // pixels left bare at the right. Cell 35 lands in column 3, row 2. jmax keeps the step at
        // 1 or more in a grid too small to divide, though cells have no width below 32 pixels.
        const int w = juce::jmax(1, getWidth() / 16), h = juce::jmax(1, getHeight() / 16);
        for (int i = 0; i < 256; ++i)
            cells[i].setBounds((i % 16) * w, (i / 16) * h, w - 1, h - 1);
    }

private:
    struct Cell : juce::Component
    {
        void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xff3a3d48)); }
    };
    Cell cells[256];
};

class GridFactory : public SubComponentFactory
{
public:
    // The grid lives inside the controller, so the pointer from getComponent() is valid only as
    // long as the controller is.
    struct Controller : SubComponentController
    {
        juce::Component* getComponent() override { return &grid; }
        StepGrid grid;
    };

    // Returns a new controller with 256 new cells per call and reuses none, so the cost of
    // building an editor is paid again whenever one is asked for.
    std::unique_ptr<SubComponentController> createSequencerController(Operator&) override
    {
        return std::make_unique<Controller>();
    }
    std::unique_ptr<SubComponentController> createArpeggiatorController(Operator&) override
    {
        return std::make_unique<Controller>();
    }

// Null stands for "no controller". The bench opens just a sequencer and an arpeggiator, so the
// remaining kinds need no more than an override.
#define TAV_NO_CONTROLLER(name, type)                                                                        \
    std::unique_ptr<SubComponentController> name(type&) override                                             \
    {                                                                                                        \
        return nullptr;                                                                                      \
    }
    TAV_NO_CONTROLLER(createXyPadController, XyPad1Operator)
    TAV_NO_CONTROLLER(createSliderController, SliderOperator)
    TAV_NO_CONTROLLER(createComboController, ComboOperator)
    TAV_NO_CONTROLLER(createGridController, GridOperator)
    TAV_NO_CONTROLLER(createMacroController, MacroOperator)
    TAV_NO_CONTROLLER(createKeyboardController, MidiKeyboardOperator)
    TAV_NO_CONTROLLER(createDataController, ConstantTypeOperator)
    TAV_NO_CONTROLLER(createTemplateController, TemplateOperator)
    TAV_NO_CONTROLLER(createGraphTextController, GraphMultiLineText)
    TAV_NO_CONTROLLER(createGraphLabelController, GraphSingleLineText)
    TAV_NO_CONTROLLER(createPanelTextController, PanelMultiLineText)
    TAV_NO_CONTROLLER(createPanelLabelController, PanelSingleLineText)
    TAV_NO_CONTROLLER(createToggleButtonController, ToggleButtonOperator)
    TAV_NO_CONTROLLER(createTriggerButtonController, SignalButtonOperator)
    TAV_NO_CONTROLLER(createRotaryController, RotaryOperator)
    TAV_NO_CONTROLLER(createNumericValueController, NumericValueOperator)
    TAV_NO_CONTROLLER(createTableController, TableOperator)
    TAV_NO_CONTROLLER(createUiRectController, UiRect)
    TAV_NO_CONTROLLER(createLedModuleController, LedModule)
    TAV_NO_CONTROLLER(createCheckboxController, CheckboxOperator)
#undef TAV_NO_CONTROLLER
};

struct ContextBench : testsupport::PatchRig
{
    ContextBench()
    {
        keyboard::addCoreCommands(shortcuts);
        keyboard::addProcessCommands(shortcuts);
        sequencer = patch->createOperator(10, 10, testsupport::monoSequencerType, 0, -1, 0, 0, nullptr);
        arpeggiator = patch->createOperator(11, 11, testsupport::arpeggiatorType, 0, -1, 0, 0, nullptr);
        // The sequencer is inspected before the pages are built, so they start with a module in
        // place.
        inspect(sequencer);

        ui::PageMakers makers;
        // Pages 1 to 5 are empty components, so that switching to one of them costs little beyond
        // the container's own work.
        for (int id = 1; id <= 5; ++id)
            makers[id].make = [] { return std::make_unique<juce::Component>(); };
        // The makers capture this and are kept by the container, so the bench must not be moved,
        // and the members they use have to outlive the pages.
        makers[6].make = [this]
        { return std::make_unique<ContextTab>(factory, controller, sources, openModule, sheets); };
        // The static_cast holds because the maker stored under the same id builds a ContextTab;
        // change the two together.
        makers[6].chosen = [](juce::Component& page)
        { static_cast<ContextTab&>(page).selectPropertiesSource(); };
        pages = std::make_unique<ui::PagesContainer>(layout, state, openModule, shortcuts, std::move(makers));
        pages->setSize(1085, 600);
    }

    ~ContextBench() override
    {
        // The controller lets go of its source first, as selectPropertiesSource() may have given
        // it one that belongs to a page about to be destroyed.
        controller.setSource(nullptr);
        pages.reset();
    }

    void paint()
    {
        // A snapshot paints the component and its children at once, without waiting for a repaint
        // message, so the painting falls inside the timed loop.
        auto image = pages->createComponentSnapshot(pages->getLocalBounds());
        benchmark::DoNotOptimize(image.getPixelAt(10, 40));
    }

    testsupport::MessageLoop loop;
    testsupport::RecordingEditor editor;
    Dictionary layout;
    // The PatchRig base is constructed before these members, so its patch and inspected module can
    // be dereferenced here.
    ui::OpenModule openModule{*patch, *inspected};
    ui::UiState state{layout, openModule};
    keyboard::Shortcuts shortcuts;
    GridFactory factory;
    SheetLookup sheets;
    PropertiesSourceList sources;
    PropertiesDisplay display;
    TitleComp title;
    // Takes references to four members, which are therefore declared above it.
    PropertiesDisplayController controller{display, title, editor, state};
    Operator* sequencer = nullptr;
    Operator* arpeggiator = nullptr;
    std::unique_ptr<ui::PagesContainer> pages;
};

void openModuleChangedOnTheContextPage(benchmark::State& s)
{
    ContextBench bench;
    // Shows the context page before the loop, so switching to it is not timed.
    bench.state.setPage(0, 6);
    bool arp = false;

    for (auto _ : s)
    {
        // Starts with the arpeggiator because the constructor left the sequencer open; that way
        // the first iteration is a change as well.
        arp = !arp;
        bench.inspect(arp ? bench.arpeggiator : bench.sequencer);
        bench.paint();
    }
}

void contextPageSwitched(benchmark::State& s)
{
    ContextBench bench;
    int page = 1;

    for (auto _ : s)
    {
        // Goes 6, 1, 6, 1 while the open module stays the sequencer, so the result is the mean of
        // both directions.
        page = page == 1 ? 6 : 1;
        bench.state.setPage(0, page);
        bench.paint();
    }
}
} // namespace

// Reported in microseconds, so the goal of one 16 ms frame reads as 16,000.
BENCHMARK(openModuleChangedOnTheContextPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(contextPageSwitched)->Unit(benchmark::kMicrosecond);
