#pragma once

#include "mappings/base/Tag.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class ActionHandler;
class ControllerMappings;
class OperatorSelection;
class Patch;
class RackSettings;

namespace arrange
{
class AutomationCurves;
class Lanes;
} // namespace arrange

namespace controller
{

class InternalMappingSources;

/**
    One kind of source the user can pick by hand in the new-mapping dialog:
    its name in the "Source Type:" drop-down and the pane that shows the
    source's fields. Message thread.
*/
class ManualMapper
{
public:
    /** The fields of one source; apply() makes the mapping onto the target as one undoable edit. */
    class Pane : public juce::Component
    {
    public:
        /** True lets the dialog close, false keeps it open. */
        virtual bool apply() = 0;
    };

    virtual ~ManualMapper() = default;
    virtual juce::String getName() const = 0;
    /** A new pane the caller owns; the collection and the handler must outlive it. */
    virtual std::unique_ptr<Pane> createPane(const Tag& target, ControllerMappings& mappings,
                                             ActionHandler& actions) = 0;
};

/** The editor's source types in the order they were added. Message thread. */
class ManualMappers
{
public:
    /** Throws std::invalid_argument for a null mapper. */
    void add(std::unique_ptr<ManualMapper> mapper);
    int size() const noexcept { return static_cast<int>(mappers.size()); }
    /** Null outside 0 to size() - 1. */
    ManualMapper* get(int index) const noexcept;

private:
    std::vector<std::unique_ptr<ManualMapper>> mappers;
};

/** "MIDI CC": a controller 0..127 and a channel 1..16. */
class MidiCcManualMapper : public ManualMapper
{
public:
    juce::String getName() const override { return "MIDI CC"; }
    std::unique_ptr<Pane> createPane(const Tag&, ControllerMappings&, ActionHandler&) override;
};

/** "MIDI Note": a note 0..127 and a channel 1..16. */
class MidiNoteManualMapper : public ManualMapper
{
public:
    juce::String getName() const override { return "MIDI Note"; }
    std::unique_ptr<Pane> createPane(const Tag&, ControllerMappings&, ActionHandler&) override;
};

/** "Key": a key of the computer keyboard. */
class KeyManualMapper : public ManualMapper
{
public:
    juce::String getName() const override { return "Key"; }
    std::unique_ptr<Pane> createPane(const Tag&, ControllerMappings&, ActionHandler&) override;
};

/** "Performance Parameter": a host parameter 0..255. */
class PluginParameterManualMapper : public ManualMapper
{
public:
    juce::String getName() const override { return "Performance Parameter"; }
    std::unique_ptr<Pane> createPane(const Tag&, ControllerMappings&, ActionHandler&) override;
};

/**
    "Internal Source": an internal mapper operator of the patch, an existing
    one or a new numeric, boolean or trigger source module made in the macro
    the graph editor shows, in the same undo step as the mapping.
*/
class InternalSourceManualMapper : public ManualMapper
{
public:
    /** Everything is borrowed and must outlive the mapper. */
    InternalSourceManualMapper(InternalMappingSources& sources, Patch& patch, RackSettings& rack,
                               OperatorSelection& selection);
    juce::String getName() const override { return "Internal Source"; }
    std::unique_ptr<Pane> createPane(const Tag&, ControllerMappings&, ActionHandler&) override;

private:
    InternalMappingSources& sources;
    Patch& patch;
    RackSettings& rack;
    OperatorSelection& selection;
};

/**
    "Automation": an automation curve of the arrangement, an existing one or a
    new one with its lane, made in the same undo step as the mapping and
    named after the target.
*/
class AutomationCurveManualMapper : public ManualMapper
{
public:
    /** Both are borrowed and must outlive the mapper. */
    AutomationCurveManualMapper(arrange::AutomationCurves& curves, arrange::Lanes& lanes);
    juce::String getName() const override { return "Automation"; }
    std::unique_ptr<Pane> createPane(const Tag&, ControllerMappings&, ActionHandler&) override;

private:
    arrange::AutomationCurves& curves;
    arrange::Lanes& lanes;
};

/**
    The editor's source types, in the order the dialog lists them: "MIDI CC",
    "MIDI Note", "Key", "Automation", "Internal Source", "Performance
    Parameter". Everything is borrowed and must outlive the mappers.
*/
std::unique_ptr<ManualMappers> makeEditorManualMappers(arrange::AutomationCurves& curves,
                                                       arrange::Lanes& lanes, InternalMappingSources& sources,
                                                       Patch& patch, RackSettings& rack,
                                                       OperatorSelection& selection);

/** The values the panes start with, remembered for the rest of the run. */
struct ManualMapperMemory
{
    int channel = 1;
    int controller = 0;
    int note = 60;
    int parameter = 0;
    bool internalUsedExisting = false;
    bool automationUsedExisting = false;
    /** The source type of the dialog. */
    int sourceType = 0;

    static ManualMapperMemory& get();
};

} // namespace controller
