#include "operators/MidiInputOperator.h"

#include "operators/DeviceBinding.h"
#include "operators/midi/MidiMessageValue.h"
#include "patch/CallState.h"
#include "patch/Outlet.h"
#include "patch/Pins.h"
#include "timing/midi/MidiSource.h"
#include "timing/midi/MidiSourceRegistry.h"
#include "values/attributes/MidiDeviceAttribute.h"
#include "values/heap/ObjectFactory.h"
#include "values/attributes/PropertiesSettings.h"
#include "values/attributes/SyncNotifier.h"

namespace
{

constexpr int midiPaletteCategory = 11;

} // namespace

//==============================================================================
MidiInputOperator::MidiInputOperator(int id, int serial, operators::TypeId type, Operator* parent,
                                     const CommonOpObjs& common, MidiSourceRegistry& registryToUse,
                                     MidiDeviceAccess& devicesToUse)
    : Operator(id, serial, type, parent, common), registry(registryToUse), devices(devicesToUse),
      directory(registryToUse, devicesToUse)
{
    setRuntimeFlags(wantsBeginBlock | wantsTick | showsDisplayText);
    setIconNumber(midiPaletteCategory);
    getPropertiesSettings()->addDefaultOpenGroup("Parameters");

    device = addPersistable("device", std::make_unique<MidiInputDeviceAttribute>(directory));
    device->addNotifier(std::make_unique<SyncNotifier>());
    device->addNotifier(std::make_unique<CallbackNotifier>(static_cast<CallbackNotifier::Listener*>(this)));

    blockEvents.ensureSize(bufferBytes);
    carryEvents.ensureSize(bufferBytes);

    outlet = createOutlet(0);
    getOutlets()->addPin(0, {}, Pins::midi, false);
}

MidiInputOperator::~MidiInputOperator()
{
    stopTimer();
    release();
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
    // The replaced pointer leaves the lock inside newSource and dies with it after
    // the flag is released: no source is ever destroyed while the flag is held.
    const SpinFlag::Holder holder(sourceLock);
    source.swap(newSource);
}

void MidiInputOperator::release()
{
    stopTimer();

    std::shared_ptr<MidiSource> old;
    {
        const SpinFlag::Holder holder(sourceLock);
        old.swap(source);
    }

    if (old != nullptr)
        old->release();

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
void MidiInputOperator::fetchPending() noexcept
{
    if (cursor == blockEvents.cend())
    {
        pending = false;
        return;
    }

    const auto event = *cursor;
    pendingData = event.data;
    pendingLength = event.numBytes;
    pendingPosition = event.samplePosition;
    pending = true;
    ++cursor;
}

void MidiInputOperator::beginBlock(int numSamples)
{
    carryEvents.clear();

    while (pending)
    {
        carryEvents.addEvent(pendingData, pendingLength, pendingPosition - previousSliceLength);
        fetchPending();
    }

    // Both buffers keep their reserved storage: the swap exchanges them whole.
    blockEvents.swapWith(carryEvents);

    {
        const SpinFlag::Holder holder(sourceLock);

        if (source != nullptr)
        {
            for (const auto event : source->events)
                blockEvents.addEvent(event.data, event.numBytes, event.samplePosition);

            cursor = blockEvents.cbegin();
            fetchPending();
        }
    }

    previousSliceLength = numSamples;
}

void MidiInputOperator::onTick(dataflow::CallState& state)
{
    const SpinFlag::Holder holder(sourceLock);

    if (source == nullptr)
        return;

    while (pending && state.sampleOffset >= pendingPosition)
    {
        // Stepping on first keeps a send that throws (a full pool) from repeating the event forever.
        const auto* data = pendingData;
        const auto length = pendingLength;
        fetchPending();

        if (data != nullptr && length > 0)
            sendMessage(data, length, state);
    }
}

void MidiInputOperator::sendMessage(const std::uint8_t* bytes, int length, dataflow::CallState& state)
{
    if (const auto* value = operators::makeMidiValue(*getFactory(), bytes, length))
        outlet->send(value, state);
}
