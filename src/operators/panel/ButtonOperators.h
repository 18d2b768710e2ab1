#pragma once

#include "foundation/queues/AtomicFlag.h"
#include "mappings/modules/ModuleSinkProvider.h"
#include "mappings/modules/PanelSinks.h"
#include "operators/panel/UiValueOperator.h"

#include <atomic>

class AsyncBroadcaster;

/**
    An on/off "value": the toggle button (53) sends it as a boolean, the
    checkbox (19) as the integer 1 or 0. "write" stores a value's truth and
    "toggle" flips it, both without sending; "read", a panel or mapping change
    and the setup send (with "setupEvent" on) send it. The value is a mapping
    target (attribute "value").
*/
class TwoStateOperator : public UiValueOperator
{
public:
    TwoStateOperator(int id, int serial, operators::TypeId type, Operator* parent,
                     const CommonOpObjs& common);

    AttrBool& getValue() const noexcept { return *value; }

    controller::SinkProvider* getSinkProvider() override { return &provider; }
    bool doReceive(int inlet, const vm::Object* received, dataflow::CallState& state) override;

protected:
    /** Registers "value" (asynchronous), its pins and its mapping target; at the kind's place in the order.
     */
    void addValue(AsyncBroadcaster* refresh);
    /** What the kind answers for an inlet it does not have. */
    virtual bool answerForUnknownInlet() const = 0;

private:
    AttrBool* value = nullptr;
    module::ModuleSinkProvider provider{*this};
};

/** "toggle button" (53). */
class ToggleButtonOperator final : public TwoStateOperator
{
public:
    static constexpr operators::TypeId typeId = 53;

    ToggleButtonOperator(int id, int serial, operators::TypeId type, Operator* parent,
                         const CommonOpObjs& common, AsyncBroadcaster* refresh);

    int accept(OperatorVisitor& visitor) override;
    bool sendValue(SendReason reason, dataflow::CallState& state) override;

private:
    bool answerForUnknownInlet() const override { return false; }
};

/** "checkbox" (19). */
class CheckboxOperator final : public TwoStateOperator
{
public:
    static constexpr operators::TypeId typeId = 19;

    CheckboxOperator(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common,
                     AsyncBroadcaster* refresh);

    int accept(OperatorVisitor& visitor) override;
    bool sendValue(SendReason reason, dataflow::CallState& state) override;

private:
    bool answerForUnknownInlet() const override { return true; }
};

/**
    "momentary button" (147): no value, only what happens to it. The panel (or a
    mapping) calls press() and release() on any thread; the next tick sends true
    on "pressed" for a press of a button that is up, then false on "released"
    for a release of a button that is down, so a press and a release between two
    ticks send both, in that order. A request that finds the button already in
    that state is dropped.
*/
class SignalButtonOperator final : public UiOperator, public module::PressTarget
{
public:
    static constexpr operators::TypeId typeId = 147;

    SignalButtonOperator(int id, int serial, operators::TypeId type, Operator* parent,
                         const CommonOpObjs& common);

    /** Any thread. */
    void press() noexcept override { pressRequest.set(); }
    void release() noexcept override { releaseRequest.set(); }
    bool isDown() const noexcept override { return down.load(std::memory_order_seq_cst); }

    int accept(OperatorVisitor& visitor) override;
    controller::SinkProvider* getSinkProvider() override { return &provider; }
    void onTick(dataflow::CallState& state) override;

private:
    AtomicFlag pressRequest;
    AtomicFlag releaseRequest;
    std::atomic<bool> down{false};
    module::ModuleSinkProvider provider{*this};
};
