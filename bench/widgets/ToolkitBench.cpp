// The colour picker, the cell grid and the row layout within a frame: a hue
// change (the plane rebuilt and drawn) under 4 ms, a saturation drag that
// never rebuilds the plane, a full repaint of a 32 × 32 grid under 2 ms and a
// row of 200 items laid out under 0.1 ms.

#include "foundation/settings/ColourPalette.h"
#include "widgets/colour/ColourPicker.h"
#include "widgets/controls/GridComponent.h"
#include "widgets/layout/RowLayout.h"
#include "widgets/lookandfeel/RYNLookAndFeel.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace
{
// The constructor body runs after the JUCE member is initialised and the destructor body before it
// is destroyed, so the default look and feel is set and cleared while JUCE is running.
struct ToolkitGui
{
    ToolkitGui() { juce::LookAndFeel::setDefaultLookAndFeel(RYNLookAndFeel::getInstance()); }
    ~ToolkitGui() { juce::LookAndFeel::setDefaultLookAndFeel(nullptr); }

    juce::ScopedJuceInitialiser_GUI juce;
};

void toolkitGui()
{
    // Made on the first call and kept until the program ends, so the benchmarks share one JUCE
    // session whichever of them runs first.
    static ToolkitGui instance;
}

std::vector<juce::Colour> paletteColours()
{
    std::vector<juce::Colour> colours;
    for (int i = 0; i < colourPalette::size(); ++i)
        colours.push_back(colourPalette::get(i));
    return colours;
}

void pickerHueChange(benchmark::State& state)
{
    toolkitGui();
    ColourPicker picker(true, true, paletteColours());
    auto& space = picker.getColourSpace();
    juce::Image image(juce::Image::ARGB, space.getWidth(), space.getHeight(), true);
    float hue = 0.0f;

    for (auto _ : state)
    {
        // Steps the hue by 0.01 and returns to 0 near the top, so no iteration repeats the hue of
        // the one before.
        hue = hue >= 0.99f ? 0.0f : hue + 0.01f;
        picker.getModel().setHue(hue);
        juce::Graphics g(image);
        space.paintEntireComponent(g, false);
        benchmark::DoNotOptimize(image.getPixelAt(5, 5));
    }

    // A total for the whole run, to be compared with the iteration count.
    state.counters["planeBuilds"] = space.getImageBuilds();
}
BENCHMARK(pickerHueChange)->Unit(benchmark::kMillisecond);

void pickerSaturationDrag(benchmark::State& state)
{
    toolkitGui();
    ColourPicker picker(true, true, paletteColours());
    auto& space = picker.getColourSpace();
    juce::Image image(juce::Image::ARGB, space.getWidth(), space.getHeight(), true);
    {
        juce::Graphics g(image);
        space.paintEntireComponent(g, false);
    }
    // Read after the untimed paint above, so that a build made for the first picture does not
    // count as a rebuild.
    const int buildsBefore = space.getImageBuilds();
    // Opens the drag that the loop continues and pointerUp() ends; the press and release stay
    // outside the timing.
    space.pointerDown(0, {0, 0}, true);
    int x = 0;

    for (auto _ : state)
    {
        x = (x + 7) % space.getWidth();
        // The pointer runs along a diagonal, y falling as x grows, so both coordinates change at
        // each step; the modulo wraps x within the width.
        space.pointerDrag(0, {x, space.getHeight() - x}, true);
        juce::Graphics g(image);
        space.paintEntireComponent(g, false);
        benchmark::DoNotOptimize(image.getPixelAt(5, 5));
    }

    space.pointerUp(0);
    // The goal: zero rebuilds while saturation and brightness move.
    state.counters["planeRebuilds"] = space.getImageBuilds() - buildsBefore;
}
BENCHMARK(pickerSaturationDrag)->Unit(benchmark::kMicrosecond);

void gridFullRepaint(benchmark::State& state)
{
    toolkitGui();
    GridComponent grid;
    grid.setGridSize(32, 32);
    grid.setSize(322, 322);
    std::vector<GridComponent::CellChange> cells;
    // A checkerboard: (0, 0) is on, (0, 1) is off, and 512 of the 1,024 cells are on, so both
    // states are painted in equal number.
    for (int r = 0; r < 32; ++r)
        for (int c = 0; c < 32; ++c)
            cells.push_back({r, c, (r + c) % 2 == 0});
    grid.setCells(cells, false);
    juce::Image image(juce::Image::ARGB, 322, 322, true);

    for (auto _ : state)
    {
        juce::Graphics g(image);
        grid.paintEntireComponent(g, false);
        benchmark::DoNotOptimize(image.getPixelAt(5, 5));
    }
}
BENCHMARK(gridFullRepaint)->Unit(benchmark::kMillisecond);

void rowLayoutOf200Items(benchmark::State& state)
{
    toolkitGui();
    // Declared before the layout, which is given their addresses: the array never moves its items,
    // and they outlive the layout.
    std::array<juce::Component, 200> items;
    RowLayout layout;

    // Every third item, 67 in all, is placed from the end. Item 150 is one of them and the only
    // one that stretches.
    for (size_t i = 0; i < items.size(); ++i)
        layout.add(&items[i], RowLayout::ItemSpec(20, 20).setFromEnd(i % 3 == 0).setStretch(i == 150));

    int width = 3000;

    for (auto _ : state)
    {
        // The width alternates by one pixel, so that no pass gets the same bounds as the last.
        width = width == 3000 ? 2999 : 3000;
        layout.layOut({0, 0, width, 30});
        benchmark::DoNotOptimize(items[199].getX());
    }
}
BENCHMARK(rowLayoutOf200Items)->Unit(benchmark::kMicrosecond);
} // namespace
