/*
 * Packs single values into tuples and sends the elements of tuples out again, with a size set by
 * an attribute in namespace module and fixed at two in namespace operators. In MakeTuple and
 * UnpackTuple a change of the count attribute leads through attributeChanged to a rebuild of the
 * pins, while the arguments or outlets behind them are created once, for the largest size, in the
 * constructor. Receiving then reads the count afresh and works on those standing objects, so a
 * rebuild never creates or destroys them.
 */
#include "operators/collections/TupleOperators.h"

#include "operators/collections/CollectionValues.h"
#include "patch/pins/Arguments.h"
#include "patch/cables/Outlet.h"
#include "patch/pins/Pins.h"
#include "values/attributes/CnPodAttrBase.h"
#include "values/attributes/PropertiesSettings.h"
#include "values/attributes/SyncNotifier.h"

#include <cstdio>

namespace module
{

/** Saves an element's argument text only while its inlet is shown. */
class MakeTuple::ArgWriter final : public AttributeWriter
{
public:
    // Keeps a reference to the count attribute, not its value, so isActive follows later changes.
    // The attribute must therefore outlive the writer.
    ArgWriter(const CnAttrInt& count, int index) noexcept : count(count), index(index) {}

    bool isActive(const PersistableAttribute&) const override { return index < count.getValue(); }

    void write(const PersistableAttribute& attribute, juce::XmlElement& element) const override
    {
        attribute.saveToXml(element);
    }

private:
    const CnAttrInt& count;
    const int index;
};

MakeTuple::MakeTuple(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common)
    : Operator(id, serial, type, parent, common)
{
    setGraphFlags(static_cast<std::uint8_t>(getGraphFlags() | hasArguments));
    getPropertiesSettings()->addDefaultOpenGroup("Inlets");
    getPropertiesSettings()->addDefaultOpenGroup("Argument Defaults");
    // Has to exist before the loop below, whose writers bind to it, and before rebuildInlets reads
    // it.
    numInlets = addPersistable("numInlets", std::make_unique<CnAttrInt>(2, 0, maxElements));
    numInlets->addNotifier(std::make_unique<SyncNotifier>());
    numInlets->addNotifier(std::make_unique<CallbackNotifier>(this));

    // An argument is made for each possible inlet, shown or not. rebuildInlets touches only pins,
    // so a value stored for a hidden inlet is still there when the count grows again.
    for (int k = 0; k < maxElements; ++k)
        getArguments().addArgument(k, "Arg" + juce::String(k), {}, true,
                                   std::make_unique<ArgWriter>(*numInlets, k));

    outlet = operators::addOutlet(*this);
    rebuildInlets();
}

void MakeTuple::rebuildInlets()
{
    auto& inlets = *getInlets();
    // The pins are rebuilt from nothing, and "call" is added last so that it follows the numbered
    // ones. Its key lies far above the highest element key, 31, so the two cannot collide.
    inlets.clear();
    for (int k = 0; k < numInlets->getValue(); ++k)
        inlets.addPin(k, juce::String(k), 0, false);
    inlets.addPin(callInlet, "call", 0, true);
    inlets.announceChange();
}

void MakeTuple::attributeChanged(Attribute&)
{
    rebuildInlets();
}

bool MakeTuple::doReceive(int inlet, const vm::Object* value, dataflow::CallState& state)
{
    auto& arguments = getArguments();
    // Any inlet but "call" only stores its value. The test is for an existing argument rather than
    // a visible pin, so keys 0 to 31 are accepted whatever the count is.
    if (inlet != callInlet)
    {
        if (!arguments.hasArgument(inlet))
            return false;
        arguments.setValue(inlet, value);
        return true;
    }

    auto& factory = *getFactory();
    // Read once, so that the tuple's size and the loop use the same number. A count of 0 sends an
    // empty tuple.
    const int count = numInlets->getValue();
    auto* tuple = factory.makeTuple(count);
    for (int k = 0; k < count; ++k)
    {
        const auto* element = arguments.getValue(k);
        tuple->set(k, element != nullptr ? element : factory.makeUndefined());
    }
    return outlet->send(tuple, state);
}

//==============================================================================
UnpackTuple::UnpackTuple(int id, int serial, operators::TypeId type, Operator* parent,
                         const CommonOpObjs& common)
    : Operator(id, serial, type, parent, common)
{
    getPropertiesSettings()->addDefaultOpenGroup("Outlets");
    numOutlets = addPersistable("numOutlets", std::make_unique<CnAttrInt>(1, 0, maxElements));
    numOutlets->addNotifier(std::make_unique<SyncNotifier>());
    numOutlets->addNotifier(std::make_unique<CallbackNotifier>(this));

    operators::addTypedInlet(*this, 0, "tuple", true, vm::makeTypeMatcher(5));
    // doReceive uses getOutlet(k) for any k below the count, which can reach 32, so all of them
    // must exist before a pin shows them.
    for (int k = 0; k < maxElements; ++k)
        createOutlet(k);
    rebuildOutlets();
}

void UnpackTuple::rebuildOutlets()
{
    auto& outlets = *getOutlets();
    outlets.clear();
    for (int k = 0; k < numOutlets->getValue(); ++k)
        outlets.addPin(k, juce::String(k), 0, false);
    outlets.announceChange();
}

void UnpackTuple::attributeChanged(Attribute&)
{
    rebuildOutlets();
}

bool UnpackTuple::doReceive(int, const vm::Object* value, dataflow::CallState& state)
{
    const auto* tuple = vm::objectCast<vm::TupleObj>(value);
    if (tuple == nullptr)
        return false;

    const int count = numOutlets->getValue();
    if (tuple->getCount() != count)
    {
        // The longest text, for a count of 32, takes 42 characters and the terminator, so it fits
        // the buffer.
        char text[64];
        std::snprintf(text, sizeof(text), "unexpected tuple length; expected %d-tuple", count);
        raiseError(text, 0);
        return false;
    }

    // Elements sent before a refusal are not taken back. With a count of 0, an empty tuple
    // succeeds without sending anything.
    for (int k = 0; k < count; ++k)
        if (!getOutlet(k)->send(tuple->get(k), state))
            return false;
    return true;
}

} // namespace module

namespace operators
{

PairOperator::PairOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common)
    : CallOperator(id, serial, type, parent, common, {{"first", ""}, {"second", ""}}, 9)
{
    outlet = addOutlet(*this, 0, "pair");
}

bool PairOperator::call(const vm::Object* const* values, dataflow::CallState& state)
{
    // values[0] and values[1] are "first" and "second", in the order of the constructor's argument
    // list.
    auto* pair = getFactory()->makeTuple(2);
    pair->set(0, values[0]);
    pair->set(1, values[1]);
    return outlet->send(pair, state);
}

UnpairOperator::UnpairOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common)
    : Operator(id, serial, type, parent, common)
{
    addTypedInlet(*this, 0, "pair", true, collections::anyPair());
    first = addOutlet(*this, 0, "First");
    second = addOutlet(*this, 1, "Second");
}

bool UnpairOperator::doReceive(int, const vm::Object* value, dataflow::CallState& state)
{
    const auto* pair = vm::objectCast<vm::TupleObj>(value);
    // A tuple of another length is refused without raising an error, unlike in UnpackTuple.
    if (pair == nullptr || pair->getCount() != 2)
        return false;

    return first->send(pair->get(0), state) && second->send(pair->get(1), state);
}

} // namespace operators
