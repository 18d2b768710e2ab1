/*
 * Connects a piano keyboard on the panel with the MIDI cables of the patch, in two separate
 * directions. Played keys are packed into single bytes, pass through a ring buffer and become
 * notes in onTick(). Notes arriving in doReceive() are posted as two-byte messages to the proxy,
 * which keeps the lit keys, and are also remembered for replayHeldNotes(). Played keys do not
 * enter the held list or the lit set by themselves; only notes received on the inlet do.
 */
#include "operators/panel/MidiKeyboardOperator.h"

#include "operators/panel/PanelAttributes.h"
#include "patch/cables/Outlet.h"
#include "patch/pins/Pins.h"
#include "patch/operators/SubComponentFactory.h"
#include "values/heap/MidiObjects.h"
#include "values/heap/ObjectFactory.h"
#include "values/heap/ValueFunctions.h"
#include "values/types/TypeMatcher.h"

namespace
{
constexpr int midiInlet = 0;
constexpr int clearInlet = 1;
constexpr int readInlet = 2;
constexpr int velocityInlet = 3;
constexpr int channelInlet = 4;
// The top bit marks a press and the lower seven hold the key: key 60 pressed is 60 + 128 = 188,
// released it is 60.
constexpr std::uint8_t pressBit = 0x80;

int toAttributeRange(const CnAttrInt& attribute, std::int64_t value) noexcept
{
    // Clamps in 64 bits before narrowing. Cast first, 4294967297 would turn into 1; clamped first,
    // it becomes the maximum.
    return static_cast<int>(
        juce::jlimit<std::int64_t>(attribute.getMinimum(), attribute.getMaximum(), value));
}
} // namespace

//==============================================================================
MidiKeyboardOperator::UiEventProxy::UiEventProxy(ui::MessageQueue& queueToUse, int serial) : queue(queueToUse)
{
    // The proxy listens under the operator's serial, the same number postKey() posts to. The queue
    // is held by reference and must outlive the proxy.
    queue.addListener(serial, this);
}

MidiKeyboardOperator::UiEventProxy::~UiEventProxy()
{
    queue.removeListener(this);
}

void MidiKeyboardOperator::UiEventProxy::handleMessage(int, const void* data, int length)
{
    // Both bytes are read below, so the length has to be checked first.
    if (data == nullptr || length != 2)
        return;

    const auto* bytes = static_cast<const std::uint8_t*>(data);
    const auto key = static_cast<size_t>(bytes[1]);
    switch (bytes[0])
    {
    case keyPressed:
        if (key < lit.size())
            lit.set(key);
        break;
    case keyReleased:
        if (key < lit.size())
            lit.reset(key);
        break;
    case allReleased:
        // The key byte has no meaning for this command; postKey() is given 0 as a filler.
        lit.reset();
        break;
    default:
        break;
    }
}

//==============================================================================
MidiKeyboardOperator::MidiKeyboardOperator(int id, int serial, operators::TypeId type, Operator* parent,
                                           const CommonOpObjs& common, AsyncBroadcaster* refresh,
                                           ParameterManagerImpl*, const std::atomic<bool>* preparedFlag,
                                           ui::MessageQueue& queueToUse)
    : UiOperator(id, serial, type, parent, common), queue(queueToUse), prepared(preparedFlag)
{
    using namespace panel;
    channel = addAsync(*this, "channel", std::make_unique<CnAttrInt>(1, 1, 16), refresh);
    velocity = addAsync(*this, "velocity", std::make_unique<CnAttrInt>(80, 1, 127), refresh);
    addOrientation(*this);
    lowNote = addSync(*this, "lowNote", std::make_unique<CnAttrInt>(48, 0, 127));
    numNotes = addSync(*this, "numNotes", std::make_unique<CnAttrInt>(24, 1, 128));
    addColour(*this, "edgeColour", 0xff404040);
    addColour(*this, "whiteKeyColour", 0xfff0f0f0);
    addColour(*this, "blackKeyColour", 0xff404040);
    addColour(*this, "highlightColour", 0xff1976d2);

    getInlets()->addPin(midiInlet, "MIDI", Pins::midi, true);
    getInlets()->addPin(clearInlet, "clear", Pins::data, true);
    getInlets()->addPin(readInlet, "read", Pins::data, true);
    getInlets()->addPin(velocityInlet, "velocity", Pins::data, false);
    getInlets()->addPin(channelInlet, "channel", Pins::data, false);
    addInletMatcher(velocityInlet, "velocity", vm::makeIntRangeMatcher(1, 127));
    addInletMatcher(channelInlet, "channel", vm::makeIntRangeMatcher(1, 16));
    getOutlets()->addPin(0, "MIDI", Pins::midi, false);
    createOutlet(0);
    // Adds the tick to the flags already set. Queued keys leave only through onTick().
    setRuntimeFlags(getRuntimeFlags() | wantsTick);

    proxy = std::make_unique<UiEventProxy>(queue, serial);
}

MidiKeyboardOperator::~MidiKeyboardOperator() = default;

int MidiKeyboardOperator::accept(OperatorVisitor& visitor)
{
    return visitor.visit(*this);
}

bool MidiKeyboardOperator::pressKey(int key)
{
    // The range test must come before the cast: a release of 188 would otherwise have the same
    // byte as a press of key 60.
    if (key < 0 || key > 127)
        return false;
    return queueKeyByte(static_cast<std::uint8_t>(key | pressBit));
}

