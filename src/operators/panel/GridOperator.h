#pragma once

#include "operators/panel/UiValueOperator.h"

class AsyncBroadcaster;

namespace attr
{
class Bitgrid;
}

/**
    "grid" (161): a matrix of on/off cells ("bits") that the user clicks on the
    panel and the patch writes and reads by (column, row). "write" takes the
    two-dimensional changes forms; "read" sends the whole grid for a signal
    (an array of booleans, row after row), one cell's boolean for a (column,
    row) tuple and an array of cells for an array of tuples; a cell outside
    the grid raises "invalid index" and sends nothing. Nothing is read while
    "value" has no cable.

    A panel click sends a signal on "ui change signal" on the next tick; the
    setup send (with "setupEvent" on, off by default) sends the whole grid. The
    cells are read and written under the grid's spin lock. No mapping target.
*/
class GridOperator final : public UiValueOperator
{
public:
    static constexpr operators::TypeId typeId = 161;

    GridOperator(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common,
                 AsyncBroadcaster* refresh);

    attr::Bitgrid& getBits() const noexcept { return *bits; }

    int accept(OperatorVisitor& visitor) override;
    bool doReceive(int inlet, const vm::Object* received, dataflow::CallState& state) override;
    bool sendValue(SendReason reason, dataflow::CallState& state) override;

private:
    bool sendWholeGrid(dataflow::CallState& state);
    bool read(const vm::Object* request, dataflow::CallState& state);
    bool raiseInvalidIndex();

    attr::Bitgrid* bits = nullptr;
};
