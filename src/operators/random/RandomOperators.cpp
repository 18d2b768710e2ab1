/*
 * Draws uniform, normal, beta and Bernoulli values from a generator held by reference, singly or
 * as an array. Registration ties the type ids to two creators, which read the kind and the list
 * form from the id. A distribution stores its parameters as they arrive and draws only on "call",
 * where doReceive() checks them before draw() uses them. Because the generator is shared, a change
 * in how many draws one operator takes alters the values the others get.
 */
#include "operators/random/RandomOperators.h"

#include "operators/collections/CollectionValues.h"
#include "patch/cables/Outlet.h"
#include "patch/dataflow/DataflowErrors.h"
#include "patch/operators/OperatorFactoryImpl.h"
#include "patch/pins/Arguments.h"
#include "patch/pins/Pins.h"
#include "values/attributes/PropertiesSettings.h"
#include "values/heap/ElementListObj.h"
#include "values/heap/ObjectFactory.h"
#include "values/heap/ValueFunctions.h"
#include "values/types/TypeMatcher.h"

#include <boost/random/beta_distribution.hpp>
#include <boost/random/normal_distribution.hpp>

#include <algorithm>
#include <cmath>

namespace operators
{

namespace random
{
double uniform01(std::mt19937& generator) noexcept
{
    // The largest draw, 4294967295, gives 1 - 2^-32, which a double holds exactly, so the quotient
    // stays below 1.
    return static_cast<double>(generator()) / 4294967296.0;
}

std::int64_t uniformInt(std::mt19937& generator, std::int32_t lo, std::int32_t hi) noexcept
{
    if (lo >= hi)
        return lo;

    constexpr std::uint32_t engineRange = 0xffffffffu;
    // Subtracted in 64 bits because hi - lo can exceed a signed 32-bit integer: the full span from
    // -2147483648 to 2147483647 is 4294967295.
    const auto range = static_cast<std::uint32_t>(static_cast<std::int64_t>(hi) - lo);
    // For the full span range + 1 would wrap to 0 and the divisions below would divide by zero;
    // one raw draw already covers it.
    if (range == engineRange)
        return lo + static_cast<std::int64_t>(generator());

    // Each result owns `bucket` consecutive draws. For 0..9 the bucket is 429496729, so draws from
    // 4294967290 up give quotient 10 and are drawn again.
    std::uint32_t bucket = engineRange / (range + 1);
    // The engine has 2^32 values, one more than engineRange, so a span that divides 2^32 needs the
    // rounded-up bucket. For 0..1 it becomes 2147483648, which splits the draws in half with none
    // rejected.
    if (engineRange % (range + 1) == range)
        ++bucket;

    std::uint32_t quotient;
    // Rejecting the leftover draws keeps the results equally likely; folding them back in would
    // favour some values. The number of draws used is therefore not fixed.
    do
        quotient = static_cast<std::uint32_t>(generator()) / bucket;
    while (quotient > range);
    return lo + static_cast<std::int64_t>(quotient);
}

int bernoulli(std::mt19937& generator, double p) noexcept
{
    // Written as a negated comparison so that a NaN also ends here.
    if (!(p > 0.0))
        return 0;
    if (p > 1.0)
        return 1;
    // With p = 0.5 the limit is 2147483647.5, so the draws 0 to 2147483647, exactly half of them,
    // give 1. A p of exactly 1 still uses up a draw, and every draw passes.
    return p * 4294967295.0 >= static_cast<double>(generator()) ? 1 : 0;
}
} // namespace random

namespace
{
// Only the first numParameters entries of each array are filled; the rest are null and must not be
// read.
struct Shape
{
    const char* names[2];
    const char* defaults[2];
    int numParameters;
};

Shape shapeOf(DistributionOperator::Kind kind)
{
    switch (kind)
    {
    case DistributionOperator::Kind::normal:
        return {{"mu", "sigma"}, {"0.0", "0.0"}, 2};
    case DistributionOperator::Kind::uniformInt:
        return {{"a", "b"}, {"0", "1"}, 2};
    case DistributionOperator::Kind::beta:
        return {{"alpha", "beta"}, {"0.5", "0.5"}, 2};
    case DistributionOperator::Kind::bernoulli:
        break;
    }
    return {{"p", nullptr}, {"0.5", nullptr}, 1};
}

std::unique_ptr<vm::TypeMatcher> matcherOf(DistributionOperator::Kind kind)
{
    switch (kind)
    {
    case DistributionOperator::Kind::uniformInt:
        return vm::makeIntegerMatcher();
    case DistributionOperator::Kind::beta:
        return vm::makePosFloatMatcher();
    default:
        return vm::makeNumberMatcher();
    }
}

std::int32_t toInt32(const vm::Object* value) noexcept
{
    // Clamps instead of wrapping: 3000000000 becomes 2147483647.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(vm::toInt(value), INT32_MIN, INT32_MAX));
}

/** The length asked for: negative gives 0; beyond the cap the error is raised and -1 answered. */
int listLength(Operator& op, const vm::Object* value)
{
    const auto length = vm::toInt(value);
    // Compared at full width, before the cast to int could cut off high bits.
    if (length > operators::collections::maxBuiltLength)
    {
        op.raiseError(dataflow::errorText(dataflow::Error::unexpectedSize), 0);
        return -1;
    }
    return static_cast<int>(std::max<std::int64_t>(length, 0));
}

std::unique_ptr<Operator> createRandom(int id, int serial, TypeId type, Operator* parent,
                                       const CommonOpObjs& common, const OperatorServices& services)
{
    if (services.realTime.random == nullptr)
        return nullptr;
    return std::make_unique<RandomOperator>(id, serial, type, parent, common, *services.realTime.random,
                                            type == 245);
}

std::unique_ptr<Operator> createDistribution(int id, int serial, TypeId type, Operator* parent,
                                             const CommonOpObjs& common, const OperatorServices& services)
{
    if (services.realTime.random == nullptr)
        return nullptr;

    using Kind = DistributionOperator::Kind;
    const bool list = type >= 246;
    const Kind kinds[] = {Kind::normal, Kind::uniformInt, Kind::beta, Kind::bernoulli};
    // The index isn't checked, so this creator fits only the ids registered for it, and `kinds`
    // must keep their order: 247 gives list form and index 1, uniformInt.
    const int index = list ? type - 246 : type - 129;
    return std::make_unique<DistributionOperator>(id, serial, type, parent, common, *services.realTime.random,
                                                  kinds[index], list);
}
} // namespace

void registerRandomOperators(OperatorFactoryImpl& factory)
{
    // The creators are installed without looking for a generator; each checks for it when an
    // operator is requested and returns null if there is none.
    factory.setCreator(42, createRandom);
    factory.setCreator(245, createRandom);
    for (TypeId type : {129, 130, 131, 132, 246, 247, 248, 249})
        factory.setCreator(type, createDistribution);
}

//==============================================================================
RandomOperator::RandomOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
                               std::mt19937& generatorToUse, bool listToUse)
    : Operator(id, serial, type, parent, common), generator(generatorToUse), list(listToUse)
{
    getInlets()->addPin(0, list ? "length" : "call", Pins::data, true);
    if (list)
        addInletMatcher(0, "length", vm::makeNonNegIntMatcher());
    getOutlets()->addPin(0, {}, Pins::data, false);
    outlet = createOutlet(0);
}

