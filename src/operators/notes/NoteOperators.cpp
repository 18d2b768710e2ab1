/*
 * Remembers held or sounding MIDI notes so that a note-off can be made, delayed, dropped or
 * rewritten to fit the note-on before it. Messages enter through doReceive(), which tells the
 * kinds apart with asNote() and sends its results in the same call; the note maker also works from
 * onTick(), where its note-offs fall due. A send can lead back into the same operator before it
 * returns, so the order of updating state and sending matters. resetRunState() forgets the notes
 * in the priority, sustain and note id operators, while the note maker marks its notes as due and
 * flush keeps its own.
 */
#include "operators/notes/NoteOperators.h"

#include "foundation/text/LexicalConverters.h"
#include "patch/cables/Outlet.h"
#include "patch/dataflow/DataflowErrors.h"
#include "patch/operators/OperatorFactoryImpl.h"
#include "patch/pins/Arguments.h"
#include "patch/pins/Pins.h"
#include "patch/pins/VectorArgument.h"
#include "values/attributes/AsyncNotifier.h"
#include "values/attributes/AttrEnum.h"
#include "values/attributes/EnumFromObject.h"
#include "values/attributes/PodAttrBase.h"
#include "values/attributes/PropertiesSettings.h"
#include "values/attributes/SyncNotifier.h"
#include "values/heap/MidiConversion.h"
#include "values/heap/MidiObjects.h"
#include "values/heap/ObjectFactory.h"
#include "values/heap/ValueFunctions.h"
#include "values/types/TypeMatcher.h"

