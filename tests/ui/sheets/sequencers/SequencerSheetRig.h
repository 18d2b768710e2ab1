#pragma once

#include "../../../mappings/MappingsWorld.h"
#include "../modules/ModuleSheetRig.h"

#include "arrangement/Lanes.h"
#include "foundation/notification/AsyncButler.h"
#include "mappings/ControllerMapper.h"
#include "mappings/LocalMappings.h"
#include "patterns/Patterns.h"
#include "patterns/Playlist.h"
#include "sequencers/SequencerOperators.h"
#include "sequencers/StepSequencerOperator.h"
#include "timing/scales/Scales.h"
#include "timing/scales/ScalesConduit.h"
#include "ui/mappings/MappableFactories.h"
#include "ui/patterns/PatternThumbnails.h"
#include "ui/sheets/catalog/ModuleSheets.h"
#include "ui/sheets/modules/PinRows.h"
#include "ui/sheets/sequencers/SeqProperties.h"
#include "ui/sheets/sequencers/SequencerSheetEditor.h"
#include "widgets/properties/BoolProperty.h"
#include "widgets/properties/DropDownProperty.h"
#include "widgets/properties/HorizontalSliderProperty.h"

#include <optional>

namespace seqsheetrig
{
/** Takes the launch-grid cells' mappings, so that a cell can be a mapping's target. */
class CellSinks : public controller::SinkProvider
{
public:
    juce::String getName() const override { return "Play"; }
    juce::String getOwnerId() const override { return "playCells"; }
    std::unique_ptr<controller::Sink> createSink(const controller::Tag& tag) override
    {
        return std::make_unique<mappingstest::ValueSink>(tag, received);
    }

    std::vector<double> received;
};

/**
    The editor as the sequencer sheets see it: the module sheet's editor with
    the thumbnails, lanes, playlist and the document's mappings.
*/
class Editor : public sheetrig::EditorOf<SequencerSheetEditor>
{
public:
    explicit Editor(Patch& patch) : EditorOf(patch)
    {
        world.sinks.add(cells);
        thumbnails.emplace(patch);
    }

    ~Editor() override
    {
        world.mappings.reset();
        world.sinks.remove(cells);
    }

    pattern::PatternThumbnails& getPatternThumbnails() override { return *thumbnails; }
    zu::AsyncButler& getAsyncButler() override { return butler; }
    arrange::Lanes& getLanes() override { return lanes; }
    pattern::Playlist* getPlaylist() override { return &playlist; }
    ControllerMappings& getControllerMappings() override { return *world.mappings; }

    pattern::Playlist playlist;
    arrange::Lanes lanes;
    CellSinks cells;
    /** The document's mappings, with sources to map from and the launch grid's cells to map to. */
    mappingstest::MappingsWorld world;
    zu::AsyncButler butler{nullptr};
    /** Watches the patch: the fixture lets it go before the patch goes. */
    std::optional<pattern::PatternThumbnails> thumbnails;
};

/** The target tag of a row's mappable widget; empty when the widget is not a mapping target. */
inline controller::Tag tagOf(PropertyEditor& row)
{
    auto* widget = row.getEditorComponent();
    if (auto* slider = dynamic_cast<component::MappableFlatSlider*>(widget))
        return slider->getMapping().getTarget();
    if (auto* spinner = dynamic_cast<component::MappableSpinner*>(widget))
        return spinner->getMapping().getTarget();
    if (auto* box = dynamic_cast<component::MappableCheckbox*>(widget))
        return box->getMapping().getTarget();
    if (auto* dropDown = dynamic_cast<component::MappableRoundedDropDown*>(widget))
        return dropDown->getMapping().getTarget();
    return {};
}

/** The eye hung on a row, or the eye that is the row; null when it has none. */
inline ShowPropertyPinComp* eyeOf(PropertyEditor& row)
{
    for (int i = 0; i < row.getNumComponents(); ++i)
        if (auto* eye = dynamic_cast<ShowPropertyPinComp*>(row.getComponent(i)))
            return eye;
    return nullptr;
}

/**
    A patch whose operators get a playlist, the scales and the patch itself, as
    the processor core gives them, and a sheet shown over the sequencer editor.
*/
class SeqSheetFixture : public sheetrig::SheetFixture
{
protected:
    SeqSheetFixture()
    {
        scales.addBuiltInScales();
        conduit = std::make_unique<scale::ScalesConduit>(scales);
        conduit->takeNewest();
        auto services = engine.services(random);
        services.document.patch = patch.get();
        services.document.scales = conduit.get();
        services.document.playlist = &sequencerEditor->playlist;
        seqFactory = std::make_unique<OperatorFactoryImpl>(services);
        operators::registerBuiltInOperators(*seqFactory);
        sequencers::registerSequencerOperators(*seqFactory);
        patch->setFactory(seqFactory.get());
    }

    ~SeqSheetFixture() override
    {
        // The sheet leaves the patterns' listeners before the display drops its rows.
        sheet.reset();
        display.clear(PropertiesDisplay::PendingInput::drop);
        sequencerEditor->thumbnails.reset();
        patch.reset();
        sequencerEditor.reset();
    }

    StepSequencerOperator& addSequencer(operators::TypeId type)
    {
        return dynamic_cast<StepSequencerOperator&>(add(type));
    }

    /** Shows the sheet the table gives the operator's type. */
    ModuleProperties& show(Operator& op)
    {
        sheet.reset();
        display.clear(PropertiesDisplay::PendingInput::drop);
        sheet = findModuleSheetMaker(op.getType())(op, display, *sequencerEditor);
        sheet->showProperties();
        display.updateLayout();
        return *sheet;
    }

    SeqProperties& showSequencer(Operator& op) { return dynamic_cast<SeqProperties&>(show(op)); }

    /** Delivers the attribute changes made so far, as the editor's timer does. */
    void dispatch() { sequencerEditor->subscriptions.dispatch(); }

    seqsheetrig::Editor& seqEditor() { return *sequencerEditor; }

    scale::Scales scales;
    std::unique_ptr<scale::ScalesConduit> conduit;
    std::unique_ptr<seqsheetrig::Editor> sequencerEditor = std::make_unique<seqsheetrig::Editor>(*patch);
    std::unique_ptr<OperatorFactoryImpl> seqFactory;
    std::unique_ptr<ModuleProperties> sheet;
};
} // namespace seqsheetrig
