// The mixer page of a real editor window with 64 tracks of 8 plug-ins each:
// the body laid out and the whole page painted, as after a resize; and a
// track added, or one deleted, each with its undo. Goal: the layout and
// repaint within one 16 ms frame, each edit under 50 ms.

#include "EditorRig.h"

#include "core/document/UndoHandler.h"
#include "foundation/undo/ActionHandler.h"
#include "hosting/mixer/Mixer.h"
#include "hosting/mixer/Selection.h"
#include "hosting/mixer/TrackActions.h"
#include "root/EditorState.h"
#include "ui/pages/mixer/MixerFrame.h"
#include "ui/pages/mixer/MixerFrameController.h"
#include "ui/window/PagesContainer.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int numTracks = 64;
constexpr int pluginsPerTrack = 8;

struct MixerPageBench
{
    MixerPageBench()
    {
        frame = dynamic_cast<MixerFrame*>(rig.editor().getPages().getOrCreatePage(5));
        auto& controller = frame->getController();
        auto& mixer = rig.editor().getMixer();
        auto& handler = rig.editor().getActionHandler();
        for (int t = 0; t < numTracks; ++t)
        {
            controller.addNewTrack();
            auto& track = *mixer.getTrack(t);
            for (int p = 0; p < pluginsPerTrack; ++p)
            {
                // Missing plug-ins: the page's work per slot is the same, without loading 512 libraries.
                juce::PluginDescription d;
                d.name = "Plug-in " + juce::String(p + 1);
                d.pluginFormatName = "VST";
                d.fileOrIdentifier = "/nowhere/" + d.name + ".so";
                const int nodeId = 2000 + t * pluginsPerTrack + p;
                handler.performAction(mixer::makeInsertPDNodeAction(mixer, track.getId(), nodeId, d, -1),
                                      false);
            }
        }
        frame->setBounds(0, 0, 1600, 1000);
        rig.pump(50);
    }

    void paint()
    {
        auto image = frame->createComponentSnapshot(frame->getLocalBounds());
        benchmark::DoNotOptimize(image.getPixelAt(800, 500));
    }

    editorrig::TempHome home;
    editorrig::EditorRig rig{juce::AudioProcessor::wrapperType_VST, &home};
    MixerFrame* frame = nullptr;
};

void layoutAndFullRepaint(benchmark::State& state)
{
    MixerPageBench bench;
    int height = 1000;
    for (auto _ : state)
    {
        height = height == 1000 ? 999 : 1000; // a new height lays every row out again
        bench.frame->setBounds(0, 0, 1600, height);
        bench.paint();
    }
}

void trackAddedAndUndone(benchmark::State& state)
{
    MixerPageBench bench;
    auto& undo = bench.rig.getCore().getUndoHandler();
    for (auto _ : state)
    {
        bench.frame->getController().addNewTrack();
        undo.undo();
    }
    state.counters["edits"] = benchmark::Counter(2.0 * state.iterations(), benchmark::Counter::kIsRate);
}

void trackDeletedAndUndone(benchmark::State& state)
{
    MixerPageBench bench;
    auto& undo = bench.rig.getCore().getUndoHandler();
    auto& controller = bench.frame->getController();
    for (auto _ : state)
    {
        controller.selectTrack(numTracks / 2, false);
        controller.deleteSelectedTracks();
        undo.undo();
    }
    state.counters["edits"] = benchmark::Counter(2.0 * state.iterations(), benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK(layoutAndFullRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(trackAddedAndUndone)->Unit(benchmark::kMillisecond);
BENCHMARK(trackDeletedAndUndone)->Unit(benchmark::kMillisecond);
