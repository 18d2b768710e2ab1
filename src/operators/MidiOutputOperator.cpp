/*
 * Writes incoming MIDI values into a sink that is chosen by name and may change while audio runs.
 * A change of the device attribute or a tick of the retry timer leads to openDevice(), which picks
 * a sink, swaps it in through setSink(), moves this operator's use from the old sink to the new
 * one and refreshes the status text. On the audio thread doReceive() reads the same pointer and
 * passes the value to writeToSink(). The two threads share the sink pointer under sinkLock, and
 * the bound flag lets an unbound receive skip that lock.
 */
#include "operators/MidiOutputOperator.h"

#include "operators/DeviceBinding.h"
#include "patch/dataflow/CallState.h"
#include "patch/pins/Pins.h"
#include "timing/midi/MidiSink.h"
#include "timing/midi/MidiSinkRegistry.h"
#include "timing/midi/PhysicalMidiOutput.h"
#include "values/attributes/MidiDeviceAttribute.h"
#include "values/heap/MidiObjects.h"
#include "values/attributes/PropertiesSettings.h"
#include "values/attributes/SyncNotifier.h"

namespace
{

constexpr int midiPaletteCategory = 11;

// Picks the send call by the value's tag. Each cast relies on the tag naming the object's class,
// so a new case must cast to the class that carries its tag. The sample offset p goes through
// unchanged: a value received at offset 64 is sent at 64.
void writeToSink(MidiSink& sink, const vm::Object& value, int p) noexcept
{
    switch (value.getTag())
    {
    case vm::tagNoteOn:
    {
        const auto& note = static_cast<const vm::NoteObj&>(value);
        sink.sendNoteOn(note.getKey(), note.getVelocity(), note.getChannel(), p);
        break;
    }
    // Note-on and note-off values share one class, so only the tag tells them apart.
    case vm::tagNoteOff:
    {
        const auto& note = static_cast<const vm::NoteObj&>(value);
        sink.sendNoteOff(note.getKey(), note.getVelocity(), note.getChannel(), p);
        break;
    }
    case vm::tagProgram:
    {
        const auto& program = static_cast<const vm::ProgramObj&>(value);
        sink.sendProgramChange(program.getProgram(), program.getChannel(), p);
        break;
    }
    case vm::tagCc:
    {
        const auto& cc = static_cast<const vm::CcObj&>(value);
        sink.sendController(cc.getController(), cc.getValue(), cc.getChannel(), p);
        break;
    }
    case vm::tagPitchBend:
    {
        const auto& bend = static_cast<const vm::PitchBendObj&>(value);
        sink.sendPitchBend(bend.getValue(), bend.getChannel(), p);
        break;
    }
    case vm::tagChannelPressure:
    {
        const auto& pressure = static_cast<const vm::ChannelPressureObj&>(value);
        sink.sendChannelPressure(pressure.getPressure(), pressure.getChannel(), p);
        break;
    }
    case vm::tagPolyPressure:
    {
        const auto& pressure = static_cast<const vm::PolyPressureObj&>(value);
        sink.sendAftertouch(pressure.getKey(), pressure.getPressure(), pressure.getChannel(), p);
        break;
    }
    // This tag and the next three carry no data, so the value is not cast.
    case vm::tagStart:
        sink.sendStart(p);
        break;
    case vm::tagStop:
        sink.sendStop(p);
        break;
    case vm::tagContinue:
        sink.sendContinue(p);
        break;
    case vm::tagClock:
        sink.sendClock(p);
        break;
    case vm::tagSongPosition:
        sink.sendSongPosition(static_cast<const vm::SongPositionObj&>(value).getPosition(), p);
        break;
    case vm::tagSysex:
    {
        const auto& sysex = static_cast<const vm::SysexObj&>(value);
        sink.sendRaw(sysex.getLength(), sysex.getBytes(), p);
        break;
    }
    // Values that are not MIDI end here and write nothing.
    default:
        break;
    }
}

} // namespace

//==============================================================================
MidiOutputOperator::MidiOutputOperator(int id, int serial, operators::TypeId type, Operator* parent,
                                       const CommonOpObjs& common, MidiSinkRegistry& registryToUse,
                                       MidiDeviceAccess& devicesToUse)
    : Operator(id, serial, type, parent, common), registry(registryToUse), devices(devicesToUse),
      directory(registryToUse, devicesToUse)
{
    setRuntimeFlags(showsDisplayText);
    setIconNumber(midiPaletteCategory);
    getPropertiesSettings()->addDefaultOpenGroup("Parameters");

    device = addPersistable("device", std::make_unique<MidiOutputDeviceAttribute>(directory));
    device->addNotifier(std::make_unique<SyncNotifier>());
    // The cast is made here because the listener is a private base: make_unique, handed the plain
    // pointer, could not convert it.
    device->addNotifier(std::make_unique<CallbackNotifier>(static_cast<CallbackNotifier::Listener*>(this)));

    getInlets()->addPin(0, {}, Pins::midi, false);

    statusText = MidiDeviceAttribute::none;
    broadcast();
}

