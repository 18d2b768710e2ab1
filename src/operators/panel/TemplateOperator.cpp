/*
 * Parses a text into a value tree with placeholders and, when called, fills it with the values
 * last received and sends the result. Attribute changes push a parsed tree, or null for a bad
 * text; call() takes the newest entry and reuses the value built before unless the text or a
 * placeholder has changed. resetRunState has to precede the calls, since it registers the
 * placeholders with the factory, and releaseRunState undoes that.
 */
#include "operators/panel/TemplateOperator.h"

#include "operators/panel/PanelAttributes.h"
#include "patch/cables/Outlet.h"
#include "patch/operators/SubComponentFactory.h"
#include "values/attributes/PropertiesSettings.h"
#include "values/heap/ObjectFactory.h"
#include "values/literals/ValueLiteral.h"

namespace
{
constexpr int callInlet = 0;
constexpr int textErrorLevel = 1;
constexpr int inlineTextStyle = 1;
} // namespace

//==============================================================================
const vm::Object* TemplateOperator::Placeholders::get(int index) const
{
    // An index out of range and a slot never filled both read as undefined, so callers never get
    // null.
    if (index >= 0 && index < maxPlaceholders && slots[static_cast<size_t>(index)] != nullptr)
        return slots[static_cast<size_t>(index)];
    return factory.makeUndefined();
}

void TemplateOperator::Placeholders::set(int index, const vm::Object* value) noexcept
{
    if (index >= 0 && index < maxPlaceholders)
        slots[static_cast<size_t>(index)] = value;
}

void TemplateOperator::Placeholders::setMarked(bool mark) const
{
    // Stops when the mark is already as asked, so values that refer back here cannot cause endless
    // recursion.
    if (!changeMark(mark))
        return;
    for (auto* value : slots)
        if (value != nullptr)
            value->setMarked(mark);
}

bool TemplateOperator::InletSorter::lessThan(int a, int b) const
{
    // Puts "call" last: with three placeholders the order is 1, 2, 3, 0. This test must come
    // first, so that comparing "call" with itself gives false.
    if (a == callInlet)
        return false;
    if (b == callInlet)
        return true;
    return a < b;
}

//==============================================================================
TemplateOperator::TemplateOperator(int id, int serial, operators::TypeId type, Operator* parent,
                                   const CommonOpObjs& common)
    : Operator(id, serial, type, parent, common), placeholders(*common.factory)
{
    numInlets = panel::addSync(*this, "numInlets", std::make_unique<CnAttrInt>(1, 1, maxPlaceholders));
    numInlets->addNotifier(std::make_unique<CallbackNotifier>(this));
    text = panel::addText(*this, "value", {});
    text->addNotifier(std::make_unique<CallbackNotifier>(this));
    getPropertiesSettings()->addDefaultOpenGroup("Parameters");

    // Set before the first pins are added, so they are ordered by it from the start.
    getInlets()->setSortPredicate(&sorter);
    rebuildInlets();
    getOutlets()->addPin(0, "value", Pins::data, false);
    createOutlet(0);
    setRuntimeFlags(getRuntimeFlags() | ownGraphLayer);
    setModuleStyle(inlineTextStyle);
}

TemplateOperator::~TemplateOperator()
{
    // The base class still holds the inlets after the sorter is destroyed, so the pointer is
    // withdrawn first.
    getInlets()->setSortPredicate(nullptr);
}

void TemplateOperator::rebuildInlets()
{
    auto& inlets = *getInlets();
    inlets.clear();
    // Placeholder numbers sit one below inlet numbers, as 0 is taken by "call": a count of 2 gives
    // "$0" on inlet 1 and "$1" on inlet 2.
    for (int k = 0; k < numInlets->getValue(); ++k)
        inlets.addPin(k + 1, "$" + juce::String(k), Pins::data, false);
    inlets.addPin(callInlet, "call", Pins::data, true);
    inlets.announceChange();
}

void TemplateOperator::attributeChanged(Attribute& changedAttribute)
{
    if (&changedAttribute == numInlets)
    {
        rebuildInlets();
        return;
    }
    if (&changedAttribute != text)
        return;

    vm::ParseResult parsed;
    if (!vm::parseValue(parsed, text->getValue()))
    {
        // Null replaces the previous tree as the newest entry, so call() fails instead of sending
        // a value from the old text.
        literals.push(nullptr);
        raiseError(parsed.getError().toRawUTF8(), textErrorLevel);
        return;
    }

    auto tree = parsed.releaseRoot();
    if (tree == nullptr)
    {
        literals.push(nullptr);
        return;
    }

    clearErrorFlags(textErrorLevel);
    // Checks the tree without placeholder values; call() checks again with them.
    if (const int problem = tree->typeError(); problem != vm::noTypeError)
    {
        literals.push(nullptr);
        raiseError(vm::typeErrorText(problem), textErrorLevel);
        return;
    }
    literals.push(std::move(tree));
}

int TemplateOperator::accept(OperatorVisitor& visitor)
{
    return visitor.visit(*this);
}

bool TemplateOperator::doReceive(int inlet, const vm::Object* received, dataflow::CallState& state)
{
    if (inlet == callInlet)
        return call(state);
    if (inlet < 1 || inlet > maxPlaceholders)
        return false;

    // Storing sends nothing; the value waits for "call".
    placeholders.set(inlet - 1, received);
    changed = true;
    return true;
}

bool TemplateOperator::call(dataflow::CallState& state)
{
    const auto& entry = literals.takeNewest();
    if (entry.tree == nullptr)
    {
        getHeldValue().set(nullptr);
        // Matches no entry number in practice, so the next call cannot take the reuse path.
        builtFrom = ~std::uint64_t(0);
        raiseError(noValue, textErrorLevel);
        return false;
    }

    // Two calls in a row send the same held object; a value received in between forces a new one.
    if (entry.number != builtFrom || changed || getHeldValue().getObject() == nullptr)
    {
        if (const int problem = entry.tree->typeErrorWith(&placeholders); problem != vm::noTypeError)
        {
            getHeldValue().set(nullptr);
            builtFrom = ~std::uint64_t(0);
            raiseError(vm::typeErrorText(problem), textErrorLevel);
            return false;
        }
        getHeldValue().set(entry.tree->instantiate(*getFactory(), &placeholders));
        builtFrom = entry.number;
        changed = false;
    }

    const auto* value = getHeldValue().getObject();
    return value != nullptr && getOutlet(0)->send(value, state);
}

void TemplateOperator::resetRunState()
{
    // Repeated resets pin only once, matching the single unpin in releaseRunState.
    if (!registered)
    {
        getFactory()->pin(&placeholders);
        registered = true;
    }
    placeholders.clear();
    changed = true;
}

void TemplateOperator::releaseRunState()
{
    if (registered)
    {
        getFactory()->unpin(&placeholders);
        registered = false;
    }
    // Makes the next call build afresh, even from an unchanged text.
    builtFrom = ~std::uint64_t(0);
}
