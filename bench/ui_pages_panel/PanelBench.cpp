/*
 * Times the panel's work at the scale of 1,000 objects: building controllers, dragging a slider,
 * polling LEDs, and resynchronising, repainting and lassoing a canvas. Operators are added to a
 * patch, each makes its controller through the panel's factory, and the benchmarks then drive
 * these with synthetic mouse events, direct calls or the per-frame listeners. One rig supplies the
 * patch and its services, and a second extends it with a canvas in a viewport. Each benchmark
 * builds a rig of its own before its timed loop, so no state passes between them.
 */
#include "arrangement/Lanes.h"
#include "foundation/queues/MessageQueue.h"
#include "foundation/settings/Shortcuts.h"
#include "operators/BuiltInOperators.h"
#include "operators/UiOperator.h"
#include "operators/panel/DecorationOperators.h"
#include "operators/panel/RotaryOperators.h"
#include "patch/Patch.h"
#include "patch/dataflow/CallState.h"
#include "patch/operators/Operator.h"
#include "patch/operators/OperatorFactoryImpl.h"
#include "patch/operators/OperatorSelection.h"
#include "patch/settings/DashboardSettings.h"
#include "patch/settings/RackSettings.h"
#include "patterns/Playlist.h"
#include "ui/pages/panel/Dashboard.h"
#include "ui/pages/panel/DashboardOverlay.h"
#include "ui/pages/panel/PanelServices.h"
#include "ui/pages/panel/SubComponentFactoryImpl.h"
#include "values/attributes/AreaAttribute.h"
#include "values/attributes/AttributeSubscriptions.h"
#include "values/attributes/TypedAttributes.h"
#include "widgets/perframe/PerFrame.h"

#include "support/HeapCounter.h"
#include "support/HistoryHandler.h"
#include "support/LocalMappingsRig.h"
#include "support/OperatorEngine.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <random>
#include <vector>

namespace
{

/** A patch of the built-in operators with the editor's services and the panel's factory over them. */
struct PanelBenchRig
{
    PanelBenchRig()
    {
        // The engine's services are completed with this rig's patch, queue and flag before the
        // factory is made from them. The built-in types are registered before the patch gets the
        // factory, so add() can make an operator from its type id straight away.
        auto services = engine.services(random);
        services.document.patch = patch.get();
        services.realTime.messageQueue = &uiQueue;
        services.core.prepared = &prepared;
        factory = std::make_unique<OperatorFactoryImpl>(services);
        operators::registerBuiltInOperators(*factory);
        patch->setFactory(factory.get());
    }

    // The type must be one the factory knows, since the result is dereferenced unchecked. Id and
    // serial come from the patch itself, so repeated calls do not collide.
    Operator& add(operators::TypeId type)
    {
        return *patch->createAndActivateOperator(patch->nextFreeId(), patch->nextSerial(), type, 0, -1, 0, 0,
                                                 nullptr);
    }

    // Declaration order matters from here on: JUCE starts before any other member and shuts down
    // after them all, and the history, shortcuts and settings precede the objects built on
    // references to them.
    juce::ScopedJuceInitialiser_GUI gui;
    testsupport::OperatorEngine engine;
    // A fixed seed gives every run the same random sequence.
    std::mt19937 random{1};
    ui::MessageQueue uiQueue{8192};
    std::atomic<bool> prepared{true};
    std::unique_ptr<Patch> patch = std::make_unique<Patch>(nullptr, nullptr);
    std::unique_ptr<OperatorFactoryImpl> factory;
    testsupport::HistoryHandler history;
    keyboard::Shortcuts shortcuts;
    testsupport::LocalMappingsRig mappings{history, shortcuts};
    AttributeSubscriptions subscriptions;
    PerFrame perFrame;
    RackSettings rack;
    Broadcaster dashboardChange;
    DashboardSettings dashboard{*patch, dashboardChange};
    panel::PanelServices services{*patch, history, subscriptions, *mappings.local, shortcuts, perFrame};
    panel::SubComponentFactoryImpl panelFactory{services, rack, dashboard};
};

// Builds a left-button event in c's own coordinates. Press time and event time are the same, and
// the flag for a moved mouse stays false even when the event goes to mouseDrag, so a receiver sees
// the movement only in the two positions.
juce::MouseEvent mouseAt(juce::Component& c, juce::Point<int> at, juce::Point<int> pressedAt)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(),
                            juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, &c, &c, now, pressedAt.toFloat(), now, 1,
                            false);
}

