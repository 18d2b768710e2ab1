#pragma once

namespace operators
{
/** A module type number, 1 to 317; 0 is the graph itself. Stored in documents, never renumbered. */
using TypeId = int;

/** The type numbers that code tests for by number; operator classes name their own (MacroOperator::typeId).
 */
namespace types
{
constexpr TypeId monoStepSequencer = 1;
constexpr TypeId auxStepSequencer = 2;
constexpr TypeId polyStepSequencer = 3;
constexpr TypeId gridStepSequencer = 4;
constexpr TypeId arpeggiator = 5;
constexpr TypeId dataInlet = 15;
constexpr TypeId dataOutlet = 16;
constexpr TypeId midiInlet = 17;
constexpr TypeId midiOutlet = 18;
constexpr TypeId activeDataInlet = 91;
constexpr TypeId scalarEqual = 145;
constexpr TypeId scalarNotEqual = 146;
constexpr TypeId memoryInlet = 153;
constexpr TypeId memoryOutlet = 154;
constexpr TypeId receiveMidi = 175;
constexpr TypeId sendData = 197;
constexpr TypeId receiveData = 200;
constexpr TypeId sendMidi = 257;
constexpr TypeId sendMemory = 264;
constexpr TypeId receiveMemory = 265;
} // namespace types
} // namespace operators
