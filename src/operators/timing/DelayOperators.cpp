/*
 * Moves values to a later tick, repeats them or filters them out. Values enter through
 * doReceive(), which as a rule queues them in a delay line or keeps them in the operator's held
 * slot, and onTick() sends what has come due; the two filters at the end send straight from
 * doReceive() instead. A run has to begin with resetRunState(), which clears what an earlier run
 * left behind and prepares the storage. registerDelayOperators() ties numeric type ids to creator
 * functions that choose between the data and MIDI variants.
 */
#include "operators/timing/DelayOperators.h"

#include "foundation/text/LexicalConverters.h"
#include "mappings/modules/AttributeSinks.h"
#include "mappings/modules/ModuleSinkProvider.h"
#include "patch/cables/Outlet.h"
#include "patch/dataflow/DataflowErrors.h"
#include "patch/operators/OperatorFactoryImpl.h"
#include "patch/pins/Arguments.h"
#include "patch/pins/Pins.h"
#include "timing/time/Signature.h"
#include "values/attributes/AsyncNotifier.h"
#include "values/attributes/AttrEnum.h"
#include "values/attributes/CnPodAttrBase.h"
#include "values/attributes/EnumFromObject.h"
#include "values/attributes/PodAttrBase.h"
#include "values/attributes/PropertiesSettings.h"
#include "values/attributes/SyncNotifier.h"
#include "values/heap/Heap.h"
#include "values/heap/MidiObjects.h"
#include "values/heap/ObjectFactory.h"
#include "values/heap/ValueFunctions.h"
#include "values/types/TypeMatcher.h"

#include <algorithm>
#include <new>

