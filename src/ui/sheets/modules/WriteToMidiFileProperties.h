#pragma once

#include "ui/sheets/modules/ModuleProperties.h"
#include "values/attributes/AttributeRelay.h"
#include "widgets/buttons/ToggleButton.h"
#include "widgets/perframe/PerFrame.h"
#include "widgets/properties/PropertyEditor.h"

class PinsConfig;

namespace operators
{
class WriteToMidiPoolOperator;
}

/**
    "Record": a toggle that asks the MIDI-pool writer to start or stop a take
    at its next tick, and that follows the writer's own recording flag once a
    frame, so a take started or stopped through the writer's inlet shows too.
    Not an undoable edit. Without a frame tick the toggle only asks. Message
    thread; the writer must outlive the row.
*/
class RecordProperty : public PropertyEditor, private PerFrame::Listener, private mivo::ToggleButton::Listener
{
public:
    RecordProperty(operators::WriteToMidiPoolOperator& writer, PerFrame* perFrame);
    ~RecordProperty() override;

    mivo::ToggleButton& getToggle() const noexcept;
    void resized() override;

    /** Shows the writer's flag without telling anyone. */
    void onFrame() override;

private:
    void toggleStateChanged(mivo::ToggleButton*, bool on) override;

    operators::WriteToMidiPoolOperator& writer;
    PerFrame* const perFrame;
};

/**
    The sheet of the MIDI-pool writer: the general rows, then "Tracks" with
    "Num Tracks" (never below the last cabled track inlet; inlet 0 is the
    writer's own) and one name row per track, rebuilt whenever the number of
    tracks changes, then "Parameters" with "Record" when the operator is the
    writer itself. Message thread.
*/
class WriteToMidiFileProperties : public ModuleProperties, private AttributeRelay::Listener
{
public:
    /** Throws std::bad_cast when the operator has no "tracks". */
    WriteToMidiFileProperties(PropertiesDisplay& display, ModuleSheetEditor& editor, Operator& op,
                              const juce::String& helpText);

    void showProperties() override;

    /** Rows "#1 Name" … after "Num Tracks", one per track. */
    void updateTrackNameRows();

private:
    void attributeChanged(PersistableAttribute&) override;

    const juce::String helpText;
    PinsConfig& tracks;
    int shownTracks;
    PropertiesDisplay::Group* tracksGroup = nullptr;
    PropertiesDisplay::Group* parametersGroup = nullptr;
    AttributeRelay relay{*this};
};

std::unique_ptr<ModuleProperties> makeWriteToMidiFileProperties(Operator& op, PropertiesDisplay& display,
                                                                ModuleSheetEditor& editor);
