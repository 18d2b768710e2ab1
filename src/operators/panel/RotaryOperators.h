#pragma once

#include "mappings/modules/ModuleSinkProvider.h"
#include "operators/panel/UiValueOperator.h"

#include <functional>

class AsyncBroadcaster;
class AttrDouble;

namespace controller
{
class Range;
}

/**
    One number inside a user-set "range" ("value", with the control's
    "default"), shown as a rotary dial, a slider or a numeric field. "write"
    stores the number snapped into the range and sends nothing; "read", a
    panel or mapping change and the setup send (with "setupEvent" on) send
    the stored value, snapped into the range as it is then, as a float.

    The value is a mapping target (attribute "value"). The kinds differ only
    in their style attributes; constructed on the message thread.
*/
class BaseRotaryOperator : public UiValueOperator
{
public:
    BaseRotaryOperator(int id, int serial, operators::TypeId type, Operator* parent,
                       const CommonOpObjs& common, AsyncBroadcaster* refresh);

    /** Stores the number snapped into "range", notifying only on a change; sends nothing. Any one thread. */
    void setValue(double newValue);

    controller::Range& getRange() const noexcept { return *range; }
    AttrDouble& getDefault() const noexcept { return *defaultValue; }
    AttrDouble& getValue() const noexcept { return *value; }

    controller::SinkProvider* getSinkProvider() override { return &provider; }
    bool doReceive(int inlet, const vm::Object* received, dataflow::CallState& state) override;
    bool sendValue(SendReason reason, dataflow::CallState& state) override;

protected:
    /**
        Documents written before "trackFillStart" existed have no child for it: the
        fill then starts at `start()` (the rotary's "default", the slider's range
        minimum). Appended after the style attributes by the kinds that have one.
    */
    void addFillStartDefault(AttrDouble& trackFillStart, std::function<double()> start);

private:
    controller::Range* range = nullptr;
    AttrDouble* defaultValue = nullptr;
    AttrDouble* value = nullptr;
    module::ModuleSinkProvider provider{*this};
};

/** "rotary" (52). */
class RotaryOperator final : public BaseRotaryOperator
{
public:
    static constexpr operators::TypeId typeId = 52;

    RotaryOperator(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common,
                   AsyncBroadcaster* refresh);

    int accept(OperatorVisitor& visitor) override;
    AttrDouble& getTrackFillStart() const noexcept { return *trackFillStart; }

private:
    AttrDouble* trackFillStart = nullptr;
};

/** "slider" (160). */
class SliderOperator final : public BaseRotaryOperator
{
public:
    static constexpr operators::TypeId typeId = 160;

    SliderOperator(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common,
                   AsyncBroadcaster* refresh);

    int accept(OperatorVisitor& visitor) override;
    AttrDouble& getTrackFillStart() const noexcept { return *trackFillStart; }

private:
    AttrDouble* trackFillStart = nullptr;
};

/** "numeric value" (203). */
class NumericValueOperator final : public BaseRotaryOperator
{
public:
    static constexpr operators::TypeId typeId = 203;

    NumericValueOperator(int id, int serial, operators::TypeId type, Operator* parent,
                         const CommonOpObjs& common, AsyncBroadcaster* refresh);

    int accept(OperatorVisitor& visitor) override;
};
