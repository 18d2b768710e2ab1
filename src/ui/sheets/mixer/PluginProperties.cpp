/*
 * Builds the property sheet for one plug-in of a track, from its name and switches to its
 * channels, latency, programs and parameters. showProperties() adds the groups, and rows whose
 * value can change get a controller that reads the source and broadcasts to its row. Name and
 * switches are changed by actions through the ActionHandler; a parameter is written straight to
 * the instance and recorded when the drag ends; programs and preset files go to the instance
 * without the handler. Configuration rows follow the config's broadcasts, the program row follows
 * the processor's change reports, and latency and parameter rows poll once per frame.
 */
#include "ui/sheets/mixer/PluginProperties.h"

#include "foundation/undo/ActionHandler.h"
#include "hosting/graph/FilterGraph.h"
#include "hosting/graph/PluginProgramFile.h"
#include "hosting/graph/SetParameterAction.h"
#include "hosting/mixer/DpiUnawarePlugins.h"
#include "hosting/mixer/Mixer.h"
#include "hosting/mixer/PluginConfig.h"
#include "hosting/mixer/Track.h"
#include "hosting/mixer/TrackActions.h"
#include "hosting/mixer/TrackSinks.h"
#include "mappings/base/SinkProvider.h"
#include "ui/mappings/MappableFactories.h"
#include "ui/sheets/mixer/PluginSheetEditor.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/controls/RoundedDropDown.h"
#include "widgets/controls/StyledTextEditor.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/properties/BoolProperty.h"
#include "widgets/properties/ButtonProperty.h"
#include "widgets/properties/DropDownProperty.h"
#include "widgets/properties/NullProperty.h"
#include "widgets/properties/TextProperty.h"

#include <cmath>

namespace mixer
{
namespace
{
std::unique_ptr<juce::TextEditor> newTextEditor()
{
    return std::unique_ptr<juce::TextEditor>(makeStyledTextEditor());
}

// The text is handed over once, when the row is built, so this suits values that need no refresh
// while the sheet is open.
std::unique_ptr<TextProperty> fixedRow(const juce::String& label, const juce::String& text)
{
    return std::make_unique<TextProperty>(label, 1, std::make_unique<TextProperty::FixedStringController>(text),
                                          newTextEditor(), TextProperty::Access::readOnly);
}

/** Listens to the plug-in's configuration and refreshes its row at every broadcast. */
template <typename Interface>
class ConfigController : public Interface, private Broadcaster::Listener
{
public:
    // All four are kept as references, and the destructor calls config again to leave its
    // listeners, so the configuration must outlive the row.
    ConfigController(Mixer& mixer, Track& track, PluginConfig& config, ActionHandler& handler)
        : mixer(mixer), track(track), config(config), handler(handler)
    {
        config.addListener(this);
    }
    ~ConfigController() override { config.removeListener(this); }

protected:
    Mixer& mixer;
    Track& track;
    PluginConfig& config;
    ActionHandler& handler;

private:
    // The this-> is required: broadcast() comes from a base that depends on the template
    // parameter, where a plain name would not be looked up.
    void broadcasterChanged(Broadcaster&) override { this->broadcast(); }
};

class PluginNameController : public ConfigController<TextProperty::Controller>
{
public:
    using ConfigController::ConfigController;
    juce::String getValue() const override { return config.getName(); }
    void setValue(const juce::String& text) override
    {
        // Nothing is stored or refreshed here; the new name is seen once the configuration changes
        // and broadcasts.
        handler.performAction(makeRenamePluginAction(mixer, config.getNodeId(), text), false);
    }
};

/** One of the plug-in's three switches, each set through its track command. */
class PluginSwitchController : public ConfigController<BoolProperty::Controller>
{
public:
    using Read = bool (PluginConfig::*)() const noexcept;
    using MakeCommand = std::unique_ptr<TrackCommand> (*)(const Track&, int, bool);

    // read and makeCommand must belong to the same switch. The three pairs have identical
    // signatures, so the compiler would accept a mix-up that shows one switch and sets another.
    PluginSwitchController(Mixer& mixer, Track& track, PluginConfig& config, ActionHandler& handler, Read read,
                           MakeCommand makeCommand)
        : ConfigController(mixer, track, config, handler), read(read), makeCommand(makeCommand)
    {
    }

