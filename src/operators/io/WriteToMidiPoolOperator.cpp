/*
 * Records incoming MIDI into a take, stamping each message with the number of ticks since the take
 * began, and hands everything to a recorder that builds the pool element on another thread.
 * Recording starts and stops through startRecording() and stopRecording(), reached from the
 * "record" inlet, from a sheet request picked up in beginTick(), or from a reset or release. While
 * it runs, doReceive() passes messages on, beginTick() adds tempo and signature changes, and
 * endTick() moves the clock. The "tracks" attribute decides both the inlets and the track names of
 * the take.
 */
#include "operators/io/WriteToMidiPoolOperator.h"

#include "foundation/undo/ActionHandler.h"
#include "patch/pins/Pins.h"
#include "timing/time/Signature.h"
#include "values/attributes/AttrString.h"
#include "values/attributes/PropertiesSettings.h"
#include "values/attributes/SyncNotifier.h"
#include "values/heap/MidiConversion.h"
#include "values/heap/MidiObjects.h"
#include "values/heap/ValueFunctions.h"
#include "values/pins/PinsConfig.h"
#include "values/types/TypeMatcher.h"

#include <algorithm>

namespace operators
{

/** The recorder's names: the take after the operator, the tracks after the "tracks" entries. Jobs thread. */
class WriteToMidiPoolOperator::TheTrackConfig final : public midi::WriteToMidiPool::TrackConfig
{
public:
    explicit TheTrackConfig(WriteToMidiPoolOperator& owner) : owner(owner) {}

    juce::String getName() override { return owner.getName(); }

