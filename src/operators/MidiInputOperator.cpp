#include "operators/MidiInputOperator.h"

#include "operators/DeviceBinding.h"
#include "operators/midi/MidiMessageValue.h"
#include "patch/cables/Outlet.h"
#include "patch/dataflow/CallState.h"
#include "patch/pins/Pins.h"
#include "timing/midi/MidiBufferBytes.h"
#include "timing/midi/MidiSource.h"
#include "timing/midi/MidiSourceRegistry.h"
#include "values/attributes/MidiDeviceAttribute.h"
#include "values/attributes/PropertiesSettings.h"
#include "values/attributes/SyncNotifier.h"
#include "values/heap/ObjectFactory.h"

#include <algorithm>
#include <limits>

namespace
{

constexpr int midiPaletteCategory = 11;

} // namespace

//==============================================================================
MidiInputOperator::MidiInputOperator(int id, int serial, operators::TypeId type, Operator* parent,
                                     const CommonOpObjs& common, MidiSourceRegistry& registryToUse,
                                     MidiDeviceAccess& devicesToUse)
    : Operator(id, serial, type, parent, common), registry(registryToUse), devices(devicesToUse),
      directory(registryToUse, devicesToUse), carryEvents(registryToUse.getCarryArena()),
      nextCarry(registryToUse.getCarryArena())
{
    setRuntimeFlags(wantsBeginBlock | wantsTick | showsDisplayText);
    // Nothing is due before the first slice starts.
    setIdleUntil(std::numeric_limits<int>::max());
    setIconNumber(midiPaletteCategory);
    getPropertiesSettings()->addDefaultOpenGroup("Parameters");

    device = addPersistable("device", std::make_unique<MidiInputDeviceAttribute>(directory));
    device->addNotifier(std::make_unique<SyncNotifier>());
    device->addNotifier(std::make_unique<CallbackNotifier>(static_cast<CallbackNotifier::Listener*>(this)));

    outlet = createOutlet(0);
    getOutlets()->addPin(0, {}, Pins::midi, false);
}

MidiInputOperator::~MidiInputOperator()
{
    stopTimer();
    release();
    retiredSweep.stopTimer();
}

//==============================================================================
void MidiInputOperator::openDevice(const juce::String& name)
{
    stopTimer();

    // Held to the end of the call, so that the old source's use is released below
    // before its last owner can go.
    const auto old = getSource();
    const auto choice = operators::chooseDevice(
        name, old, registry, [this] { return devices.getInputNames(); },
        [&] { return std::shared_ptr<MidiSource>(openPhysicalMidiSource(name, registry, devices)); });

    if (choice.retry)
        startTimer(retryMilliseconds);

    const auto& chosen = choice.endpoint;
    setSource(chosen);
    operators::moveUse(old, chosen);

    statusText = chosen != nullptr ? device->getValue() : juce::String(MidiDeviceAttribute::none);
}

std::shared_ptr<MidiSource> MidiInputOperator::getSource() const
{
    const SpinFlag::Holder holder(sourceLock);
    return source;
}

void MidiInputOperator::setSource(std::shared_ptr<MidiSource> newSource)
{
    bool duringSlice = false;
    std::uint32_t slice = 0;
    {
        // The replaced pointer leaves the lock inside newSource: no source is ever destroyed while
        // the flag is held.
        const SpinFlag::Holder holder(sourceLock);
        if (source != newSource)
        {
            bound.store(newSource != nullptr, std::memory_order_relaxed);
            sourceChanges.store(sourceChanges.load(std::memory_order_relaxed) + 1, std::memory_order_release);
        }

        source.swap(newSource);
        duringSlice = inSlice;
        slice = slicesBegun;
    }

    retire(std::move(newSource), duringSlice, slice);
}

