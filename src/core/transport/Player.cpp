/*
 * Setters called from other threads only queue commands, and the device callback turns them into
 * transport state. Each block first copies the device's transport if there is one, then applies
 * the queue, runs the base class's callback, and only then moves the position on. A query of the
 * play head during the block therefore sees the position of the block's start. The play state is
 * published through an atomic at the end, because other threads may not read the record itself.
 */
#include "core/transport/Player.h"

#include <cmath>

namespace
{
std::atomic<Player*> standalonePlayer{nullptr};
}

Player::Player() = default;

Player::~Player()
{
    // The exchange clears the pointer only if it still names this player, so destroying another
    // player leaves the registered one in place. It needs a modifiable expected value, hence the
    // copy of `this`.
    Player* self = this;
    standalonePlayer.compare_exchange_strong(self, nullptr);
}

Player* Player::getStandalonePlayer() noexcept
{
    return standalonePlayer.load(std::memory_order_acquire);
}

void Player::setStandalonePlayer(Player* player) noexcept
{
    standalonePlayer.store(player, std::memory_order_release);
}

void Player::setPlaying(bool playing)
{
    post(playCommand, playing ? 1.0 : 0.0);
}

void Player::setTempo(double bpm)
{
    post(tempoCommand, bpm);
}

void Player::setTimeSignature(int numerator, int denominator)
{
    post(signatureCommand, numerator, denominator);
}

void Player::setPosition(double quarterNotes)
{
    post(positionCommand, quarterNotes);
}

void Player::setLooping(bool looping)
{
    post(loopingCommand, looping ? 1.0 : 0.0);
}

void Player::setLoopRange(double start, double end)
{
    post(loopRangeCommand, start, end);
}

void Player::post(CommandType type, double first, double second)
{
    // A negative start means the queue had no room, and the command is dropped without waiting.
    const auto start = commandIndex.reserve(1);
    if (start < 0)
        return;

    auto& slot = commands[(size_t)commandIndex.slotOf(start)];
    slot.type = type;
    slot.first = first;
    slot.second = second;
    // The commit comes last, so that the reader is not told of the slot before all of its fields
    // are written.
    commandIndex.commit(start, 1);
}

void Player::applyCommands()
{
    while (!commandIndex.isEmpty())
    {
        apply(commands[(size_t)commandIndex.slotOf(commandIndex.getReadPosition())]);
        // The slot is given back only after its command has been applied; released earlier, it
        // could be overwritten by a new post while still being read.
        commandIndex.advanceRead(1);
    }
}

void Player::apply(const Command& command)
{
    switch (command.type)
    {
    case playCommand:
        transport.isPlaying = command.first != 0.0;
        break;
    case tempoCommand:
        transport.bpm = command.first;
        break;
    case signatureCommand:
        transport.numerator = (int)command.first;
        transport.denominator = (int)command.second;
        break;
    case positionCommand:
        transport.ppqPosition = command.first;
        // The sample times derive from the position, so they are refreshed before the coming block
        // can ask for them.
        updateSampleTimes();
        break;
    case loopingCommand:
        transport.isLooping = command.first != 0.0;
        break;
    case loopRangeCommand:
        transport.ppqLoopStart = command.first;
        transport.ppqLoopEnd = command.second;
        break;
    default:
        break;
    }
}

// Splits the block at the change. At 48000 Hz and 120 BPM, a change to 60 at sample 240 of 480
// books 240 * 120 / (60 * 48000) = 0.01 quarters here; advance() adds 0.005 for the other 240
// samples.
void Player::setTempoAt(double bpm, int sampleOffset)
{
    if (inCallback && sampleRate > 0.0)
    {
        // The part of the block before the change has been played at the old
        // tempo; the rest of the block is advanced at the new one afterwards.
        const auto played = sampleOffset - accountedSamples;
        // A further change at the same or an earlier offset books nothing and just replaces the
        // tempo, so no sample is counted twice.
        if (played > 0)
        {
            extraQuarters += played * transport.bpm / (60.0 * sampleRate);
            accountedSamples = sampleOffset;
        }
    }

    transport.bpm = bpm;
}

void Player::setTimeSignatureNow(int numerator, int denominator)
{
    transport.numerator = numerator;
    transport.denominator = denominator;
}

void Player::setBarStart(double ppqPositionOfLastBarStart)
{
    transport.ppqPositionOfLastBarStart = ppqPositionOfLastBarStart;
}

void Player::setPlayingNow(bool playing)
{
    transport.isPlaying = playing;
    // Published here as well, so that isPlaying() is right even before a first block has run.
    playingForOthers.store(playing, std::memory_order_release);
}

