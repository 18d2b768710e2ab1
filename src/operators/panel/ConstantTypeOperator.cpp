/*
 * Carries an edited literal from the message thread to the audio thread. For each edit
 * attributeChanged() pushes one queue entry, either a checked tree or null. updateValue() takes
 * the newest entry, builds its value into the held value and notes the entry's number; sending
 * then works from the held value alone.
 */
#include "operators/panel/ConstantTypeOperator.h"

#include "operators/panel/PanelAttributes.h"
#include "patch/cables/Outlet.h"
#include "patch/pins/Pins.h"
#include "patch/operators/SubComponentFactory.h"
#include "values/attributes/PropertiesSettings.h"
#include "values/literals/ValueLiteral.h"

namespace
{
constexpr int readInlet = 0;
constexpr int textErrorLevel = 1;
constexpr int inlineTextStyle = 1;
} // namespace

ConstantTypeOperator::ConstantTypeOperator(int id, int serial, operators::TypeId type, Operator* parent,
                                           const CommonOpObjs& common)
    : UiValueOperator(id, serial, type, parent, common, true)
{
    text = panel::addText(*this, "value", {});
    text->addNotifier(std::make_unique<CallbackNotifier>(this));

    getOutlets()->addPin(0, "value", Pins::data, false);
    createOutlet(0);
    getInlets()->addPin(readInlet, "read", Pins::data, true);
    getPropertiesSettings()->addDefaultOpenGroup("Parameters");
    setRuntimeFlags(getRuntimeFlags() | ownGraphLayer);
    setModuleStyle(inlineTextStyle);
}

void ConstantTypeOperator::attributeChanged(Attribute& changed)
{
    if (&changed != text)
        return;

    // Cleared before parsing, so an error from the previous text does not outlive it. The "no
    // value" error of a read shares this level and goes too.
    clearErrorFlags(textErrorLevel);

    vm::ParseResult parsed;
    if (!vm::parseValue(parsed, text->getValue()))
    {
        // Null is pushed rather than nothing, so that updateValue() drops the value of the
        // previous text.
        literals.push(nullptr);
        raiseError(parsed.getError().toRawUTF8(), textErrorLevel);
        return;
    }

    // A parse can succeed without yielding a tree; that means no value, but raises no error.
    auto tree = parsed.releaseRoot();
    if (tree == nullptr)
    {
        literals.push(nullptr);
        return;
    }

    if (tree->hasPlaceholders())
    {
        literals.push(nullptr);
        raiseError(placeholdersRefused, textErrorLevel);
        return;
    }

    if (const int problem = tree->typeError(); problem != vm::noTypeError)
    {
        literals.push(nullptr);
        raiseError(vm::typeErrorText(problem), textErrorLevel);
        return;
    }

    literals.push(std::move(tree));
}

int ConstantTypeOperator::accept(OperatorVisitor& visitor)
{
    return visitor.visit(*this);
}

void ConstantTypeOperator::updateValue()
{
    const auto& entry = literals.takeNewest();
    // The same number means this entry is already built, so repeated calls cost no new value.
    if (entry.number == builtFrom)
        return;

    const vm::Object* value = nullptr;
    if (entry.tree != nullptr)
        value = entry.tree->instantiate(*getFactory(), nullptr);
    getHeldValue().set(value);
    builtFrom = entry.number;
}

bool ConstantTypeOperator::sendsOnChange()
{
    return getHeldValue().getObject() != nullptr;
}

bool ConstantTypeOperator::sendValue(SendReason, dataflow::CallState& state)
{
    const auto* value = getHeldValue().getObject();
    return value != nullptr && getOutlet(0)->send(value, state);
}

bool ConstantTypeOperator::doReceive(int inlet, const vm::Object*, dataflow::CallState& state)
{
    if (inlet != readInlet)
        return false;

    // Builds first, so a read sees the newest text even if no other call has built it yet.
    updateValue();
    if (getHeldValue().getObject() == nullptr)
    {
        raiseError(noValue, textErrorLevel);
        return false;
    }
    return sendValue(SendReason::read, state);
}

// All bits set stands for "no entry built", so the number test in updateValue() fails even for an
// entry it has already used.
void ConstantTypeOperator::releaseRunState()
{
    // The held value has just been dropped: the next use builds it again.
    builtFrom = ~std::uint64_t(0);
}