void MidiInputOperator::retire(std::shared_ptr<MidiSource> old, bool duringSlice, std::uint32_t slice)
{
    // A tick of that slice may be reading the old source's events without the flag right now.
    if (old != nullptr && duringSlice)
        retired.push_back({std::move(old), slice});

    if (retired.empty())
    {
        retiredSweep.stopTimer();
        return;
    }

    bool stillInSlice = false;
    std::uint32_t current = 0;
    {
        const SpinFlag::Holder holder(sourceLock);
        stillInSlice = inSlice;
        current = slicesBegun;
    }

    // Freed outside the flag: once its slice has ended, the audio thread reads a source only
    // through `source`, under the flag.
    retired.erase(std::remove_if(retired.begin(), retired.end(),
                                 [&](const Retired& r) { return !stillInSlice || r.slice != current; }),
                  retired.end());

    if (retired.empty())
        retiredSweep.stopTimer();
    else if (!retiredSweep.isTimerRunning())
        retiredSweep.startTimer(sweepMilliseconds);
}

void MidiInputOperator::release()
{
    stopTimer();

    std::shared_ptr<MidiSource> old;
    bool duringSlice = false;
    std::uint32_t slice = 0;
    {
        const SpinFlag::Holder holder(sourceLock);
        old.swap(source);
        bound.store(false, std::memory_order_relaxed);
        sourceChanges.store(sourceChanges.load(std::memory_order_relaxed) + 1, std::memory_order_release);
        duringSlice = inSlice;
        slice = slicesBegun;
    }

    if (old != nullptr)
        old->release();

    retire(std::move(old), duringSlice, slice);

    statusText = MidiDeviceAttribute::none;
}

void MidiInputOperator::attributeChanged(Attribute& changed)
{
    if (&changed == device)
        openDevice(device->getValue());
}

void MidiInputOperator::timerCallback()
{
    retryOpenDevice();
}

void MidiInputOperator::retryOpenDevice()
{
    if (getSource() != nullptr)
    {
        stopTimer();
        return;
    }

    const auto& name = device->getValue();

    if (operators::namesDevice(name))
        openDevice(name);
}

juce::String MidiInputOperator::getDisplayText()
{
    return statusText;
}

//==============================================================================
const juce::uint8* MidiInputOperator::takeNext(int time) noexcept
{
    using Bytes = MidiBufferBytes;
    const bool haveSource = sourceNext != sourceEnd;

    // A carried event goes first on an equal time: it was there before the slice's own.
    if (carryNext != carryEnd && (!haveSource || Bytes::timeOf(carryNext) <= Bytes::timeOf(sourceNext)))
    {
        if (Bytes::timeOf(carryNext) > time)
            return nullptr;

        const auto* event = carryNext;
        carryNext = Bytes::next(event);
        return event;
    }

    if (!haveSource || Bytes::timeOf(sourceNext) > time)
        return nullptr;

    const auto* event = sourceNext;
    sourceNext = Bytes::next(event);
    return event;
}

void MidiInputOperator::updateNextDue() noexcept
{
    using Bytes = MidiBufferBytes;
    const int carryDue = carryNext != carryEnd ? Bytes::timeOf(carryNext) : std::numeric_limits<int>::max();
    const int sourceDue =
        sourceNext != sourceEnd ? Bytes::timeOf(sourceNext) : std::numeric_limits<int>::max();
    setIdleUntil(std::min(carryDue, sourceDue));
}

void MidiInputOperator::beginBlock(int numSamples)
{
    const SpinFlag::Holder holder(sourceLock);

    // Without an endBlock() since the last slice, what was left unsent may lie in a buffer
    // that has been refilled since: it is not sent.
    if (carry == noEndBlock)
        carryEvents.clear();

    bool carrying = carry == carriedEvents;
    carry = noEndBlock;
    inSlice = true;
    ++slicesBegun;
    readingChanges = sourceChanges.load(std::memory_order_relaxed);

    if (source != nullptr)
    {
        reading = source.get();
        // Its events may have changed since a reader last made a value of one.
        reading->lastValue = {};
        sourceNext = MidiBufferBytes::begin(source->events);
        sourceEnd = MidiBufferBytes::end(source->events);
    }
    else
    {
        // Unbound, the operator sends nothing, not even what it was carrying.
        reading = nullptr;

        if (carrying)
            carryEvents.clear();

        carrying = false;
        forgetSourceEvents();
    }

    // Null for no carried events: the tick then takes the source's alone.
    carryNext = carrying ? carryEvents.begin() : nullptr;
    carryEnd = carrying ? carryEvents.end() : nullptr;
    sliceLength = numSamples;
    updateNextDue();
}

