// One frame tick of a header of ten widgets when nothing they show has
// changed: every widget polls its source and none repaints. Goal: under 20 us.

#include "core/document/UndoHandler.h"
#include "core/runtime/AudioState.h"
#include "core/runtime/ProcessCoreCallback.h"
#include "ui/header/CPUMeterWidget.h"
#include "ui/header/HeaderWidgets.h"
#include "ui/header/MidiIndicator.h"
#include "ui/header/PlayerControl.h"
#include "ui/header/TempoWidget.h"
#include "ui/header/WidgetFactories.h"
#include "ui/header/WidgetManager.h"
#include "widgets/perframe/PerFrame.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace
{
class StillUndo : public UndoHandler
{
public:
    bool canUndo() const override { return true; }
    bool canRedo() const override { return false; }
    void undo() override {}
    void redo() override {}
};

class StillCore : public ProcessCoreCallback
{
public:
    int getNumActiveVoices() const override { return 8; }
    juce::String getEngineVersion() const override { return "0.0.0"; }
};

// The tempo always holds a value, so the widget is measured showing a number and not an empty
// state.
class StillPlayer : public PlayerControl
{
public:
    std::optional<double> getTempo() const override { return 120.0; }
    bool setTempo(double) override { return true; }
    bool setPosition(double) override { return true; }
};

class Header : public juce::Component
{
};

void headerFrameTick(benchmark::State& state)
{
    // Declared first, so JUCE is running before the first component is made and until the last one
    // is gone.
    const juce::ScopedJuceInitialiser_GUI gui;
    PerFrame frames;
    AudioState audio;
    audio.cpuLoad = 23.4f;
    StillUndo undo;
    StillCore core;
    StillPlayer player;
    WidgetFactories factories;
    // The factories must be registered and handed to the manager before the first createWidget
    // call below, which names widgets only by type number. The manager receives a pointer, so the
    // factories are declared before it and outlive it.
    addHeaderWidgetFactories(factories, frames, audio, undo);
    WidgetManager manager;
    manager.setServices(nullptr, &factories, nullptr, nullptr, nullptr, nullptr, &core, &undo, nullptr, nullptr);

    Header header;
    header.setBounds(0, 0, 800, 40);
    // Owns the nine widgets made through the manager. Being declared after the header, it is
    // destroyed first, so the widgets go before their parent.
    std::vector<std::unique_ptr<Widget>> widgets;
    // Types 3 and 14 appear twice, so a type does not identify a widget; each one gets its own id
    // from nextWidgetId.
    const int types[] = {3, 3, 14, 14, 26, 5, 9, 12, 13};
    int x = 0;
    for (const auto type : types)
    {
        auto widget = manager.createWidget(&header, type, manager.nextWidgetId(), {}, x, 0, true);
        widget->setSize(60, 30);
        // A step of 64 for a width of 60 leaves 4 pixels between widgets. After nine steps x is
        // 576, so the tempo widget ends at 656, inside the header's 800.
        x += 64;
        widgets.push_back(std::move(widget));
    }
    // The tenth widget is built by hand because it takes the player directly, then attached under
    // a fixed id. It has its own owner, which is why the counter at the end adds one to the
    // vector's size.
    auto tempo = std::make_unique<TempoWidget>(frames, player);
    manager.attachWidget(&header, tempo.get(), 1009, {}, x, 0, true);
    tempo->setSize(80, 30);

    // Settle: the first tick takes up the values and one paint shows them.
    frames.callListeners();
    juce::Image image(juce::Image::ARGB, header.getWidth(), header.getHeight(), true);
    {
        juce::Graphics g(image);
        header.paintEntireComponent(g, true);
    }

    // Only the polling is timed. Nothing is painted here, so a widget that asked for a repaint
    // would not show up as paint time.
    for (auto _ : state)
        frames.callListeners();

    state.counters["widgets"] = static_cast<double>(widgets.size() + 1);
}
BENCHMARK(headerFrameTick)->Unit(benchmark::kMicrosecond);
} // namespace
