#pragma once

#include "patch/generic/ArithmeticKernels.h"
#include "values/types/TypeMatcher.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <random>

namespace console
{
class ErrorRaiser;
}

namespace vm
{
class Object;
class ObjectFactory;
class ArrayObj;
} // namespace vm

/*
    The operation descriptors of the generic value operators: constant records
    of plain function pointers, one per module type, that name the function a
    generic operator class applies, its inlets' names and accepted types and
    its outlet's name.

    Descriptors are constant aggregates, complete before main; any thread may
    read them. An operation returns a new (or cached) value, or raises one
    message through the error raiser and returns null; it runs on the audio
    thread and allocates only through the value factory. A matcher maker
    returns a new matcher the caller owns; a name function a new string.
*/
namespace module
{

using MatcherMaker = std::unique_ptr<vm::TypeMatcher> (*)();
using NameFunction = juce::String (*)();

struct NullaryDescriptor
{
    const vm::Object* (*operation)(vm::ObjectFactory&);
    NameFunction outletName;
};

struct UnaryDescriptor
{
    const vm::Object* (*operation)(const vm::Object*, vm::ObjectFactory&, console::ErrorRaiser&);
    MatcherMaker inletType;
    NameFunction inletName;
    NameFunction outletName;
};

struct BinaryDescriptor
{
    const vm::Object* (*operation)(const vm::Object*, const vm::Object*, vm::ObjectFactory&,
                                   console::ErrorRaiser&);
    MatcherMaker inletTypes[2];
    NameFunction inletNames[2];
    NameFunction outletName;
    // The kernel the operation computes numbers with, which the operator then calls inline.
    Arithmetic kernel = Arithmetic::none;
};

struct TernaryDescriptor
{
    const vm::Object* (*operation)(const vm::Object*, const vm::Object*, const vm::Object*,
                                   vm::ObjectFactory&, console::ErrorRaiser&);
    MatcherMaker inletTypes[3];
    NameFunction inletNames[3];
    NameFunction outletName;
};

struct QuaternaryDescriptor
{
    const vm::Object* (*operation)(const vm::Object*, const vm::Object*, const vm::Object*, const vm::Object*,
                                   vm::ObjectFactory&, console::ErrorRaiser&);
    MatcherMaker inletTypes[4];
    NameFunction inletNames[4];
    NameFunction outletName;
};

/** The array function of an array processor: (array, factory, error raiser, generator). */
using ArrayFunction = const vm::Object* (*)(const vm::ArrayObj&, vm::ObjectFactory&, console::ErrorRaiser&,
                                            std::mt19937&);

/** Which generic class a module type is bound to. */
enum class GenericClass
{
    none,
    nullary,
    unary,
    binary,
    ternary,
    quaternary,
    arrayProcessor,
    comparison
};

/** The class bound to a type id; none for every type that is not generic. */
GenericClass getGenericClass(int type) noexcept;

/** The descriptor of a type of that class, or null for any other type. */
const NullaryDescriptor* findNullaryDescriptor(int type) noexcept;
const UnaryDescriptor* findUnaryDescriptor(int type) noexcept;
const BinaryDescriptor* findBinaryDescriptor(int type) noexcept;
const TernaryDescriptor* findTernaryDescriptor(int type) noexcept;
const QuaternaryDescriptor* findQuaternaryDescriptor(int type) noexcept;
ArrayFunction findArrayFunction(int type) noexcept;

/** The equality flag of the two comparison types (1 for "scalar ==", 0 for
    "scalar !="), -1 for any other type. */
int findComparisonFlag(int type) noexcept;

/** The note lengths in ticks at 960 per quarter note, 8/1 down to 1/64t, then
    1/128 and 0; the tick constants 266 to 285 read the first twenty. */
constexpr int numNoteLengths = 22;
extern const int noteLengthTicks[numNoteLengths];

} // namespace module
