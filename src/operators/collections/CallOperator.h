#pragma once

#include "patch/dataflow/DataflowErrors.h"
#include "patch/operators/Operator.h"

#include <initializer_list>
#include <memory>

namespace operators
{

/**
    The shape most collection, builder and string operators share: argument
    inlets 0 to n-1 (each typed, named and given a default text) that only
    store what arrives, then the trigger inlet "call" (key n), which computes
    with the stored values. A missing value at "call" raises "missing argument"
    and sends nothing; a value on any other inlet is refused.

    Derived classes declare their arguments in the constructor and implement
    call(). Audio thread for everything but construction.
*/
class CallOperator : public Operator
{
public:
    using MatcherMaker = std::unique_ptr<vm::TypeMatcher> (*)();

    struct ArgumentSpec
    {
        const char* name;
        const char* defaultText;
        MatcherMaker type = nullptr;      ///< null: every value is taken
        bool blankMeansUndefined = false; ///< an empty default stands for undefined, not for no value
    };

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;

protected:
    CallOperator(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common,
                 std::initializer_list<ArgumentSpec> arguments, int iconNumber);

    /** Computes with every argument present, `values[k]` the value of inlet k. */
    virtual bool call(const vm::Object* const* values, dataflow::CallState& state) = 0;

    int getNumArguments() const noexcept { return numArguments; }

    /** Raises the message on the operator (level 0) and answers false. */
    bool fail(const char* message);
    bool fail(dataflow::Error error) { return fail(dataflow::errorText(error)); }

private:
    static constexpr int maxArguments = 8;

    int numArguments = 0;
};

/** Adds outlet pin and runtime outlet `key` with a name (unnamed by default). */
Outlet* addOutlet(Operator& op, int key = 0, const juce::String& name = {});

/** Declares an inlet matcher and pin in one step; shared by the operators' constructors. */
void addTypedInlet(Operator& op, int key, const juce::String& name, bool trigger,
                   std::unique_ptr<vm::TypeMatcher> matcher);

} // namespace operators