void MidiInputOperator::sendMessage(const std::uint8_t* bytes, int length, dataflow::CallState& state)
{
    if (const auto* value = operators::makeSharedMidiValue(*getFactory(), bytes, length))
        outlet->sendMidi(value, state);
}

const vm::Object* MidiInputOperator::makeSourceEventValue(const juce::uint8* event, int length)
{
    auto& factory = *getFactory();
    const auto* value = operators::makeSharedMidiValue(factory, MidiBufferBytes::dataOf(event), length);

    if (value != nullptr)
        reading->lastValue = {event, &factory, factory.getHeap().getNumCollections(), value};

    return value;
}

void MidiInputOperator::sendSourceEvent(const juce::uint8* event, int length, dataflow::CallState& state)
{
    const auto* factory = getFactory();
    const auto& last = reading->lastValue;
    const vm::Object* value = nullptr;

    // The readers of a source tick one after another: all but the first find the value of the
    // event they are at in the source itself.
    if (last.event == event && last.factory == factory &&
        last.collections == factory->getHeap().getNumCollections())
        value = last.value;
    else if (value = makeSourceEventValue(event, length); value == nullptr)
        return;

    outlet->sendMidi(value, state);
}

void MidiInputOperator::onTick(dataflow::CallState& state)
{
    using Bytes = MidiBufferBytes;
    const int now = state.sampleOffset;

    // Reached directly (not through runTick), a tick with nothing due does nothing.
    if (now < getIdleUntil())
        return;

    // The outlet lies elsewhere: it loads while the event is read and its value made.
    __builtin_prefetch(outlet);

    // No flag: a source replaced since the slice began stays alive until the slice ends (retire()),
    // and the count says that its events are no longer to be read. Unbound, nothing is sent.
    if (readingChanges != sourceChanges.load(std::memory_order_acquire))
    {
        if (!bound.load(std::memory_order_relaxed))
            return;

        forgetSourceEvents();
    }

    // Each event is stepped past before it is sent, so that a send that throws (a full pool) cannot
    // repeat it forever.
    if (carryNext != carryEnd)
    {
        // Events held over from the last slice come first, merged with the source's by time.
        while (const auto* event = takeNext(now))
            if (const int length = Bytes::sizeOf(event); length > 0)
                sendMessage(Bytes::dataOf(event), length, state);

        updateNextDue();
        return;
    }

    // Most ticks read the source's events alone: one pointer to follow, and the next event's time
    // becomes the idle mark where the walk stops.
    while (sourceNext != sourceEnd)
    {
        const auto* event = sourceNext;

        if (const int due = Bytes::timeOf(event); due > now)
        {
            setIdleUntil(due);
            return;
        }

        const int length = Bytes::sizeOf(event);
        sourceNext = Bytes::dataOf(event) + length;

        if (length > 0)
            sendSourceEvent(event, length, state);
    }

    setIdleUntil(std::numeric_limits<int>::max());
}

void MidiInputOperator::endBlock()
{
    const SpinFlag::Holder holder(sourceLock);

    if (source == nullptr || readingChanges != sourceChanges.load(std::memory_order_relaxed))
        forgetSourceEvents();

    if (carryNext == carryEnd && sourceNext == sourceEnd)
    {
        // Everything was sent, as in most slices: nothing to carry. The carried events, when there
        // were some, have all gone out.
        if (carryEnd != nullptr)
            carryEvents.clear();

        carry = carriedNothing;
    }
    else
    {
        // The next slice refills the source's buffer: what is still unsent moves into our own.
        nextCarry.clear();

        while (const auto* event = takeNext(std::numeric_limits<int>::max()))
            nextCarry.add(MidiBufferBytes::dataOf(event), MidiBufferBytes::sizeOf(event),
                          MidiBufferBytes::timeOf(event) - sliceLength);

        carryEvents.swapWith(nextCarry);
        nextCarry.clear();
        carry = carryEvents.isEmpty() ? carriedNothing : carriedEvents;
    }

    carryNext = carryEnd = nullptr;
    forgetSourceEvents();
    reading = nullptr;
    setIdleUntil(std::numeric_limits<int>::max());
    inSlice = false;
}
