/*
 * Plays a track of a pooled MIDI file in a loop, locked to the transport's ticks. A "play" value
 * picks the sequence through start(); after that beginTick() refreshes the pool snapshot and
 * onTick() turns the current tick into a range, which play() maps to loop positions and sends. All
 * sending of events goes through sendEvent(), which keeps heldNotes up to date so that a stop, a
 * jump or a new "play" can end what still sounds. beginTick() has to run before onTick(), since it
 * drops a sequence that has left the pool before anything reads it.
 */
#include "operators/io/MidiPlayer.h"

#include "operators/io/ControllerChase.h"
#include "operators/midi/MidiMessageValue.h"
#include "patch/pins/Arguments.h"
#include "patch/cables/Outlet.h"
#include "patch/pins/Pins.h"
#include "values/attributes/PropertiesSettings.h"
#include "values/heap/ObjectFactory.h"
#include "values/heap/StringObj.h"
#include "values/heap/ValueFunctions.h"
#include "values/types/TypeMatcher.h"

#include <string_view>

namespace operators
{
namespace
{

constexpr int fileInlet = 0;
constexpr int playInlet = 1;
constexpr int trackInlet = 2;
constexpr int stringKind = 3;

// Brings a tick difference into 0 to length - 1 even when it is negative: -3 with length 10 leaves
// -3 from the % operator and becomes 7. The length must be above zero.
std::int64_t positiveModulo(std::int64_t value, std::int64_t length) noexcept
{
    const auto r = value % length;
    return r < 0 ? r + length : r;
}

/** "file", "track number", then "play". */
struct PlayLast final : Pins::SortPredicate
{
    // The keys are file 0, play 1 and track 2; lifting play to 3 sorts them as 0, 2, 1.
    static int rank(int key) noexcept { return key == playInlet ? 3 : key; }
    bool lessThan(int a, int b) const override { return rank(a) < rank(b); }
};

} // namespace

MidiPlayer::MidiPlayer(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
                       const midi::PoolSnapshotQueue* snapshotsToUse)
    : Operator(id, serial, type, parent, common), snapshots(snapshotsToUse)
{
    setRuntimeFlags(static_cast<std::uint8_t>(getRuntimeFlags() | wantsTick | wantsTickBracket));
    setGraphFlags(static_cast<std::uint8_t>(getGraphFlags() | hasArguments));
    setIconNumber(11);
    getPropertiesSettings()->addDefaultOpenGroup("Argument Defaults");

    // The inlets are given a pointer to the predicate, so it is static and outlives each player;
    // it has no state, so the players can share it.
    static PlayLast playLast;
    getInlets()->setSortPredicate(&playLast);
    getInlets()->addPin(fileInlet, "file", Pins::data, false);
    addInletMatcher(fileInlet, "file", vm::makeTypeMatcher(stringKind));
    getArguments().addArgument(fileInlet, "file", "");
    getInlets()->addPin(trackInlet, "track number", Pins::data, false);
    addInletMatcher(trackInlet, "track number", vm::makeNumberMatcher());
    getArguments().addArgument(trackInlet, "track number", "0");
    getInlets()->addPin(playInlet, "play", Pins::data, true);
    addInletMatcher(playInlet, "play", vm::makeAnyMatcher());

    getOutlets()->addPin(0, {}, Pins::midi, false);
    outlet = createOutlet(0);
}

bool MidiPlayer::doReceive(int inlet, const vm::Object* value, dataflow::CallState& state)
{
    switch (inlet)
    {
    case fileInlet:
        getArguments().setValue(fileInlet, value);
        return true;
    case trackInlet:
        getArguments().setValue(trackInlet, value);
        // Set at once so that a "play" later in the same tick already uses the new track;
        // beginTick() reads it again from the argument.
        trackNumber = static_cast<int>(vm::toInt(value));
        return true;
    case playInlet:
        // The notes end before the new sequence is looked up, so a truthy "play" during playback
        // restarts without leaving notes of the old pass on. If start() finds nothing, sequence
        // stays null and the player is silent.
        endNotes(heldNotes, state);
        sequence = nullptr;
        if (vm::toBool(value))
            start(getArguments().getValue(fileInlet), state.tick);
        return true;
    default:
        return true;
    }
}

void MidiPlayer::start(const vm::Object* file, std::int64_t tick)
{
    const auto* name = vm::objectCast<vm::StringObj>(file);
    if (name == nullptr || trackNumber < 0 || poolSnapshot == nullptr)
        return;

    const std::string_view wanted(name->getBytes(), static_cast<size_t>(name->getLength()));
    for (const auto& [elementName, midiFile] : *poolSnapshot)
    {
        if (std::string_view(elementName) != wanted)
            continue;

        // The first element with the wanted name decides. If it has no file or no such track, the
        // search ends without trying a later element of the same name.
        const auto* track = midiFile != nullptr ? midiFile->getTrack(trackNumber) : nullptr;
        if (track != nullptr)
        {
            sequence = track;
            loopStart = tick;
            nextIndex = 0;
            // An end time of 959 gives a loop of 960 ticks, and an end time of 0 still gives 1,
            // which keeps the modulo from dividing by zero.
            loopLength = static_cast<std::int64_t>(track->getEndTime()) + 1;
        }
        return;
    }
}

// Compares pointers and never reads through sequence, because the track it points to may no longer
// exist when the snapshot has changed.
bool MidiPlayer::stillInTable() const noexcept
{
    if (poolSnapshot == nullptr)
        return false;
    for (const auto& entry : *poolSnapshot)
        if (entry.second != nullptr && entry.second->getTrack(trackNumber) == sequence)
            return true;
    return false;
}

void MidiPlayer::beginTick(bool, std::int64_t)
{
    const auto* number = getArguments().getValue(trackInlet);
    // Without an argument the number becomes -1, which start() refuses.
    trackNumber = number != nullptr ? static_cast<int>(vm::toInt(number)) : -1;

    const auto* newest = snapshots != nullptr ? snapshots->getCurrent() : nullptr;
    if (newest == poolSnapshot)
        return;

    poolSnapshot = newest;
    // There is no call state here to send note-offs with, so the held notes move to orphanNotes
    // and onTick() ends them.
    if (sequence != nullptr && !stillInTable())
    {
        // The element went away: its notes are ended at this tick, the sequence is not touched again.
        orphanNotes = heldNotes;
        heldNotes.clear();
        sequence = nullptr;
    }
}

void MidiPlayer::onTick(dataflow::CallState& state)
{
    // Comes before the transport check, so orphaned notes end even while the transport stands
    // still.
    endNotes(orphanNotes, state);

    if (wasPlaying && !state.playing)
        endNotes(heldNotes, state);
    wasPlaying = state.playing;

    if (sequence == nullptr || !state.playing)
    {
        tickRange.reset();
        return;
    }

    const auto range = tickRange.advance(state.tick);
    if (range.kind == metre::TickRange::nothing)
        return;

    // After a jump the position is worked out anew: with loopStart 100, loopLength 960 and tick
    // 1110 it is 1010 modulo 960, so 50. Old notes end first, then the chased state goes out, so
    // the events played from position 50 meet the right controllers.
    if (range.kind == metre::TickRange::jump)
    {
        endNotes(heldNotes, state);
        const auto position = positiveModulo(range.from - loopStart, loopLength);
        chase(position, state);
        nextIndex = ControllerChase::firstEventFrom(*sequence, static_cast<double>(position));
    }

    play(range.from, range.to, state);
}

void MidiPlayer::chase(std::int64_t position, dataflow::CallState& state)
{
    // Passes false for the count, so chased messages leave heldNotes alone.
    auto send = [&](const juce::MidiMessage& message) { sendEvent(message, state, false); };
    ControllerChase::forAllChannels(*sequence, static_cast<double>(position), send);
}

void MidiPlayer::play(std::int64_t from, std::int64_t to, dataflow::CallState& state)
{
    const int count = sequence->getNumEvents();
    if (count == 0)
        return;
    // An index equal to count wraps to 0, the first event of the next pass.
    nextIndex %= count;

    const auto firstPosition = positiveModulo(from - loopStart, loopLength);
    const auto span = to - from;
    while (sequence != nullptr && nextIndex < count)
    {
        const auto& message = sequence->getEventPointer(nextIndex)->message;
        const auto time = static_cast<std::int64_t>(message.getTimeStamp());
        // Measures how far the event lies ahead of the range's first position. With first position
        // 100 and a span of 3, an event at 102 is 2 ahead and is sent, while one at 103 is 3 ahead
        // and ends the loop; nextIndex then stays on it for a later tick.
        if (positiveModulo(time - firstPosition, loopLength) >= span)
            break;

        sendEvent(message, state, true);
        if (++nextIndex == count)
        {
            // The next pass starts with the next tick.
            nextIndex = 0;
            break;
        }
    }
}

void MidiPlayer::sendEvent(const juce::MidiMessage& message, dataflow::CallState& state, bool count)
{
    const auto* value = makeMidiValue(*getFactory(), message.getRawData(), message.getRawDataSize());
    if (value == nullptr)
        return;

    // The note is counted before it is sent, so an endNotes() reached from within that send would
    // already include it. The tag of the converted value decides, not the raw status byte.
    if (count)
    {
        const auto tag = value->getTag();
        if (tag == vm::tagNoteOn)
            heldNotes.noteOn(message.getNoteNumber(), message.getChannel());
        else if (tag == vm::tagNoteOff)
            heldNotes.noteOff(message.getNoteNumber(), message.getChannel());
    }
    outlet->send(value, state);
}

void MidiPlayer::endNotes(HeldNotes& notes, dataflow::CallState& state)
{
    auto& values = *getFactory();
    notes.releaseAll([&](int note, int channel)
                     { outlet->send(values.makeNoteOff(note, 0, channel, false), state); });
}

// Leaves sequence and loopStart as they are, so the loop keeps its place against the transport's
// ticks.
void MidiPlayer::resetRunState()
{
    heldNotes.clear();
    tickRange.reset();
}

} // namespace operators
