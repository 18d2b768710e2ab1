#pragma once

#include "mappings/modules/ModuleSinkProvider.h"
#include "operators/panel/UiValueOperator.h"
#include "patch/pins/Arguments.h"

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <cstdint>

class AsyncBroadcaster;
class AttrEnum;

namespace attr
{
class ArrayAttribute;
}

namespace controller
{
class Range;
}

/**
    "numeric table" (90) and "boolean table" (99): an array of numbers
    ("buffer", 16 zeros at first) that the user draws on the panel and the
    patch reads by index. Elements are snapped into "range" and read as floats
    (numeric) or as booleans true above 0 (boolean).

    "write" takes the one-dimensional changes forms; an index outside the table
    raises "index out of range" after the elements before it were written.
    "read" sends the whole table for a signal, one element for an index and an
    array of elements for an array of indices; "wrapping" maps an index outside
    the table (None refuses it with "invalid index", Repeat, Reflect, Clamp);
    an empty table refuses every index. Nothing is read while "value" has no
    cable. "highlighted step" moves the highlight the panel shows.

    A panel edit or an element mapping sends a signal on "ui change signal" on
    the next tick; the setup send (with "setupEvent" on, off by default) sends
    the whole table. The elements are shared with the panel under the array's
    spin lock.
*/
class TableOperator final : public UiValueOperator, public dataflow::Arguments::ArgCallback
{
public:
    static constexpr operators::TypeId numericTypeId = 90;
    static constexpr operators::TypeId booleanTypeId = 99;

    TableOperator(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common,
                  AsyncBroadcaster* refresh, bool numeric);

    /** What a new table starts with in "edgeColour", "oddColour" and "evenColour". */
    struct GridColours
    {
        juce::Colour edge, odd, even;
    };

    /**
        Where new tables take their grid colours from. The program installs the
        panel theme's sequencer grid colours, so that a table starts as the
        grids look when it is made; without a source a table starts in the
        theme's initial ones. Null takes the source out. Any thread.
    */
    using GridColourSource = GridColours (*)();
    static void setGridColourSource(GridColourSource source) noexcept;

    bool isNumeric() const noexcept { return numeric; }
    attr::ArrayAttribute& getBuffer() const noexcept { return *buffer; }
    controller::Range& getRange() const noexcept { return *range; }
    AttrEnum& getWrapping() const noexcept { return *wrapping; }
    /** Any thread: the highlighted element, -1 for none. */
    int getHighlightedStep() const noexcept { return highlightedStep.load(std::memory_order_seq_cst); }

    int accept(OperatorVisitor& visitor) override;
    controller::SinkProvider* getSinkProvider() override { return &provider; }
    bool doReceive(int inlet, const vm::Object* received, dataflow::CallState& state) override;
    bool sendValue(SendReason reason, dataflow::CallState& state) override;
    void argumentChanged(int inlet, const vm::Object* value) override;

private:
    const vm::Object* elementValue(double element, double minimum, double maximum, double interval);
    bool read(const vm::Object* request, dataflow::CallState& state);
    bool sendWholeTable(dataflow::CallState& state);
    bool raiseInvalidIndex();

    const bool numeric;
    controller::Range* range = nullptr;
    AttrEnum* wrapping = nullptr;
    attr::ArrayAttribute* buffer = nullptr;
    std::atomic<std::int32_t> highlightedStep{-1};
    module::ModuleSinkProvider provider{*this};
};
