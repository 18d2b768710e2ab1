/*
 * Gives the MIDI operators their type numbers as compile-time constants, which the pack and unpack
 * code uses as case labels and as keys of its layout tables. The numbers must stay distinct: two
 * equal ones in one switch would not compile, and in a table the first row would hide the second.
 */
#pragma once

#include "patch/descriptors/TypeId.h"

namespace operators::types
{
// The MIDI message operators: pack and unpack pairs, then the conversions.
constexpr TypeId unpackNoteOn = 62;
constexpr TypeId packNoteOn = 63;
constexpr TypeId unpackNoteOff = 64;
constexpr TypeId packNoteOff = 65;
constexpr TypeId unpackController = 66;
constexpr TypeId packController = 67;
constexpr TypeId unpackProgramChange = 68;
constexpr TypeId packProgramChange = 69;
constexpr TypeId unpackPitchBend = 70;
constexpr TypeId packPitchBend = 71;
constexpr TypeId unpackChannelPressure = 72;
constexpr TypeId packChannelPressure = 73;
constexpr TypeId unpackPolyPressure = 74;
constexpr TypeId packPolyPressure = 75;
constexpr TypeId unpackSysex = 76;
constexpr TypeId packSysex = 77;
// From here the pairs turn round: up to 77 the unpack number is the even one, from 78 on the pack
// number is. So 76 unpacks sysex, but 78 packs start.
constexpr TypeId packStart = 78;
constexpr TypeId unpackStart = 79;
constexpr TypeId packStop = 80;
constexpr TypeId unpackStop = 81;
constexpr TypeId packContinue = 82;
constexpr TypeId unpackContinue = 83;
constexpr TypeId packClock = 84;
constexpr TypeId unpackClock = 85;
constexpr TypeId packSongPosition = 86;
constexpr TypeId unpackSongPosition = 87;

constexpr TypeId uncoupleNote = 136;
constexpr TypeId coupleNote = 184;
constexpr TypeId getChannel = 226;
constexpr TypeId getMidiType = 232;
constexpr TypeId midiToTuple = 233;
constexpr TypeId tupleToMidi = 234;
constexpr TypeId getKey = 235;
constexpr TypeId midiToSignal = 239;

// The input and output operators that drive the mixer, the plug-in graph and the MIDI pool.
constexpr TypeId cvOut = 8;
constexpr TypeId mixerParameter = 9;
constexpr TypeId writeToMidiPool = 11;
constexpr TypeId midiPlayer = 298;
} // namespace operators::types
