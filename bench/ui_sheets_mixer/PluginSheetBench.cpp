// A hosted plug-in of 1,000 parameters: its sheet built and laid out, and one
// frame tick polling every parameter slider and both latency rows while no value
// changes. Goals: the sheet under 10 ms, the poll under 1 ms per frame.

#include "ui/sheets/mixer/PluginProperties.h"

#include "foundation/queues/InnerEventQueue.h"
#include "foundation/settings/Shortcuts.h"
#include "foundation/undo/UndoHistory.h"
#include "hosting/mixer/DpiUnawarePlugins.h"
#include "hosting/mixer/PluginConfig.h"
#include "hosting/mixer/TrackActions.h"
#include "mappings/ControllerMapper.h"
#include "mappings/ControllerMappings.h"
#include "mappings/LocalMappings.h"
#include "mappings/base/SourceProviders.h"
#include "ui/sheets/mixer/PluginSheetEditor.h"
#include "ui/sheets/mixer/PluginSheetRig.h"
#include "widgets/properties/PropertiesDisplay.h"

// The mixer harness reads no fixture here.
#define TAV_TEST_DATA_DIR ""
#include "hosting/mixer/MixerTestSupport.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace pluginsheetrig;

// The harness comes first because the editor is built on its graph. The raw pointers are borrowed:
// the format manager owns the format, and the others point into the mixer.
struct World
{
    World()
    {
        format = new TestFormat();
        // Set before the plug-in is inserted, so that the instance is made with 1,000 parameters.
        format->numParameters = 1000;
        h.formats.addFormat(format);
        h.known.addType(TestInstance::describe());
        track = h.mixer.createTrack("Keys", juce::Colours::red,
                                    *mixer::Track::parseId("0123456789abcdef0123456789abcdef"),
                                    {100, 101, 102, 103, 104, 105, 106, 107}, -1);
        // The action is performed directly, without an undo history. The same node id, 500, then
        // finds the plug-in's configuration, which must exist at once, as its instance is read on
        // the next line.
        mixer::makeInsertPDNodeAction(h.mixer, track->getId(), 500, TestInstance::describe(), -1)->perform();
        config = h.mixer.findPluginConfig(500);
        instance = config->getInstance();
        display.setBounds(0, 0, 300, 800);
    }

    // Empties the display while the editor, the mixer and the plug-in instance still exist,
    // discarding input not yet committed.
    ~World() { display.clear(PropertiesDisplay::PendingInput::drop); }

    // Replaces what the display shows with a newly built sheet. The layout is forced here, so a
    // caller's timing includes it, and the caller must keep the returned sheet for as long as it
    // is to be polled.
    std::unique_ptr<mixer::PluginProperties> show()
    {
        display.clear(PropertiesDisplay::PendingInput::drop);
        auto sheet = mixer::makePluginProperties(instance, h.mixer, *track, *config, display, editor);
        sheet->showProperties();
        display.updateLayout();
        return sheet;
    }

    mixertest::MixerHarness h;
    TestFormat* format = nullptr;
    mixer::Track* track = nullptr;
    mixer::PluginConfig* config = nullptr;
    juce::AudioPluginInstance* instance = nullptr;
    Editor editor{h.graph};
    PropertiesDisplay display;
};

void PluginSheetOf1000Parameters(benchmark::State& state)
{
    World world;
    for (auto _ : state)
    {
        auto sheet = world.show();
        benchmark::DoNotOptimize(sheet.get());
        // Teardown is untimed. Clearing the display here also leaves the clear at the start of the
        // next show() nothing to remove, so the time is that of building and laying out.
        state.PauseTiming();
        world.display.clear(PropertiesDisplay::PendingInput::drop);
        sheet.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(PluginSheetOf1000Parameters)->Unit(benchmark::kMillisecond);

void PollOf1000ParametersPerFrame(benchmark::State& state)
{
    World world;
    // Built once outside the loop and held to its end. No parameter is touched between ticks, so
    // each tick measures polling that finds nothing new.
    auto sheet = world.show();
    for (auto _ : state)
        world.editor.perFrame.callListeners();
}
BENCHMARK(PollOf1000ParametersPerFrame)->Unit(benchmark::kMicrosecond);
} // namespace
