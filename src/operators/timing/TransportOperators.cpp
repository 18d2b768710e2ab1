/*
 * Turns the playhead, the time signature and automation values into patch values and MIDI clock
 * messages. Operators that answer on request work in doReceive(), while event operators work in
 * onTick(), where they compare the CallState's tick and playing flag with a grid or with what they
 * kept from earlier ticks, and send when something is due. Tempo and metre come from a shared
 * SignatureSource that is read afresh at each use. The creators map one or two type ids to a class
 * and return null when a service it needs is absent.
 */
#include "operators/timing/TransportOperators.h"

#include "foundation/text/LexicalConverters.h"
#include "mappings/modules/AttributeSinks.h"
#include "mappings/modules/ModuleSinkProvider.h"
#include "patch/cables/Outlet.h"
#include "patch/dataflow/DataflowErrors.h"
#include "patch/generic/ElementwiseCall.h"
#include "patch/operators/OperatorFactoryImpl.h"
#include "patch/pins/Arguments.h"
#include "patch/pins/Pins.h"
#include "patch/settings/AutomationValues.h"
#include "timing/time/MusicalTime.h"
#include "timing/time/Signature.h"
#include "values/attributes/AsyncNotifier.h"
#include "values/attributes/AttrEnum.h"
#include "values/attributes/EnumFromObject.h"
#include "values/attributes/PodAttrBase.h"
#include "values/attributes/PropertiesSettings.h"
#include "values/heap/ElementListObj.h"
#include "values/heap/ObjectFactory.h"
#include "values/heap/ValueFunctions.h"
#include "values/types/TypeMatcher.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace operators
{

namespace
{
constexpr int eventIcon = 16;

// The index is the interval attribute's value and also what isOnGrid() receives, so entries can't
// be reordered here alone. There are 21 of them, matching numIntervals, and index 7, the default
// oneBar, is "1 bar".
const char* const intervalNames[] = {"8 bars", "7 bars", "6 bars", "5 bars", "4 bars", "3 bars", "2 bars",
                                     "1 bar",  "1/2",    "1/2t",   "1/4",    "1/4t",   "1/8",    "1/8t",
                                     "1/16",   "1/16t",  "1/32",   "1/32t",  "1/64",   "1/64t",  "1/128"};
constexpr int numIntervals = 21;
constexpr int oneBar = 7;

void addCallInlet(Operator& op, int key)
{
    op.getInlets()->addPin(key, "call", Pins::data, true);
}

Outlet* addOutlet(Operator& op, int key, const char* name = "")
{
    op.getOutlets()->addPin(key, name, Pins::data, false);
    return op.createOutlet(key);
}

template <class Kind, class... Extra>
std::unique_ptr<Operator> make(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
                               Extra&&... extra)
{
    return std::make_unique<Kind>(id, serial, type, parent, common, std::forward<Extra>(extra)...);
}

std::unique_ptr<Operator> createClock(int id, int serial, TypeId type, Operator* parent,
                                      const CommonOpObjs& common, const OperatorServices&)
{
    if (type == 205)
        return make<IsPlayingModule>(id, serial, type, parent, common);
    return make<ClockModule>(id, serial, type, parent, common, ClockModule::Reading::position);
}

std::unique_ptr<Operator> createPlayStop(int id, int serial, TypeId type, Operator* parent,
                                         const CommonOpObjs& common, const OperatorServices&)
{
    // Of the two registered ids, 137 passes true and signals the start of playing; 138 passes
    // false and signals the stop.
    return make<PlayStopOperator>(id, serial, type, parent, common, type == 137);
}

template <class Kind>
std::unique_ptr<Operator> createPlain(int id, int serial, TypeId type, Operator* parent,
                                      const CommonOpObjs& common, const OperatorServices&)
{
    return make<Kind>(id, serial, type, parent, common);
}

template <class Kind>
std::unique_ptr<Operator> createWithSignature(int id, int serial, TypeId type, Operator* parent,
                                              const CommonOpObjs& common, const OperatorServices& services)
{
    // The operators made here store a reference to the source, so a missing one has to be settled
    // before the dereference.
    if (services.realTime.signature == nullptr)
        return nullptr;
    return make<Kind>(id, serial, type, parent, common, *services.realTime.signature);
}

std::unique_ptr<Operator> createSync(int id, int serial, TypeId type, Operator* parent,
                                     const CommonOpObjs& common, const OperatorServices& services)
{
    if (services.realTime.signature == nullptr)
        return nullptr;
    return make<IsAtSync>(id, serial, type, parent, common, *services.realTime.signature, type == 308);
}

std::unique_ptr<Operator> createMetronome(int id, int serial, TypeId type, Operator* parent,
                                          const CommonOpObjs& common, const OperatorServices& services)
{
    if (services.realTime.signature == nullptr)
        return nullptr;
    return make<MetronomeOperator>(id, serial, type, parent, common, *services.realTime.signature,
                                   services.core.refresh);
}

std::unique_ptr<Operator> createAutomation(int id, int serial, TypeId type, Operator* parent,
                                           const CommonOpObjs& common, const OperatorServices& services)
{
    if (services.document.automation == nullptr)
        return nullptr;
    return make<AutomationOperator>(id, serial, type, parent, common, *services.document.automation,
                                    services.core.refresh);
}

/** trunc(seconds × tempo × 16), kept within 64 bits; not-a-number gives 0. */
std::int64_t secondsToTicks(double seconds, double bpm) noexcept
{
    // At 120 beats per minute, 1.5 seconds give 1.5 × 120 × 960 / 60 = 2880 ticks. Truncation goes
    // toward zero, so -0.0001 seconds become 0 and not -1.
    const long double ticks = std::trunc(static_cast<long double>(seconds) * bpm * 960.0L / 60.0L);
    // Has to come before the range tests: comparisons with not-a-number are false, so it would
    // fall through to the cast, which is undefined for it.
    if (std::isnan(ticks))
        return 0;
    // Greater or equal, not just greater: where long double is no wider than double, the largest
    // 64-bit integer rounds up to 2^63, and a value of just that size would not fit the cast.
    // Infinities end here and in the next test too.
    if (ticks >= static_cast<long double>(std::numeric_limits<std::int64_t>::max()))
        return std::numeric_limits<std::int64_t>::max();
    if (ticks <= static_cast<long double>(std::numeric_limits<std::int64_t>::min()))
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(ticks);
}
} // namespace

void registerTransportOperators(OperatorFactoryImpl& factory)
{
    factory.setCreator(57, createClock);
    factory.setCreator(205, createClock);
    factory.setCreator(137, createPlayStop);
    factory.setCreator(138, createPlayStop);
    factory.setCreator(180, createPlain<ReadyOperator>);
    factory.setCreator(181, createPlain<FrameOperator>);
    factory.setCreator(312, createWithSignature<GetMetre>);
    factory.setCreator(313, createWithSignature<OnMeterChange>);
    factory.setCreator(291, createSync);
    factory.setCreator(308, createSync);
    factory.setCreator(40, createMetronome);
    factory.setCreator(88, createPlain<MidiBeatClockSyncOperator>);
    factory.setCreator(114, createWithSignature<SecondsToTicks>);
    factory.setCreator(60, createAutomation);
}

//==============================================================================
ClockModule::ClockModule(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
                         Reading readingToUse)
    : Operator(id, serial, type, parent, common), reading(readingToUse)
{
    addCallInlet(*this, 0);
    outlet = addOutlet(*this, 0);
}

bool ClockModule::doReceive(int, const vm::Object*, dataflow::CallState& state)
{
    auto& factory = *getFactory();
    // The value received is just a trigger and isn't read. The cast lets both branches of the
    // conditional, an integer and a boolean object, meet as one pointer type.
    return outlet->send(reading == Reading::position
                            ? static_cast<const vm::Object*>(factory.makeInt(state.tick))
                            : factory.makeBool(state.playing),
                        state);
}

//==============================================================================
PlayStopOperator::PlayStopOperator(int id, int serial, TypeId type, Operator* parent,
                                   const CommonOpObjs& common, bool onPlayToUse)
    : Operator(id, serial, type, parent, common), onPlay(onPlayToUse)
{
    setIconNumber(eventIcon);
    setRuntimeFlags(wantsTick);
    outlet = addOutlet(*this, 0);
}

void PlayStopOperator::onTick(dataflow::CallState& state)
{
    // Compared before wasPlaying is overwritten, and the overwrite happens on each tick, whether
    // or not a signal goes out. With onPlay true and playing going false, true, true, false, the
    // single signal comes at the second tick.
    const bool changed = state.playing != wasPlaying;
    wasPlaying = state.playing;
    if (changed && state.playing == onPlay)
        outlet->send(getFactory()->makeSignal(), state);
}

//==============================================================================
ReadyOperator::ReadyOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common)
    : Operator(id, serial, type, parent, common)
{
    setIconNumber(eventIcon);
    setRuntimeFlags(wantsReset);
    outlet = addOutlet(*this, 0);
}

