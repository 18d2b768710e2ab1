/*
 * Runs whole loops inside one receive: doReceive settles the inputs, runLoop marks the dispatch as
 * looping, and the body sends one value per pass and then looks for a break. Control comes back to
 * the loop only when everything behind the outlet has handled the value. The two loops and the
 * break operator never call each other; they meet only in the flag bytes of the CallState that
 * travels with each send. A break is a normal end and answers true, while a refused pass answers
 * false and carries the failure up to the caller.
 */
#include "operators/flow/LoopOperators.h"

#include "patch/pins/Arguments.h"
#include "patch/dataflow/DataflowErrors.h"
#include "patch/cables/Outlet.h"
#include "patch/pins/Pins.h"
#include "values/attributes/PropertiesSettings.h"
#include "values/heap/ElementListObj.h"
#include "values/heap/MapObj.h"
#include "values/heap/ObjectFactory.h"
#include "values/heap/ValueFunctions.h"
#include "values/types/TypeMatcher.h"

#include <cmath>

namespace operators
{

namespace
{
constexpr const char* notReenterant = "module is not reenterant";
constexpr const char* noLoopToBreak = "no for loop to break";
// The matcher kinds of vm::makeTypeMatcher.
constexpr int mapKind = 4;
constexpr int arrayKind = 6;
} // namespace

template <typename Body>
bool LoopOperator::runLoop(dataflow::CallState& state, Body&& body)
{
    // The test stands before the scope object, so that a refused second call leaves the flags and
    // the running mark of the first one as they are.
    if (refusesReentry())
        return false;

    // Restores the flags on every way out, the pool's allocation error included.
    struct Scope
    {
        LoopOperator& loop;
        dataflow::CallState& state;
        // An inner loop saves 1 here and puts 1 back, so a break sent later in the outer body
        // still finds a loop; the outermost saves 0.
        const std::uint8_t outerInLoop;

        ~Scope()
        {
            state.flags[inLoopFlag] = outerInLoop;
            // The break is used up here, so that one which ended an inner loop does not also end
            // the loop around it.
            state.flags[breakFlag] = 0;
            loop.running = false;
        }
    } scope{*this, state, state.flags[inLoopFlag]};

    running = true;
    state.flags[inLoopFlag] = 1;
    state.flags[breakFlag] = 0;
    return body();
}

bool LoopOperator::refusesReentry()
{
    if (running)
        raiseError(notReenterant, 0);
    return running;
}

bool LoopOperator::callCountExceeded()
{
    // The constant false serves as the right-hand side of the || in pass. With a limit of 1000,
    // the pass that raises the counter to 1000 still goes through and the next one lands here.
    raiseError(dataflow::errorText(dataflow::Error::callCountExceeded), 0);
    return false;
}

//==============================================================================
ForOperator::ForOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common)
    : LoopOperator(id, serial, type, parent, common)
{
    setGraphFlags(static_cast<std::uint8_t>(getGraphFlags() | hasArguments));
    getPropertiesSettings()->addDefaultOpenGroup("Argument Defaults");

    const char* names[] = {"begin", "end", "increment"};
    const char* defaults[] = {"0", "1", "1"};
    for (int k = 0; k < 3; ++k)
    {
        // Pins 0 to 2 carry the same numbers as their arguments, which is why doReceive can use
        // the inlet number as the argument index.
        getInlets()->addPin(k, names[k], Pins::data, false);
        addInletMatcher(k, names[k], vm::makeNumberMatcher());
        getArguments().addArgument(k, names[k], defaults[k]);
    }
    getInlets()->addPin(3, "call", Pins::data, true);
    getOutlets()->addPin(0, "value", Pins::data, false);
    outlet = createOutlet(0);
}

bool ForOperator::doReceive(int inlet, const vm::Object* value, dataflow::CallState& state)
{
    auto& arguments = getArguments();
    if (inlet < 3)
    {
        arguments.setValue(inlet, value);
        return true;
    }

    // runLoop asks this again, but asking first makes a re-entrant call report re-entry even when
    // an argument is missing too.
    if (refusesReentry())
        return false;

    const auto* begin = arguments.getValue(0);
    const auto* end = arguments.getValue(1);
    const auto* increment = arguments.getValue(2);
    if (begin == nullptr || end == nullptr || increment == nullptr)
    {
        raiseError(dataflow::errorText(dataflow::Error::missingArgument), 0);
        return false;
    }

    return runLoop(state,
                   [&]
                   {
                       // One non-integer among the three turns the whole count into floats: 0 to 1
                       // by 0.25 sends 0.0, 0.25, 0.5 and 0.75. The numbers are handed over by
                       // value, so a new "end" arriving from the loop's own body takes effect only
                       // at the next call.
                       const auto isInt = [](const vm::Object* v) { return v->getTag() == vm::tagInt; };
                       if (isInt(begin) && isInt(end) && isInt(increment))
                           return countIntegers(vm::toInt(begin), vm::toInt(end), vm::toInt(increment), state);
                       return countFloats(vm::toDouble(begin), vm::toDouble(end), vm::toDouble(increment), state);
                   });
}

