#include "operators/MidiInputOperator.h"

#include "operators/DeviceBinding.h"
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

/** The bytes a channel or clock-family message needs after its status; -1 for what is never sent. */
int neededLength(std::uint8_t status) noexcept
{
    switch (status & 0xf0)
    {
    case 0x80:
    case 0x90:
    case 0xa0:
    case 0xb0:
    case 0xe0:
        return 3;
    case 0xc0:
    case 0xd0:
        return 2;
    default:
        break;
    }

    switch (status)
    {
    case 0xf2:
        return 3;
    case 0xf8:
    case 0xfa:
    case 0xfb:
    case 0xfc:
        return 1;
    default:
        return -1;
    }
}

/** The value for one message, or null when it has none. Allocates on the real-time pool only. */
const vm::Object* makeValue(vm::ObjectFactory& factory, const std::uint8_t* bytes, int length)
{
    if (bytes[0] == 0xf0 && length > 1)
        return factory.makeSysex(length, bytes);

    if (length > 4)
        return nullptr;

    const auto status = bytes[0];
    const auto needed = neededLength(status);

    // A message cut short of its status' data is not read past its end.
    if (needed < 0 || length < needed)
        return nullptr;

    const int channel = (status & 0x0f) + 1;
    const int data1 = needed > 1 ? bytes[1] : 0;
    const int data2 = needed > 2 ? bytes[2] : 0;

    switch (status & 0xf0)
    {
    case 0x90:
        if (data2 > 0)
            return factory.makeNoteOn(data1, data2, channel, false);
        return factory.makeNoteOff(data1, 0, channel, false);
    case 0x80:
        return factory.makeNoteOff(data1, data2, channel, false);
    case 0xc0:
        return factory.makeProgram(data1, channel);
    case 0xb0:
        return factory.makeCc(data1, data2, channel);
    case 0xe0:
        return factory.makePitchBend(data1 + 128 * data2, channel);
    case 0xd0:
        return factory.makeChannelPressure(data1, channel);
    case 0xa0:
        return factory.makePolyPressure(data1, data2, channel);
    default:
        break;
    }

    switch (status)
    {
    case 0xf8:
        return factory.makeClock();
    case 0xfa:
        return factory.makeStart();
    case 0xfc:
        return factory.makeStop();
    case 0xfb:
        return factory.makeContinue();
    case 0xf2:
        return factory.makeSongPosition(data1 + 128 * data2);
    default:
        return nullptr;
    }
}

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
    if (const auto* value = makeValue(*getFactory(), bytes, length))
        outlet->send(value, state);
}
