#pragma once

namespace mixer::nodes
{

/** The built-in node types by their index in the "mixer-nodes" description table. */
enum MixerNodeType
{
    Panner = 0,
    MetronomeType = 1,
    Volume = 2,
    MuteSolo = 3,
    DigitalLevelMeter = 4,
    TrackInput = 5,
    TrackOutput = 6,
    MasterVolume = 7,
    StreamToFile = 8,
    TrackMidiInput = 9,
    DeviceMidiInput = 10
};

constexpr int numMixerNodeTypes = 11;

} // namespace mixer::nodes
