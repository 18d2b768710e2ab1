#pragma once

// A hosted plug-in for the plug-in sheet's tests and benchmark: a test
// processor of format "VST" with programs, a latency it may change and as many
// parameters as asked, and the editor as the sheet sees it.

#include "foundation/queues/InnerEventQueue.h"
#include "foundation/settings/Shortcuts.h"
#include "foundation/undo/ActionHandler.h"
#include "foundation/undo/UndoHistory.h"
#include "hosting/graph/AnyThreadPluginFormat.h"
#include "hosting/graph/FilterGraph.h"
#include "hosting/mixer/DpiUnawarePlugins.h"
#include "mappings/ControllerMapper.h"
#include "mappings/ControllerMappings.h"
#include "mappings/LocalMappings.h"
#include "mappings/base/SinkProviders.h"
#include "mappings/base/SourceProviders.h"
#include "ui/sheets/mixer/PluginSheetEditor.h"
#include "widgets/perframe/PerFrame.h"

#include "support/HistoryHandler.h"
#include "support/LocalMappingsRig.h"
#include "support/StubProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace pluginsheetrig
{
/** A plug-in with named and unnamed programs, a latency it may change, and as many parameters as asked. */
class TestInstance : public testsupport::StubOf<juce::AudioPluginInstance>
{
public:
    explicit TestInstance(int numParameters, int numPrograms)
        : StubOf(BusesProperties().withOutput("Out", juce::AudioChannelSet::stereo())), programs(numPrograms)
    {
        for (int i = 0; i < numParameters; ++i)
            static_cast<juce::AudioProcessor&>(*this).addParameter(new juce::AudioParameterFloat(
                juce::ParameterID("p" + juce::String(i), 1), "Param " + juce::String(i), 0.0f, 1.0f, 0.25f));
    }

    static juce::PluginDescription describe()
    {
        juce::PluginDescription d;
        d.name = "Tester";
        d.pluginFormatName = "VST";
        d.fileOrIdentifier = "/tmp/tester.so";
        d.uniqueId = 4242;
        d.version = "1.2";
        d.manufacturerName = "Acme";
        d.isInstrument = true;
        d.numOutputChannels = 2;
        return d;
    }

    void fillInPluginDescription(juce::PluginDescription& d) const override { d = describe(); }
    const juce::String getName() const override { return "Tester"; }
    int getNumPrograms() override { return programs; }
    int getCurrentProgram() override { return current; }
    void setCurrentProgram(int index) override { current = index; }
    const juce::String getProgramName(int index) override
    {
        return index == 0 ? juce::String() : "Program " + juce::String(index);
    }

    const int programs;
    int current = 0;
};

/** Hands out test instances for descriptions of format "VST". It has no files and makes its instances
    in place, as the program's own formats do; the graph still takes them for hosted plug-ins by the name. */
class TestFormat : public AnyThreadPluginFormat
{
public:
    int numParameters = 3;
    int numPrograms = 3;

    juce::String getName() const override { return "VST"; }

protected:
    void createPluginInstance(const juce::PluginDescription&, double, int,
                              PluginCreationCallback callback) override
    {
        callback(std::make_unique<TestInstance>(numParameters, numPrograms), {});
    }
};

/** The editor as the sheet sees it, over a real undo history whose clock the test moves. */
struct Editor : PluginSheetEditor, testsupport::HistoryHandler
{
    Editor(FilterGraph& graph) : graph(graph) {}

    ActionHandler& getActionHandler() override { return *this; }
    juce::Component& getMainComponent() override { return main; }
    keyboard::Shortcuts& getShortcuts() override { return shortcuts; }
    void cancelAllModalComponents() override {}
    void showMainContent() override {}
    void showFullWindowView(std::shared_ptr<juce::Component>) override {}
    FilterGraph& getFilterGraph() override { return graph; }
    PerFrame& getPerFrame() override { return perFrame; }
    controller::LocalMappings& getLocalMappings() override { return *mappings.local; }
    mixer::DpiUnawarePlugins& getDpiUnawarePlugins() override { return unaware; }

    FilterGraph& graph;
    juce::Component main;
    keyboard::Shortcuts shortcuts;
    PerFrame perFrame;
    mixer::DpiUnawarePlugins unaware;
    testsupport::LocalMappingsRig mappings{*this, shortcuts};
};
} // namespace pluginsheetrig
