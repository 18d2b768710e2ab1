// A mono sequencer's sheet following its patterns: each broadcast of the
// patterns (here a new pattern chosen) rebuilds the sheet's pattern rows in
// their places and lays the sheet out. Goal: under 5 ms per rebuild, with the
// keyboard focus still in the pattern's "Name" row afterwards (needs an X
// display: xvfb-run -a).

#include "SequencerSheetRig.h"

#include "sequencers/MonoStepSequencerOperator.h"

#include <benchmark/benchmark.h>

namespace
{
struct World : seqsheetrig::SeqSheetFixture
{
    World()
    {
        auto& seq = addSequencer(MonoStepSequencerOperator::typeId);
        patterns = seq.getPatterns();
        for (int index = 1; index < 8; ++index)
            patterns->addPattern(index);
        show(seq);
        display.setLabelWidth(130);
        display.setBounds(0, 0, 360, 900);
        display.updateLayout();
    }

    void TestBody() override {}

    using SheetFixture::display;
    using SheetFixture::row;

    /** The component that holds the keyboard focus, "" when none does. */
    static juce::String focusedId()
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        return focused != nullptr ? focused->getComponentID() : juce::String();
    }

    Patterns* patterns = nullptr;
};

void RebuildOnPatternsBroadcast(benchmark::State& state)
{
    World world;
    const bool onScreen = testsupport::haveDisplay();
    if (onScreen)
    {
        testsupport::ignoreXErrors();
        world.display.addToDesktop(0);
        world.display.setVisible(true);
        world.display.findGroup("Pattern")->setOpen(true, false);
        world.display.updateLayout();
        auto& name = dynamic_cast<TextProperty&>(world.row("Pattern", "Name")).getTextEditor();
        name.grabKeyboardFocus();
    }
    const auto focusedBefore = World::focusedId();

    int index = 0;
    for (auto _ : state)
    {
        index = (index + 1) % 8;
        world.patterns->setSelectedIndex(index);
        world.patterns->broadcast();
    }

    state.counters["rebuilds"] = benchmark::Counter(static_cast<double>(state.iterations()));
    if (onScreen && (focusedBefore.isEmpty() || World::focusedId() != focusedBefore))
        state.SkipWithError("the focused row was not kept");
    if (onScreen)
        world.display.removeFromDesktop();
}
} // namespace

BENCHMARK(RebuildOnPatternsBroadcast)->Iterations(100)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
