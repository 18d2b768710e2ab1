// The pages container answering the page keys and split buttons: one switch of
// the main page, or one opening and closing of a split, laid out and painted as
// the next frame shows it. The pages are plain components, so what is timed is
// the container's own work. Goal: each within one 16 ms frame.

#include "support/PatchRig.h"

#include "core/document/UiState.h"
#include "foundation/settings/DefaultCommands.h"
#include "foundation/settings/Dictionary.h"
#include "foundation/settings/Shortcuts.h"
#include "patch/operators/OpenModule.h"
#include "support/MessageLoop.h"
#include "ui/window/PagesContainer.h"

#include <benchmark/benchmark.h>

namespace
{
struct PagesBench : testsupport::PatchRig
{
    PagesBench()
    {
        keyboard::addCoreCommands(shortcuts);
        keyboard::addProcessCommands(shortcuts);
        ui::PageMakers makers;
        for (int id = 1; id <= 6; ++id)
            makers[id].make = [] { return std::make_unique<juce::Component>(); };
        pages = std::make_unique<ui::PagesContainer>(layout, state, openModule, shortcuts, std::move(makers));
        pages->setSize(1085, 600);
    }

    void paint()
    {
        auto image = pages->createComponentSnapshot(pages->getLocalBounds());
        benchmark::DoNotOptimize(image.getPixelAt(10, 10));
    }

    testsupport::MessageLoop loop;
    Dictionary layout;
    ui::OpenModule openModule{*patch, *inspected};
    ui::UiState state{layout, openModule};
    keyboard::Shortcuts shortcuts;
    std::unique_ptr<ui::PagesContainer> pages;
};

void pageSwitched(benchmark::State& s)
{
    PagesBench bench;
    int page = 1;

    for (auto _ : s)
    {
        page = page % 5 + 1; // graph to mixer; the context page needs an open module
        bench.state.setPage(0, page);
        bench.paint();
    }
}

void splitOpenedAndClosed(benchmark::State& s)
{
    PagesBench bench;
    int mode = 1;

    for (auto _ : s)
    {
        bench.state.setSplitMode(mode);
        bench.paint();
        bench.state.setSplitMode(0);
        bench.paint();
        mode = 3 - mode;
    }
}
} // namespace

BENCHMARK(pageSwitched)->Unit(benchmark::kMicrosecond);
BENCHMARK(splitOpenedAndClosed)->Unit(benchmark::kMicrosecond);
