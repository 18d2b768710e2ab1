/*
 * Gives names to the module type numbers that code compares against. The values are the indexes of
 * the name table in ModuleTypeInfo.cpp, so a constant and its row there must agree. TypeId is an
 * alias of int, so the compiler does not stop an unrelated integer from being passed as a type.
 * The list is partial: a type without a constant here, such as 21, is still a valid type.
 */
#pragma once

namespace operators
{
/** A module type number, 1 to 317; 0 is the graph itself. Stored in documents, never renumbered. */
using TypeId = int;

/** The type numbers that code tests for by number; operator classes name their own (MacroOperator::typeId).
 */
namespace types
{
// isStepSequencer tests the range from this constant to gridStepSequencer, so these four must stay
// consecutive.
constexpr TypeId monoStepSequencer = 1;
constexpr TypeId auxStepSequencer = 2;
constexpr TypeId polyStepSequencer = 3;
constexpr TypeId gridStepSequencer = 4;
constexpr TypeId arpeggiator = 5;
constexpr TypeId dataInlet = 15;
constexpr TypeId dataOutlet = 16;
constexpr TypeId midiInlet = 17;
constexpr TypeId midiOutlet = 18;
// A second data inlet beside 15. Code that looks for data inlets has to consider both numbers.
constexpr TypeId activeDataInlet = 91;
// The scalar comparisons. The vector ones, 123 and 124, carry the same short labels but have no
// constant here.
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

// The routing, pass-through, state and memory operators.
constexpr TypeId dataSwitchN1 = 30;
// A different type from latch, 135.
constexpr TypeId latchOnce = 41;
constexpr TypeId midiOrder = 54;
constexpr TypeId thruData = 95;
constexpr TypeId thruMidi = 96;
constexpr TypeId latch = 135;
constexpr TypeId toggle = 150;
constexpr TypeId hold = 151;
constexpr TypeId memory = 152;
constexpr TypeId memoryStore = 155;
constexpr TypeId memoryLoad = 156;
constexpr TypeId thruMemory = 157;
constexpr TypeId dataSwitch1N = 176;
constexpr TypeId dataBranch = 179;
constexpr TypeId midiSwitch1N = 201;
constexpr TypeId midiSwitchN1 = 202;
constexpr TypeId dataOrder = 230;
constexpr TypeId midiBranch = 240;

// The loops, casts, type tests and debug operators.
constexpr TypeId toBoolean = 92;
// This, toBoolean, toFloat and toInteger are the scalar conversions. The vector ones, 210, 209,
// 174 and 32, have no constants here.
constexpr TypeId toString = 93;
constexpr TypeId assertion = 183;
constexpr TypeId toFloat = 199;
constexpr TypeId toInteger = 204;
constexpr TypeId debugData = 214;
constexpr TypeId debugMidi = 215;
constexpr TypeId getDataType = 231;
// The long name is "for", a C++ keyword and so not possible as an identifier; the same holds for
// breakLoop.
constexpr TypeId forLoop = 237;
constexpr TypeId forEach = 238;
constexpr TypeId debug1 = 242;
constexpr TypeId debug2 = 243;
constexpr TypeId isUndefined = 250;
constexpr TypeId isNotUndefined = 251;
constexpr TypeId typeCheck = 263;
constexpr TypeId breakLoop = 292;

// The mapping endpoints.
constexpr TypeId booleanDestination = 51;
constexpr TypeId booleanSource = 221;
constexpr TypeId triggerSource = 228;
constexpr TypeId numericSource = 229;
constexpr TypeId numericDestination = 286;
constexpr TypeId triggerDestination = 287;
constexpr TypeId performanceParameter = 288;

// The collection, builder, sequence and string operators.
constexpr TypeId remap = 55;
constexpr TypeId fillArray = 162;
constexpr TypeId setElement = 164;
constexpr TypeId getElement = 165;
constexpr TypeId selectElement = 166;
constexpr TypeId join = 167;
constexpr TypeId deleteElement = 168;
constexpr TypeId insertElement = 169;
constexpr TypeId length = 170;
constexpr TypeId isMember = 206;
constexpr TypeId buildArray = 208;
constexpr TypeId unpackTuple = 212;
constexpr TypeId pair = 216;
constexpr TypeId unpair = 217;
constexpr TypeId slice = 218;
constexpr TypeId joinAt = 220;
constexpr TypeId pushElement = 252;
constexpr TypeId popElement = 253;
constexpr TypeId unshiftElement = 254;
constexpr TypeId shiftElement = 255;
constexpr TypeId packTuple = 256;
constexpr TypeId arithmeticSequence = 296;
constexpr TypeId geometricSequence = 297;
constexpr TypeId substring = 304;
constexpr TypeId concatString = 305;
constexpr TypeId findInString = 306;
constexpr TypeId stringLength = 307;
constexpr TypeId takeElements = 315;
constexpr TypeId dropElements = 316;
// The highest type number, equal to maxType in ModuleTypeInfo.cpp.
constexpr TypeId buildMap = 317;
} // namespace types
} // namespace operators
