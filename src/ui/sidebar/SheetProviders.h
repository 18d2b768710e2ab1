#pragma once

#include "ui/sidebar/SheetLookup.h"
#include "widgets/properties/PropertiesProvider.h"

#include <memory>

namespace arrange
{
class AutomationCurves;
}
namespace pattern
{
class Playlist;
}

/*
    The providers that stand for each kind of inspected object in the
    sidebar: each has the object's title, asks the lookup for its sheet and
    announces the object's leaving on the object's own removal event, after
    which it makes no sheet and no longer reaches for the object. The lookup
    and the object's owner (patch, mixer, curves, pool, playlist) must outlive
    the provider, and the object must outlive it unless its removal event
    comes first. Message thread.
*/

/** Leaves when the operator is removed from its patch. */
std::shared_ptr<PropertiesProvider> makeModuleProvider(Operator& op, SheetLookup& sheets);

/** Leaves when the mixer removes the track. */
std::shared_ptr<PropertiesProvider> makeTrackProvider(mixer::Track& track, SheetLookup& sheets);

/** Leaves when the plug-in leaves the track's chain, or the track leaves the mixer. */
std::shared_ptr<PropertiesProvider> makePluginProvider(mixer::Track& track, mixer::PluginConfig& plugin,
                                                       SheetLookup& sheets);

/** Leaves when the curves remove the curve. */
std::shared_ptr<PropertiesProvider> makeCurveProvider(arrange::AutomationCurves& curves,
                                                      arrange::Curve& curve, SheetLookup& sheets);

/** Leaves when the element is no longer in its pool; the sheet keeps a share of it. */
std::shared_ptr<PropertiesProvider> makeMidiFileProvider(std::shared_ptr<midi::PoolElement> element,
                                                         SheetLookup& sheets);

/** Leaves when the file is no longer in its pool. */
std::shared_ptr<PropertiesProvider> makeAudioFileProvider(audio::AudioFile& file, SheetLookup& sheets);

/** Leaves when the playlist lets go of the scene. */
std::shared_ptr<PropertiesProvider> makeSceneProvider(pattern::Playlist& playlist, pattern::PLRow& scene,
                                                      SheetLookup& sheets);