    bool getValue() override { return (config.*read)(); }
    void setValue(bool value) override
    {
        // The command gets the node id and the wanted value, not a toggle, so performing it again
        // leads to the same state.
        handler.performAction(makeTrackAction(mixer, track.getId(), makeCommand(track, config.getNodeId(), value)),
                              false);
    }

private:
    const Read read;
    const MakeCommand makeCommand;
};

class ShowPluginEditor : public ButtonProperty::Controller
{
public:
    ShowPluginEditor(int nodeId, FilterGraph& graph, juce::Component& main, juce::String pluginId,
                     DpiUnawarePlugins& unaware)
        : nodeId(nodeId), graph(graph), main(main), pluginId(std::move(pluginId)), unaware(unaware)
    {
    }

    // The list is asked at each click, so a plug-in added to it or removed from it is treated
    // accordingly the next time the button is pressed.
    void buttonClicked() override { graph.showEditor(nodeId, &main, !unaware.contains(pluginId)); }

private:
    const int nodeId;
    FilterGraph& graph;
    juce::Component& main;
    const juce::String pluginId;
    DpiUnawarePlugins& unaware;
};

/** A latency in samples, read every frame and shown when it changes. */
class LatencyController : public TextProperty::Controller, private PerFrame::Listener
{
public:
    LatencyController(PerFrame& perFrame, std::function<int()> read) : perFrame(perFrame), read(std::move(read))
    {
        // Must go through this->: the plain name is the constructor's parameter, already moved
        // from, and calling an empty std::function throws. Reading before the first frame also
        // gives getValue() a real number from the start.
        last = this->read();
        perFrame.addListener(this);
    }
    ~LatencyController() override { perFrame.removeListener(this); }

    juce::String getValue() const override { return juce::String(last); }

private:
    void onFrame() override
    {
        // The row is touched only on a difference: readings of 512, 512, 1024 after a start at 512
        // broadcast once, at 1024.
        const int now = read();
        if (now == last)
            return;
        last = now;
        broadcast();
    }

