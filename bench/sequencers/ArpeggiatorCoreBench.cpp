/*
 * Builds a complete plugin instance with a patch of MIDI input, arpeggiator and MIDI output, and
 * times its audio callback while notes are held. The patch is edited first and
 * rebuildRuntimeSnapshot() follows; then come the play head, prepareToPlay() and one untimed block
 * that brings the notes in. Each timed block moves the position on by exactly one block, so the
 * transport runs without jumps.
 */
#include "root/DocumentParts.h"
#include "root/PluginProcess.h"
#include "operators/MidiInputOperator.h"
#include "operators/MidiOutputOperator.h"
#include "patch/cables/CableId.h"
#include "patch/Patch.h"
#include "sequencers/ArpeggiatorOperator.h"
#include "support/HeapCounter.h"
#include "values/attributes/AttrEnum.h"
#include "values/attributes/MidiDeviceAttribute.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int blockSize = 512;
constexpr double sampleRate = 44100.0;
constexpr double bpm = 999.0;
// Patch ticks in one block at 999 BPM: 960 a quarter note.
constexpr double ticksPerBlock = bpm / 60.0 * 960.0 * blockSize / sampleRate;

// Hands out a copy of `position`, which the benchmark rewrites between blocks on the same thread.
class RunningPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return position; }
    PositionInfo position;
};

// Tries cable kinds 0, 1 and 2 in turn and keeps the first that the patch finds valid and accepts.
// Returns false if none fits.
bool connect(Patch& patch, int from, int outlet, int to, int inlet)
{
    for (int kind = 0; kind < 3; ++kind)
    {
        const patch::CableId cable(from, outlet, to, inlet, kind);
        if (patch.isCableValid(cable) && patch.addCable(cable))
            return true;
    }
    return false;
}

/**
    A whole core whose patch runs the host's MIDI through an arpeggiator
    holding 16 notes, every step on at "1/32", to the host, at 999 BPM: the
    time of processBlock per patch tick (about 186 ticks a block), with the
    heap requests and mutex locks of the audio thread.
*/
void arpeggiatorInACoreAt999Bpm(benchmark::State& state)
{
    // JUCE's message manager must exist before the plugin does. Being declared first, this is also
    // destroyed last, after `core`.
    juce::ScopedJuceInitialiser_GUI juce;
    // The processor's constructor reads this setting, so it is set just before creation and put
    // back right after.
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_VST);
    std::unique_ptr<PluginProcess> core(static_cast<PluginProcess*>(createPluginFilter()));
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);

    auto& patch = core->getDocumentParts().getPatch();
    auto* input = dynamic_cast<MidiInputOperator*>(patch.createAndActivateOperator(
        patch.nextFreeId(), patch.nextSerial(), MidiInputOperator::typeId, 0, -1, 0, 0, nullptr));
    auto* arp = dynamic_cast<ArpeggiatorOperator*>(patch.createAndActivateOperator(
        patch.nextFreeId(), patch.nextSerial(), ArpeggiatorOperator::typeId, 0, -1, 100, 0, nullptr));
    auto* output = dynamic_cast<MidiOutputOperator*>(
        patch.createAndActivateOperator(patch.nextFreeId(), patch.nextSerial(), 7, 0, -1, 200, 0, nullptr));
    // Each cast gives null if creation failed or made another type, so this one test covers both
    // cases for all three.
    if (input == nullptr || arp == nullptr || output == nullptr)
    {
        state.SkipWithError("no arpeggiator patch");
        return;
    }
    input->getDeviceAttribute().setValue("Host");
    output->getDeviceAttribute().setValue("Host");
    arp->triggerMod().setValue(1);
    arp->duration().setValue(16);
    connect(patch, input->getId(), 0, arp->getId(), ArpeggiatorOperator::midiInletKey);
    connect(patch, arp->getId(), ArpeggiatorOperator::midiOutletKey, output->getId(), 0);
    core->getDocumentParts().rebuildRuntimeSnapshot();

    RunningPlayHead head;
    head.position.setIsPlaying(true);
    head.position.setBpm(bpm);
    core->setPlayHead(&head);
    core->prepareToPlay(sampleRate, blockSize);

    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    // Reserves room up front, and clear() keeps it, so events written during the counted calls
    // need not grow the buffer until it is full.
    midi.ensureSize(16384);
    // Notes 48 to 63 go on and no note-off is ever sent, so they stay held for the whole run.
    for (int n = 0; n < 16; ++n)
        midi.addEvent(juce::MidiMessage::noteOn(1, 48 + n, (juce::uint8)100), 0);
    core->processBlock(buffer, midi);

    std::int64_t samples = blockSize, allocations = 0, locks = 0;
    for (auto _ : state)
    {
        midi.clear();
        // Position in quarter notes: 512 samples at 999 BPM are about 0.193. `samples` starts at
        // one block because the untimed call has already used the first.
        head.position.setPpqPosition(double(samples) * bpm / 60.0 / sampleRate);
        HeapCounter counter;
        core->processBlock(buffer, midi);
        allocations += counter.allocations();
        locks += counter.locks();
        samples += blockSize;
    }

    // Shows whether the 16 notes really arrived; with fewer held, the time would stand for a
    // lighter load.
    state.counters["held"] = arp->getEngine().getNumHeld();
    // 999 BPM is 15,984 ticks a second, or about 185.6 in 512 samples; the measured time is
    // divided by that many per iteration.
    state.counters["perTick"] = benchmark::Counter((double)state.iterations() * ticksPerBlock,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocations"] = (double)allocations;
    state.counters["locks"] = (double)locks;
    // `head` is destroyed before `core`, so the plugin must let go of it first.
    core->setPlayHead(nullptr);
    core->releaseResources();
}
BENCHMARK(arpeggiatorInACoreAt999Bpm)->Unit(benchmark::kMicrosecond);

} // namespace
