#pragma once

namespace mixer
{

/**
    Graph node ids of the mixer. Ids 1 to 9 are the nodes that exist once per
    processor instance; every node a track owns (its fixed nodes, sends and
    plug-ins) lies above them.
*/
namespace nodeids
{
constexpr int graphAudioInput = 1;
constexpr int graphAudioOutput = 2;
constexpr int metronome = 3;
constexpr int cvOutput = 4;
constexpr int master = 5;
constexpr int graphMidiInput = 6;
constexpr int masterMeter = 7;
constexpr int recorderFeed = 8;
constexpr int graphMidiOutput = 9;

constexpr int lastFixed = graphMidiOutput;
constexpr int firstTrackOwned = lastFixed + 1;

/** Where the search for a device MIDI input id starts when a stored track has none. */
constexpr int firstFreshDeviceMidiInput = 2000000000;

/** Graph channel index that carries MIDI; audio channels lie below it. */
constexpr int midiChannel = 4096;

/** A track connects a stereo pair from its first channel, so the pair has to stay below the MIDI channel. */
constexpr int lastFirstAudioChannel = midiChannel - 2;
} // namespace nodeids

} // namespace mixer