    std::vector<juce::String> getTrackNames() override
    {
        std::vector<juce::String> names;
        // Names are read when the recorder asks for them, so they are those of the entries at that
        // moment, not at the start of the take.
        for (auto& pin : owner.tracks->getPins())
            names.push_back(pin.name);
        return names;
    }

private:
    WriteToMidiPoolOperator& owner;
};

namespace
{

// Turns the index from 0 into a name from 1: index 0 is "track 1".
juce::String trackName(int index)
{
    return "track " + juce::String(index + 1);
}

} // namespace

WriteToMidiPoolOperator::WriteToMidiPoolOperator(int id, int serial, TypeId type, Operator* parent,
                                                 const CommonOpObjs& common, midi::Pool& pool,
                                                 juce::TimeSliceThread& jobs,
                                                 metre::SignatureSource& signaturesToUse,
                                                 ActionHandler& actions, midi::WriteToMidiPool::Clock clock)
    : Operator(id, serial, type, parent, common), signatures(signaturesToUse)
{
    setRuntimeFlags(static_cast<std::uint8_t>(getRuntimeFlags() | wantsTickBracket));
    setIconNumber(11);
    getPropertiesSettings()->addDefaultOpenGroup("Tracks");
    getPropertiesSettings()->addDefaultOpenGroup("Parameters");

    tracks = addPersistable(
        "tracks", std::make_unique<PinsConfig>(
                      1, maxTracks, std::vector<PinsConfig::Pin>{{Pins::midi, false, trackName(0)}}));
    tracks->setDefaultNameFunction(trackName);
    tracks->addNotifier(std::make_unique<SyncNotifier>());
    tracks->addNotifier(std::make_unique<CallbackNotifier>(this));

    // Made before the recorder, which is given a reference to it.
    trackConfig = std::make_unique<TheTrackConfig>(*this);
    // The callback keeps a reference to the action handler, which therefore has to outlive the
    // recorder.
    recorder = std::make_unique<midi::WriteToMidiPool>(
        pool, *trackConfig, jobs,
        [&actions](std::shared_ptr<AbstractAction> action, bool allowMeld)
        { return actions.performAction(std::move(action), allowMeld); },
        std::move(clock));
    recorder->addJob();

    // Builds the inlets for the first entry; later changes arrive through attributeChanged().
    rebuildInlets();
}

WriteToMidiPoolOperator::~WriteToMidiPoolOperator()
{
    // After release() the recorder has already finished, so the job is removed here just for an
    // operator destroyed without it.
    if (!released)
        recorder->removeJob();
    // The recorder goes before the track configuration it refers to.
    recorder.reset();
    trackConfig.reset();
}

void WriteToMidiPoolOperator::rebuildInlets()
{
    auto& inlets = *getInlets();
    inlets.clear();
    // The inlets are cleared on each rebuild, but the matcher for "record" is added once and kept.
    if (getInletMatcher(0) == nullptr)
        addInletMatcher(0, "record", vm::makeAnyMatcher());
    inlets.addPin(0, "record", Pins::data, true);
    const auto pins = tracks->getPins();
    // Key 0 belongs to "record", so entry i gets key i + 1: the third entry has key 3. doReceive()
    // takes the 1 off again.
    for (size_t i = 0; i < pins.size(); ++i)
        inlets.addPin(static_cast<int>(i) + 1, pins[i].name, Pins::midi, false);
    inlets.announceChange();
}

void WriteToMidiPoolOperator::attributeChanged(Attribute& changed)
{
    if (&changed == tracks)
        rebuildInlets();
}

void WriteToMidiPoolOperator::requestRecording(int command) noexcept
{
    // There is one slot, not a queue: a start followed by a stop before the next tick leaves just
    // the stop.
    pendingCommand.store(command, std::memory_order_seq_cst);
}

void WriteToMidiPoolOperator::startRecording()
{
    recording.store(true, std::memory_order_seq_cst);
    // The clock has to be at 0 before any message is written, as each is stamped with it.
    elapsedTicks = 0;
    const auto now = signatures.getSignature();
    recorder->start(0);
    // Tempo and signature are written at tick 0 so that the take has them from its beginning. The
    // same values are remembered below, so beginTick() writes the next ones when they differ.
    recorder->setTempo(0, now.bpm);
    recorder->setTimeSignature(0, now.numerator, now.denominator);
    lastBpm = now.bpm;
    lastNumerator = now.numerator;
    lastDenominator = now.denominator;
}

void WriteToMidiPoolOperator::stopRecording()
{
    recording.store(false, std::memory_order_seq_cst);
    // The current tick count closes the take: a stop in its fifth tick passes 4.
    recorder->stop(elapsedTicks);
}

bool WriteToMidiPoolOperator::doReceive(int inlet, const vm::Object* value, dataflow::CallState&)
{
    const bool isRecordingNow = isRecording();
    if (inlet == 0)
    {
        const bool truthy = vm::toBool(value);
        // A truthy value during a take and a falsy one outside it fall through both branches, so
        // repeated values change nothing.
        if (!isRecordingNow && truthy)
            startRecording();
        else if (isRecordingNow && !truthy)
            stopRecording();
        return true;
    }

    if (isRecordingNow && inlet >= 1 && inlet <= maxTracks)
        write(inlet - 1, value);
    return true;
}

void WriteToMidiPoolOperator::write(int track, const vm::Object* value)
{
    // Sysex is handled apart because its length varies, while a channel message fits the three
    // bytes below.
    if (const auto* sysex = vm::objectCast<vm::SysexObj>(value))
    {
        recorder->sendMessage(elapsedTicks, static_cast<std::uint8_t>(track), sysex->getBytes(),
                              sysex->getLength());
        return;
    }

    // Start, stop, continue, clock, song position and data are not recorded.
    std::uint8_t bytes[3] = {};
    // A length of 0 marks a value that is no channel message, and it is skipped.
    if (const int length = vm::channelMessageBytes(value, bytes); length > 0)
        recorder->sendMessage(elapsedTicks, static_cast<std::uint8_t>(track), bytes, length);
}

void WriteToMidiPoolOperator::beginTick(bool, std::int64_t)
{
    // Runs before the pending command is taken: a take started below writes its own tempo and
    // signature, and one about to stop still gets a change seen at this tick.
    if (isRecording())
    {
        const auto now = signatures.getSignature();
        if (now.bpm != lastBpm)
        {
            recorder->setTempo(elapsedTicks, now.bpm);
            lastBpm = now.bpm;
        }
        if (now.numerator != lastNumerator || now.denominator != lastDenominator)
        {
            recorder->setTimeSignature(elapsedTicks, now.numerator, now.denominator);
            lastNumerator = now.numerator;
            lastDenominator = now.denominator;
        }
    }

    // The sheet follows the inlet's rules: a start while recording would cut the take in two.
    switch (pendingCommand.exchange(none, std::memory_order_acq_rel))
    {
    // The exchange has already put none back, so a request acts once even when the state makes it
    // a no-op.
    case start:
        if (!isRecording())
            startRecording();
        break;
    case stop:
        if (isRecording())
            stopRecording();
        break;
    default:
        break;
    }
}

void WriteToMidiPoolOperator::endTick(bool, std::int64_t)
{
    // Counts whether or not a take is running, since startRecording() sets it back to 0. Messages
    // in the tick that starts a take get time 0, those in the next tick 1.
    ++elapsedTicks;
}

void WriteToMidiPoolOperator::resetRunState()
{
    // A reset ends a take in progress; the pool still gets what was recorded.
    if (isRecording())
        stopRecording();
}

void WriteToMidiPoolOperator::release()
{
    if (released)
        return;
    // The audio thread has let go of the operator: a take still running ends here and reaches the pool.
    if (isRecording())
        stopRecording();
    // Makes a second release() return at once and tells the destructor to leave the job alone.
    released = true;
    recorder->finishHere();
}

} // namespace operators
