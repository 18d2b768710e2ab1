// The plug-in row over a lane of 64 plug-ins: one drag event of a slot drag,
// which finds the insertion index under the pointer and moves the marker
// there, and the insertion index alone. Goal: a drag event under 1 ms.

#include "EditorRig.h"
#include "ui/window/PointerInput.h"

#include "foundation/undo/ActionHandler.h"
#include "hosting/mixer/Mixer.h"
#include "hosting/mixer/TrackActions.h"
#include "ui/pages/mixer/BodyComp.h"
#include "ui/pages/mixer/LaneComponent.h"
#include "ui/pages/mixer/MixerFrame.h"
#include "ui/pages/mixer/MixerFrameContents.h"
#include "ui/pages/mixer/MixerFrameController.h"
#include "ui/pages/mixer/PluginsComp.h"
#include "ui/window/PagesContainer.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int numPlugins = 64;

juce::MouseEvent dragEvent(juce::Component& c, juce::Point<int> at, juce::Point<int> pressedAt)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(),
                            juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, &c, &c, now, pressedAt.toFloat(), now, 1,
                            true);
}

struct PluginRowBench
{
    PluginRowBench()
    {
        frame = dynamic_cast<MixerFrame*>(rig.editor().getPages().getOrCreatePage(5));
        frame->getController().addNewTrack();
        auto& mixer = rig.editor().getMixer();
        auto& track = *mixer.getTrack(0);
        for (int p = 0; p < numPlugins; ++p)
        {
            // Missing plug-ins: the row's work per slot is the same, without loading 64 libraries.
            juce::PluginDescription d;
            d.name = "Plug-in " + juce::String(p + 1);
            d.pluginFormatName = "VST";
            d.fileOrIdentifier = "/nowhere/" + d.name + ".so";
            rig.editor().getActionHandler().performAction(
                mixer::makeInsertPDNodeAction(mixer, track.getId(), 2000 + p, d, -1), false);
        }
        frame->setBounds(0, 0, 1600, 3200);
        rig.pump(50);
        row = &frame->getContents().getBody().getPlugins();
        lane = row->findLane(&track);
        x = lane->getX() + 10;
    }

    editorrig::TempHome home;
    editorrig::EditorRig rig{juce::AudioProcessor::wrapperType_VST, &home};
    MixerFrame* frame = nullptr;
    PluginsComp* row = nullptr;
    LaneComponent* lane = nullptr;
    int x = 0;
};

void dragEventWithItsInsertionIndex(benchmark::State& state)
{
    PluginRowBench bench;
    auto& row = *bench.row;
    const juce::Point<int> pressedAt(bench.x, 10);
    row.mouseDown(pointerinput::mouseAt(row, pressedAt, pressedAt));
    row.mouseDrag(dragEvent(row, pressedAt + juce::Point<int>(0, 10), pressedAt));
    int y = 0;
    for (auto _ : state)
    {
        // Down the whole lane and back, a new gap every few events.
        y = (y + 7) % (numPlugins * 38 + 40);
        row.mouseDrag(dragEvent(row, {bench.x, y}, pressedAt));
    }
    row.mouseUp(pointerinput::mouseAt(row, pressedAt, pressedAt, {}));
}

void insertionIndexAlone(benchmark::State& state)
{
    PluginRowBench bench;
    int y = 0;
    for (auto _ : state)
    {
        y = (y + 7) % (numPlugins * 38 + 40);
        benchmark::DoNotOptimize(bench.row->findInsertionIndex(*bench.lane, y));
    }
}
} // namespace

BENCHMARK(dragEventWithItsInsertionIndex)->Unit(benchmark::kMicrosecond);
BENCHMARK(insertionIndexAlone)->Unit(benchmark::kMicrosecond);
