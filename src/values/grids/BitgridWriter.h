#pragma once

#include "values/grids/Bitgrid.h"
#include "values/literals/ChangesParser.h"

namespace attributes
{

/**
    Writes the cells of a two-dimensional walk into a bit grid: a cell inside
    the grid takes the value's truthiness, one outside stops the walk without a
    message. Holds the grid's lock from construction to destruction, so the
    whole walk and the final notification run under it: no notifier of such a
    grid may take the lock. Audio thread, on the stack.
*/
class BitgridWriter : public N2ChangesParserCallback
{
public:
    explicit BitgridWriter(attr::Bitgrid& grid) noexcept;

    int getNumColumns() const noexcept { return view.getNumColumns(); }
    int getNumRows() const noexcept { return view.getNumRows(); }

    bool set(std::int32_t column, std::int32_t row, const vm::Object* value) override;
    void finish() override;

private:
    attr::Bitgrid::ScopedWrite view;
    bool changed = false;
};

} // namespace attributes
