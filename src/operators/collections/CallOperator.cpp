/*
 * Turns a list of argument specs into pins, matchers and stored defaults, then routes each
 * incoming value by comparing its inlet with the argument count. One number ties the pieces
 * together: spec k, its pin, its stored argument and values[k] share the key k, so the order of
 * the specs in a derived constructor is the order in which its call() reads them. The free
 * functions below do the same pin setup for operators that don't derive from CallOperator.
 */
#include "operators/collections/CallOperator.h"

#include "patch/pins/Arguments.h"
#include "patch/pins/Pins.h"
#include "values/attributes/PropertiesSettings.h"
#include "values/types/TypeMatcher.h"

#include <array>

namespace operators
{

Outlet* addOutlet(Operator& op, int key, const juce::String& name)
{
    op.getOutlets()->addPin(key, name, 0, false);
    return op.createOutlet(key);
}

void addTypedInlet(Operator& op, int key, const juce::String& name, bool trigger,
                   std::unique_ptr<vm::TypeMatcher> matcher)
{
    op.getInlets()->addPin(key, name, 0, trigger);
    if (matcher != nullptr)
        op.addInletMatcher(key, name.toStdString(), std::move(matcher));
}

CallOperator::CallOperator(int id, int serial, operators::TypeId type, Operator* parent,
                           const CommonOpObjs& common, std::initializer_list<ArgumentSpec> arguments,
                           int iconNumber)
    : Operator(id, serial, type, parent, common), numArguments(static_cast<int>(arguments.size()))
{
    // maxArguments is also the size of the array doReceive() fills, so a longer spec list needs
    // that constant raised first.
    jassert(numArguments <= maxArguments);
    if (numArguments > 0)
    {
        setGraphFlags(static_cast<std::uint8_t>(getGraphFlags() | hasArguments));
        getPropertiesSettings()->addDefaultOpenGroup("Argument Defaults");
    }
    setIconNumber(iconNumber);

    int inlet = 0;
    for (auto& argument : arguments)
    {
        addTypedInlet(*this, inlet, argument.name, false,
                      argument.type != nullptr ? argument.type() : nullptr);
        getArguments().addArgument(inlet, argument.name, argument.defaultText, argument.blankMeansUndefined);
        ++inlet;
    }
    // The key follows the last argument: with two arguments on inlets 0 and 1, "call" is inlet 2.
    getInlets()->addPin(numArguments, "call", 0, true);
}

bool CallOperator::doReceive(int inlet, const vm::Object* value, dataflow::CallState& state)
{
    auto& arguments = getArguments();
    if (inlet < numArguments)
    {
        arguments.setValue(inlet, value);
        return true;
    }
    if (inlet != numArguments)
        return false;

    // Stops at the first argument without a value, so call() can dereference every entry up to
    // numArguments. The array lives only for this call, so call() must not keep the pointer to it.
    std::array<const vm::Object*, maxArguments> values{};
    for (int k = 0; k < numArguments; ++k)
        if ((values[static_cast<size_t>(k)] = arguments.getValue(k)) == nullptr)
            return fail(dataflow::Error::missingArgument);

    return call(values.data(), state);
}

bool CallOperator::fail(const char* message)
{
    raiseError(message, 0);
    return false;
}

} // namespace operators
