/*
 * Fills a mixer track's sheet with rows and turns their edits into undoable track actions. Each
 * row gets a controller that reads the track directly. A commit builds a command from the old and
 * new value, addresses it to the track by id and hands it to the editor's ActionHandler. The row
 * is refreshed by the track's own change broadcast, not by the setter.
 */
#include "ui/sheets/mixer/TrackProperties.h"

#include "foundation/undo/ActionHandler.h"
#include "hosting/mixer/Mixer.h"
#include "hosting/mixer/TrackActions.h"
#include "widgets/controls/RoundedDropDown.h"
#include "widgets/controls/StyledTextEditor.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/properties/EditorBase.h"

namespace mixer
{
TrackProperties::TrackProperties(Mixer& mixer, Track& track, PropertiesDisplay& display, EditorBase& editor)
    : Properties(display, editor), mixer(mixer), track(track)
{
}

PropertiesSettings& TrackProperties::getUiState()
{
    return track.getPropertiesSettings();
}

void TrackProperties::showProperties()
{
    auto& editor = getEditor();
    auto& handler = editor.getActionHandler();

    auto* general = addGroup("General");
    general->addProperty(std::make_unique<TextProperty>(
        "Name", 1, std::make_unique<TrackNameProperty>(mixer, track, handler),
        std::unique_ptr<juce::TextEditor>(makeStyledTextEditor()), TextProperty::Access::editable));
    general->addProperty(std::make_unique<ColourSwatchProperty>(
        "Colour", 1, std::make_unique<TrackColourProperty>(mixer, track, handler), editor.getMainComponent()));

    auto* advanced = addGroup("Advanced");
    advanced->addProperty(std::make_unique<DropDownProperty>(
        "Pan Law", 1, std::make_unique<TrackPanLawProperty>(mixer, track, handler), component::makeRoundedDropDown()));
}

void TrackNameProperty::setValue(const juce::String& text)
{
    handler.performAction(makeTrackAction(mixer, track.getId(), makeSetNameCommand(track.getName(), text)), false);
}

// Relies on beginColourChange() having stored colourAtStart: by now the track already holds the
// picked colour, so the old one can no longer be read from it.
void TrackColourProperty::endColourChange()
{
    // The picker has set the colour live already; performing sets it again, undo goes back to the start.
    handler.performAction(
        makeTrackAction(mixer, track.getId(), makeSetTrackColourCommand(colourAtStart, track.getColour())), false);
}

// The item ids are the pan law values themselves: getSelectedItem() returns the track's law as an
// id and setSelectedItem() writes the id back. Law 2 therefore shows "-4.5dB"; renumbering the
// items would change what a stored law means.
std::vector<DropDown::Item> TrackPanLawProperty::getItems()
{
    return {DropDown::Item::item(0, "0.0dB"), DropDown::Item::item(1, "-3.0dB"), DropDown::Item::item(2, "-4.5dB"),
            DropDown::Item::item(3, "-6.0dB")};
}

void TrackPanLawProperty::setSelectedItem(int id)
{
    handler.performAction(makeTrackAction(mixer, track.getId(), makeSetTrackPanLawCommand(track.getPanLaw(), id)),
                          false);
}

std::unique_ptr<TrackProperties> makeTrackProperties(Mixer& mixer, Track& track, PropertiesDisplay& display,
                                                     EditorBase& editor)
{
    return std::make_unique<TrackProperties>(mixer, track, display, editor);
}
} // namespace mixer