bool ForOperator::countIntegers(std::int64_t begin, std::int64_t end, std::int64_t increment,
                                dataflow::CallState& state)
{
    auto& factory = *getFactory();
    // The sign of the increment picks the comparison: 5 down to 0 by -2 sends 5, 3 and 1, and
    // stops at -1. An increment of 0 fails both tests before the first pass.
    for (std::int64_t count = begin; increment > 0 ? count < end : increment < 0 && count > end;)
    {
        if (!pass(*outlet, [&] { return factory.makeInt(count); }, state))
            return false;

        // Past the int64 range the loop ends rather than wrapping round to run again.
        if (__builtin_add_overflow(count, increment, &count) || breakRequested(state))
            break;
    }
    return true;
}

bool ForOperator::countFloats(double begin, double end, double increment, dataflow::CallState& state)
{
    auto& factory = *getFactory();
    // No overflow test is needed as in countIntegers, since a sum that grows too large becomes
    // infinite and fails the comparison. A NaN in any of the three numbers fails it at once and
    // sends nothing.
    for (double count = begin; increment > 0 ? count < end : increment < 0 && count > end;)
    {
        if (!pass(*outlet, [&] { return factory.makeFloat(count); }, state))
            return false;

        count += increment;
        if (breakRequested(state))
            break;
    }
    return true;
}

//==============================================================================
ForEachOperator::ForEachOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common)
    : LoopOperator(id, serial, type, parent, common)
{
    getInlets()->addPin(0, "data", Pins::data, true);
    addInletMatcher(0, "data", vm::makeOrMatcher(vm::makeTypeMatcher(arrayKind), vm::makeTypeMatcher(mapKind)));
    getOutlets()->addPin(0, "element", Pins::data, false);
    outlet = createOutlet(0);
}

bool ForEachOperator::doReceive(int, const vm::Object* value, dataflow::CallState& state)
{
    return runLoop(state,
                   [&]
                   {
                       if (const auto* map = vm::objectCast<vm::MapObj>(value))
                       {
                           auto& factory = *getFactory();
                           // The next entry is read only after the body has run for this one, so
                           // the entry must still exist then. A break is noticed here, before
                           // another pair is made.
                           for (auto* entry = map->getFirstEntry(); entry != nullptr && !breakRequested(state);
                                entry = entry->next)
                           {
                               // Handed over as a function, so that a loop with nothing connected
                               // to its outlet allocates no tuples.
                               const auto makePair = [&]
                               {
                                   auto* pair = factory.makeTuple(2);
                                   pair->set(0, entry->key);
                                   pair->set(1, entry->value);
                                   return pair;
                               };
                               if (!pass(*outlet, makePair, state))
                                   return false;
                           }
                           return true;
                       }

                       // Whatever is not a map is taken for an array without a further test; this
                       // rests on the inlet's matcher admitting just these two kinds.
                       const auto& array = *static_cast<const vm::ArrayObj*>(value);
                       for (int k = 0; k < array.getCount(); ++k)
                       {
                           if (!pass(*outlet, [&] { return array.get(k); }, state))
                               return false;
                           if (breakRequested(state))
                               break;
                       }
                       return true;
                   });
}

//==============================================================================
BreakFor::BreakFor(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common)
    : Operator(id, serial, type, parent, common)
{
    getInlets()->addPin(0, "call", Pins::data, true);
}

bool BreakFor::doReceive(int, const vm::Object*, dataflow::CallState& state)
{
    if (state.flags[LoopOperator::inLoopFlag] == 0)
    {
        raiseError(noLoopToBreak, 0);
        return false;
    }
    // This only leaves a mark. The current pass finishes first, and the loop stops when its send
    // returns; answering false instead would end the loop as a failure.
    state.flags[LoopOperator::breakFlag] = 1;
    return true;
}

} // namespace operators
