/*
 * Keeps an array of numbers that the patch changes through change lists and reads by index. A
 * write walks the list under the array's lock, snaps each element into the range and notifies once
 * at the end. A read picks its answer by the type of the request, snaps again with the current
 * range, builds the values under the lock and sends them after releasing it. The highlighted step
 * takes a separate path through the operator's argument into an atomic, so reading it needs no
 * lock.
 */
#include "operators/panel/TableOperator.h"

#include "foundation/text/NumericHelpers.h"
#include "mappings/base/Range.h"
#include "mappings/modules/PanelSinks.h"
#include "operators/panel/PanelAttributes.h"
#include "patch/cables/Outlet.h"
#include "patch/dataflow/DataflowErrors.h"
#include "patch/operators/SubComponentFactory.h"
#include "patch/pins/Pins.h"
#include "values/attributes/ArrayAttribute.h"
#include "values/attributes/PropertiesSettings.h"
#include "values/attributes/ViewTransform.h"
#include "values/heap/ElementListObj.h"
#include "values/heap/IndexMapping.h"
#include "values/heap/ObjectFactory.h"
#include "values/heap/ValueFunctions.h"
#include "values/literals/ChangesParser.h"
#include "values/types/TypeMatcher.h"

namespace
{
constexpr int writeInlet = 0;
constexpr int highlightInlet = 1;
constexpr int readInlet = 2;
constexpr int valueOutlet = 0;
constexpr int changeOutlet = 1;
constexpr int undefinedKind = 0; // the kind numbers of vm::makeTypeMatcher
constexpr int signalKind = 1;

// Shared by all tables. Null means that no source is installed; the release store in
// setGridColourSource pairs with the acquire load below.
std::atomic<TableOperator::GridColourSource> gridColourSource{nullptr};

TableOperator::GridColours newTableGridColours()
{
    // Loaded once into a local, so a source taken out by another thread after the test cannot turn
    // the call into one through null.
    if (const auto source = gridColourSource.load(std::memory_order_acquire))
        return source();
    // The panel theme's sequencer grid colours as it starts.
    return {juce::Colour(0xffc2c2c2), juce::Colour(0xffe5e5e5), juce::Colour(0xffededed)};
}

/** Writes the elements of a changes value, holding the array's lock for the whole walk. */
class TableWriter final : public attributes::N1ChangesParserCallback
{
public:
    // The limits are copied here, so one write uses the same range from its first element to its
    // last, even if the range is edited meanwhile.
    TableWriter(attr::ArrayAttribute& bufferToUse, const controller::Range& range, Operator& ownerToUse)
        : view(bufferToUse), buffer(bufferToUse), limits(range.getRange()), owner(ownerToUse)
    {
    }

    bool set(std::int32_t index, const vm::Object* value) override
    {
        // With 16 elements, 0 to 15 pass while -1 and 16 fail. Wrapping plays no part in writes,
        // and elements already set stay set.
        if (index < 0 || index >= view.getSize())
        {
            owner.raiseError(dataflow::errorText(dataflow::Error::indexOutOfRange), 0);
            return false;
        }

        const double snapped =
            snapToInterval(vm::toDouble(value), limits.minimum, limits.maximum, limits.interval);
        // Rounds to float precision before storing as a double: 0.1 is kept as about
        // 0.10000000149.
        view.set(index, static_cast<double>(static_cast<float>(snapped)));
        changed = true;
        return true;
    }

    void finish() override
    {
        // One notification covers the whole write, and a write that set no element causes none.
        if (changed)
            buffer.notifyChanged();
    }

private:
    // Declared first, so the lock is taken before the other members are set up and released after
    // they are gone.
    attr::ArrayAttribute::ScopedWrite view;
    attr::ArrayAttribute& buffer;
    const controller::Range::Values limits;
    Operator& owner;
    bool changed = false;
};

// Admits the three request forms that read() tells apart; a further form would need a branch there
// as well.
std::unique_ptr<vm::TypeMatcher> makeReadMatcher()
{
    return vm::makeOrMatcher(
        vm::makeTypeMatcher(signalKind),
        vm::makeOrMatcher(vm::makeIntegerMatcher(), vm::makeArrayMatcher(true, vm::makeIntegerMatcher())));
}
} // namespace

void TableOperator::setGridColourSource(GridColourSource source) noexcept
{
    gridColourSource.store(source, std::memory_order_release);
}