void ReadyOperator::onReset(dataflow::CallState& state)
{
    if (isAnyOutletConnected() && !isActive())
        outlet->send(getFactory()->makeSignal(), state);
}

//==============================================================================
FrameOperator::FrameOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common)
    : Operator(id, serial, type, parent, common)
{
    setIconNumber(eventIcon);
    setRuntimeFlags(wantsTick);
    outlet = addOutlet(*this, 0);
}

void FrameOperator::onTick(dataflow::CallState& state)
{
    // Doesn't look at state.playing, so the signals go on while the transport is stopped.
    outlet->send(getFactory()->makeSignal(), state);
}

//==============================================================================
GetMetre::GetMetre(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
                   metre::SignatureSource& signaturesToUse)
    : Operator(id, serial, type, parent, common), signatures(signaturesToUse)
{
    addCallInlet(*this, 0);
    outlets[0] = addOutlet(*this, 0, "tempo");
    outlets[1] = addOutlet(*this, 1, "numerator");
    outlets[2] = addOutlet(*this, 2, "denominator");
}

bool GetMetre::doReceive(int, const vm::Object*, dataflow::CallState& state)
{
    // A copy taken once, so that tempo, numerator and denominator come from the same signature
    // even if a send has effects that change it. The sends run in this order and stop at the first
    // that returns false.
    const auto signature = signatures.getSignature();
    return outlets[0]->sendFloat(signature.bpm, state) && outlets[1]->sendInt(signature.numerator, state) &&
           outlets[2]->sendInt(signature.denominator, state);
}

