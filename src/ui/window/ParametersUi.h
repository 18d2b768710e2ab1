#pragma once

#include "widgets/lists/Tiles.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class EditorBase;
class ParameterChanger;
class ParameterMonitor;
class ParameterReader;
class TitleContainerComp;
namespace controller
{
class LocalMappings;
}

/**
    The performance parameters panel: the processor's 256 host parameters as
    tiles of a label ("PARAM 000" ... "PARAM 255") and a knob that each
    controller mapping can target. A knob gesture is one host change gesture
    and one undo step; a change without a drag (a key, a typed value, a
    reset, a mapping) is its own closed gesture and step; host automation only
    moves the knob.

    Tiles exist only while visible. Message thread; everything borrowed must
    outlive the panel.
*/
class ParametersUi : public juce::Component, public component::Tiles::Model
{
public:
    static constexpr int numParameters = 256;
    static constexpr int tileSize = 80;

    ParametersUi(ParameterMonitor& monitor, ParameterChanger& changer, ParameterReader& reader,
                 EditorBase& editor, controller::LocalMappings& localMappings);
    ~ParametersUi() override;

    int getNumTiles() override { return numParameters; }
    std::unique_ptr<juce::Component> createTile(int index) override;

    void resized() override;

    component::Tiles& getTiles() noexcept { return *tiles; }
    TitleContainerComp& getTitleContainer() noexcept { return *titleContainer; }

    /** "PARAM " and the index in three digits. */
    static juce::String labelFor(int index);

private:
    class Row;

    ParameterMonitor& monitor;
    ParameterChanger& changer;
    ParameterReader& reader;
    EditorBase& editor;
    controller::LocalMappings& localMappings;
    component::Tiles* tiles = nullptr;
    std::unique_ptr<TitleContainerComp> titleContainer;

    JUCE_DECLARE_NON_COPYABLE(ParametersUi)
};

/** The panel over the editor's parameter services, with its title and tile layout set. */
std::unique_ptr<ParametersUi> makeParametersUi(ParameterMonitor& monitor, ParameterChanger& changer,
                                               ParameterReader& reader, EditorBase& editor,
                                               controller::LocalMappings& localMappings);