TableOperator::TableOperator(int id, int serial, operators::TypeId type, Operator* parent,
                             const CommonOpObjs& common, AsyncBroadcaster* refresh, bool isNumeric)
    : UiValueOperator(id, serial, type, parent, common, false), numeric(isNumeric)
{
    using namespace panel;
    const auto grid = newTableGridColours();
    addSync(*this, "viewTransform", std::make_unique<ui::ViewTransform>(10.0, 0.0));
    range = addAsync(*this, "range", std::make_unique<controller::Range>(0.0, 100.0, 1.0), refresh);
    if (!numeric)
    {
        // With these limits an element snaps to 0 or 1, which elementValue turns into false or
        // true.
        range->setMinimum(0.0, false);
        range->setMaximum(1.0, false);
        range->setInterval(1.0, false);
    }
    wrapping = addAsync(*this, "wrapping", std::make_unique<AttrEnum>(4, 0), refresh);
    addColour(*this, "fillColour", 0xff1976d2);
    addFlag(*this, "showRuler", true);
    addSync(*this, "type", std::make_unique<AttrEnum>(4, 0));
    addColour(*this, "rulerColour", 0xff455a64);
    addColour(*this, "borderColour", 0xff808080);
    addSync(*this, "edgeColour", std::make_unique<ColourProperty>(grid.edge));
    addSync(*this, "oddColour", std::make_unique<ColourProperty>(grid.odd));
    addSync(*this, "evenColour", std::make_unique<ColourProperty>(grid.even));
    addColour(*this, "triggerOffColour", 0xffc0c0c0);
    addColour(*this, "highlightColour", 0xffba68c8);
    buffer = addAsync(*this, "buffer", std::make_unique<attr::ArrayAttribute>(), refresh);
    addText(*this, "group", {});

    getInlets()->addPin(writeInlet, "write", Pins::data, false);
    getInlets()->addPin(highlightInlet, "highlighted step", Pins::data, false);
    getInlets()->addPin(readInlet, "read", Pins::data, true);
    addInletMatcher(
        writeInlet, "write",
        attributes::makeChangesMatcher(numeric ? vm::makeNumberMatcher() : vm::makeAutoBooleanMatcher()));
    // Undefined is admitted beside integers so that a patch can clear the highlight:
    // argumentChanged turns it into -1.
    addInletMatcher(highlightInlet, "highlighted step",
                    vm::makeOrMatcher(vm::makeTypeMatcher(undefinedKind), vm::makeIntegerMatcher()));
    addInletMatcher(readInlet, "read", makeReadMatcher());
    getOutlets()->addPin(valueOutlet, "value", Pins::data, false);
    getOutlets()->addPin(changeOutlet, "ui change signal", Pins::data, false);
    createOutlet(valueOutlet);
    createOutlet(changeOutlet);

    // Adds the flag to those already set; the cast is needed because the bitwise or yields an int.
    setGraphFlags(static_cast<std::uint8_t>(getGraphFlags() | hasArguments));
    // The argument carries the inlet's number, which is what argumentChanged compares against.
    getArguments().addArgument(highlightInlet, "highlighted step", {}, false, {}, this);

    // Binds the buffer and the range, so this must come after both have been created.
    provider.addSink(module::makeElementMatcher(),
                     module::makeElementSinkFactory(provider.getLink(), *this, *buffer, *range, numeric));

    getPropertiesSettings()->addDefaultOpenGroup("Parameters");
    getPropertiesSettings()->addDefaultOpenGroup("Range");
    getPropertiesSettings()->addDefaultOpenGroup("Argument Defaults");
}

int TableOperator::accept(OperatorVisitor& visitor)
{
    return visitor.visit(*this);
}

void TableOperator::argumentChanged(int inlet, const vm::Object* value)
{
    if (inlet != highlightInlet)
        return;
    // The step is not compared with the table's size: 20 is stored as 20 even with 16 elements, so
    // a reader has to allow for that.
    const auto step = vm::isNumber(value) ? static_cast<std::int32_t>(vm::toInt(value)) : -1;
    highlightedStep.store(step, std::memory_order_seq_cst);
}

