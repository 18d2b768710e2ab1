#pragma once

#include "hosting/mixer/Track.h"
#include "widgets/properties/ColourSwatchProperty.h"
#include "widgets/properties/DropDownProperty.h"
#include "widgets/properties/Properties.h"
#include "widgets/properties/TextProperty.h"

#include <memory>

class ActionHandler;

namespace mixer
{
class Mixer;

/**
    A mixer track's sheet: "General" with its name and colour, "Advanced" with
    its pan law. Every change is one undoable track action; a colour pick is
    live and recorded once when the picker is released. The sheet must not
    outlive the track (the sidebar drops it when the track goes). Message
    thread.
*/
class TrackProperties : public Properties
{
public:
    TrackProperties(Mixer& mixer, Track& track, PropertiesDisplay& display, EditorBase& editor);

    void showProperties() override;
    PropertiesSettings& getUiState() override;

private:
    Mixer& mixer;
    Track& track;
};

/** What every track row holds; refreshes its row whenever the track's name, colour or pan law change. */
template <typename Interface>
class TrackRowController : public Interface, protected Track::Listener
{
public:
    TrackRowController(Mixer& mixer, Track& track, ActionHandler& handler)
        : mixer(mixer), track(track), handler(handler)
    {
        track.addListener(this);
    }
    ~TrackRowController() override { track.removeListener(this); }

protected:
    void trackChanged(Track*) override { this->broadcast(); }

    Mixer& mixer;
    Track& track;
    ActionHandler& handler;
};

class TrackNameProperty : public TrackRowController<TextProperty::Controller>
{
public:
    using TrackRowController::TrackRowController;
    juce::String getValue() const override { return track.getName(); }
    void setValue(const juce::String& text) override;
};

class TrackColourProperty : public TrackRowController<ColourSwatchProperty::Controller>
{
public:
    using TrackRowController::TrackRowController;
    bool hasAlpha() override { return false; }
    void beginColourChange() override { colourAtStart = track.getColour(); }
    void setColour(juce::Colour colour) override { track.setColour(colour); }
    void endColourChange() override;
    juce::Colour getColour() const override { return track.getColour(); }

private:
    juce::Colour colourAtStart;
};

class TrackPanLawProperty : public TrackRowController<DropDownProperty::Controller>
{
public:
    using TrackRowController::TrackRowController;
    std::vector<DropDown::Item> getItems() override;
    int getSelectedItem() const override { return track.getPanLaw(); }
    void setSelectedItem(int id) override;
};

/** The sheet, owned by the caller, who then calls showProperties(). */
std::unique_ptr<TrackProperties> makeTrackProperties(Mixer& mixer, Track& track, PropertiesDisplay& display,
                                                     EditorBase& editor);
} // namespace mixer
