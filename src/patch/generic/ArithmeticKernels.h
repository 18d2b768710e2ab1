#pragma once

#include <cstdint>

/*
    The integer and float forms of the binary arithmetic operations that
    combine two integers into an integer and any other two numbers into a
    float. The operations' functions in the descriptor table compute with
    these, and a binary operator whose descriptor names one computes numbers
    with it directly (and over arrays in one inlined walk), without a call
    through the table for each value. Pure functions; any thread.
*/
namespace module
{

/** Which kernel a binary descriptor's operation computes with; none for every other operation. */
enum class Arithmetic : std::uint8_t
{
    none,
    add,
    subtract,
    multiply,
    minimum,
    maximum
};

namespace kernels
{
using Int = std::int64_t;
using UInt = std::uint64_t;

// Integers wrap in two's complement, without signed overflow.
struct Add
{
    static Int ints(Int a, Int b) noexcept
    {
        return static_cast<Int>(static_cast<UInt>(a) + static_cast<UInt>(b));
    }
    static double floats(double a, double b) noexcept { return a + b; }
};

struct Subtract
{
    static Int ints(Int a, Int b) noexcept
    {
        return static_cast<Int>(static_cast<UInt>(a) - static_cast<UInt>(b));
    }
    static double floats(double a, double b) noexcept { return a - b; }
};

struct Multiply
{
    static Int ints(Int a, Int b) noexcept
    {
        return static_cast<Int>(static_cast<UInt>(a) * static_cast<UInt>(b));
    }
    static double floats(double a, double b) noexcept { return a * b; }
};

struct Minimum
{
    static Int ints(Int a, Int b) noexcept { return a < b ? a : b; }
    static double floats(double a, double b) noexcept { return a > b ? b : a; }
};

struct Maximum
{
    static Int ints(Int a, Int b) noexcept { return a > b ? a : b; }
    static double floats(double a, double b) noexcept { return a < b ? b : a; }
};
} // namespace kernels

} // namespace module
