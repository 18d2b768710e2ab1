/*
 * Times a rack page over a real plug-in core with a grid of 1,000 wired modules: repaints, an idle
 * frame tick, lasso drags, cable hit tests, pasting and deleting. Each benchmark starts JUCE and
 * then builds its own BigPatch, so none of that setup is timed. The page and the core work on the
 * same patch, so a benchmark can edit through the rack and undo through the core. The editing
 * benchmarks undo in every pass, so that the patch neither grows nor empties. Pointer positions
 * are grid positions plus 40000.
 */
#include "EditorRig.h"
#include "PointerInput.h"
#include "foundation/notification/BroadcastFlag.h"
#include "patch/Patch.h"
#include "patch/operators/Operator.h"
#include "patch/pins/Pins.h"
#include "patch/settings/RackSettings.h"
#include "root/DocumentParts.h"
#include "root/EditorState.h"
#include "root/PluginProcess.h"
#include "ui/pages/graph/CableNest.h"
#include "ui/pages/graph/Rack.h"
#include "ui/pages/graph/RackOverlay.h"
#include "ui/pages/graph/RoutingFrame.h"
#include "values/attributes/AreaAttribute.h"

#include <benchmark/benchmark.h>

namespace
{

// The product has to stay at 1,000 or more for the module counts asked for below, and the cable
// hit test relies on column 20 and row 12 having neighbours.
constexpr int columns = 40, rows = 25;

/** A real core whose root holds 1,000 modules in a grid, each wired to its right and lower neighbour. */
class BigPatch
{
public:
    // Works from the core outwards: modules first, then the cables between them, then the services
    // that refer to the core's parts, and last the page, which thus opens on a finished patch.
    BigPatch()
    {
        // JUCE hands this type to the processors constructed while it is set. It is put back right
        // afterwards so that later ones are not marked as VST too.
        juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_VST);
        core.reset(static_cast<PluginProcess*>(createPluginFilter()));
        juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);

        auto& patch = core->getDocumentParts().getPatch();
        std::vector<Operator*> ops;
        for (int i = 0; i < columns * rows; ++i)
        {
            auto* op = patch.createAndActivateOperator(patch.nextFreeId(), patch.nextSerial(), 95, 0, -1, 0,
                                                       0, nullptr);
            // Cells are 130 by 60 and modules 100 by 30, which leaves gaps of 30 both ways. Module
            // 41, for example, is in column 1 of row 1, at (150, 80).
            op->getGraphBounds()->setBounds({20 + (i % columns) * 130, 20 + (i / columns) * 60, 100, 30});
            ops.push_back(op);
        }
        // Joins the first outlet to the first inlet, so the module type used must have both. The
        // cable takes its type from the outlet.
        auto connect = [&patch](Operator* from, Operator* to)
        {
            patch.addCable({from->getId(), from->getOutlets()->getKey(0), to->getId(),
                            to->getInlets()->getKey(0), from->getOutlets()->getType(0)});
        };
        for (int i = 0; i < columns * rows; ++i)
        {
            // The last column has no right neighbour: for module 39, 39 % 40 + 1 is 40, so no
            // cable wraps round to the next row.
            if (i % columns + 1 < columns)
                connect(ops[(size_t)i], ops[(size_t)i + 1]);
            // Modules 960 to 999 form the last row and get no cable downwards. Together that asks
            // for 39 * 25 + 40 * 24 = 1,935 cables.
            if (i + columns < columns * rows)
                connect(ops[(size_t)i], ops[(size_t)(i + columns)]);
        }
        patch.broadcast();

        auto& state = core->getEditorState();
        auto& parts = core->getDocumentParts();
        services = std::make_unique<RackServices>(
            RackServices{patch, parts.getRackSettings(), state.getOperatorSelection(),
                         state.getSelectedCables(), *core, state.getCableChangeEvents(), nullptr, nullptr,
                         nullptr, nullptr, nullptr, nullptr, &parts.getLanes(), &parts.getPlaylist(),
                         &parts.getControllerMappings(), nullptr, &state.getClipboard()});
        page = std::make_unique<RightPane>(*services, insertPoint, transaction);
        page->setSize(1600, 1000);
    }

    // Takes things down in the reverse order of building: the page uses the services, and these
    // refer to parts inside the core.
    ~BigPatch()
    {
        page.reset();
        services.reset();
        core.reset();
    }

    Rack& rack() { return page->getRack(); }
    size_t cableCount() { return rack().getCableNest().getCables().size(); }

    editorrig::TempHome home;
    std::unique_ptr<PluginProcess> core;
    std::unique_ptr<RackServices> services;
    // The insert point and the transaction flag are handed to the page, so they are declared
    // before it and outlive it.
    RackInsertPoint insertPoint;
    types::BroadcastFlag transaction;
    std::unique_ptr<RightPane> page;
};