void Player::setDeviceTransport(DeviceTransport* newTransport)
{
    deviceTransport = newTransport;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> Player::getPosition() const
{
    PositionInfo info;
    info.setBpm(transport.bpm);
    info.setTimeSignature(TimeSignature{transport.numerator, transport.denominator});
    info.setTimeInSamples(transport.timeInSamples);
    info.setTimeInSeconds(transport.timeInSeconds);
    info.setEditOriginTime(0.0);
    info.setPpqPosition(transport.ppqPosition);
    info.setPpqPositionOfLastBarStart(transport.ppqPositionOfLastBarStart);
    info.setIsPlaying(transport.isPlaying);
    info.setIsRecording(transport.isRecording);
    info.setLoopPoints(LoopPoints{transport.ppqLoopStart, transport.ppqLoopEnd});
    info.setIsLooping(transport.isLooping);
    return info;
}

void Player::audioDeviceIOCallbackWithContext(const float* const* inputs, int numInputs,
                                              float* const* outputs, int numOutputs, int numSamples,
                                              const juce::AudioIODeviceCallbackContext& context)
{
    // The device's values come first, so queued commands win for this block. While the device
    // transport is available, the next block overwrites tempo, play state and position again.
    followDevice();
    applyCommands();

    // Both belong to one block: a leftover from the previous one would be added to the position a
    // second time.
    accountedSamples = 0;
    extraQuarters = 0.0;

    // Only while this flag is set does setTempoAt() split the block; at other times it just
    // replaces the tempo.
    inCallback = true;
    juce::AudioProcessorPlayer::audioDeviceIOCallbackWithContext(inputs, numInputs, outputs, numOutputs,
                                                                 numSamples, context);
    inCallback = false;

    advance(numSamples);
    updateSampleTimes();
    playingForOthers.store(transport.isPlaying, std::memory_order_release);
}

void Player::followDevice()
{
    if (deviceTransport == nullptr || !deviceTransport->isTransportAvailable())
        return;

    transport.bpm = deviceTransport->getTempo();
    transport.isPlaying = deviceTransport->isPlaying();
    transport.ppqPosition = deviceTransport->getPosition();
    updateSampleTimes();
}

void Player::advance(int numSamples)
{
    if (sampleRate <= 0.0 || !transport.isPlaying)
        return;

    // Quarters already booked at earlier tempos, plus the remaining samples at the current one:
    // 480 samples at 48000 Hz and 120 BPM give 0.02.
    transport.ppqPosition +=
        extraQuarters + (numSamples - accountedSamples) * transport.bpm / (sampleRate * 60.0);

    // The position wraps only within one quarter note past the loop end. With a loop of 0 to 16,
    // 16.01 becomes 0.01, while a position set to 20 plays on beyond the loop.
    if (transport.isLooping && transport.ppqLoopEnd <= transport.ppqPosition &&
        transport.ppqPosition < transport.ppqLoopEnd + 1.0)
    {
        transport.ppqPosition -= transport.ppqLoopEnd - transport.ppqLoopStart;
        // Reached when the loop start is negative.
        if (transport.ppqPosition < 0.0)
            transport.ppqPosition = 0.0;
    }
}

void Player::updateSampleTimes()
{
    // A quarter note lasts 60 / bpm seconds, so the sample time follows the
    // tempo; without a usable tempo the time stays where it was.
    if (sampleRate <= 0.0 || !(transport.bpm > 0.0) || !std::isfinite(transport.ppqPosition))
        return;

    const auto seconds = transport.ppqPosition * 60.0 / transport.bpm;
    // Cut to a whole sample first, with the seconds taken from that, so both describe the same
    // instant: quarter 1 at 130 BPM and 44100 Hz is sample 20353.
    transport.timeInSamples = (juce::int64)(seconds * sampleRate);
    transport.timeInSeconds = (double)transport.timeInSamples / sampleRate;
}

void Player::audioDeviceAboutToStart(juce::AudioIODevice* newDevice)
{
    device = newDevice;
    juce::AudioProcessorPlayer::audioDeviceAboutToStart(newDevice);
    // Without a device the previous rate is kept.
    if (newDevice != nullptr)
        sampleRate = newDevice->getCurrentSampleRate();
    updateSampleTimes();
}

void Player::audioDeviceStopped()
{
    device = nullptr;
    juce::AudioProcessorPlayer::audioDeviceStopped();
}

// isPlaying() lags until the next block ends, so two quick calls may both post. That does no harm,
// because the command sets a state and does not toggle it.
void startStandalonePlayer()
{
    if (auto* player = Player::getStandalonePlayer())
        if (!player->isPlaying())
            player->setPlaying(true);
}

void stopStandalonePlayer()
{
    if (auto* player = Player::getStandalonePlayer())
        if (player->isPlaying())
            player->setPlaying(false);
}