//==============================================================================
OnMeterChange::OnMeterChange(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
                             metre::SignatureSource& signaturesToUse)
    : Operator(id, serial, type, parent, common), signatures(signaturesToUse)
{
    setIconNumber(eventIcon);
    setRuntimeFlags(wantsTick);
    outlet = addOutlet(*this, 0);
}

void OnMeterChange::onTick(dataflow::CallState& state)
{
    const auto signature = signatures.getSignature();
    // The start tick isn't compared, so a new signature with the same tempo and metre gives no
    // signal. Until seen is set the stored numbers mean nothing, and the signal goes out whatever
    // they are.
    if (seen && signature.bpm == tempo && signature.numerator == numerator &&
        signature.denominator == denominator)
        return;

    seen = true;
    tempo = signature.bpm;
    numerator = signature.numerator;
    denominator = signature.denominator;
    outlet->send(getFactory()->makeSignal(), state);
}

//==============================================================================
IsAtSync::IsAtSync(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
                   metre::SignatureSource& signaturesToUse, bool barsToUse)
    : Operator(id, serial, type, parent, common), signatures(signaturesToUse), bars(barsToUse)
{
    setGraphFlags(static_cast<std::uint8_t>(getGraphFlags() | hasArguments));
    getPropertiesSettings()->addDefaultOpenGroup("Argument Defaults");
    getInlets()->addPin(0, "nth", Pins::data, false);
    addCallInlet(*this, 1);
    outlet = addOutlet(*this, 0);
    addInletMatcher(0, "quantization", vm::makePosIntMatcher());
    getArguments().addArgument(0, "nth", "1");
}

