// The list rows a page paints and the popup a drop-down opens, each within a
// frame: the visible rows of a list box under 2 ms whatever the row count,
// and a 300-item drop-down's popup within 16 ms. A page of 128 flat rotaries
// paints within a frame (16 ms) too.

#include "foundation/text/LexicalConverters.h"
#include "support/XErrors.h"
#include "widgets/controls/DropDown.h"
#include "widgets/controls/FlatRotary.h"
#include "widgets/lookandfeel/ListBox.h"
#include "widgets/lookandfeel/RYNLookAndFeel.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// A model that stores only its row count and makes each text while painting, so 100,000 rows take
// no more memory than 1,000.
class Rows : public juce::ListBoxModel
{
public:
    explicit Rows(int count) : count(count) {}

    int getNumRows() override { return count; }

    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override
    {
        if (selected)
            drawListRowBackground(g, {0.0f, 0.0f, (float)width, (float)height}, true);

        g.setColour(juce::Colours::white);
        g.setFont(regularFont());
        g.drawText("Row " + juce::String(row), 8, 0, width - 16, height, juce::Justification::centredLeft,
                   true);
    }

private:
    int count;
};

// Clears the default look and feel in the destructor body, which runs before the JUCE member shuts
// down.
struct Gui
{
    Gui() { juce::LookAndFeel::setDefaultLookAndFeel(RYNLookAndFeel::getInstance()); }
    ~Gui() { juce::LookAndFeel::setDefaultLookAndFeel(nullptr); }

    juce::ScopedJuceInitialiser_GUI juce;
};

Gui& gui()
{
    // One instance for all benchmarks, made on first use and destroyed when the program ends.
    static Gui instance;
    return instance;
}

void visibleListRows(benchmark::State& state)
{
    gui();
    Rows model((int)state.range(0));
    ryn::ListBox list("rows", &model);
    list.setRowHeight(22);
    list.setBounds(0, 0, 400, 600);
    list.selectRow(model.getNumRows() / 2);

    juce::Image image(juce::Image::ARGB, 400, 600, true);
    int row = 0;

    for (auto _ : state)
    {
        // 7919 is prime and divides neither row count, so every row comes up once before any
        // repeats: with 1,000 rows the order is 919, 838, 757. The jumps are longer than the 27 or
        // so rows in view, so each step has to scroll. The model needs at least one row, as the
        // modulo would otherwise divide by zero.
        row = (row + 7919) % model.getNumRows();
        list.scrollToEnsureRowIsOnscreen(row);
        juce::Graphics g(image);
        list.paintEntireComponent(g, true);
        benchmark::DoNotOptimize(image.getPixelAt(10, 10));
    }
}
BENCHMARK(visibleListRows)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

class PlainDropDown : public DropDown
{
public:
    void paint(juce::Graphics& g) override { drawSelectedText(g, getLocalBounds()); }
};

void openDropDownPopup(benchmark::State& state)
{
    gui();

    // Checked before any window is made, since the popup needs a display to open on.
    if (juce::SystemStats::getEnvironmentVariable("DISPLAY", {}).isEmpty())
    {
        state.SkipWithError("no X display: run under xvfb-run -a");
        return;
    }

    testsupport::ignoreXErrors();

    juce::Component window;
    PlainDropDown dropDown;
    window.setBounds(50, 50, 300, 100);
    dropDown.setBounds(10, 10, 200, 24);
    window.addAndMakeVisible(dropDown);
    // Puts the parent on the desktop, so that the drop-down has a real window to open its popup
    // from.
    window.addToDesktop(0);
    window.setVisible(true);

    std::vector<DropDown::Item> items;
    // The ids start at 1 and run up to the argument, which must be at least 150 for the selection
    // below to name an existing item.
    for (int i = 1; i <= (int)state.range(0); ++i)
        items.push_back(DropDown::Item::item(i, "Item " + juce::String(i), "Ctrl+" + juce::String(i % 10)));
    dropDown.setItems(items);
    dropDown.setSelectedId(150, false);

    for (auto _ : state)
    {
        dropDown.showPopup();
        // The open popup is found as the current modal component. With none, the loop is left by
        // break rather than return, so that the window still comes off the desktop.
        auto* menu = juce::Component::getCurrentlyModalComponent();

        if (menu == nullptr)
        {
            state.SkipWithError("the popup did not open");
            break;
        }

        // The first frame of the open popup.
        benchmark::DoNotOptimize(menu->createComponentSnapshot(menu->getLocalBounds()));

        state.PauseTiming();
        juce::PopupMenu::dismissAllActiveMenus();
        // A dismissed menu closes through the message loop, so messages are run a millisecond at a
        // time until no modal component is left. Otherwise the next iteration could take the old
        // popup for its own.
        while (juce::Component::getCurrentlyModalComponent() != nullptr)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
        state.ResumeTiming();
    }

    window.removeFromDesktop();
}
BENCHMARK(openDropDownPopup)->Arg(300)->Unit(benchmark::kMillisecond);

void paintFlatRotaries(benchmark::State& state)
{
    gui();

    const auto count = static_cast<int>(state.range(0));
    constexpr int columns = 16;
    constexpr int width = 60;
    constexpr int height = 66;

    juce::Component page;
    // The row count is rounded up, so a last row that is only partly filled still fits: 128
    // rotaries give 8 rows and a page of 960 by 528.
    page.setSize(columns * width, ((count + columns - 1) / columns) * height);
    std::vector<std::unique_ptr<FlatRotary>> rotaries;

    for (int i = 0; i < count; ++i)
    {
        auto rotary = std::make_unique<FlatRotary>(lexical::decimal());
        // Fills the page row by row: rotary 17 lands in column 1 of row 1, at (60, 66).
        rotary->setBounds((i % columns) * width, (i / columns) * height, width, height);
        // Values run from 0.0 to 1.0 in tenths and start again at every eleventh rotary, so the
        // page shows a mix of positions.
        rotary->setValue((i % 11) / 10.0, false);
        page.addAndMakeVisible(*rotary);
        // The page only refers to its children; this vector owns them. Being declared after the
        // page, it is destroyed first, and each rotary then takes itself off a page that still
        // exists.
        rotaries.push_back(std::move(rotary));
    }

    juce::Image image(juce::Image::ARGB, page.getWidth(), page.getHeight(), true);

    for (auto _ : state)
    {
        juce::Graphics g(image);
        page.paintEntireComponent(g, true);
        benchmark::DoNotOptimize(image.getPixelAt(10, 10));
    }
}
BENCHMARK(paintFlatRotaries)->Arg(128)->Unit(benchmark::kMillisecond);
} // namespace