bool MidiKeyboardOperator::releaseKey(int key)
{
    if (key < 0 || key > 127)
        return false;
    return queueKeyByte(static_cast<std::uint8_t>(key));
}

bool MidiKeyboardOperator::pushKeyByte(const std::uint8_t* byte)
{
    return byte != nullptr && queueKeyByte(*byte);
}

bool MidiKeyboardOperator::queueKeyByte(std::uint8_t byte)
{
    // Refuses keys while the processor is not prepared, so they do not pile up and sound later.
    // Without a flag nothing is queued.
    if (prepared == nullptr || !prepared->load(std::memory_order_seq_cst))
        return false;

    // Both counters run on freely and only their difference matters, which stays right when they
    // wrap because they are unsigned. With 260 written and 4 read, 256 bytes are waiting and the
    // next key is refused.
    const auto written = keysWritten.load(std::memory_order_relaxed);
    if (written - keysRead.load(std::memory_order_acquire) >= static_cast<std::uint32_t>(keyQueueSize))
        return false;

    // The byte is stored before the counter is released, so the reader never sees a count that
    // covers an unwritten slot. The queue size divides 2^32, so the slot order survives the wrap.
    keyBytes[written % keyQueueSize] = byte;
    keysWritten.store(written + 1, std::memory_order_release);
    return true;
}

void MidiKeyboardOperator::onTick(dataflow::CallState& state)
{
    auto read = keysRead.load(std::memory_order_relaxed);
    // The count is taken once, so keys queued while this loop runs wait for the next tick.
    const auto written = keysWritten.load(std::memory_order_acquire);
    if (read == written)
        return;

    auto* outlet = getOutlet(0);
    auto& values = *getFactory();
    for (; read != written; ++read)
    {
        const auto byte = keyBytes[read % keyQueueSize];
        // Channel and velocity are read at the tick, not at the key press, so a change made in
        // between applies to keys already waiting.
        const int onChannel = juce::jlimit(1, 16, channel->getValue());
        const int withVelocity = juce::jlimit(0, 127, velocity->getValue());
        const int key = byte & 0x7f;
        if ((byte & pressBit) != 0)
            outlet->send(values.makeNoteOn(key, withVelocity, onChannel, false), state);
        else
            outlet->send(values.makeNoteOff(key, 0, onChannel, false), state);
        // Gives the slot back to the writer only after its byte has been used.
        keysRead.store(read + 1, std::memory_order_release);
    }
}

void MidiKeyboardOperator::postKey(UiEventProxy::Command command, int key) noexcept
{
    // The mask keeps the key within the 128 marks of the proxy.
    const std::uint8_t message[2] = {command, static_cast<std::uint8_t>(key & 0x7f)};
    queue.post(getSerial(), message, 2);
}

bool MidiKeyboardOperator::doReceive(int inlet, const vm::Object* received, dataflow::CallState& state)
{
    switch (inlet)
    {
    case midiInlet:
        if (const auto* on = vm::objectCast<vm::NoteOnObj>(received))
        {
            // The key is lit even when the held list is full; such a note is just not replayed.
            postKey(UiEventProxy::keyPressed, on->getKey());
            if (numHeld < maxHeldNotes)
                held[static_cast<size_t>(numHeld++)] = {static_cast<std::uint8_t>(on->getKey()),
                                                        static_cast<std::uint8_t>(on->getChannel()),
                                                        static_cast<std::uint8_t>(on->getVelocity())};
        }
        else if (const auto* off = vm::objectCast<vm::NoteOffObj>(received))
        {
            postKey(UiEventProxy::keyReleased, off->getKey());
            // Removes the first entry with this key and channel, so a note received twice needs
            // two note-offs to leave the list. The lit mark ignores channels and goes out at the
            // first.
            for (int k = 0; k < numHeld; ++k)
                if (held[static_cast<size_t>(k)].key == off->getKey() &&
                    held[static_cast<size_t>(k)].channel == off->getChannel())
                {
                    // Closes the gap by moving later entries down, which keeps the order of
                    // arrival for the replay.
                    std::move(held.begin() + k + 1, held.begin() + numHeld, held.begin() + k);
                    --numHeld;
                    break;
                }
        }
        return true;
    case clearInlet:
        postKey(UiEventProxy::allReleased, 0);
        numHeld = 0;
        return true;
    case readInlet:
        return replayHeldNotes(state);
    case velocityInlet:
        velocity->setValue(toAttributeRange(*velocity, vm::toInt(received)));
        return true;
    case channelInlet:
        channel->setValue(toAttributeRange(*channel, vm::toInt(received)));
        return true;
    default:
        return false;
    }
}

bool MidiKeyboardOperator::replayHeldNotes(dataflow::CallState& state)
{
    auto* outlet = getOutlet(0);
    for (int k = 0; k < numHeld; ++k)
    {
        const auto& note = held[static_cast<size_t>(k)];
        // Sends each note with the velocity and channel it arrived with, not with the current
        // attributes. The first refused send ends the replay and is reported to the caller; the
        // list itself stays as it was.
        if (!outlet->send(getFactory()->makeNoteOn(note.key, note.velocity, note.channel, false), state))
            return false;
    }
    return true;
}

void MidiKeyboardOperator::resetRunState()
{
    // Clears the panel and the list together, so no key stays lit for a note that is forgotten.
    postKey(UiEventProxy::allReleased, 0);
    numHeld = 0;
}
