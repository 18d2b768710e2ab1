#pragma once

#include "mappings/modules/ModuleSinkProvider.h"
#include "operators/panel/UiValueOperator.h"

class AsyncBroadcaster;
class AttrDouble;

namespace controller
{
class Range;
}

/**
    "xy pad" (158): one point ("x", "y") with a range per axis ("rangeX",
    "rangeY"). The "x" and "y" inlets store a coordinate snapped into its
    axis's range without sending; every send (read, change, setup) sends x on
    outlet "x", then y on outlet "y", each snapped into its range as a float.
    Each axis is a mapping target of its own (attributes "x" and "y").
*/
class XyPad1Operator final : public UiValueOperator
{
public:
    static constexpr operators::TypeId typeId = 158;

    XyPad1Operator(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common,
                   AsyncBroadcaster* refresh);

    controller::Range& getRangeX() const noexcept { return *rangeX; }
    controller::Range& getRangeY() const noexcept { return *rangeY; }
    AttrDouble& getX() const noexcept { return *x; }
    AttrDouble& getY() const noexcept { return *y; }

    int accept(OperatorVisitor& visitor) override;
    controller::SinkProvider* getSinkProvider() override { return &provider; }
    bool doReceive(int inlet, const vm::Object* received, dataflow::CallState& state) override;
    bool sendValue(SendReason reason, dataflow::CallState& state) override;

private:
    controller::Range* rangeX = nullptr;
    controller::Range* rangeY = nullptr;
    AttrDouble* x = nullptr;
    AttrDouble* y = nullptr;
    module::ModuleSinkProvider provider{*this};
};
