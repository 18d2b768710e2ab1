// The mappings panel over 4,096 mappings (model build, regroup, the visible
// rows painted) and 100 mappable widgets' overlays (made, and painted in
// mapping mode). Goals: a rebuild under 50 ms, a paint under 8 ms.

#include "PanelRig.h"

#include "ui/mappings/MappableFactories.h"
#include "ui/mappings/MappingsComponent.h"
#include "ui/mappings/MappingsContent.h"

#include <benchmark/benchmark.h>

namespace
{

/** 4,096 mappings onto 64 targets of each of the four providers' groups. */
void fill(guiworld::GuiWorld& world)
{
    const char* owners[] = {"module-3", "module-4", "transport", "module-10"};
    // Spreads the sources over 16 first values and 128 second values, 2,048 pairs, so with 4,096
    // mappings each source is used twice, on different targets: 0 and 2048 share one, on
    // attributes 0 and 32. Each target gets 16 mappings. Mapping 100, for example, is ccTag(5, 6)
    // onto attribute 1 of module-3.
    for (int i = 0; i < ControllerMappings::maxMappings; ++i)
        world.add(guiworld::ccTag(1 + i % 16, (i / 16) % 128),
                  guiworld::sinkTag(owners[i % 4], "attribute " + juce::String(i / 64)));
}

// The world belongs to the base, so it exists before this constructor fills it, and a page built
// on the panel afterwards starts with every mapping present.
struct Panel : guiworld::PanelRig
{
    Panel() { fill(world); }
};

void BM_PanelModelBuild(benchmark::State& state)
{
    Panel panel;
    for (auto _ : state)
    {
        // The model is local to the pass, so the time covers destroying it as well as building it.
        GroupedContents model(*panel.world.mappings);
        benchmark::DoNotOptimize(model.getNumRows());
    }
}
BENCHMARK(BM_PanelModelBuild)->Unit(benchmark::kMillisecond);

void BM_PanelRegroup(benchmark::State& state)
{
    Panel panel;
    MappingsComponent page(panel, panel.sidebar, panel.sources);
    auto* mapping = panel.world.mappings->getMapping(100);
    // Calls the mapping's change handler directly with its own, unchanged provider. Every pass
    // thus starts from the same mappings, and the page has to stay alive for its share of the work
    // to be counted.
    for (auto _ : state)
        mapping->broadcasterChanged(mapping->getSinkProvider());
}
BENCHMARK(BM_PanelRegroup)->Unit(benchmark::kMillisecond);

void BM_PanelVisibleRowsPainted(benchmark::State& state)
{
    Panel panel;
    MappingsComponent page(panel, panel.sidebar, panel.sources);
    page.setSize(300, 800);
    auto& list = page.getContent().getList();
    // Scrolled once before the loop, so each pass paints the same rows from within the list and no
    // scrolling is timed.
    list.scrollToEnsureRowIsOnscreen(2000);
    juce::Image image(juce::Image::ARGB, 300, 800, true);
    for (auto _ : state)
    {
        juce::Graphics g(image);
        page.paintEntireComponent(g, false);
    }
}
BENCHMARK(BM_PanelVisibleRowsPainted)->Unit(benchmark::kMillisecond);

struct Widgets : guiworld::GuiWorld
{
    // Even-numbered knobs get three mappings and odd ones none, 150 in all, so mapped and unmapped
    // overlays are both measured. Knob 4, for example, gets ccTag(1, 4), ccTag(2, 4) and ccTag(3,
    // 4).
    Widgets()
    {
        for (int i = 0; i < 100; ++i)
            if (i % 2 == 0)
                for (int m = 0; m < 3; ++m)
                    add(guiworld::ccTag(1 + m, i), tag(i));
    }

    // The constructor and make() both take their tags from here, which is what ties slider i to
    // the mappings added for it.
    static controller::Tag tag(int i) { return guiworld::sinkTag("module-3", "knob " + juce::String(i)); }

    // The parent only refers to the sliders; the returned vector owns them, so the caller must
    // keep it for as long as they should be painted. The last slider ends at 99 * 24 + 22 = 2398,
    // just inside the 2,400 pixel parent.
    std::vector<std::unique_ptr<component::MappableFlatSlider>> make()
    {
        std::vector<std::unique_ptr<component::MappableFlatSlider>> sliders;
        for (int i = 0; i < 100; ++i)
        {
            sliders.push_back(component::makeMappableFlatSlider(nullptr, tag(i), *local, shortcuts, -1));
            sliders.back()->setBounds(0, i * 24, 200, 22);
            parent.addAndMakeVisible(*sliders.back());
        }
        return sliders;
    }

    juce::Component parent;
};

void BM_OverlaysBuilt(benchmark::State& state)
{
    Widgets widgets;
    widgets.parent.setSize(200, 2400);
    // The returned vector is dropped at the end of the statement, and each slider leaves the
    // parent as it is destroyed. The next pass starts with an empty parent, and the time includes
    // the teardown.
    for (auto _ : state)
        benchmark::DoNotOptimize(widgets.make());
}
BENCHMARK(BM_OverlaysBuilt)->Unit(benchmark::kMillisecond);

/** Argument 1: in mapping mode; 0: the same widgets without their overlays' drawing, for comparison. */
void BM_OverlaysPainted(benchmark::State& state)
{
    Widgets widgets;
    widgets.parent.setSize(200, 2400);
    auto sliders = widgets.make();
    widgets.mapper->setMappingMode(state.range(0) != 0);
    juce::Image image(juce::Image::ARGB, 200, 2400, true);
    for (auto _ : state)
    {
        juce::Graphics g(image);
        widgets.parent.paintEntireComponent(g, false);
    }
}
BENCHMARK(BM_OverlaysPainted)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
