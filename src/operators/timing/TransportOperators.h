#pragma once

#include "patch/operators/Operator.h"

#include <cstdint>
#include <memory>

class AsyncBroadcaster;
class AttrEnum;
class AttrInt;
class AutomationValues;
class OperatorFactoryImpl;

namespace metre
{
class SignatureSource;
}

namespace module
{
class ModuleSinkProvider;
}

/*
    The operators that observe the patch clock and the transport: the play
    position and playing flag of each tick's call state, and the tempo and
    time signature of the core's signature source. Audio thread for
    everything but construction.
*/
namespace operators
{

/** Installs the transport, clock, metre and automation operators. Message thread, once per factory. */
void registerTransportOperators(OperatorFactoryImpl& factory);

/** "get clock" (57) and "is playing" (205): "call" sends the tick's position, or whether the transport plays.
 */
class ClockModule : public Operator
{
public:
    enum class Reading
    {
        position,
        playing
    };

    ClockModule(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
                Reading reading);
    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;

private:
    const Reading reading;
    Outlet* outlet = nullptr;
};

class IsPlayingModule final : public ClockModule
{
public:
    IsPlayingModule(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common)
        : ClockModule(id, serial, type, parent, common, Reading::playing)
    {
    }
};

/**
    "on play" (137) and "on stop" (138): a signal at the tick where the
    transport starts, or stops. What was seen last survives a new run; a
    transport already playing at the first tick counts as a start.
*/
class PlayStopOperator final : public Operator
{
public:
    PlayStopOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
                     bool onPlay);
    void onTick(dataflow::CallState& state) override;

private:
    const bool onPlay;
    Outlet* outlet = nullptr;
    bool wasPlaying = false;
};

/** "on setup" (180): a signal when a run starts, if the outlet is connected and nothing reached it before. */
class ReadyOperator final : public Operator
{
public:
    ReadyOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common);
    void onReset(dataflow::CallState& state) override;

private:
    Outlet* outlet = nullptr;
};

/** "on every tick" (181): a signal at every tick. */
class FrameOperator final : public Operator
{
public:
    FrameOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common);
    void onTick(dataflow::CallState& state) override;

private:
    Outlet* outlet = nullptr;
};

/** "get meter" (312): "call" sends the tempo, then the numerator, then the denominator, while each is taken.
 */
class GetMetre final : public Operator
{
public:
    GetMetre(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
             metre::SignatureSource& signatures);
    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;

private:
    metre::SignatureSource& signatures;
    Outlet* outlets[3] = {};
};

/** "on meter change" (313): a signal at the first tick of a run and whenever tempo or time signature change.
 */
class OnMeterChange final : public Operator
{
public:
    OnMeterChange(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
                  metre::SignatureSource& signatures);
    void onTick(dataflow::CallState& state) override;
    void resetRunState() override { seen = false; }

private:
    metre::SignatureSource& signatures;
    Outlet* outlet = nullptr;
    bool seen = false;
    double tempo = 0.0;
    std::int32_t numerator = 0, denominator = 0;
};

/**
    "is nth tick" (291) and "is nth bar" (308): "call" sends whether the
    position lies on every nth tick, or at the start of every nth bar,
    counted from the start of the current time signature.
*/
class IsAtSync final : public Operator
{
public:
    IsAtSync(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
             metre::SignatureSource& signatures, bool bars);
    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;

private:
    metre::SignatureSource& signatures;
    const bool bars;
    Outlet* outlet = nullptr;
};

/** "metronome" (40): while playing, a signal on every line of the "interval" grid; the interval is a mapping
 * target. */
class MetronomeOperator final : public Operator
{
public:
    MetronomeOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
                      metre::SignatureSource& signatures, AsyncBroadcaster* refresh);
    ~MetronomeOperator() override;

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;
    void onTick(dataflow::CallState& state) override;
    juce::String getDisplayText() override;
    controller::SinkProvider* getSinkProvider() override;

private:
    metre::SignatureSource& signatures;
    Outlet* outlet = nullptr;
    AttrEnum* interval = nullptr;
    std::unique_ptr<module::ModuleSinkProvider> sinks;
};

/**
    "MIDI beat clock generator" (88): Start or Continue when the transport
    starts, a Clock every 40 ticks while it plays, Stop when it stops; a jump
    of more than 200 ticks sends Stop, the Song Position of the next sixteenth
    (within MIDI's 14 bits) and Continue, then waits for that sixteenth.
*/
class MidiBeatClockSyncOperator final : public Operator
{
public:
    static constexpr std::int64_t ticksPerClock = 40;
    static constexpr std::int64_t ticksPerSixteenth = 240;
    static constexpr std::int64_t jumpTicks = 200;
    static constexpr int maxSongPosition = 16383;

    MidiBeatClockSyncOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common);
    void onTick(dataflow::CallState& state) override;

private:
    Outlet* outlet = nullptr;
    bool wasPlaying = false;
    bool waiting = false;
    std::int64_t lastPosition = 0;
};

/** "seconds to ticks" (114): seconds at the current tempo as whole ticks. */
class SecondsToTicks final : public Operator
{
public:
    SecondsToTicks(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
                   metre::SignatureSource& signatures);
    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;

private:
    metre::SignatureSource& signatures;
    Outlet* outlet = nullptr;
};

/** "automation" (60): while playing, the value of the arrangement curve "curveId" at every tick. */
class AutomationOperator final : public Operator
{
public:
    AutomationOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
                       const AutomationValues& automation, AsyncBroadcaster* refresh);
    void onTick(dataflow::CallState& state) override;

private:
    const AutomationValues& automation;
    Outlet* outlet = nullptr;
    AttrInt* curveId = nullptr;
};

} // namespace operators
