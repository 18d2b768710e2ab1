#pragma once

#include "patch/operators/Operator.h"

#include <cstdint>
#include <random>

class OperatorFactoryImpl;

/*
    The random generators. Every one draws from the processor core's one
    32-bit Mersenne Twister, shared by reference and used only on the audio
    thread, so draws interleave in the order the operators run. Nothing is
    reseeded or saved. Audio thread for everything but construction.
*/
namespace operators
{

/** Installs the ten random operators when the factory has the generator. Message thread, once per factory. */
void registerRandomOperators(OperatorFactoryImpl& factory);

namespace random
{
/** A float in [0, 1): one 32-bit draw divided by 2^32. */
double uniform01(std::mt19937& generator) noexcept;

/**
    An integer uniform over lo..hi inclusive (lo <= hi): lo itself without a
    draw when they are equal; otherwise draws divided by a bucket size until
    the quotient lies within the range, so every value is equally likely.
*/
std::int64_t uniformInt(std::mt19937& generator, std::int32_t lo, std::int32_t hi) noexcept;

/** 1 with probability p: 0 without a draw for p <= 0 (or not a number), 1 without one above 1. */
int bernoulli(std::mt19937& generator, double p) noexcept;
} // namespace random

/** "random" (42) and "random list" (245): uniform floats in [0, 1), one or an array of "length". */
class RandomOperator final : public Operator
{
public:
    RandomOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
                   std::mt19937& generator, bool list);
    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;

private:
    std::mt19937& generator;
    const bool list;
    Outlet* outlet = nullptr;
};

using RandomListOperator = RandomOperator;

/**
    The distributions: normal (129, 246), uniform integer (130, 247), beta
    (131, 248) and Bernoulli (132, 249), each as one value or as an array of
    "length" values drawn with the same parameters. The parameters are
    arguments; "call" draws.
*/
class DistributionOperator final : public Operator
{
public:
    enum class Kind
    {
        normal,
        uniformInt,
        beta,
        bernoulli
    };

    DistributionOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
                         std::mt19937& generator, Kind kind, bool list);
    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;

private:
    const vm::Object* draw(double first, double second);

    std::mt19937& generator;
    const Kind kind;
    const bool list;
    const int numParameters;
    Outlet* outlet = nullptr;
};

} // namespace operators