bool TableOperator::doReceive(int inlet, const vm::Object* received, dataflow::CallState& state)
{
    switch (inlet)
    {
    case writeInlet:
    {
        // The writer holds the lock until this case returns, so nothing in between may lock the
        // array again.
        TableWriter writer(*buffer, *range, *this);
        return attributes::parseChanges(received, writer);
    }
    case highlightInlet:
        // Goes through the argument instead of storing the step directly, which leaves
        // argumentChanged as the one place that converts it.
        getArguments().setValue(highlightInlet, received);
        return true;
    case readInlet:
        return read(received, state);
    default:
        return false;
    }
}

// Snaps the copy being read and leaves the buffer alone. A stored 80 read under a range of 0 to 50
// gives 50, and 80 again once the range is widened.
const vm::Object* TableOperator::elementValue(double element, double minimum, double maximum, double interval)
{
    const double snapped = snapToInterval(element, minimum, maximum, interval);
    if (numeric)
        return getFactory()->makeFloat(snapped);
    return getFactory()->makeBool(snapped > 0.0);
}

bool TableOperator::read(const vm::Object* request, dataflow::CallState& state)
{
    auto* outlet = getOutlet(valueOutlet);
    // A missing cable counts as success. As this comes before any index is checked, an invalid
    // index raises no error then.
    if (!outlet->isConnected())
        return true;

    if (request != nullptr && request->getTag() == vm::tagSignal)
        return sendWholeTable(state);

    // Taken once per request, so all elements of an answer are treated by the same range and
    // wrapping mode.
    const auto r = range->getRange();
    const auto mode = wrapping->getValue();

    if (const auto* indices = vm::objectCast<vm::ArrayObj>(request))
    {
        auto* elements = getFactory()->makeArray(indices->getCount());
        {
            attr::ArrayAttribute::ScopedWrite view(*buffer);
            // Built while the lock is held, so the size used for mapping is the size being read.
            // With 4 elements, index 5 becomes 1 under Repeat and 3 under Clamp.
            const IndexMapping mapping(view.getSize(), mode);
            for (int k = 0; k < indices->getCount(); ++k)
            {
                const auto index = mapping.map(vm::toInt(indices->get(k)));
                // A single refused index drops the whole answer; no partial array is sent. An
                // empty index array is no error and sends an empty array.
                if (index < 0)
                    return raiseInvalidIndex();
                elements->set(k, elementValue(view.get(index), r.minimum, r.maximum, r.interval));
            }
        }
        // Sent after the lock is released: operators downstream may feed back into this table, and
        // their write would otherwise wait for a lock held here.
        return outlet->send(elements, state);
    }

    // A plain index gives a plain element, whereas an array holding one index gives an array of
    // one element.
    if (vm::isNumber(request))
    {
        const vm::Object* element = nullptr;
        {
            attr::ArrayAttribute::ScopedWrite view(*buffer);
            const auto index = IndexMapping(view.getSize(), mode).map(vm::toInt(request));
            if (index < 0)
                return raiseInvalidIndex();
            element = elementValue(view.get(index), r.minimum, r.maximum, r.interval);
        }
        return outlet->send(element, state);
    }

    return false;
}

bool TableOperator::raiseInvalidIndex()
{
    // Returning false from here lets a caller raise the error and fail in one statement.
    raiseError(dataflow::errorText(dataflow::Error::invalidIndex), 0);
    return false;
}

bool TableOperator::sendWholeTable(dataflow::CallState& state)
{
    auto* outlet = getOutlet(valueOutlet);
    // Tested here too, because sendValue arrives without passing through read().
    if (!outlet->isConnected())
        return true;

    const auto r = range->getRange();
    vm::ArrayObj* elements = nullptr;
    {
        attr::ArrayAttribute::ScopedWrite view(*buffer);
        // Allocated under the lock, unlike the array in read(), because its length is the table's
        // size. An empty table sends an empty array.
        elements = getFactory()->makeArray(view.getSize());
        for (int k = 0; k < view.getSize(); ++k)
            elements->set(k, elementValue(view.get(k), r.minimum, r.maximum, r.interval));
    }
    return outlet->send(elements, state);
}

bool TableOperator::sendValue(SendReason reason, dataflow::CallState& state)
{
    // A change sends a bare signal without the elements; a patch that wants them can route that
    // signal to "read".
    if (reason == SendReason::change)
        return getOutlet(changeOutlet)->send(getFactory()->makeSignal(), state);
    return sendWholeTable(state);
}