bool IsAtSync::doReceive(int inlet, const vm::Object* value, dataflow::CallState& state)
{
    // Sets the count for later calls and sends nothing; a value at inlet 1 asks the question.
    if (inlet == 0)
    {
        getArguments().setValue(0, value);
        return true;
    }

    const auto* nth = getArguments().getValue(0);
    if (nth == nullptr)
    {
        raiseError(dataflow::errorText(dataflow::Error::missingArgument), 0);
        return false;
    }

    // A count below 1 (only an argument text can give one) is never on the grid.
    const auto count = static_cast<int>(std::clamp<std::int64_t>(vm::toInt(nth), 0, INT32_MAX));
    const bool on = metre::isAtSync(state.tick, bars ? 1 : 0, count, signatures.getSignature());
    return outlet->send(getFactory()->makeBool(on), state);
}

//==============================================================================
MetronomeOperator::MetronomeOperator(int id, int serial, TypeId type, Operator* parent,
                                     const CommonOpObjs& common, metre::SignatureSource& signaturesToUse,
                                     AsyncBroadcaster* refresh)
    : Operator(id, serial, type, parent, common), signatures(signaturesToUse)
{
    setRuntimeFlags(wantsTick | showsDisplayText);
    interval = addPersistable("interval", std::make_unique<AttrEnum>(numIntervals, oneBar));
    interval->addNotifier(std::make_unique<AsyncNotifier>(refresh));
    getPropertiesSettings()->addDefaultOpenGroup("Parameters");

    getInlets()->addPin(0, "interval", Pins::data, false);
    addInletMatcher(0, "interval", vm::makeOrMatcher(vm::makeIntegerMatcher(), vm::makeTypeMatcher(3)));
    outlet = addOutlet(*this, 0);

    sinks = std::make_unique<module::ModuleSinkProvider>(*this);
    sinks->addSink(module::makeAttrMatcher("interval"),
                   module::makeBasicTypeSinkFactory("interval", *interval, lexical::enum21()));
}

MetronomeOperator::~MetronomeOperator() = default;

controller::SinkProvider* MetronomeOperator::getSinkProvider()
{
    return sinks.get();
}

juce::String MetronomeOperator::getDisplayText()
{
    // Limited to the table, so that a value outside it can't read past the ends: 25 shows "1/128"
    // and -1 shows "8 bars".
    return intervalNames[juce::jlimit(0, numIntervals - 1, interval->getValue())];
}

bool MetronomeOperator::doReceive(int, const vm::Object* value, dataflow::CallState&)
{
    return attributes::setEnumFromObject(*interval, "interval", *getPool(), value, intervalNames,
                                         numIntervals, getErrorRaiser());
}

void MetronomeOperator::onTick(dataflow::CallState& state)
{
    // While stopped, signature and grid aren't consulted. The grid is tested from the tick itself,
    // without a countdown, so a jump or a changed interval leaves no old count to correct.
    if (state.playing && metre::isOnGrid(state.tick, interval->getValue(), signatures.getSignature()))
        outlet->send(getFactory()->makeSignal(), state);
}

//==============================================================================
MidiBeatClockSyncOperator::MidiBeatClockSyncOperator(int id, int serial, TypeId type, Operator* parent,
                                                     const CommonOpObjs& common)
    : Operator(id, serial, type, parent, common)
{
    setIconNumber(11);
    setRuntimeFlags(wantsTick);
    getOutlets()->addPin(0, {}, Pins::midi, false);
    outlet = createOutlet(0);
}