namespace operators
{

namespace
{
constexpr int noteIcon = 11;
constexpr int notePalette = 11;

// Checks the tag before the cast; a null value gives null too. Note-on and note-off share one
// class, so the caller must name the tag it wants.
const vm::NoteObj* asNote(const vm::Object* value, vm::Tag tag) noexcept
{
    return value != nullptr && value->getTag() == tag ? static_cast<const vm::NoteObj*>(value) : nullptr;
}

// Packs the key into bits 0 to 6 and the uncoupled flag into bit 7. Key 60 gives 60 when coupled
// and 188 when uncoupled, so comparing whole bytes keeps the two apart, and masking with 0x7f
// compares the key alone.
std::uint8_t keyByteOf(const vm::NoteObj& note) noexcept
{
    return static_cast<std::uint8_t>((note.getKey() & 0x7f) | (note.isUncoupled() ? 0x80 : 0));
}

/** "integer (lo-hi) or nonempty array[integer (lo-hi)]", or the array first. */
std::unique_ptr<vm::TypeMatcher> intOrInts(int low, int high, bool arrayFirst)
{
    auto single = vm::makeIntRangeMatcher(low, high);
    auto array = vm::makeArrayMatcher(false, vm::makeIntRangeMatcher(low, high));
    return arrayFirst ? vm::makeOrMatcher(std::move(array), std::move(single))
                      : vm::makeOrMatcher(std::move(single), std::move(array));
}

std::unique_ptr<vm::TypeMatcher> nonNegIntOrInts()
{
    return vm::makeOrMatcher(vm::makeArrayMatcher(false, vm::makeNonNegIntMatcher()),
                             vm::makeNonNegIntMatcher());
}

void addArgumentsGroup(Operator& op)
{
    op.getPropertiesSettings()->addDefaultOpenGroup("Argument Defaults");
}

bool missingArgument(Operator& op)
{
    op.raiseError(dataflow::errorText(dataflow::Error::missingArgument), 0);
    return false;
}

// The position is the stored priority value: NotePriorityOperator tests 0 for low, 1 for high and
// 2 for last, so a new order here must be followed there.
const char* const priorityNames[] = {"Low", "High", "Last"};

template <class Kind>
std::unique_ptr<Operator> create(int id, int serial, TypeId type, Operator* parent,
                                 const CommonOpObjs& common, const OperatorServices&)
{
    return std::make_unique<Kind>(id, serial, type, parent, common);
}

// Separate from create() because this constructor needs the refresh broadcaster, while create()
// passes no services on.
std::unique_ptr<Operator> createNotePriority(int id, int serial, TypeId type, Operator* parent,
                                             const CommonOpObjs& common, const OperatorServices& services)
{
    return std::make_unique<NotePriorityOperator>(id, serial, type, parent, common, services.core.refresh);
}
} // namespace

void registerNoteOperators(OperatorFactoryImpl& factory)
{
    factory.setCreator(35, create<MakeNoteOperator>);
    factory.setCreator(97, createNotePriority);
    factory.setCreator(61, create<SustainerOperator>);
    factory.setCreator(102, create<DistinguishNotesOperator>);
    factory.setCreator(149, create<PolyphonyOperator>);
    factory.setCreator(89, create<FlushOperator>);
    factory.setCreator(309, create<GiveNoteIdOp>);
    factory.setCreator(227, create<SetChannelOperator>);
    factory.setCreator(236, create<SetKeyOperator>);
}

//==============================================================================
MakeNoteOperator::MakeNoteOperator(int id, int serial, TypeId type, Operator* parent,
                                   const CommonOpObjs& common)
    : Operator(id, serial, type, parent, common)
{
    setIconNumber(noteIcon);
    setRuntimeFlags(wantsTick);
    setGraphFlags(static_cast<std::uint8_t>(getGraphFlags() | hasArguments));
    addArgumentsGroup(*this);

    struct Operand
    {
        const char* name;
        const char* defaultText;
    };
    // The duration counts calls of onTick(), so by default a note ends on the 960th call after it
    // began.
    const Operand operands[] = {{"key", "60"}, {"velocity", "64"}, {"channel", "1"}, {"duration", "960"}};
    for (int k = 0; k < 4; ++k)
        getInlets()->addPin(k, operands[k].name, Pins::data, false);
    getInlets()->addPin(4, "call", Pins::data, true);
    getOutlets()->addPin(0, {}, Pins::midi, false);
    outlet = createOutlet(0);

    addInletMatcher(0, "key", intOrInts(0, 127, true));
    // Velocity starts at 1 because MIDI receivers read a note-on with velocity 0 as a note-off.
    addInletMatcher(1, "velocity", intOrInts(1, 127, true));
    addInletMatcher(2, "channel", intOrInts(1, 16, true));
    addInletMatcher(3, "duration", nonNegIntOrInts());
    for (int k = 0; k < 4; ++k)
        getArguments().addArgument(k, operands[k].name, operands[k].defaultText);
}

bool MakeNoteOperator::doReceive(int inlet, const vm::Object* value, dataflow::CallState& state)
{
    auto& arguments = getArguments();
    if (inlet < 4)
    {
        arguments.setValue(inlet, value);
        return true;
    }

    const module::VectorArgument views[4] = {
        module::VectorArgument(arguments.getValue(0)), module::VectorArgument(arguments.getValue(1)),
        module::VectorArgument(arguments.getValue(2)), module::VectorArgument(arguments.getValue(3))};
    for (int k = 0; k < 4; ++k)
        if (arguments.getValue(k) == nullptr)
            return missingArgument(*this);

    // The longest argument sets how many notes are made. Key [60, 64] with duration [480, 960] and
    // single values elsewhere gives 2: key 60 ends after 480 ticks, key 64 after 960.
    int count = 0;
    for (const auto& view : views)
        count = std::max(count, view.size());

    auto& factory = *getFactory();
    for (int i = 0; i < count; ++i)
    {
        const auto duration = vm::toInt(views[3].elementAt(i));
        // A zero duration skips this element only: no note-on goes out, so no note-off is owed,
        // and the other elements still play.
        if (duration <= 0)
            continue;

        const int key = static_cast<int>(vm::toInt(views[0].elementAt(i)));
        const int velocity = static_cast<int>(vm::toInt(views[1].elementAt(i)));
        const int channel = static_cast<int>(vm::toInt(views[2].elementAt(i)));

        if (numPending == capacity)
        {
            // No room left: the oldest pending note ends now rather than never.
            const auto oldest = pending[0];
            // New entries go to the end, so slot 0 is the oldest. It was copied out above because
            // this shift overwrites it.
            std::move(pending.begin() + 1, pending.begin() + numPending, pending.begin());
            --numPending;
            sendNoteOff(oldest, state);
        }
        // Queued before the note-on is sent, so a note whose send is refused still gets its
        // note-off. The count is 32 bits wide, so a longer duration is cut to 2147483647.
        pending[static_cast<size_t>(numPending++)] = {
            static_cast<std::int32_t>(
                std::min<std::int64_t>(duration, std::numeric_limits<std::int32_t>::max())),
            static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(channel)};

        if (!outlet->send(factory.makeNoteOn(key, velocity, channel, false), state))
            return false;
    }
    return true;
}

// Ignores the result of the send, so one refused note-off does not hold up those after it. The
// velocity is 0 because an entry stores none.
void MakeNoteOperator::sendNoteOff(const Pending& entry, dataflow::CallState& state)
{
    outlet->send(getFactory()->makeNoteOff(entry.key, 0, entry.channel, false), state);
}

void MakeNoteOperator::onTick(dataflow::CallState& state)
{
    // Count down first, send after: a note-off sent here may come back as a new note.
    int due = 0;
    for (int n = 0; n < numPending; ++n)
        if (--pending[static_cast<size_t>(n)].remaining <= 0)
            ++due;
    if (due == 0)
        return;

    // Splits the list in one pass. The write index kept never passes the read index n, so no entry
    // is overwritten before it is read, and the kept ones stay in order of age. Counts of 1, 3 and
    // 1 have become 0, 2 and 0: two entries move to ending, and the one with 2 lands in slot 0.
    std::array<Pending, capacity> ending;
    int kept = 0, ended = 0;
    for (int n = 0; n < numPending; ++n)
    {
        const auto& entry = pending[static_cast<size_t>(n)];
        if (entry.remaining <= 0)
            ending[static_cast<size_t>(ended++)] = entry;
        else
            pending[static_cast<size_t>(kept++)] = entry;
    }
    // Must be set before the sends below, so that a note coming back through them is added after
    // the kept entries.
    numPending = kept;

    for (int n = 0; n < ended; ++n)
        sendNoteOff(ending[static_cast<size_t>(n)], state);
}

// Sends nothing itself, having no CallState to send with. The zeroed entries drop to -1 on the
// next onTick() and go out as note-offs there; emptying the list would leave those notes sounding.
void MakeNoteOperator::resetRunState()
{
    for (int n = 0; n < numPending; ++n)
        pending[static_cast<size_t>(n)].remaining = 0;
}

//==============================================================================
NotePriorityOperator::NotePriorityOperator(int id, int serial, TypeId type, Operator* parent,
                                           const CommonOpObjs& common, AsyncBroadcaster* refresh)
    : Operator(id, serial, type, parent, common)
{
    setIconNumber(noteIcon);
    setRuntimeFlags(showsDisplayText);
    priority = addPersistable("priority", std::make_unique<AttrEnum>(3, 0));
    priority->addNotifier(std::make_unique<AsyncNotifier>(refresh));
    getPropertiesSettings()->addDefaultOpenGroup("Parameters");

    getInlets()->addPin(0, "priority", Pins::data, false);
    getInlets()->addPin(midiInlet, {}, Pins::midi, true);
    getOutlets()->addPin(0, {}, Pins::midi, false);
    outlet = createOutlet(0);
    addInletMatcher(0, "priority", vm::makeOrMatcher(vm::makeTypeMatcher(3), vm::makeIntegerMatcher()));
}

const LexicalConverter<double>& NotePriorityOperator::priorityConverter()
{
    static const auto converter = makeEnumConverter(priorityNames, 3, false, {});
    return *converter;
}

juce::String NotePriorityOperator::getDisplayText()
{
    // The limit keeps a stored value outside 0 to 2 from reading past the three names.
    return priorityNames[juce::jlimit(0, 2, priority->getValue())];
}

// Forgets the notes without sending. The -1, which no MIDI key can equal, means that nothing
// sounds.
void NotePriorityOperator::resetRunState()
{
    numHeld = 0;
    soundingKey = soundingChannel = -1;
}

bool NotePriorityOperator::doReceive(int inlet, const vm::Object* value, dataflow::CallState& state)
{
    if (inlet == 0)
        return attributes::setEnumFromObject(*priority, "priority", *getPool(), value, priorityNames, 3,
                                             getErrorRaiser());

    auto& factory = *getFactory();
    // Read afresh for each message, so a new priority first counts at the next note-on or note-off
    // and leaves the sounding note alone until then.
    const int mode = priority->getValue();

    if (const auto* on = asNote(value, vm::tagNoteOn))
    {
        const int key = on->getKey();
        // Stored even if it stays silent, so that it can sound once the current note is released.
        // With the list full the note is not remembered but may still sound now.
        if (numHeld < static_cast<int>(held.size()))
            held[static_cast<size_t>(numHeld++)] = {static_cast<std::uint8_t>(key),
                                                    static_cast<std::uint8_t>(on->getChannel()),
                                                    static_cast<std::uint8_t>(on->getVelocity())};
        if (soundingKey >= 0)
        {
            // One note sounds at a time. With low priority and 60 sounding, 64 is held in silence,
            // while 57 ends 60 and takes over. The comparisons are strict, so repeating the
            // sounding key restarts it in last mode only.
            const bool replaces =
                mode == 2 || (mode == 0 && key < soundingKey) || (mode == 1 && key > soundingKey);
            if (!replaces)
                return true;
            const int oldKey = soundingKey, oldChannel = soundingChannel;
            // Cleared before the send, so that this note-off, should it come back here, is not
            // taken for the end of a sounding note.
            soundingKey = soundingChannel = -1;
            outlet->send(factory.makeNoteOff(oldKey, 0, oldChannel, false), state);
        }
        soundingKey = key;
        soundingChannel = on->getChannel();
        return outlet->send(factory.makeNoteOn(key, on->getVelocity(), on->getChannel(), false), state);
    }

    if (const auto* off = asNote(value, vm::tagNoteOff))
    {
        const int key = off->getKey(), channel = off->getChannel();
        // Removes one entry, the earliest with this key and channel. The shift keeps the list in
        // order of arrival, which last priority depends on below.
        for (int n = 0; n < numHeld; ++n)
            if (held[static_cast<size_t>(n)].key == key && held[static_cast<size_t>(n)].channel == channel)
            {
                std::move(held.begin() + n + 1, held.begin() + numHeld, held.begin() + n);
                --numHeld;
                break;
            }

        if (key != soundingKey || channel != soundingChannel)
            return true;

        soundingKey = soundingChannel = -1;
        const bool sent = outlet->send(factory.makeNoteOff(key, off->getVelocity(), channel, false), state);
        if (numHeld == 0)
            return sent;

        // Picks the next note among those still held. The final entry is the latest, which suits
        // last priority; low and high search for the smallest or largest key, and among equal keys
        // the earliest wins. With low priority and 57, 64 and 60 held, releasing 57 sends its
        // note-off, then a note-on for 60 with the velocity it first came with.
        int chosen = numHeld - 1;
        if (mode != 2)
        {
            chosen = 0;
            for (int n = 1; n < numHeld; ++n)
            {
                const int candidate = held[static_cast<size_t>(n)].key;
                const int best = held[static_cast<size_t>(chosen)].key;
                if ((mode == 0 && candidate < best) || (mode == 1 && candidate > best))
                    chosen = n;
            }
        }
        const auto next = held[static_cast<size_t>(chosen)];
        soundingKey = next.key;
        soundingChannel = next.channel;
        return outlet->send(factory.makeNoteOn(next.key, next.velocity, next.channel, false), state);
    }

    return outlet->send(value, state);
}

//==============================================================================
SustainerOperator::SustainerOperator(int id, int serial, TypeId type, Operator* parent,
                                     const CommonOpObjs& common)
    : Operator(id, serial, type, parent, common)
{
    setIconNumber(noteIcon);
    getInlets()->addPin(0, {}, Pins::midi, false);
    getInlets()->addPin(1, "sustain", Pins::data, true);
    getOutlets()->addPin(0, {}, Pins::midi, false);
    outlet = createOutlet(0);
    addInletMatcher(1, "sustain", vm::makeAutoBooleanMatcher());
}

void SustainerOperator::resetRunState()
{
    sustaining = false;
    numHeld = 0;
}

bool SustainerOperator::doReceive(int inlet, const vm::Object* value, dataflow::CallState& state)
{
    auto& factory = *getFactory();
    if (inlet == 1)
    {
        // Set before the release, so a note-off that comes back during the loop passes straight
        // through instead of being held again.
        sustaining = vm::toBool(value);
        if (!sustaining)
        {
            // Emptied before sending: a note-off may find its way back here.
            const auto releasing = held;
            const int count = numHeld;
            numHeld = 0;
            for (int n = 0; n < count; ++n)
            {
                const auto& off = releasing[static_cast<size_t>(n)];
                outlet->send(factory.makeNoteOff(off.key, off.velocity, off.channel, false), state);
            }
        }
        return true;
    }

    const auto* off = asNote(value, vm::tagNoteOff);
    // Only note-offs are held back. Note-ons go on at once, so a key struck and released twice
    // under sustain sends two note-ons now and two note-offs at the release.
    if (sustaining && off != nullptr && numHeld < capacity)
    {
        held[static_cast<size_t>(numHeld++)] = {static_cast<std::uint8_t>(off->getKey()),
                                                static_cast<std::uint8_t>(off->getChannel()),
                                                static_cast<std::uint8_t>(off->getVelocity())};
        return true;
    }

    // With every place taken a note-off goes out at once rather than being lost.
    return outlet->send(vm::withUncoupled(value, false, factory), state);
}

//==============================================================================
HeldNotesOperator::HeldNotesOperator(int id, int serial, TypeId type, Operator* parent,
                                     const CommonOpObjs& common, Kind kindToUse)
    : Operator(id, serial, type, parent, common), kind(kindToUse)
{
    setIconNumber(noteIcon);
    getInlets()->addPin(0, {}, Pins::midi, kind != Kind::polyphony);
    // The kinds share this class but not their pins: polyphony has the inlets clear and read and a
    // data outlet, flush has a flush inlet, distinguish has the MIDI inlet alone. Inlet 1 thus
    // means clear for one and flush for another, which is why doReceive() tests the kind along
    // with the inlet.
    if (kind == Kind::polyphony)
    {
        getInlets()->addPin(1, "clear", Pins::data, false);
        getInlets()->addPin(2, "read", Pins::data, true);
        getOutlets()->addPin(0, {}, Pins::data, false);
    }
    else
    {
        if (kind == Kind::flush)
            getInlets()->addPin(1, "flush", Pins::data, true);
        getOutlets()->addPin(0, {}, Pins::midi, false);
    }
    outlet = createOutlet(0);
}

void HeldNotesOperator::resetRunState()
{
    // What flush holds survives a new run: those notes still sound downstream.
    if (kind != Kind::flush)
        notes.clear();
}

bool HeldNotesOperator::doReceive(int inlet, const vm::Object* value, dataflow::CallState& state)
{
    auto& factory = *getFactory();
    if (inlet == 1 && kind == Kind::polyphony)
    {
        notes.clear();
        return true;
    }
    if (inlet == 2 && kind == Kind::polyphony)
    {
        // The notes are counted per channel, so the total is a sum over the 16 channels. Keys 60
        // and 64 on channel 1 and key 60 on channel 2 give 3.
        std::int64_t total = 0;
        for (int channel = 1; channel <= 16; ++channel)
            total += notes.numHeldOnChannel(channel);
        return outlet->sendInt(total, state);
    }
    if (inlet == 1 && kind == Kind::flush)
    {
        notes.releaseAll([&](int key, int channel)
                         { outlet->send(factory.makeNoteOff(key, 0, channel, false), state); });
        return true;
    }

    const auto* on = asNote(value, vm::tagNoteOn);
    const auto* off = asNote(value, vm::tagNoteOff);
    if (kind == Kind::distinguish)
    {
        if (on != nullptr)
        {
            // Lets one note-on through per key and channel until its note-off. Key 60 on, on, off,
            // off leaves as on, off: the second note-on is not counted, so the first note-off
            // brings the count back to 0 and the second is dropped.
            if (notes.count(on->getKey(), on->getChannel()) > 0)
                return true;
            notes.noteOn(on->getKey(), on->getChannel());
        }
        else if (off != nullptr)
        {
            if (notes.count(off->getKey(), off->getChannel()) == 0)
                return true;
            notes.noteOff(off->getKey(), off->getChannel());
        }
        return outlet->send(value, state);
    }

    if (on != nullptr)
        notes.noteOn(on->getKey(), on->getChannel());
    else if (off != nullptr)
        notes.noteOff(off->getKey(), off->getChannel());

    // Polyphony swallows the message, since its outlet carries only the count asked for at read.
    return kind == Kind::flush ? outlet->send(value, state) : true;
}

//==============================================================================
GiveNoteIdOp::GiveNoteIdOp(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common)
    : Operator(id, serial, type, parent, common)
{
    setIconNumber(noteIcon);
    getInlets()->addPin(0, {}, Pins::midi, true);
    getOutlets()->addPin(0, "id", Pins::data, false);
    getOutlets()->addPin(1, {}, Pins::midi, false);
    idOutlet = createOutlet(0);
    midiOutlet = createOutlet(1);
}

// Cleared together, because each id in use belongs to one record. That pairing also keeps the
// records to 128 at most.
void GiveNoteIdOp::resetRunState()
{
    inUse.reset();
    numRecords = 0;
}

// The id goes first, so that a receiver has it when the message arrives. If the id is refused, the
// message is not sent.
bool GiveNoteIdOp::sendIdThen(int noteId, const vm::Object* message, dataflow::CallState& state)
{
    if (!idOutlet->sendInt(noteId, state))
        return false;
    return midiOutlet->send(message, state);
}

bool GiveNoteIdOp::doReceive(int, const vm::Object* value, dataflow::CallState& state)
{
    if (const auto* on = asNote(value, vm::tagNoteOn))
    {
        // Takes the lowest free id. Notes 60, 64 and 67 get 0, 1 and 2; releasing 64 frees 1, and
        // the next note gets 1 again.
        int free = 0;
        while (free < 128 && inUse.test(static_cast<size_t>(free)))
            ++free;
        if (free == 128)
        {
            raiseError("number of simultaneous notes exceed internal buffer sizes", 0);
            return false;
        }
        inUse.set(static_cast<size_t>(free));
        records[static_cast<size_t>(numRecords++)] = {
            keyByteOf(*on), static_cast<std::uint8_t>(on->getChannel()), static_cast<std::uint8_t>(free)};
        return sendIdThen(free, value, state);
    }

    if (const auto* off = asNote(value, vm::tagNoteOff))
    {
        const auto keyByte = keyByteOf(*off);
        for (int n = 0; n < numRecords; ++n)
        {
            // A copy, because the shift below overwrites this slot while the id is still needed.
            const auto record = records[static_cast<size_t>(n)];
            // The whole byte is compared, so a coupled note-off does not end an uncoupled note. Of
            // several equal notes the oldest is released first.
            if (record.keyByte != keyByte || record.channel != off->getChannel())
                continue;
            std::move(records.begin() + n + 1, records.begin() + numRecords, records.begin() + n);
            --numRecords;
            inUse.reset(record.id);
            return sendIdThen(record.id, value, state);
        }
        return true;
    }

    if (const auto* pressure = vm::objectCast<vm::PolyPressureObj>(value))
    {
        for (int n = 0; n < numRecords; ++n)
        {
            const auto& record = records[static_cast<size_t>(n)];
            // Compared without bit 7, as poly pressure is matched by key and channel alone. The
            // oldest match supplies the id.
            if ((record.keyByte & 0x7f) == pressure->getKey() && record.channel == pressure->getChannel())
                return sendIdThen(record.id, value, state);
        }
        return true;
    }

    // These messages belong to no note, so undefined goes out in place of an id. Both sends run
    // before the results are joined; an && between the calls would skip the message after a
    // refused id.
    const bool idSent = idOutlet->send(getFactory()->makeUndefined(), state);
    const bool messageSent = midiOutlet->send(value, state);
    return idSent && messageSent;
}

//==============================================================================
SetChannelOrKeyOperator::SetChannelOrKeyOperator(int id, int serial, TypeId type, Operator* parent,
                                                 const CommonOpObjs& common, Target targetToUse)
    : Operator(id, serial, type, parent, common), target(targetToUse)
{
    setIconNumber(noteIcon);
    setGraphFlags(static_cast<std::uint8_t>(getGraphFlags() | hasArguments));
    addArgumentsGroup(*this);
    getPropertiesSettings()->addDefaultOpenGroup("Parameters");
    matchNotes = addPersistable("matchNotes", std::make_unique<AttrBool>(true));
    matchNotes->addNotifier(std::make_unique<SyncNotifier>());

    const char* name = target == Target::channel ? "channel" : "key";
    getInlets()->addPin(0, name, Pins::data, false);
    getInlets()->addPin(1, {}, Pins::midi, true);
    getOutlets()->addPin(0, {}, Pins::midi, false);
    outlet = createOutlet(0);
    addInletMatcher(0, name, target == Target::channel ? intOrInts(1, 16, false) : intOrInts(0, 127, false));
    getArguments().addArgument(0, name, target == Target::channel ? "1" : "60");
}

const vm::Object* SetChannelOrKeyOperator::replaced(const vm::Object* message, int value)
{
    return target == Target::channel ? vm::withChannel(message, value, *getFactory())
                                     : vm::withKey(message, value, *getFactory());
}

// Sends one changed message per element of the operand. When toRecord is given, an element also
// leaves a record of the incoming note and the value used, and the records of one note lie side by
// side with the element count in copies. Channels [1, 2, 3] leave three records with copies 3,
// which doReceive() later reads as one group.
bool SetChannelOrKeyOperator::sendPerElement(const vm::Object* message, const vm::Object* operand,
                                             const vm::NoteObj* toRecord, dataflow::CallState& state)
{
    const module::VectorArgument view(operand);
    const int count = view.size();
    bool all = true;
    for (int i = 0; i < count; ++i)
    {
        const int element = static_cast<int>(vm::toInt(view.elementWithin(i)));
        if (toRecord != nullptr && numRecords < static_cast<int>(records.size()))
            records[static_cast<size_t>(numRecords++)] = {
                keyByteOf(*toRecord), static_cast<std::uint8_t>(toRecord->getChannel()),
                static_cast<std::uint8_t>(element), static_cast<std::uint8_t>(std::min(count, 255))};
        // The send stands before the && so that it runs even after a refusal; the result is true
        // only if no send was refused.
        all = outlet->send(replaced(message, element), state) && all;
    }
    return all;
}

bool SetChannelOrKeyOperator::doReceive(int inlet, const vm::Object* value, dataflow::CallState& state)
{
    auto& arguments = getArguments();
    if (inlet == 0)
    {
        arguments.setValue(0, value);
        return true;
    }

    const auto* operand = arguments.getValue(0);
    if (operand == nullptr)
        return missingArgument(*this);

    const bool matching = matchNotes->getValue();
    if (const auto* on = asNote(value, vm::tagNoteOn))
        return sendPerElement(value, operand, matching ? on : nullptr, state);

    const auto* off = asNote(value, vm::tagNoteOff);
    const auto* pressure = vm::objectCast<vm::PolyPressureObj>(value);
    // With matching on, a note's later messages follow the values its note-on was given, not the
    // present argument. If the channel was 2 at the note-on and is 5 now, the note-off still goes
    // to 2; sent to 5, it would leave the note sounding.
    if (matching && (off != nullptr || pressure != nullptr))
    {
        int first = -1;
        // Finds the oldest record of the note. A note-off must agree in the uncoupled flag too,
        // while poly pressure needs key and channel only.
        for (int n = 0; n < numRecords && first < 0; ++n)
        {
            const auto& record = records[static_cast<size_t>(n)];
            const bool sameKey = off != nullptr ? record.keyByte == keyByteOf(*off)
                                                : (record.keyByte & 0x7f) == pressure->getKey();
            const int channel = off != nullptr ? off->getChannel() : pressure->getChannel();
            if (sameKey && record.channel == channel)
                first = n;
        }
        // Without a recorded note-on there are no values to send the message with, so it is
        // dropped.
        if (first < 0)
            return true;

        const int end = std::min(numRecords, first + records[static_cast<size_t>(first)].copies);
        std::array<std::uint8_t, 128> values;
        // Copied out first: the removal below overwrites these records, and a message coming back
        // during the sends may change them too.
        for (int n = first; n < end; ++n)
            values[static_cast<size_t>(n - first)] = records[static_cast<size_t>(n)].value;
        // Only a note-off closes the group. Poly pressure leaves the records in place for the
        // note-off still to come.
        if (off != nullptr)
        {
            std::move(records.begin() + end, records.begin() + numRecords, records.begin() + first);
            numRecords -= end - first;
        }

        bool all = true;
        for (int n = 0; n < end - first; ++n)
            all = outlet->send(replaced(value, values[static_cast<size_t>(n)]), state) && all;
        return all;
    }

    if (off != nullptr || pressure != nullptr)
        return sendPerElement(value, operand, nullptr, state);

    // Controllers and other messages without a key concern the channel operator alone; the key
    // operator passes them on unchanged.
    if (target == Target::channel && vm::isChannelMessage(value))
        return sendPerElement(value, operand, nullptr, state);

    return outlet->send(value, state);
}

} // namespace operators
