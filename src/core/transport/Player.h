#pragma once

#include "core/transport/DeviceTransport.h"
#include "foundation/queues/FifoIndex.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <array>
#include <atomic>
#include <cstdint>

/**
    The standalone program's own transport: the audio device's callback, which
    drives the processor core, and the core's play head.

    It starts at 44100 Hz, 120 BPM, 4/4, playing, at position 0 with a loop
    range of 0 to 16 quarter notes (looping off). After every device block it
    advances the position by the block's length at the current tempo.

    Changes arrive through a queue of 32 commands that any number of threads
    may post to at once (the message thread, a MIDI clock input, the audio
    thread through mappings); the queue is emptied at the start of every device
    block in posting order. A command posted while the queue is full is dropped.

    The direct setters (setTempoAt, setTimeSignatureNow, setBarStart) and the
    position record belong to the audio thread.
*/
class Player : public juce::AudioProcessorPlayer, public juce::AudioPlayHead
{
public:
    /** The transport state as the play head reports it. */
    struct Transport
    {
        double bpm = 120.0;
        int numerator = 4;
        int denominator = 4;
        juce::int64 timeInSamples = 0;
        double timeInSeconds = 0.0;
        double ppqPosition = 0.0;
        double ppqPositionOfLastBarStart = 0.0;
        bool isPlaying = true;
        bool isRecording = false;
        double ppqLoopStart = 0.0;
        double ppqLoopEnd = 16.0;
        bool isLooping = false;
    };

    static constexpr int commandQueueSize = 32;

    Player();
    ~Player() override;

    // Any thread. Dropped when the queue is full.
    void setPlaying(bool playing);
    void setTempo(double bpm);
    void setTimeSignature(int numerator, int denominator);
    void setPosition(double quarterNotes);
    void setLooping(bool looping);
    void setLoopRange(double start, double end);

    /** Audio thread, inside the processor's block: the tempo changes at
        sampleOffset of the current device block; the samples before it have
        been played at the old tempo.
    */
    void setTempoAt(double bpm, int sampleOffset);
    void setTimeSignatureNow(int numerator, int denominator);
    void setBarStart(double ppqPositionOfLastBarStart);

    /** Writes the play state at once, bypassing the queue. The processor core
        calls it while it is being built, before any device block runs.
    */
    void setPlayingNow(bool playing);

    /** The device layer's transport to follow, or null (the default). The
        object must outlive its use; set it while no device runs.
    */
    void setDeviceTransport(DeviceTransport* transport);

    /** Any thread: the play state as of the end of the last device block (or
        the last direct write). */
    bool isPlaying() const noexcept { return playingForOthers.load(std::memory_order_acquire); }

    /** Audio thread: the current record. */
    const Transport& getTransport() const noexcept { return transport; }
    double getSampleRate() const noexcept { return sampleRate; }

    // juce::AudioPlayHead
    juce::Optional<PositionInfo> getPosition() const override;

    // juce::AudioIODeviceCallback
    void audioDeviceIOCallbackWithContext(const float* const* inputs, int numInputs, float* const* outputs,
                                          int numOutputs, int numSamples,
                                          const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart(juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;

    /** The process-wide standalone player: the standalone window's, or null
        (inside a plug-in host). Set and cleared by its owner on the message thread.
    */
    static Player* getStandalonePlayer() noexcept;
    static void setStandalonePlayer(Player* player) noexcept;

private:
    struct Command
    {
        std::int32_t type = 0;
        std::int32_t unused = 0;
        double first = 0.0;
        double second = 0.0;
    };
    static_assert(sizeof(Command) == 24, "a command is a type and 16 bytes of arguments");

    enum CommandType : std::int32_t
    {
        playCommand = 0,
        tempoCommand,
        signatureCommand,
        positionCommand,
        loopingCommand,
        loopRangeCommand
    };

    void post(CommandType type, double first, double second = 0.0);
    void applyCommands();
    void apply(const Command& command);
    void followDevice();
    void advance(int numSamples);
    void updateSampleTimes();

    double sampleRate = 44100.0;
    Transport transport;
    juce::AudioIODevice* device = nullptr;
    DeviceTransport* deviceTransport = nullptr;

    FifoIndex commandIndex{commandQueueSize};
    std::array<Command, commandQueueSize> commands{};

    std::atomic<bool> playingForOthers{true};

    bool inCallback = false;
    int accountedSamples = 0;
    double extraQuarters = 0.0;

    JUCE_DECLARE_NON_COPYABLE(Player)
};

/** Posts play to the standalone player when it exists and is stopped. */
void startStandalonePlayer();
/** Posts stop to the standalone player when it exists and plays. */
void stopStandalonePlayer();