bool RandomOperator::doReceive(int, const vm::Object* value, dataflow::CallState& state)
{
    auto& factory = *getFactory();
    // The single form ignores what arrived; any received value triggers one draw.
    if (!list)
        return outlet->sendFloat(random::uniform01(generator), state);

    const int length = listLength(*this, value);
    if (length < 0)
        return false;
    // A length of 0 takes no draws and sends an empty array.
    auto* result = factory.makeArray(length);
    for (int i = 0; i < length; ++i)
        result->set(i, factory.makeFloat(random::uniform01(generator)));
    return outlet->send(result, state);
}

//==============================================================================
DistributionOperator::DistributionOperator(int id, int serial, TypeId type, Operator* parent,
                                           const CommonOpObjs& common, std::mt19937& generatorToUse,
                                           Kind kindToUse, bool listToUse)
    : Operator(id, serial, type, parent, common), generator(generatorToUse), kind(kindToUse), list(listToUse),
      numParameters(shapeOf(kindToUse).numParameters)
{
    setGraphFlags(static_cast<std::uint8_t>(getGraphFlags() | hasArguments));
    getPropertiesSettings()->addDefaultOpenGroup("Argument Defaults");

    const auto shape = shapeOf(kind);
    // Pin, matcher and argument share the index k, which lets doReceive() store a value under its
    // inlet number.
    for (int k = 0; k < numParameters; ++k)
    {
        getInlets()->addPin(k, shape.names[k], Pins::data, false);
        addInletMatcher(k, shape.names[k], matcherOf(kind));
        getArguments().addArgument(k, shape.names[k], shape.defaults[k]);
    }
    int next = numParameters;
    if (list)
    {
        getInlets()->addPin(next, "length", Pins::data, false);
        addInletMatcher(next, "length", vm::makeNonNegIntMatcher());
        getArguments().addArgument(next, "length", "1");
        ++next;
    }
    // "call" comes after the parameters and the optional length: the normal list has mu 0, sigma
    // 1, length 2, call 3, while the single Bernoulli has p 0, call 1.
    getInlets()->addPin(next, "call", Pins::data, true);
    getOutlets()->addPin(0, {}, Pins::data, false);
    outlet = createOutlet(0);
}