// Goal: a panel of 1,000 controls of the common kinds is built in under 100 ms.
void BM_Build1000Controllers(benchmark::State& state)
{
    PanelBenchRig rig;
    // Taken in turn by i % 10, so the panel holds 100 operators of each of the ten types.
    const operators::TypeId kinds[] = {160, 52, 203, 53, 19, 198, 105, 182, 185, 147};
    std::vector<Operator*> ops;
    for (int i = 0; i < 1000; ++i)
        ops.push_back(&rig.add(kinds[i % 10]));

    for (auto _ : state)
    {
        std::vector<std::unique_ptr<SubComponentController>> made;
        // Reserved up front, so that the vector's growth does not add reallocations to the
        // measured building.
        made.reserve(ops.size());
        for (auto* op : ops)
            made.push_back(op->createController(rig.panelFactory));
        benchmark::DoNotOptimize(made.data());
        // The controllers are destroyed with the clock stopped; only the release of the emptied
        // vector's storage is still timed.
        state.PauseTiming();
        made.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Build1000Controllers)->Unit(benchmark::kMillisecond);

// Goal: one drag value (live store, signal, widget) under 50 µs, and the operator's next tick allocates
// nothing from the general heap.
void BM_SliderDragValue(benchmark::State& state)
{
    PanelBenchRig rig;
    auto& op = dynamic_cast<SliderOperator&>(rig.add(SliderOperator::typeId));
    // The runtime state has to exist before the first runTick below, and is cleaned after the last
    // one.
    op.initialiseRuntime();
    auto controller = op.createController(rig.panelFactory);
    auto& widget = *controller->getComponent();
    widget.setSize(200, 40);
    widget.mouseDown(mouseAt(widget, {100, 20}, {100, 20}));
    auto tick = dataflow::CallState{dataflow::CallState::defaultDepthLimit,
                                    dataflow::CallState::defaultCallLimit, false, 0, 0};

    std::int64_t audioAllocations = 0;
    int x = 0;
    for (auto _ : state)
    {
        // The widget is 200 wide and 7 shares no factor with 200, so x goes 0, 7, ... 196, 3 and
        // so on through all 200 positions, never repeating one in succession: every drag event
        // brings a new position.
        x = (x + 7) % 200;
        widget.mouseDrag(mouseAt(widget, {x, 20}, {100, 20}));

        // The operator's tick runs with the clock stopped, so the time is the drag event's alone.
        // The counter's scope closes before the heap is collected, which keeps the collection's
        // own requests out of the count.
        state.PauseTiming();
        {
            HeapCounter counter;
            op.runTick(tick);
            audioAllocations += counter.allocations();
        }
        rig.engine.heap.collect();
        state.ResumeTiming();
    }
    widget.mouseUp(mouseAt(widget, {x, 20}, {100, 20}));
    // A total over all iterations, not a mean: a single request in any tick makes it non-zero.
    state.counters["audio_allocations"] = (double)audioAllocations;
    op.cleanRunState();
}
BENCHMARK(BM_SliderDragValue)->Unit(benchmark::kMicrosecond);

// Goal: 1,000 LEDs polled in one frame tick in under 1 ms.
void BM_Poll1000Leds(benchmark::State& state)
{
    PanelBenchRig rig;
    // Declared after the rig, so the controllers go before the services they were built with. They
    // are kept for the whole loop because the tick polls live controllers; no value is changed
    // between ticks.
    std::vector<std::unique_ptr<SubComponentController>> leds;
    for (int i = 0; i < 1000; ++i)
        leds.push_back(rig.add(LedModule::typeId).createController(rig.panelFactory));

    for (auto _ : state)
        rig.perFrame.callListeners();
}
BENCHMARK(BM_Poll1000Leds)->Unit(benchmark::kMicrosecond);

/** A canvas of 1,000 sliders in rows of 20, in a viewport of a full window, editing. */
struct DashboardBenchRig : PanelBenchRig
{
    DashboardBenchRig()
    {
        for (int i = 0; i < 1000; ++i)
        {
            auto& op = add(SliderOperator::typeId);
            dynamic_cast<UiOperator&>(op).getShowUiOnPanel().setValue(true);
            // Cells of 80 x 40 hold sliders of 70 x 30, leaving gaps of 10. The last one, i = 999,
            // lies in column 19 and row 49 at (1520, 1960), so the grid ends at 1590 x 1990.
            op.getPanelBounds()->setBounds({(i % 20) * 80, (i / 20) * 40, 70, 30});
        }
        dashboard.setEditMode(1);
        // Built after all the operators have their bounds and are marked for the panel. The canvas
        // is handed the members declared before it, which therefore outlive it.
        canvas = std::make_unique<panel::Dashboard>(
            panel::DashboardServices{*patch, history, selection, dashboardChange, dashboard, panelFactory,
                                     *mappings.local, shortcuts, clipboardText, lanes, playlist, cables});
        viewport.setSize(1600, 1000);
        viewport.setViewedComponent(canvas.get(), false);
        canvas->updateSize();
    }

    // The viewport only borrows the canvas (false: it does not delete it), so it lets go before
    // the members are destroyed.
    ~DashboardBenchRig() { viewport.setViewedComponent(nullptr, false); }

    OperatorSelection selection{*patch};
    SelectedCables cables{patch->getCableDisposer()};
    arrange::Lanes lanes;
    pattern::Playlist playlist;
    juce::String clipboardText;
    std::unique_ptr<panel::Dashboard> canvas;
    juce::Viewport viewport;
};

// Goal: one layout change resynchronises a canvas of 1,000 objects in under 5 ms.
void BM_DashboardResync1000(benchmark::State& state)
{
    // Nothing changes between calls, so this is the cost of a pass that finds the canvas already
    // in step.
    DashboardBenchRig rig;
    for (auto _ : state)
        benchmark::DoNotOptimize(rig.canvas->syncControllers());
}
BENCHMARK(BM_DashboardResync1000)->Unit(benchmark::kMillisecond);

// Goal: a full repaint of a 1600 x 1000 view of 1,000 objects within one 16 ms frame.
void BM_DashboardRepaint1000(benchmark::State& state)
{
    DashboardBenchRig rig;
    rig.selection.setSelection({1, 2, 3, 4, 5});
    // The image cuts the canvas off at y = 1000, which leaves rows 0 to 24 in the picture: 500 of
    // the 1,000 sliders.
    juce::Image image(juce::Image::ARGB, 1600, 1000, true);
    for (auto _ : state)
    {
        juce::Graphics g(image);
        rig.canvas->paintEntireComponent(g, false);
    }
}
BENCHMARK(BM_DashboardRepaint1000)->Unit(benchmark::kMillisecond);

// Goal: one lasso drag event over 1,000 objects under 2 ms.
void BM_DashboardLassoDrag1000(benchmark::State& state)
{
    DashboardBenchRig rig;
    auto& overlay = *rig.canvas->getOverlay();
    // An empty spot: the last column ends at x = 1590 and row 24 at y = 990, so the press lands on
    // no slider. The first drag is sent ahead of the loop, to leave the start of the lasso
    // untimed.
    const juce::Point<int> start{1595, 995};
    overlay.mouseDown(mouseAt(overlay, start, start));
    overlay.mouseDrag(mouseAt(overlay, {1590, 990}, start));
    int step = 0;
    for (auto _ : state)
    {
        // The far corner moves up and left in a slope of two to three: step 37 puts it at (1553,
        // 966), step 1499 at (91, -9). After 1480 the step wraps to 17, so the lasso also shrinks
        // abruptly.
        step = (step + 37) % 1500;
        overlay.mouseDrag(mouseAt(overlay, {1590 - step, 990 - step * 2 / 3}, start));
    }
    overlay.mouseUp(mouseAt(overlay, start, start));
}
BENCHMARK(BM_DashboardLassoDrag1000)->Unit(benchmark::kMicrosecond);

} // namespace
