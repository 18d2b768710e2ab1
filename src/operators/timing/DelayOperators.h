#pragma once

#include "operators/flow/DelayLine.h"
#include "operators/flow/NoteMatchList.h"
#include "patch/operators/Operator.h"
#include "timing/steps/SwingTiming.h"

#include <cstdint>
#include <memory>

class AsyncBroadcaster;
class AttrBool;
class AttrEnum;
class CnAttrDouble;
class OperatorFactoryImpl;

namespace metre
{
class SignatureSource;
}

namespace module
{
class ModuleSinkProvider;
}

namespace vm
{
class TypeMatcher;
}

/*
    The operators that move values later on the patch's time axis, counted in
    patch ticks (960 to a quarter note, ticking whether the transport plays or
    not): delays, the swinger, wait, repeat, and the thinners and "once" that
    hold values back. Audio thread for everything but construction.
*/
namespace operators
{

/** Installs the delay, swing, wait, repeat, thinner and once operators. Message thread, once per factory. */
void registerDelayOperators(OperatorFactoryImpl& factory);

/**
    "data delay" (22) and "MIDI delay" (29): values leave `delay time` ticks
    after they came. The MIDI delay with "matchNotes" gives a note-off (and
    poly pressure) the delay of its note-on. The line is a heap root from the
    first start until the operator leaves the run, so that queued values
    survive collections.
*/
class DataDelay : public Operator
{
public:
    DataDelay(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common);

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;
    void onTick(dataflow::CallState& state) override { line.tick(*outlet, state); }
    void resetRunState() override;
    void releaseRunState() override;

protected:
    DataDelay(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common, bool midi);
    bool queue(const vm::Object* value, std::int64_t delay);

    Outlet* outlet = nullptr;
    DelayLine line;
    bool pinned = false;
};

class MidiDelay final : public DataDelay
{
public:
    MidiDelay(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common);

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;
    void resetRunState() override;

private:
    AttrBool* matchNotes = nullptr;
    NoteMatchList<std::int64_t> delays;
};

/**
    "swinger" (293) and "MIDI swinger" (294): each value is delayed by the
    swing offset of the tick it arrives at, measured from the start of the
    current time signature. "swingBase" and "swingAmount" are mapping targets.
    The delay line is made at the first start, adopted by the value heap and
    held in the operator's pinned slot.
*/
class SwingerModule final : public Operator
{
public:
    SwingerModule(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
                  metre::SignatureSource& signatures, AsyncBroadcaster* refresh, bool midi);
    ~SwingerModule() override;

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;
    void onTick(dataflow::CallState& state) override;
    void resetRunState() override;
    void releaseRunState() override { line = nullptr; }
    controller::SinkProvider* getSinkProvider() override;

private:
    metre::SignatureSource& signatures;
    Outlet* outlet = nullptr;
    AttrEnum* swingBase = nullptr;
    CnAttrDouble* swingAmount = nullptr;
    SwingTiming swing;
    DelayLine* line = nullptr;
    std::unique_ptr<module::ModuleSinkProvider> sinks;
};

/**
    The shape of wait and repeat: inlet 0 is the time argument in ticks, a
    value at inlet 1 is held (a heap root until sent or forgotten) and starts
    the count, and any value at inlet 2 ("cancel") stops it and forgets the
    value.
*/
class HeldValueTimer : public Operator
{
public:
    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;
    void resetRunState() override { stop(); }

protected:
    HeldValueTimer(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common, bool midi,
                   const char* valueInletName, std::unique_ptr<vm::TypeMatcher> timeType);

    /** A value was just held; time is the current time argument. */
    virtual void startCount(const vm::Object* time) = 0;
    void stop();

    Outlet* outlet = nullptr;
    bool running = false;
};

/** "data wait" (301) and "MIDI wait" (302): holds the last value `time` ticks, then sends it. */
class WaitModule final : public HeldValueTimer
{
public:
    WaitModule(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common, bool midi);

    void onTick(dataflow::CallState& state) override;

private:
    void startCount(const vm::Object* time) override;

    std::int32_t remaining = 0;
};

/** "data repeat" (299) and "MIDI repeat" (300): resends the value every `time` ticks until cancelled. */
class RepeatModule final : public HeldValueTimer
{
public:
    RepeatModule(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common, bool midi);

    void onTick(dataflow::CallState& state) override;

private:
    void startCount(const vm::Object* time) override;

    double remaining = 0.0;
};

/** "data thinner" (178) and "MIDI thinner" (244): drops a value equal to the last one passed. */
class Thinner final : public Operator
{
public:
    Thinner(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common, bool midi);

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;
    void resetRunState() override;

private:
    Outlet* outlet = nullptr;
};

/** "once" (43): the first value of a run passes, later ones are dropped. */
class OnceTriggerOperator final : public Operator
{
public:
    OnceTriggerOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common);

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;
    void resetRunState() override { open = true; }

private:
    Outlet* outlet = nullptr;
    bool open = true;
};

} // namespace operators