namespace operators
{

namespace
{
constexpr int dataIcon = 9;
constexpr int midiIcon = 11;

bool missingArgument(Operator& op)
{
    op.raiseError(dataflow::errorText(dataflow::Error::missingArgument), 0);
    return false;
}

/** The shape every timed operator shares: a first inlet that is an argument and one outlet. */
void addTimeArgument(Operator& op, const char* name, const char* defaultText,
                     std::unique_ptr<vm::TypeMatcher> type)
{
    // Pin, matcher and argument all use index 0 and the same name. The operators read the time
    // back with getArguments().getValue(0), so the index has to stay the same in all three.
    op.getInlets()->addPin(0, name, Pins::data, false);
    op.addInletMatcher(0, name, std::move(type));
    op.getArguments().addArgument(0, name, defaultText);
    op.getPropertiesSettings()->addDefaultOpenGroup("Argument Defaults");
}

// Indexed by the swingBase attribute, so the order is part of its meaning: index 2, the default,
// is "1/8". The length is passed separately as SwingTiming::numSwingBases, so the table needs that
// many entries.
const char* const swingBaseNames[] = {"1/4", "1/4t", "1/8", "1/8t", "1/16", "1/16t", "1/32", "1/32t"};

template <class Kind>
std::unique_ptr<Operator> create(int id, int serial, TypeId type, Operator* parent,
                                 const CommonOpObjs& common, const OperatorServices&)
{
    return std::make_unique<Kind>(id, serial, type, parent, common);
}

template <class Kind, bool midi>
std::unique_ptr<Operator> createVariant(int id, int serial, TypeId type, Operator* parent,
                                        const CommonOpObjs& common, const OperatorServices&)
{
    return std::make_unique<Kind>(id, serial, type, parent, common, midi);
}

template <bool midi>
std::unique_ptr<Operator> createSwinger(int id, int serial, TypeId type, Operator* parent,
                                        const CommonOpObjs& common, const OperatorServices& services)
{
    // SwingerModule keeps a reference to the signature source, so a null source has to be caught
    // before the dereference; no operator is made then.
    if (services.realTime.signature == nullptr)
        return nullptr;
    return std::make_unique<SwingerModule>(id, serial, type, parent, common, *services.realTime.signature,
                                           services.core.refresh, midi);
}
} // namespace

void registerDelayOperators(OperatorFactoryImpl& factory)
{
    factory.setCreator(22, create<DataDelay>);
    factory.setCreator(29, create<MidiDelay>);
    factory.setCreator(293, createSwinger<false>);
    factory.setCreator(294, createSwinger<true>);
    factory.setCreator(301, createVariant<WaitModule, false>);
    factory.setCreator(302, createVariant<WaitModule, true>);
    factory.setCreator(299, createVariant<RepeatModule, false>);
    factory.setCreator(300, createVariant<RepeatModule, true>);
    factory.setCreator(178, createVariant<Thinner, false>);
    factory.setCreator(244, createVariant<Thinner, true>);
    factory.setCreator(43, create<OnceTriggerOperator>);
}

//==============================================================================
DataDelay::DataDelay(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common)
    : DataDelay(id, serial, type, parent, common, false)
{
}

DataDelay::DataDelay(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common, bool midi)
    : Operator(id, serial, type, parent, common), line(*common.pool)
{
    setIconNumber(midi ? midiIcon : dataIcon);
    setRuntimeFlags(wantsTick);
    setGraphFlags(static_cast<std::uint8_t>(getGraphFlags() | hasArguments));
    addTimeArgument(*this, "delay time", "0", vm::makeNonNegIntMatcher());
    getInlets()->addPin(1, midi ? "MIDI" : "data", midi ? Pins::midi : Pins::data, true);
    getOutlets()->addPin(0, {}, midi ? Pins::midi : Pins::data, false);
    outlet = createOutlet(0);
}

// Works also when called twice without a release in between: the line is emptied each time, but
// pinned lets only the first call pin it, so that the one unpin() in releaseRunState() balances
// it.
void DataDelay::resetRunState()
{
    line.clear();
    if (!pinned)
    {
        getFactory()->pin(&line);
        pinned = true;
    }
}

void DataDelay::releaseRunState()
{
    line.clear();
    if (pinned)
    {
        getFactory()->unpin(&line);
        pinned = false;
    }
}

bool DataDelay::queue(const vm::Object* value, std::int64_t delay)
{
    line.push(value, delay);
    return true;
}

bool DataDelay::doReceive(int inlet, const vm::Object* value, dataflow::CallState&)
{
    // A new time is only stored. It applies to values received afterwards, since those already in
    // the line were given their delay when they were pushed.
    if (inlet == 0)
    {
        getArguments().setValue(0, value);
        return true;
    }

    const auto* delay = getArguments().getValue(0);
    if (delay == nullptr)
        return missingArgument(*this);
    return queue(value, vm::toInt(delay));
}

//==============================================================================
MidiDelay::MidiDelay(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common)
    : DataDelay(id, serial, type, parent, common, true)
{
    matchNotes = addPersistable("matchNotes", std::make_unique<AttrBool>(true));
    matchNotes->addNotifier(std::make_unique<SyncNotifier>());
}

void MidiDelay::resetRunState()
{
    DataDelay::resetRunState();
    delays.clear();
}

bool MidiDelay::doReceive(int inlet, const vm::Object* value, dataflow::CallState& state)
{
    if (inlet == 0)
        return DataDelay::doReceive(inlet, value, state);

    const auto* argument = getArguments().getValue(0);
    if (argument == nullptr)
        return missingArgument(*this);

    auto delay = vm::toInt(argument);
    // Example: a note-on comes while the time is 480, then the time is set to 0 and the note-off
    // comes 100 ticks later. With the current time the note-off would leave at tick 100, before
    // its note-on at 480; with the recorded 480 it leaves at 580 and the note keeps its length.
    if (matchNotes->getValue())
    {
        if (const auto* off = vm::objectCast<vm::NoteOffObj>(value))
        {
            // On success delay holds the note-on's time instead of the argument. A note-off
            // without a record is dropped, and true is returned since this counts as handled, not
            // as an error.
            if (!delays.takeForNoteOff(*off, delay))
                return true;
        }
        else if (const auto* pressure = vm::objectCast<vm::PolyPressureObj>(value))
        {
            // Found by key and channel; the record has to stay in the list for the note-off still
            // to come.
            if (!delays.peekForPressure(pressure->getKey(), pressure->getChannel(), delay))
                return true;
        }
        else if (const auto* on = vm::objectCast<vm::NoteOnObj>(value))
        {
            delays.append(*on, delay);
        }
    }
    return queue(value, delay);
}

//==============================================================================
SwingerModule::SwingerModule(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
                             metre::SignatureSource& signaturesToUse, AsyncBroadcaster* refresh, bool midi)
    : Operator(id, serial, type, parent, common), signatures(signaturesToUse)
{
    setIconNumber(midi ? midiIcon : dataIcon);
    setRuntimeFlags(wantsTick);
    swingBase = addPersistable("swingBase", std::make_unique<AttrEnum>(SwingTiming::numSwingBases, 2));
    swingBase->addNotifier(std::make_unique<AsyncNotifier>(refresh));
    swingAmount = addPersistable("swingAmount", std::make_unique<CnAttrDouble>(0.0, 0.0, 1.0));
    swingAmount->addNotifier(std::make_unique<AsyncNotifier>(refresh));
    getPropertiesSettings()->addDefaultOpenGroup("Parameters");

    getInlets()->addPin(0, "swing base", Pins::data, false);
    getInlets()->addPin(1, "swing amount", Pins::data, false);
    getInlets()->addPin(2, {}, midi ? Pins::midi : Pins::data, true);
    getOutlets()->addPin(0, {}, midi ? Pins::midi : Pins::data, false);
    outlet = createOutlet(0);
    addInletMatcher(0, "base", vm::makeOrMatcher(vm::makeTypeMatcher(3), vm::makeIntegerMatcher()));
    addInletMatcher(1, "swing", vm::makeFloatMatcher());

    sinks = std::make_unique<module::ModuleSinkProvider>(*this);
    sinks->addSink(module::makeAttrMatcher("swingBase"),
                   module::makeBasicTypeSinkFactory("swing base", *swingBase, lexical::shortNoteLength()));
    sinks->addSink(module::makeAttrMatcher("swingAmount"),
                   module::makeBasicTypeSinkFactory("swing amount", *swingAmount, lexical::normalPercent2()));
}

// Defined here, where ModuleSinkProvider is a complete type: the header only declares it, and
// unique_ptr needs the full type to delete it.
SwingerModule::~SwingerModule() = default;

controller::SinkProvider* SwingerModule::getSinkProvider()
{
    return sinks.get();
}

void SwingerModule::resetRunState()
{
    if (line != nullptr)
    {
        line->clear();
        return;
    }

    // Made on the audio thread's pool; the heap owns it and frees it once the pinned slot lets go.
    auto& factory = *getFactory();
    auto& heap = factory.getHeap();
    void* block = heap.allocateNode(sizeof(DelayLine));
    auto* made = new (block) DelayLine(*getPool());
    factory.adopt(made);
    // The slot keeps the object alive, while line is a plain pointer to it without ownership.
    // Nothing else may be put in the slot during a run, or line could be left dangling.
    getHeldValue().set(made);
    line = made;
}

bool SwingerModule::doReceive(int inlet, const vm::Object* value, dataflow::CallState& state)
{
    if (inlet == 0)
        return attributes::setEnumFromObject(*swingBase, "swing base", *getPool(), value, swingBaseNames,
                                             SwingTiming::numSwingBases, getErrorRaiser());
    if (inlet == 1)
    {
        const double amount = swingAmount->constrain(vm::toDouble(value));
        if (amount != swingAmount->getValue())
            swingAmount->setValue(amount);
        return true;
    }

    // Without a line, before a start or after a release, the value passes through undelayed.
    if (line == nullptr)
        return outlet->send(value, state);

    // Origin and parameters are set again for each value, since signature, base or amount may have
    // changed since the last one. apply() gives the swung tick, but the line wants a distance: if
    // tick 480 is moved to 520, the push gets 40.
    swing.setOrigin(signatures.getSignature().sigStartTick);
    swing.setParameters(SwingTiming::periodOfBase(swingBase->getValue()), swingAmount->getValue());
    line->push(value, swing.apply(state.tick) - state.tick);
    return true;
}

void SwingerModule::onTick(dataflow::CallState& state)
{
    if (line != nullptr)
        line->tick(*outlet, state);
}

//==============================================================================
HeldValueTimer::HeldValueTimer(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
                               bool midi, const char* valueInletName,
                               std::unique_ptr<vm::TypeMatcher> timeType)
    : Operator(id, serial, type, parent, common)
{
    setIconNumber(midi ? midiIcon : dataIcon);
    setRuntimeFlags(wantsTick);
    setGraphFlags(static_cast<std::uint8_t>(getGraphFlags() | hasArguments));
    addTimeArgument(*this, "time", "960", std::move(timeType));
    getInlets()->addPin(1, valueInletName, midi ? Pins::midi : Pins::data, true);
    getInlets()->addPin(2, "cancel", Pins::data, true);
    getOutlets()->addPin(0, {}, midi ? Pins::midi : Pins::data, false);
    outlet = createOutlet(0);
}

void HeldValueTimer::stop()
{
    running = false;
    getHeldValue().set(nullptr);
}

bool HeldValueTimer::doReceive(int inlet, const vm::Object* value, dataflow::CallState&)
{
    if (inlet == 0)
    {
        getArguments().setValue(0, value);
        return true;
    }
    if (inlet == 2)
    {
        stop();
        return true;
    }

    // Tested before anything changes: when the argument is missing, an earlier value and its count
    // go on.
    const auto* time = getArguments().getValue(0);
    if (time == nullptr)
        return missingArgument(*this);
    // A second value replaces the first and starts the count anew, so of several values within one
    // wait only the last is sent.
    getHeldValue().set(value);
    running = true;
    startCount(time);
    return true;
}

//==============================================================================
WaitModule::WaitModule(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
                       bool midi)
    : HeldValueTimer(id, serial, type, parent, common, midi, "value", vm::makeNonNegIntMatcher())
{
}

void WaitModule::startCount(const vm::Object* time)
{
    // The upper limit keeps a huge time from wrapping when it is narrowed to 32 bits, and the
    // lower one turns a negative time into 0.
    remaining = static_cast<std::int32_t>(std::clamp<std::int64_t>(vm::toInt(time), 0, INT32_MAX));
}

void WaitModule::onTick(dataflow::CallState& state)
{
    // The short circuit means that remaining is counted down only while running. With time 2 the
    // calls give 1, 0 and -1, and the value leaves on the third; with time 0 it leaves on the
    // first.
    if (!running || --remaining >= 0)
        return;

    // Cleared before the send, so that a value which comes back to inlet 1 during the send can
    // start a new count that isn't wiped out afterwards.
    running = false;
    const auto* value = getHeldValue().getObject();
    // Sent unpinned: the value is on its way, and a collection never runs inside a tick.
    getHeldValue().set(nullptr);
    outlet->send(value, state);
}

//==============================================================================
RepeatModule::RepeatModule(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
                           bool midi)
    : HeldValueTimer(id, serial, type, parent, common, midi, midi ? "MIDI" : "data",
                     vm::makeNonNegFloatMatcher())
{
}

void RepeatModule::startCount(const vm::Object* time)
{
    remaining = vm::toDouble(time);
}

void RepeatModule::onTick(dataflow::CallState& state)
{
    if (!running)
        return;
    // With time 2.5, remaining goes 1.5, 0.5, -0.5 and the value is sent on the third call; adding
    // 2.5 leaves 2.0, so the next send is on the fifth call. Two sends in five ticks make 2.5 on
    // average. There is at most one send per call.
    remaining -= 1.0;
    if (remaining > 0.0)
        return;

    // The remainder carries over, so a fractional time keeps its average rate.
    outlet->send(getHeldValue().getObject(), state);
    // Read anew after each send, so a changed time takes effect from the next period. Without a
    // time the repeat ends.
    if (const auto* time = getArguments().getValue(0))
        remaining += vm::toDouble(time);
    else
        stop();
}

//==============================================================================
Thinner::Thinner(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common, bool midi)
    : Operator(id, serial, type, parent, common)
{
    setIconNumber(midiIcon);
    getInlets()->addPin(0, {}, midi ? Pins::midi : Pins::data, true);
    getOutlets()->addPin(0, {}, midi ? Pins::midi : Pins::data, false);
    outlet = createOutlet(0);
}

void Thinner::resetRunState()
{
    getHeldValue().set(nullptr);
}

bool Thinner::doReceive(int, const vm::Object* value, dataflow::CallState& state)
{
    const auto* last = getHeldValue().getObject();
    // Judged by equals() and not by pointer: 5, 5, 7, 5 gives 5, 7, 5. A null on either side
    // counts as different, so the first value after a reset passes.
    if (last != nullptr && value != nullptr && last->equals(value))
        return true;
    getHeldValue().set(value);
    return outlet->send(value, state);
}

//==============================================================================
OnceTriggerOperator::OnceTriggerOperator(int id, int serial, TypeId type, Operator* parent,
                                         const CommonOpObjs& common)
    : Operator(id, serial, type, parent, common)
{
    getInlets()->addPin(0, {}, Pins::data, true);
    getOutlets()->addPin(0, {}, Pins::data, false);
    outlet = createOutlet(0);
}

bool OnceTriggerOperator::doReceive(int, const vm::Object* value, dataflow::CallState& state)
{
    if (!open)
        return true;
    // Closed before the send, because a value looped back during it would otherwise pass too.
    // resetRunState() opens it again.
    open = false;
    return outlet->send(value, state);
}

} // namespace operators