const vm::Object* DistributionOperator::draw(double first, double second)
{
    auto& factory = *getFactory();
    switch (kind)
    {
    case Kind::normal:
    {
        // A standard normal is drawn and then scaled, so sigma never reaches the distribution
        // object, which requires it to be non-negative. With mu 10 and sigma 2, a draw of 1.5
        // gives 13; sigma 0 gives mu.
        boost::random::normal_distribution<double> normal(0.0, 1.0);
        return factory.makeFloat(first + normal(generator) * second);
    }
    case Kind::uniformInt:
        // Bounds given in reverse are swapped, so a = 5, b = 1 draws from 1..5. The casts lose
        // nothing, since doReceive() limited both to 32 bits and a double holds such integers
        // exactly.
        return factory.makeInt(random::uniformInt(generator,
                                                  static_cast<std::int32_t>(std::min(first, second)),
                                                  static_cast<std::int32_t>(std::max(first, second))));
    case Kind::beta:
    {
        // Both shapes must be positive and finite here; doReceive() has refused others before
        // calling draw().
        boost::random::beta_distribution<double> beta(first, second);
        return factory.makeFloat(beta(generator));
    }
    case Kind::bernoulli:
        break;
    }
    return factory.makeInt(random::bernoulli(generator, first));
}

bool DistributionOperator::doReceive(int inlet, const vm::Object* value, dataflow::CallState& state)
{
    auto& arguments = getArguments();
    // Must match the pin order built in the constructor.
    const int callInlet = numParameters + (list ? 1 : 0);
    if (inlet != callInlet)
    {
        arguments.setValue(inlet, value);
        return true;
    }

    // In list form this loop covers the length too, since its argument sits just before "call".
    for (int k = 0; k < callInlet; ++k)
        if (arguments.getValue(k) == nullptr)
        {
            raiseError(dataflow::errorText(dataflow::Error::missingArgument), 0);
            return false;
        }

    // Integers as 32 bits; the others as doubles.
    const auto read = [&](int k)
    {
        return kind == Kind::uniformInt ? static_cast<double>(toInt32(arguments.getValue(k)))
                                        : vm::toDouble(arguments.getValue(k));
    };
    const double first = read(0);
    const double second = numParameters > 1 ? read(1) : 0.0;

    // Shapes only an argument text can give (the inlets take positive floats only) have no beta.
    if (kind == Kind::beta && !(first > 0.0 && second > 0.0 && std::isfinite(first) && std::isfinite(second)))
    {
        raiseError(dataflow::errorText(dataflow::Error::outsideDomain), 0);
        return false;
    }

    if (!list)
        return outlet->send(draw(first, second), state);

    // The length argument follows the parameters, at index numParameters.
    const int length = listLength(*this, arguments.getValue(numParameters));
    if (length < 0)
        return false;
    auto* result = getFactory()->makeArray(length);
    for (int i = 0; i < length; ++i)
        result->set(i, draw(first, second));
    return outlet->send(result, state);
}

} // namespace operators