void MidiBeatClockSyncOperator::onTick(dataflow::CallState& state)
{
    auto& factory = *getFactory();
    const auto position = state.tick;
    const bool playing = state.playing;

    // lastPosition is the last tick seen while playing, so this catches both a leap during play
    // and a resume far from where play ended. Distances up to jumpTicks count as normal progress.
    if (playing && std::abs(position - lastPosition) > jumpTicks)
    {
        // The next sixteenth at or after the new position; Song Position counts sixteenths in 14 bits.
        auto sixteenths = position / ticksPerSixteenth;
        // With 240 ticks to a sixteenth, position 500 gives 2 with 20 left over, so it becomes 3,
        // which is tick 720. Negative positions need no step: the division has already rounded
        // them toward zero, and they are clamped to 0 below.
        if (position % ticksPerSixteenth > 0)
            ++sixteenths;
        const auto songPosition = static_cast<int>(std::clamp<std::int64_t>(sixteenths, 0, maxSongPosition));
        // Song Position is meant for a stopped receiver, which is why Stop goes ahead of it and
        // Continue after it. Continue resumes from the position just set, whereas Start would go
        // back to the beginning.
        outlet->send(factory.makeStop(), state);
        outlet->send(factory.makeSongPosition(songPosition), state);
        outlet->send(factory.makeContinue(), state);
        // Holds back clocks until the tick reaches the sixteenth that was announced, in the
        // example above from 500 to 720. Clocks sent earlier would move the receiver ahead of the
        // song.
        waiting = true;
    }

    if (playing && !wasPlaying)
    {
        // Start makes a receiver begin at the top of the song, so it fits only position 0; from
        // anywhere else it has to be Continue.
        if (position != 0)
            outlet->send(factory.makeContinue(), state);
        else
            outlet->send(factory.makeStart(), state);
    }

    if (!playing && !waiting && wasPlaying)
        outlet->send(factory.makeStop(), state);

    // Ends before the clock test, so that a clock due on the sixteenth itself is sent. When a jump
    // lands on a sixteenth, waiting is set and cleared within one call and that clock isn't lost.
    if (waiting && position % ticksPerSixteenth == 0)
        waiting = false;

    // At 960 ticks to a quarter note, MIDI's 24 clocks lie 40 ticks apart, six to a sixteenth.
    if (playing && !waiting && position % ticksPerClock == 0)
        outlet->send(factory.makeClock(), state);

    // Updated after the tests above, which need the state of the previous tick. While stopped,
    // lastPosition keeps the place where play ended.
    wasPlaying = playing;
    if (playing)
        lastPosition = position;
}

//==============================================================================
SecondsToTicks::SecondsToTicks(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
                               metre::SignatureSource& signaturesToUse)
    : Operator(id, serial, type, parent, common), signatures(signaturesToUse)
{
    getInlets()->addPin(0, "seconds", Pins::data, true);
    addInletMatcher(
        0, "seconds",
        vm::makeOrMatcher(vm::makeNumberMatcher(), vm::makeArrayMatcher(false, vm::makeNumberMatcher())));
    outlet = addOutlet(*this, 0);
}

bool SecondsToTicks::doReceive(int, const vm::Object* value, dataflow::CallState& state)
{
    // Read once, so that the elements of an array are converted at the same tempo.
    const double bpm = signatures.getSignature().bpm;
    // A lone number goes out through sendInt(), which makes no value for an outlet without cables.
    if (vm::objectCast<vm::ArrayObj>(value) == nullptr)
        return outlet->sendInt(secondsToTicks(vm::toDouble(value), bpm), state);

    auto& factory = *getFactory();
    // The function handles one element at a time and finds it in seconds[0], as there is a single
    // argument. At 120 beats per minute, [1, 2] becomes [1920, 3840].
    auto toTicks = [&](const auto& seconds)
    { return factory.makeInt(secondsToTicks(vm::toDouble(seconds[0]), bpm)); };
    return outlet->send(module::callElementwise<1>({value}, factory, toTicks), state);
}

//==============================================================================
AutomationOperator::AutomationOperator(int id, int serial, TypeId type, Operator* parent,
                                       const CommonOpObjs& common, const AutomationValues& automationToUse,
                                       AsyncBroadcaster* refresh)
    : Operator(id, serial, type, parent, common), automation(automationToUse)
{
    setRuntimeFlags(wantsTick);
    curveId = addPersistable("curveId", std::make_unique<AttrInt>(-1));
    curveId->addNotifier(std::make_unique<AsyncNotifier>(refresh));
    getPropertiesSettings()->addDefaultOpenGroup("Parameters");
    outlet = addOutlet(*this, 0);
}

void AutomationOperator::onTick(dataflow::CallState& state)
{
    double value = 0.0;
    // Sends on each playing tick on which the lookup succeeds, even if the value is unchanged.
    // When it fails nothing is sent, so the 0.0 above isn't a fallback output. The id is read each
    // time, so a new curve takes effect at the next tick.
    if (state.playing && automation.findCurveValue(curveId->getValue(), value))
        outlet->sendFloat(value, state);
}

} // namespace operators
