#pragma once

#include <memory>

class EditorBase;
class Operator;
class Properties;
class PropertiesDisplay;

namespace arrange
{
class Curve;
}
namespace audio
{
class AudioFile;
}
namespace midi
{
class PoolElement;
}
namespace mixer
{
class PluginConfig;
class Track;
} // namespace mixer
namespace pattern
{
class PLRow;
}

/**
    Which sheet each kind of inspected object shows. The sheets are built in
    the properties band above the sidebar; the sheet catalogue there
    implements this, and the composition root hands it to the sidebar's
    sources.

    Each call makes a new, still empty sheet owned by the caller, who then
    calls Properties::showProperties(); null when the object has no sheet or
    the editor does not offer what its sheet needs (the sidebar then shows the
    title alone), which is what every kind a lookup does not override gets.
    The sheet must not outlive the object. Message thread.
*/
class SheetLookup
{
public:
    virtual ~SheetLookup() = default;

    virtual std::unique_ptr<Properties> makeModuleSheet(Operator& op, PropertiesDisplay& display,
                                                        EditorBase& editor);
    virtual std::unique_ptr<Properties> makeTrackSheet(mixer::Track& track, PropertiesDisplay& display,
                                                       EditorBase& editor);
    /** The plug-in as one of the track's chain. */
    virtual std::unique_ptr<Properties> makePluginSheet(mixer::Track& track, mixer::PluginConfig& plugin,
                                                        PropertiesDisplay& display, EditorBase& editor);
    virtual std::unique_ptr<Properties> makeCurveSheet(arrange::Curve& curve, PropertiesDisplay& display,
                                                       EditorBase& editor);
    /** The sheet keeps a share of the element, which may leave the pool while it is shown. */
    virtual std::unique_ptr<Properties> makeMidiFileSheet(std::shared_ptr<midi::PoolElement> element,
                                                          PropertiesDisplay& display, EditorBase& editor);
    virtual std::unique_ptr<Properties> makeAudioFileSheet(audio::AudioFile& file, PropertiesDisplay& display,
                                                           EditorBase& editor);
    /** A scene of the editor's playlist. */
    virtual std::unique_ptr<Properties> makeSceneSheet(pattern::PLRow& scene, PropertiesDisplay& display,
                                                       EditorBase& editor);
};