MidiOutputOperator::~MidiOutputOperator()
{
    // Both steps run while the members still exist: no retry can start a new binding, and the sink
    // drops its listener pointer to this operator.
    stopTimer();
    disconnect();
}

//==============================================================================
void MidiOutputOperator::openDevice(const juce::String& name)
{
    // Ends the retries for the previous name; the timer runs again only if this choice asks for
    // it.
    stopTimer();

    // Held to the end of the call, so that the old sink's use is released below
    // before its last owner can go.
    const auto old = getSink();
    const auto choice = operators::chooseDevice(
        name, old, registry, [this] { return devices.getOutputNames(); },
        [&]
        { return std::make_shared<PhysicalMidiOutput>(&registry, name, registry.getIndicators(), devices); });

    if (choice.retry)
        startTimer(retryMilliseconds);

    // Swapping comes before the release below: once it is done, no receive can reach the old sink
    // through this operator, so no note-on can follow the release that ends the held notes.
    setSink(choice.endpoint);
    // The last user's release makes the sink end every note it still holds.
    operators::moveUse(old, choice.endpoint);

    updateStatus();
}

std::shared_ptr<MidiSink> MidiOutputOperator::getSink() const
{
    // The copy is made under the flag and shares ownership, so the caller's sink outlives a later
    // swap.
    const SpinFlag::Holder holder(sinkLock);
    return sink;
}

void MidiOutputOperator::setSink(std::shared_ptr<MidiSink> newSink)
{
    // Listeners are moved outside the flag, which keeps the audio thread's wait down to the
    // pointer swap.
    if (sink != nullptr)
        sink->removeListener(this);

    {
        // The replaced pointer leaves the lock inside newSink and dies with it after
        // the flag is released: no sink is ever destroyed while the flag is held.
        const SpinFlag::Holder holder(sinkLock);
        sink.swap(newSink);
        bound.store(sink != nullptr, std::memory_order_relaxed);
    }

    if (sink != nullptr)
        sink->addListener(this);
}

void MidiOutputOperator::disconnect()
{
    // This copy keeps the sink alive past setSink(nullptr), so that release() can still be called
    // on it.
    auto old = getSink();

    if (old == nullptr)
        return;

    setSink(nullptr);
    old->release();
}

void MidiOutputOperator::updateStatus()
{
    // A local pointer that hides the atomic member of the same name.
    const auto bound = getSink();
    statusText = bound != nullptr ? bound->getName() : juce::String(MidiDeviceAttribute::none);
    broadcast();
}

void MidiOutputOperator::attributeChanged(Attribute& changed)
{
    if (&changed == device)
        openDevice(device->getValue());
}

void MidiOutputOperator::timerCallback()
{
    retryOpenDevice();
}

void MidiOutputOperator::retryOpenDevice()
{
    // Something was bound since the timer started, so there is nothing left to retry.
    if (getSink() != nullptr)
    {
        stopTimer();
        return;
    }

    const auto& name = device->getValue();

    // openDevice() stops the timer and starts it again if the device is still absent, so each
    // failed try arms the next.
    if (operators::namesDevice(name))
        openDevice(name);
}

void MidiOutputOperator::broadcasterChanged(Broadcaster&)
{
    // The bound sink reported a change, so its name is read again.
    updateStatus();
}

juce::String MidiOutputOperator::getDisplayText()
{
    return statusText;
}

//==============================================================================
bool MidiOutputOperator::doReceive(int, const vm::Object* value, dataflow::CallState& state)
{
    // Relaxed: the sink itself is read under the flag; a binding that races this receive
    // takes effect at the next one, as it would had the flag been taken first.
    if (!bound.load(std::memory_order_relaxed))
        return true;

    const SpinFlag::Holder holder(sinkLock);

    // Checked again because the sink may have been unbound between the test of the flag and taking
    // the lock. The lock is held through the write, so setSink() cannot swap the sink out in the
    // middle of it.
    if (sink != nullptr && value != nullptr)
        writeToSink(*sink, *value, state.sampleOffset);

    return true;
}
