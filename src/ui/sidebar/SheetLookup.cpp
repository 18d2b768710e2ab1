/*
 * Gives the lookup's default answers: every kind of object gets null, so an implementation
 * overrides only the kinds it has sheets for. The null travels through a provider's
 * createProperties() to the controller, which then sets the title but has no sheet to show.
 */
#include "ui/sidebar/SheetLookup.h"

#include "timing/pools/MidiPoolElement.h"
#include "widgets/properties/Properties.h"

std::unique_ptr<Properties> SheetLookup::makeModuleSheet(Operator&, PropertiesDisplay&, EditorBase&)
{
    return nullptr;
}

std::unique_ptr<Properties> SheetLookup::makeTrackSheet(mixer::Track&, PropertiesDisplay&, EditorBase&)
{
    return nullptr;
}

std::unique_ptr<Properties> SheetLookup::makePluginSheet(mixer::Track&, mixer::PluginConfig&,
                                                         PropertiesDisplay&, EditorBase&)
{
    return nullptr;
}

std::unique_ptr<Properties> SheetLookup::makeCurveSheet(arrange::Curve&, PropertiesDisplay&, EditorBase&)
{
    return nullptr;
}

// The share arrives by value and ends with the call, so the default keeps no hold on the element.
std::unique_ptr<Properties> SheetLookup::makeMidiFileSheet(std::shared_ptr<midi::PoolElement>,
                                                           PropertiesDisplay&, EditorBase&)
{
    return nullptr;
}

std::unique_ptr<Properties> SheetLookup::makeAudioFileSheet(audio::AudioFile&, PropertiesDisplay&,
                                                            EditorBase&)
{
    return nullptr;
}

std::unique_ptr<Properties> SheetLookup::makeSceneSheet(pattern::PLRow&, PropertiesDisplay&, EditorBase&)
{
    return nullptr;
}