void repaintingTheScreen(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    BigPatch big;
    // At zoom 0.3 every module and cable is on the screen; at 1.0 a screenful of them.
    big.services->settings.setZoom(state.range(0) / 100.0);
    // The zoom was written straight to the settings, so the rack's area is brought up to date
    // before the first paint.
    big.rack().updateArea();
    juce::Image image(juce::Image::ARGB, 1600, 1000, true);
    for (auto _ : state)
    {
        juce::Graphics g(image);
        big.page->paintEntireComponent(g, false);
    }
    state.counters["cables"] = (double)big.cableCount();
}
BENCHMARK(repaintingTheScreen)->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond);

void aFrameTickWithNothingChanged(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    BigPatch big;
    for (auto _ : state)
        big.rack().onFrame();
}
BENCHMARK(aFrameTickWithNothingChanged)->Unit(benchmark::kMicrosecond);

void aLassoDragEvent(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    BigPatch big;
    auto& overlay = big.rack().getOverlay();
    // This is (5, 5) in the grid, above and left of the first module at (20, 20), so the press
    // lands on empty space and not on a module.
    const juce::Point<int> press(40005, 40005);
    overlay.mouseDown(pointerinput::mouseAt(overlay, press, press));
    // A first short drag, untimed, keeps the start of the lasso out of the measurement. It ends at
    // (15, 15), still short of the first module.
    overlay.mouseDrag(pointerinput::mouseAt(overlay, press + juce::Point<int>(10, 10), press));
    int step = 0;
    for (auto _ : state)
    {
        // Back and forth over a few hundred modules and their cables.
        const int reach = 600 + (step++ % 2) * 400;
        // The reach goes 600, 1000, 600 and so on, with half as much downwards, so every event
        // changes the lasso's size and none repeats the one before.
        overlay.mouseDrag(pointerinput::mouseAt(overlay, press + juce::Point<int>(reach, reach / 2), press));
    }
    overlay.mouseUp(pointerinput::mouseAt(overlay, press, press));
}
BENCHMARK(aLassoDragEvent)->Unit(benchmark::kMicrosecond);

void aCableHitTest(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    BigPatch big;
    auto& cables = big.rack().getCableNest();
    // Between two modules of the middle row, on the cable joining them, and beside it.
    const juce::Point<int> points[] = {{40000 + 20 + 20 * 130 + 115, 40000 + 20 + 12 * 60 + 30},
                                       {40000 + 20 + 20 * 130 + 115, 40000 + 20 + 12 * 60 + 50}};
    int i = 0;
    for (auto _ : state)
    {
        // Both points are at grid x 2735, midway between the module that ends at 2720 and the next
        // one at 2750. They differ by 20 in height, so successive passes take different cases.
        const auto point = points[i++ % 2];
        benchmark::DoNotOptimize(cables.hitTest(point.x, point.y));
    }
}
BENCHMARK(aCableHitTest)->Unit(benchmark::kMicrosecond);

} // namespace

// Returns ids in the order the patch lists its modules, and fewer than count if there are not
// enough, which is why the callers report the number they really worked on.
std::vector<int> firstModules(BigPatch& big, size_t count)
{
    std::vector<int> ids;
    for (auto* op : big.core->getDocumentParts().getPatch().getOperatorsIn(0))
        if (ids.size() < count)
            ids.push_back(op->getId());
    return ids;
}

void pastingAndUndoingFiveHundredModules(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    BigPatch big;
    // The first 500 modules of the grid and the about 1,000 cables among them.
    big.rack().copySelection(firstModules(big, 500));
    auto& undo = big.core->getUndoHandler();
    auto& patch = big.core->getDocumentParts().getPatch();
    const auto before = patch.getAllOperators().size();
    // One paste outside the timing measures how many modules arrive, as the growth in the patch's
    // operators. It is undone so that the loop starts from the original grid.
    big.rack().paste();
    state.counters["pasted"] = (double)(patch.getAllOperators().size() - before);
    undo.undo();
    for (auto _ : state)
    {
        big.rack().paste();
        // The undo is timed along with the paste, and it also stops the patch from growing with
        // every pass.
        undo.undo();
    }
}
BENCHMARK(pastingAndUndoingFiveHundredModules)->Unit(benchmark::kMillisecond);

void deletingAThousandModules(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    BigPatch big;
    // The ids are collected once, so later passes depend on undo bringing the modules back under
    // the same ids.
    const auto all = firstModules(big, 1000);
    auto& undo = big.core->getUndoHandler();
    state.counters["modules"] = (double)all.size();
    for (auto _ : state)
    {
        big.rack().deleteSelection(all, {}, {});
        state.PauseTiming();
        // Restores the modules for the next pass. Unlike in the paste benchmark, the undo is left
        // out of the time.
        undo.undo();
        state.ResumeTiming();
    }
}
BENCHMARK(deletingAThousandModules)->Unit(benchmark::kMillisecond);
