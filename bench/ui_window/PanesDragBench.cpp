// One step of a drag of the console's or the parameters panel's divider: the
// details and parameters containers lay out again and the body is painted as
// the next frame shows it, the steps crossing the hiding threshold and back
// every other time. The panes are plain painting components, so what is timed
// is the containers' own work. Goal: each within one 16 ms frame.

#include "support/PatchRig.h"

#include "core/document/UiState.h"
#include "foundation/settings/Dictionary.h"
#include "patch/operators/OpenModule.h"
#include "support/MessageLoop.h"
#include "ui/window/DetailsContainer.h"
#include "ui/window/ParametersContainer.h"

#include <benchmark/benchmark.h>

namespace
{
struct Filled : juce::Component
{
    explicit Filled(juce::Colour c) : colour(c) {}
    void paint(juce::Graphics& g) override { g.fillAll(colour); }
    juce::Colour colour;
};

struct PanesBench : testsupport::PatchRig
{
    PanesBench()
    {
        state.setConsoleVisible(true);
        state.setParametersVisible(true);
        auto params = std::make_unique<ui::ParametersContainer>(
            layout, state, std::make_unique<Filled>(juce::Colours::darkgreen),
            std::make_unique<Filled>(juce::Colours::darkblue));
        details = std::make_unique<ui::DetailsContainer>(
            layout, state, std::make_unique<Filled>(juce::Colours::darkred), std::move(params));
        details->setSize(1085, 650);
    }

    ~PanesBench() override { details.reset(); }

    void paint()
    {
        auto image = details->createComponentSnapshot(details->getLocalBounds());
        benchmark::DoNotOptimize(image.getPixelAt(10, 10));
    }

    testsupport::MessageLoop loop;
    Dictionary layout;
    ui::OpenModule openModule{*patch, *inspected};
    ui::UiState state{layout, openModule};
    std::unique_ptr<ui::DetailsContainer> details;
};

void consoleDividerDragStep(benchmark::State& s)
{
    PanesBench bench;
    int step = 0;

    for (auto _ : s)
    {
        // 200 high, then 20: below the threshold the console hides, and comes back on the next step.
        bench.details->splitterDragged(&bench.details->getBar(), (step++ % 2) == 0 ? 200 : 20);
        bench.paint();
    }
}

void parametersDividerDragStep(benchmark::State& s)
{
    PanesBench bench;
    auto& params = bench.details->getParameters();
    int step = 0;

    for (auto _ : s)
    {
        params.splitterDragged(&params.getBar(), (step++ % 2) == 0 ? 300 : 20);
        bench.paint();
    }
}
} // namespace

BENCHMARK(consoleDividerDragStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(parametersDividerDragStep)->Unit(benchmark::kMicrosecond);
