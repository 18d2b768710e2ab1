#pragma once

#include "properties/modules/ModuleProperties.h"
#include "values/attributes/AttributeRelay.h"

class PinsConfig;

/**
    The sheet of the MIDI-pool writer: the general rows, then "Tracks" with
    "Num Tracks" (never below the last cabled track inlet; inlet 0 is the
    writer's own) and one name row per track, rebuilt whenever the number of
    tracks changes. Message thread.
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
    AttributeRelay relay{*this};
};

std::unique_ptr<ModuleProperties> makeWriteToMidiFileProperties(Operator& op, PropertiesDisplay& display,
                                                                ModuleSheetEditor& editor);
