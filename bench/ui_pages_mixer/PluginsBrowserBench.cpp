// The plug-in browser of a real mixer page over 10,000 known plug-ins: a
// regrouping (format and type in turn), a filter toggle ("FX" off and on)
// and a search keystroke, both the first letter typed into an empty field
// and a letter that narrows a search. Goal: a regrouping under 50 ms, a
// keystroke within one 16 ms frame.

#include "EditorRig.h"

#include "ui/pages/mixer/MixerFrame.h"
#include "ui/pages/mixer/MixerFrameConfiguration.h"
#include "ui/pages/mixer/MixerFrameContents.h"
#include "ui/pages/mixer/PluginFilters.h"
#include "ui/pages/mixer/PluginsBrowser.h"
#include "ui/pages/mixer/PluginsBrowserFilterButtons.h"
#include "ui/pages/mixer/PluginsBrowserFilterPanel.h"
#include "ui/window/PagesContainer.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int numPlugins = 10000;
// Twenty words and seven makers, the last one blank, match the i % 20 and i % 7 below: an entry
// added to or taken from either list needs its modulus changed with it.
const char* const words[] = {"Reverb",    "Delay", "Chorus", "Compressor", "Karplus", "Phaser",   "Flanger",
                             "Resonator", "Organ", "Piano",  "Strings",    "Limiter", "Gate",     "Filter",
                             "Vocoder",   "Bass",  "Drums",  "Granular",   "Tape",    "Saturator"};
const char* const makers[] = {"Acme", "Bolt Audio", "DISTRHO", "Northern", "Quill", "Tidewater", ""};

// The home is declared before the rig that is given its address, so it is built first and
// destroyed last. The browser pointer is borrowed from the page and is good only while the rig
// lives.
struct BrowserBench
{
    BrowserBench()
    {
        auto* frame = dynamic_cast<MixerFrame*>(rig.editor().getPages().getOrCreatePage(5));
        frame->getConfiguration().setBrowserVisible(true);
        frame->setBounds(0, 0, 1600, 1000);
        browser = dynamic_cast<PluginsBrowser*>(&frame->getContents().getBrowser());
        auto& known = rig.editor().getKnownPluginList();
        for (int i = 0; i < numPlugins; ++i)
        {
            // Remainders spread the kinds evenly and repeatably: i = 21 gives "Delay 21" by Acme,
            // a LADSPA effect. Path and id differ for each i, so no entry replaces an earlier one
            // as its duplicate.
            juce::PluginDescription d;
            d.name = juce::String(words[i % 20]) + " " + juce::String(i);
            d.manufacturerName = makers[i % 7];
            d.pluginFormatName = i % 3 == 0 ? "LADSPA" : "VST";
            d.isInstrument = i % 4 == 0;
            d.fileOrIdentifier = "/usr/lib/vst/plugin-" + juce::String(i) + ".so";
            d.uniqueId = i;
            known.addType(d);
        }
        // The list announces its changes asynchronously; delivering the message here keeps the
        // browser's answer to 10,000 additions out of the first timed iteration.
        known.dispatchPendingMessages();
        rig.pump(20);
    }

    void search(const juce::String& text)
    {
        // The text is set without a notification, so the filtering runs once, in the direct call
        // that follows, and inside the timed loop.
        browser->getFilterPanel().getSearch().getEditor().setText(text, false);
        browser->getFilterPanel().applySearch();
    }

    editorrig::TempHome home;
    editorrig::EditorRig rig{juce::AudioProcessor::wrapperType_VST, &home};
    PluginsBrowser* browser = nullptr;
};

void regrouping(benchmark::State& state)
{
    BrowserBench bench;
    auto& filters = bench.browser->getFilters();
    for (auto _ : state)
    {
        // Flipping the grouping means that no iteration asks for the one already in force.
        filters.groupBy =
            filters.groupBy == PluginFilters::byFormat ? PluginFilters::byType : PluginFilters::byFormat;
        filters.broadcast();
    }
    state.counters["items"] = numPlugins;
}

void filterToggle(benchmark::State& state)
{
    BrowserBench bench;
    // Each iteration flips the button, so the reported time is the mean of switching the filter
    // off and on.
    auto& fx = bench.browser->getFilterPanel().getFxToggle();
    for (auto _ : state)
        fx.setToggleState(!fx.getToggleState(), true);
}

void firstSearchKeystroke(benchmark::State& state)
{
    BrowserBench bench;
    bool typed = false;
    for (auto _ : state)
    {
        // Odd iterations type "r" into the empty field and even ones clear it again, so the mean
        // covers both directions.
        typed = !typed;
        bench.search(typed ? "r" : "");
    }
}

void narrowingSearchKeystroke(benchmark::State& state)
{
    BrowserBench bench;
    // Three of the words contain "re" (Reverb, Compressor, Resonator), which is 1,500 names; only
    // Reverb contains "rev", which is 500. Iterations alternate between narrowing to the second
    // and widening back to the first.
    bench.search("re");
    bool typed = false;
    for (auto _ : state)
    {
        typed = !typed;
        bench.search(typed ? "rev" : "re");
    }
}
} // namespace

BENCHMARK(regrouping)->Unit(benchmark::kMillisecond);
BENCHMARK(filterToggle)->Unit(benchmark::kMillisecond);
BENCHMARK(firstSearchKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(narrowingSearchKeystroke)->Unit(benchmark::kMillisecond);