    PerFrame& perFrame;
    const std::function<int()> read;
    int last = 0;
};

/** The instance's programs; switching is direct and not recorded. Change reports may come from any thread. */
class ProgramController : public DropDownProperty::Controller,
                          private juce::AudioProcessorListener,
                          private juce::AsyncUpdater
{
public:
    explicit ProgramController(juce::AudioProcessor& instance) : instance(instance) { instance.addListener(this); }
    ~ProgramController() override
    {
        // The order matters. Leaving the listeners first stops new reports; cancelling first would
        // let a report from another thread queue an update in between, for an object about to go.
        instance.removeListener(this);
        cancelPendingUpdate();
    }

    std::vector<DropDown::Item> getItems() override
    {
        std::vector<DropDown::Item> items;
        for (int i = 0; i < instance.getNumPrograms(); ++i)
        {
            auto name = instance.getProgramName(i);
            items.push_back(DropDown::Item::item(i, name.isEmpty() ? juce::String("Unnamed") : name));
        }
        return items;
    }
    int getSelectedItem() const override { return instance.getCurrentProgram(); }
    void setSelectedItem(int id) override { instance.setCurrentProgram(id); }

private:
    // Only the trigger happens on the reporting thread. The broadcast follows on the message
    // thread, and several reports before it merge into one.
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override { triggerAsyncUpdate(); }
    // The interface demands this override, but a parameter's value alters neither the program list
    // nor the selection.
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
    void handleAsyncUpdate() override { broadcast(); }

    juce::AudioProcessor& instance;
};

/** The parameter object of an index, null past the end. */
juce::AudioProcessorParameter* parameterAt(juce::AudioProcessor& instance, int index)
{
    // A negative index gives null as well. The count is read at each call, so an index that was
    // valid when its row was built is checked again if the plug-in has since changed its
    // parameters.
    auto& parameters = instance.getParameters();
    return juce::isPositiveAndBelow(index, parameters.size()) ? parameters[index] : nullptr;
}

std::unique_ptr<mivo::SvgPushButton> makePresetButton(const char* path, const char* tooltip)
{
    auto button = component::makeSvgPushButton(path);
    button->setTooltip(tooltip);
    return button;
}
} // namespace

//==============================================================================
juce::String PluginProperties::Lexical::toText(double) const
{
    // The number passed in is ignored: the plug-in words the value its parameter holds at this
    // moment, so the text follows the parameter and not the slider's position.
    auto* parameter = parameterAt(instance, index);
    return parameter != nullptr ? parameter->getCurrentValueAsText() : juce::String();
}

PluginParameterController::PluginParameterController(juce::AudioProcessor& instance, FilterGraph& graph, int nodeId,
                                                     int index, PerFrame& perFrame, ActionHandler& handler)
    : instance(instance), graph(graph), nodeId(nodeId), index(index), perFrame(perFrame), handler(handler)
{
    // After this the controller is called once per frame; the direct onFrame() call fetches the
    // first value without waiting for one.
    perFrame.addListener(this);
    onFrame();
}

PluginParameterController::~PluginParameterController()
{
    perFrame.removeListener(this);
}

void PluginParameterController::beginChange(double value)
{
    // While this is set, onFrame() stays quiet, so polling does not move the slider under the
    // user's hand. The start value is kept for the undo step that endChange() records.
    dragging = true;
    atDragStart = value;
}

void PluginParameterController::setValue(double value)
{
    // Called for each intermediate value and not recorded. AudioProcessorParameter::setValue()
    // does not call the parameter's listeners, unlike setValueNotifyingHost().
    if (auto* parameter = parameterAt(instance, index))
        parameter->setValue((float)value);
}

void PluginParameterController::endChange(double value)
{
    // Cleared before the early return below; otherwise a click that moves nothing would leave the
    // row deaf to later changes of the parameter.
    dragging = false;
    // Compared as float, the precision the parameter works in: a drag from 0.5 to 0.5000000001 is
    // 0.5 on both sides and leaves no undo step.
    if ((float)value == (float)atDragStart)
        return;
    // The value is already in the plug-in, so the action is added to the history and not
    // performed. A drag from 0.25 over 0.4 to 0.75 becomes one step from 0.25 to 0.75.
    handler.addToHistory(std::make_shared<SetParameterAction>(makeAudioPluginInstanceAccessor(graph, nodeId), index,
                                                              (float)atDragStart, (float)value),
                         true);
}

double PluginParameterController::getDefaultValue()
{
    auto* parameter = parameterAt(instance, index);
    return parameter != nullptr ? parameter->getDefaultValue() : 0.0;
}

void PluginParameterController::onFrame()
{
    // shown is left alone during a drag, so the first frame after endChange() compares the
    // parameter with the last value polled before it and broadcasts if they differ.
    if (dragging)
        return;
    auto* parameter = parameterAt(instance, index);
    const double now = parameter != nullptr ? parameter->getValue() : 0.0;
    // NaN counts as a change on either side, so a parameter that reports NaN broadcasts at every
    // frame.
    if (now == shown && !std::isnan(now) && !std::isnan(shown))
        return;
    shown = now;
    broadcast();
}

//==============================================================================
PluginProperties::PluginProperties(juce::AudioPluginInstance* instance, Mixer& mixer, Track& track,
                                   PluginConfig& config, PropertiesDisplay& display, PluginSheetEditor& editor)
    : Properties(display, editor), instance(instance), mixer(mixer), track(track), config(config),
      sheetEditor(editor)
{
}

PluginProperties::~PluginProperties()
{
    // The buttons belong to their rows, which may outlive the sheet, so they must drop this
    // listener here. It also means the rows must still exist at this point. A pointer stays null
    // where addPresetsGroup() made no such button.
    for (auto* button : {loadProgram, saveProgram, loadBank, saveBank})
        if (button != nullptr)
            button->removeListener(this);
}

PropertiesSettings& PluginProperties::getUiState()
{
    // Kept in the plug-in's configuration and not in the sheet, so a sheet opened later for the
    // same configuration finds the state again.
    return config.getPropertiesSettings();
}

void PluginProperties::showProperties()
{
    addGeneralGroup();
    // A missing plug-in gets the general group only. The four groups below use instance without a
    // check of their own.
    if (instance == nullptr)
        return;
    addInputOutputGroup();
    addLatencyGroup();
    addPresetsGroup();
    addParametersGroup();
}

void PluginProperties::addGeneralGroup()
{
    auto& handler = sheetEditor.getActionHandler();
    auto* group = addGroup("General");
    group->addProperty(std::make_unique<TextProperty>(
        "Name", 1, std::make_unique<PluginNameController>(mixer, track, config, handler), newTextEditor(),
        TextProperty::Access::editable));
    group->addProperty(fixedRow("Class", config.getClassName()));
    group->addProperty(fixedRow("Status", instance != nullptr ? "Loaded" : "Plug-in missing"));

    // These facts come from the live plug-in, whereas name, class and bypass come from the
    // configuration and are therefore offered for a missing plug-in too.
    if (instance != nullptr)
    {
        const auto description = instance->getPluginDescription();
        group->addProperty(fixedRow("Version", description.version));
        group->addProperty(fixedRow("Type", description.isInstrument ? "Instrument" : "Effect"));
        group->addProperty(fixedRow("Manufacturer", description.manufacturerName));
        group->addProperty(fixedRow("Format", description.pluginFormatName));
    }

    group->addProperty(std::make_unique<BoolProperty>(
        "Bypass", 1,
        std::make_unique<PluginSwitchController>(mixer, track, config, handler, &PluginConfig::isBypassed,
                                                 &makeSetNodeBypassCommand)));

    if (instance != nullptr)
        group->addProperty(std::make_unique<ButtonProperty>(
            "Plug-in Editor", 1, 100, "Show Window",
            std::make_unique<ShowPluginEditor>(config.getNodeId(), sheetEditor.getFilterGraph(),
                                               sheetEditor.getMainComponent(), config.getPluginId(),
                                               sheetEditor.getDpiUnawarePlugins())));
}

void PluginProperties::addInputOutputGroup()
{
    auto& handler = sheetEditor.getActionHandler();
    auto* group = addGroup("Input/Output");
    group->addProperty(fixedRow("Audio Inputs", juce::String(instance->getTotalNumInputChannels())));
    group->addProperty(fixedRow("Audio Outputs", juce::String(instance->getTotalNumOutputChannels())));
    group->addProperty(fixedRow("MIDI Inputs", instance->acceptsMidi() ? "1" : "0"));
    group->addProperty(fixedRow("MIDI Outputs", instance->producesMidi() ? "1" : "0"));
    group->addProperty(std::make_unique<NullProperty>("MIDI Input Sources", 1));
    // Unlike the four counts above, this switch and the next are settings of the configuration and
    // can be changed by the user.
    group->addProperty(std::make_unique<BoolProperty>(
        "Track MIDI Port", 3,
        std::make_unique<PluginSwitchController>(mixer, track, config, handler, &PluginConfig::getAcceptsMidi,
                                                 &makeSetNodeAcceptsMidiFromTrackPortCommand)));
    group->addProperty(std::make_unique<BoolProperty>(
        "Preceeding Plug-in", 3,
        std::make_unique<PluginSwitchController>(mixer, track, config, handler, &PluginConfig::getAcceptsMidiFromPlugin,
                                                 &makeSetNodeAcceptsMidiFromPreceedingPluginCommand)));
}

void PluginProperties::addLatencyGroup()
{
    auto& perFrame = sheetEditor.getPerFrame();
    auto& graph = sheetEditor.getFilterGraph();
    // A local copy for the lambda below. Naming the member there would capture this, and the row
    // may outlive the sheet.
    auto* plugin = instance;
    const int nodeId = graph.getNodeIdForProcessor(instance);

    auto* group = addGroup("Latency");
    group->addProperty(std::make_unique<TextProperty>(
        "Plug-in Latency", 1, std::make_unique<LatencyController>(perFrame, [plugin] { return plugin->getLatencySamples(); }),
        newTextEditor(), TextProperty::Access::readOnly));
    // Capturing graph by reference binds to the FilterGraph itself, not to the local name, so it
    // holds after this method returns, as long as the graph lives.
    group->addProperty(std::make_unique<TextProperty>(
        "End-to-End Latency", 1,
        std::make_unique<LatencyController>(perFrame, [&graph, nodeId] { return graph.getEndToEndLatency(nodeId); }),
        newTextEditor(), TextProperty::Access::readOnly));
}

void PluginProperties::addPresetsGroup()
{
    auto* group = addGroup("Presets");
    const auto format = instance->getPluginDescription().pluginFormatName;
    // Program and bank files are offered for these two formats only; other formats get the bare
    // program list.
    const bool vst = format == "VST" || format == "VST3";

    auto program = std::make_unique<DropDownProperty>("Program", 1, std::make_unique<ProgramController>(*instance),
                                                      component::makeRoundedDropDown());
    if (vst)
    {
        auto load = makePresetButton("plugin/import.svg", "Load a program");
        auto save = makePresetButton("plugin/export.svg", "Save the current program");
        // The raw pointers are taken before ownership moves to the row. They serve to recognise
        // the clicked button and to detach from it in the destructor.
        loadProgram = load.get();
        saveProgram = save.get();
        load->addListener(this);
        save->addListener(this);
        auto place = [](int dx) {
            return [dx](PropertyEditor& row, juce::Component& button) {
                const auto area = row.getEditorBounds();
                // Centres a 20 by 20 button vertically. For an editor area at x 100, y 40, height
                // 24, an offset of 160 gives x 260, y 42; the second button at 182 leaves a gap of
                // 2.
                button.setBounds(area.getX() + dx, area.getY() + area.getHeight() / 2 - 10, 20, 20);
            };
        };
        program->addComponent(std::move(load), place(160));
        program->addComponent(std::move(save), place(182));
    }
    group->addProperty(std::move(program));

    // With a single program a bank would hold nothing more than the program file does, so the row
    // appears from two programs on.
    if (vst && instance->getNumPrograms() > 1)
    {
        auto bank = std::make_unique<NullProperty>("Bank", 1);
        auto load = makePresetButton("plugin/import.svg", "Load a bank");
        auto save = makePresetButton("plugin/export.svg", "Save the current bank");
        loadBank = load.get();
        saveBank = save.get();
        load->addListener(this);
        save->addListener(this);
        auto place = [](int x) {
            return [x](PropertyEditor& row, juce::Component& button) {
                const auto label = row.getLabelBounds();
                // Here x counts from the left edge of the label, not of the editor: the buttons
                // span 290 to 310 and 312 to 332.
                button.setBounds(row.getLabelBounds().getX() + x, label.getY() + label.getHeight() / 2 - 10, 20, 20);
            };
        };
        bank->addComponent(std::move(load), place(290));
        bank->addComponent(std::move(save), place(312));
        group->addProperty(std::move(bank));
    }
}

void PluginProperties::addParametersGroup()
{
    parameters = addGroup("Parameters");
    // Group and converter list are emptied together, so that both hold one entry per parameter
    // after the loop.
    parameters->clear();
    converters.clear();

    const auto ownerId = config.getSinkProvider().getOwnerId();
    const int nodeId = config.getNodeId();
    const int count = instance->getParameters().size();
    for (int i = 0; i < count; ++i)
    {
        // Reference counted, with two holders: the sheet's converters list and the slider's
        // property set. The slider factory itself is given a plain pointer.
        juce::ReferenceCountedObjectPtr<Lexical> converter = new Lexical(*instance, i);
        converters.push_back(converter);

        auto controller = std::make_unique<PluginParameterController>(*instance, sheetEditor.getFilterGraph(), nodeId,
                                                                      i, sheetEditor.getPerFrame(),
                                                                      sheetEditor.getActionHandler());
        // The tag joins the owner's id with the parameter's index, so each slider of this plug-in
        // gets its own tag for mappings.
        auto slider = component::makeMappableFlatSlider(converter.get(), makePluginParameterTag(ownerId, i),
                                                        sheetEditor.getLocalMappings(), sheetEditor.getShortcuts(), -1);
        // The slider keeps its converter alive: the display may delete the rows after the sheet.
        slider->getProperties().set("converter", juce::var(converter.get()));
        // No null check is needed, as i stays below the count read from the same instance.
        parameters->addProperty(std::make_unique<HorizontalSliderProperty>(parameterAt(*instance, i)->getName(1024), 1,
                                                                           std::move(controller), std::move(slider)));
    }
}

void PluginProperties::pushButtonClicked(mivo::PushButton* button)
{
    // Needed for more than tidiness: where a button was never made its pointer is null, and a null
    // argument would match it below.
    if (button == nullptr)
        return;
    // The flag tells a bank (true) from a single program (false). None of the four calls goes
    // through the ActionHandler.
    if (button == loadProgram)
        loadPluginProgramFile(instance, false);
    else if (button == saveProgram)
        savePluginProgramFile(instance, false);
    else if (button == loadBank)
        loadPluginProgramFile(instance, true);
    else if (button == saveBank)
        savePluginProgramFile(instance, true);
}

// instance may be null for a plug-in that is missing; the sheet then shows the general group
// alone.
std::unique_ptr<PluginProperties> makePluginProperties(juce::AudioPluginInstance* instance, Mixer& mixer,
                                                       Track& track, PluginConfig& config,
                                                       PropertiesDisplay& display, PluginSheetEditor& editor)
{
    return std::make_unique<PluginProperties>(instance, mixer, track, config, display, editor);
}
} // namespace mixer
