/*
 * Implements a matrix of boolean cells that the patch writes and reads through inlets. A received
 * value goes through doReceive(), which either parses it as changes into the shared cells or hands
 * it to read(), which answers on the value outlet. Replies are built while a view of the cells is
 * open and sent after it has closed. sendValue() serves the operator's own sends: a bare signal
 * after a change, otherwise the whole grid.
 */
#include "operators/panel/GridOperator.h"

#include "operators/panel/PanelAttributes.h"
#include "patch/dataflow/DataflowErrors.h"
#include "patch/cables/Outlet.h"
#include "patch/pins/Pins.h"
#include "patch/operators/SubComponentFactory.h"
#include "values/attributes/PropertiesSettings.h"
#include "values/grids/Bitgrid.h"
#include "values/grids/BitgridWriter.h"
#include "values/heap/ElementListObj.h"
#include "values/heap/ObjectFactory.h"
#include "values/heap/ValueFunctions.h"
#include "values/literals/ChangesParser.h"
#include "values/types/TypeMatcher.h"

namespace
{
constexpr int writeInlet = 0;
constexpr int readInlet = 1;
constexpr int valueOutlet = 0;
constexpr int changeOutlet = 1;
constexpr int signalKind = 1; // the kind numbers of vm::makeTypeMatcher

// Matches a tuple of exactly two numbers. The numbers are not checked against the grid here;
// cellOf() does that when the read arrives.
std::unique_ptr<vm::TypeMatcher> makeCellMatcher()
{
    vm::TypeMatcherList coordinates;
    coordinates.push_back(vm::makeNumberMatcher());
    coordinates.push_back(vm::makeNumberMatcher());
    return vm::makeTupleMatcher(std::move(coordinates));
}

/** A (column, row) tuple inside the grid as (row, column); false outside. */
bool cellOf(const vm::Object* tuple, const attr::Bitgrid::ScopedWrite& view, int& row, int& column)
{
    // The tuple gives the column first, while the view is indexed by row first, so the two change
    // places here: (3, 1) becomes row 1, column 3.
    const auto* coordinates = vm::objectCast<vm::TupleObj>(tuple);
    if (coordinates == nullptr || coordinates->getCount() != 2)
        return false;

    const auto c = vm::toInt(coordinates->get(0));
    const auto r = vm::toInt(coordinates->get(1));
    // The bounds come from the view the caller then reads through. Testing before the casts means
    // that they only narrow values that fit an int.
    if (c < 0 || c >= view.getNumColumns() || r < 0 || r >= view.getNumRows())
        return false;

    column = static_cast<int>(c);
    row = static_cast<int>(r);
    return true;
}
} // namespace

GridOperator::GridOperator(int id, int serial, operators::TypeId type, Operator* parent,
                           const CommonOpObjs& common, AsyncBroadcaster* refresh)
    : UiValueOperator(id, serial, type, parent, common, false)
{
    getOutlets()->addPin(valueOutlet, "value", Pins::data, false);
    getOutlets()->addPin(changeOutlet, "ui change signal", Pins::data, false);
    createOutlet(valueOutlet);
    createOutlet(changeOutlet);

    using namespace panel;
    bits = addAsync(*this, "bits", std::make_unique<attr::Bitgrid>(), refresh);
    addColour(*this, "borderColour", 0xff101010);
    addColour(*this, "backgroundColour", 0xff202020);
    addColour(*this, "nodeColour", 0xff1976d2);

    getInlets()->addPin(writeInlet, "write", Pins::data, false);
    getInlets()->addPin(readInlet, "read", Pins::data, true);
    addInletMatcher(writeInlet, "write", attributes::makeChangesMatcher2D(vm::makeAutoBooleanMatcher()));
    // The three accepted forms, a signal, one tuple and an array of tuples, are the three branches
    // of read().
    addInletMatcher(readInlet, "read",
                    vm::makeOrMatcher(
                        vm::makeTypeMatcher(signalKind),
                        vm::makeOrMatcher(makeCellMatcher(), vm::makeArrayMatcher(true, makeCellMatcher()))));
    getPropertiesSettings()->addDefaultOpenGroup("Parameters");
}

int GridOperator::accept(OperatorVisitor& visitor)
{
    return visitor.visit(*this);
}

bool GridOperator::doReceive(int inlet, const vm::Object* received, dataflow::CallState& state)
{
    switch (inlet)
    {
    case writeInlet:
    {
        // The writer supplies both the target and the size that bounds the changes. It lives until
        // the parse has returned.
        attributes::BitgridWriter writer(*bits);
        return attributes::parseChanges2D(writer, writer.getNumColumns(), writer.getNumRows(), received);
    }
    case readInlet:
        return read(received, state);
    default:
        return true;
    }
}

bool GridOperator::read(const vm::Object* request, dataflow::CallState& state)
{
    auto* outlet = getOutlet(valueOutlet);
    // Without a cable the request counts as handled, so even a tuple outside the grid raises no
    // error.
    if (!outlet->isConnected())
        return true;

    if (request != nullptr && request->getTag() == vm::tagSignal)
        return sendWholeGrid(state);

    if (request != nullptr && request->getTag() == vm::tagTuple)
    {
        bool cell = false;
        {
            // The inner scope ends the view before the send, because the receivers run during
            // send() and may lead back to this grid, whose lock must be free by then.
            attr::Bitgrid::ScopedWrite view(*bits);
            int row = 0, column = 0;
            if (!cellOf(request, view, row, column))
                return raiseInvalidIndex();
            cell = view.get(row, column);
        }
        return outlet->send(getFactory()->makeBool(cell), state);
    }

    if (const auto* cells = vm::objectCast<vm::ArrayObj>(request))
    {
        // One boolean per requested tuple, in the same order. A single tuple outside the grid
        // abandons the whole array, so a partial answer is not sent.
        auto* result = getFactory()->makeArray(cells->getCount());
        {
            attr::Bitgrid::ScopedWrite view(*bits);
            for (int k = 0; k < cells->getCount(); ++k)
            {
                int row = 0, column = 0;
                if (!cellOf(cells->get(k), view, row, column))
                    return raiseInvalidIndex();
                result->set(k, getFactory()->makeBool(view.get(row, column)));
            }
        }
        return outlet->send(result, state);
    }

    // Null and other kinds of value are refused without raising an error.
    return false;
}

bool GridOperator::raiseInvalidIndex()
{
    // The constant false lets callers raise the error and refuse the message in one return
    // statement.
    raiseError(dataflow::errorText(dataflow::Error::invalidIndex), 0);
    return false;
}

bool GridOperator::sendWholeGrid(dataflow::CallState& state)
{
    auto* outlet = getOutlet(valueOutlet);
    if (!outlet->isConnected())
        return true;

    vm::ArrayObj* cells = nullptr;
    {
        // Size and cells are read under one view, so the array length and the loop bounds agree.
        attr::Bitgrid::ScopedWrite view(*bits);
        const int rows = view.getNumRows();
        const int columns = view.getNumColumns();
        // Cells lie row after row: with 4 columns, row 2, column 1 lands at index 2 * 4 + 1 = 9.
        cells = getFactory()->makeArray(rows * columns);
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column)
                cells->set(row * columns + column, getFactory()->makeBool(view.get(row, column)));
    }
    return outlet->send(cells, state);
}

bool GridOperator::sendValue(SendReason reason, dataflow::CallState& state)
{
    // A change sends no cell contents; a patch that wants them can answer the signal with a read.
    if (reason == SendReason::change)
        return getOutlet(changeOutlet)->send(getFactory()->makeSignal(), state);
    return sendWholeGrid(state);
}
