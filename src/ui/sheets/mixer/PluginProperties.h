#pragma once

#include "foundation/text/LexicalConverter.h"
#include "widgets/buttons/PushButton.h"
#include "widgets/perframe/PerFrame.h"
#include "widgets/properties/HorizontalSliderProperty.h"
#include "widgets/properties/Properties.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

class ActionHandler;
class FilterGraph;
class PluginSheetEditor;

namespace mivo
{
class SvgPushButton;
}

namespace mixer
{
class Mixer;
class PluginConfig;
class Track;

/**
    A hosted plug-in's sheet: what it is and whether it loaded, its name,
    bypass and editor window, channel counts and MIDI sources, latency,
    programs and program files, and one mappable slider per parameter. Mixer
    edits are undoable track actions; programs and live parameter values go
    to the plug-in directly, a parameter drag being recorded once on release.
    Without an instance (the plug-in is missing) only the name, class, status
    and bypass rows exist. Message thread.
*/
class PluginProperties : public Properties, private mivo::PushButton::Listener
{
public:
    /** The text of one parameter of the instance, whatever value it is asked for. Shared with its slider. */
    class Lexical : public LexicalConverter<double>, public juce::ReferenceCountedObject
    {
    public:
        Lexical(juce::AudioProcessor& instance, int index) : instance(instance), index(index) {}
        juce::String toText(double) const override;

    private:
        juce::AudioProcessor& instance;
        const int index;
    };

    PluginProperties(juce::AudioPluginInstance* instance, Mixer& mixer, Track& track, PluginConfig& config,
                     PropertiesDisplay& display, PluginSheetEditor& editor);
    ~PluginProperties() override;

    void showProperties() override;
    PropertiesSettings& getUiState() override;

private:
    void pushButtonClicked(mivo::PushButton* button) override;
    void addGeneralGroup();
    void addInputOutputGroup();
    void addLatencyGroup();
    void addPresetsGroup();
    void addParametersGroup();

    juce::AudioPluginInstance* const instance;
    Mixer& mixer;
    Track& track;
    PluginConfig& config;
    PluginSheetEditor& sheetEditor;
    PropertiesDisplay::Group* parameters = nullptr;
    mivo::SvgPushButton* loadProgram = nullptr;
    mivo::SvgPushButton* saveProgram = nullptr;
    mivo::SvgPushButton* loadBank = nullptr;
    mivo::SvgPushButton* saveBank = nullptr;
    std::vector<juce::ReferenceCountedObjectPtr<Lexical>> converters;
};

/**
    One parameter's slider: the plug-in's value polled every frame except
    while the user drags, the drag applied live and recorded as one melding
    step from the value at its start.
*/
class PluginParameterController : public HorizontalSliderProperty::Controller, private PerFrame::Listener
{
public:
    PluginParameterController(juce::AudioProcessor& instance, FilterGraph& graph, int nodeId, int index,
                              PerFrame& perFrame, ActionHandler& handler);
    ~PluginParameterController() override;

    void beginChange(double value) override;
    void setValue(double value) override;
    void endChange(double value) override;
    double getValue() override { return shown; }
    double getDefaultValue() override;
    double getInterval() override { return 0.0; }
    bool isValueEditable() override { return false; }

    void onFrame() override;

private:
    juce::AudioProcessor& instance;
    FilterGraph& graph;
    const int nodeId;
    const int index;
    PerFrame& perFrame;
    ActionHandler& handler;
    double shown = 0.0;
    double atDragStart = 0.0;
    bool dragging = false;
};

std::unique_ptr<PluginProperties> makePluginProperties(juce::AudioPluginInstance* instance, Mixer& mixer,
                                                       Track& track, PluginConfig& config,
                                                       PropertiesDisplay& display, PluginSheetEditor& editor);
} // namespace mixer
