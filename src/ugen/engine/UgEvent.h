#pragma once

#include <cstdint>

/**
    A timed change to the running engine: 13 words of 32 bits.

    The time is a sample offset from the start of the slice passed to
    UgEngine::process; it may be negative (due at once) or beyond the slice
    (kept for later slices). Word 2 addresses the receivers: -999 nobody,
    0 the chains from word 5 up to word 6 (exclusive), -100 the voices sounding
    the key in word 4, -2 the input chain, -1 the output chain, any other value
    the voice chain of that index. Because 0 means a range, voice chain 0 alone
    is addressed by the range 0 to 1.

    Plain value type: build it on any thread, hand it to the engine by value.
*/
struct UgEvent
{
    /**
        One number space for the engine's own events and the modules' events:
        the engine and the chains take theirs before a module sees an event, so
        a module's event never reuses one of theirs. A meaning handled by
        several units has one number.
    */
    enum Type
    {
        // Taken by the engine.
        rewire = 1,
        markAll = 3,
        voicesPerNote = 4,
        allocateVoices = 5,
        voiceLimit = 18,

        // Taken by the chain.
        activateChain = 2,
        clearOutputs = 26,

        // Taken by the modules; the float, int or bool word carries the value.
        canFinish = 6,        ///< bool: report releasing and finishing (UGADSR, UGFadeOut)
        gate = 7,             ///< bool (UGADSR, UGFadeIn, UGFadeOut)
        attackTime = 8,       ///< ms (UGADSR attack, UGFadeIn fade)
        decayTime = 9,        ///< ms (UGADSR)
        sustainLevel = 10,    ///< UGADSR
        releaseTime = 11,     ///< ms (UGADSR release, UGFadeOut fade)
        setConstant = 12,     ///< the constant, base value or target of many units
        riseTime = 13,        ///< ms (UGInertiaV)
        fallTime = 14,        ///< ms (UGInertiaV)
        filterMode = 15,      ///< UGDLFilter, UGGenFilter
        lengthNumerator = 16, ///< UGPhasorTempo
        lengthDenominator = 17,
        upperBound = 19,      ///< UGBounds
        lowerBound = 20,      ///< UGBounds
        compareMode = 21,     ///< UGCompare
        smoothing = 22,       ///< UGSmoother coefficient, UGState glide rate
        timeMode = 23,        ///< UGInertiaV
        syncMode = 24,        ///< UGPhasorTempo
        jumpOnReset = 25,     ///< bool (UGInertiaV)
        checkSilence = 27,    ///< bool (UGBuffer)
        audioRateOutput = 28, ///< bool (UGNoise)
        waveform = 29,        ///< UGLFO, UGSuperOsc
        restartFromZero = 30, ///< bool (UGADSR)
        legato = 31,          ///< bool (UGADSR)
        dumpMode = 32,        ///< UGDbgDump

        // The processor core's events to its sequencer module.
        hostParameter = 10001,
        noteOn = 10002,
        noteOff = 10003,
        controller = 10004
    };

    static constexpr int nobody = -999;
    static constexpr int keyVoices = -100;
    static constexpr int rangeOfChains = 0;
    static constexpr int inputChain = -2;
    static constexpr int outputChain = -1;

    /** Time, target and range words at their defaults; the value words zero. */
    explicit UgEvent(int type = 0) noexcept;

    static UgEvent makeFloat(int type, float value) noexcept;
    static UgEvent makeInt(int type, int value) noexcept;
    static UgEvent makeBool(int type, bool value) noexcept;

    /** Type 1: rewires the addressed input (word 12) to the given source. */
    static UgEvent makeRewire(int sourceChain, int sourceModule, int sourcePort, int targetInput) noexcept;
    /** Type 5: asks the voice manager for voices for a key. */
    static UgEvent makeAllocate(int value, int key) noexcept;
    static UgEvent makeAllocate(int value, int key, int firstChain, int endChain) noexcept;
    /** Type 3: every chain's render order is rebuilt before the next chunk. */
    static UgEvent makeMarkAll() noexcept;

    UgEvent& targetInputChainModule(int id) noexcept;
    UgEvent& targetOutputChainModule(int id) noexcept;
    UgEvent& targetVoiceModule(int voice, int id) noexcept;
    UgEvent& targetAllVoicesModule(int id) noexcept;
    UgEvent& targetVoiceRangeModule(int first, int end, int id) noexcept;
    UgEvent& targetKeyVoicesModule(int key, int id) noexcept;
    UgEvent& targetKeyVoiceRangeModule(int key, int first, int end, int id) noexcept;
    UgEvent& setTargetChain(int chain) noexcept;
    UgEvent& setChainRange(int first, int end) noexcept;
    UgEvent& setKey(int k) noexcept;

    UgEvent& setTime(int t) noexcept;
    UgEvent& setFloat(float v) noexcept;
    UgEvent& setInt(int v) noexcept;
    UgEvent& setArg1(int v) noexcept;
    UgEvent& setArg2(int v) noexcept;
    UgEvent& setArg3(int v) noexcept;
    UgEvent& setArg4(int v) noexcept;

    static bool earlier(const UgEvent& a, const UgEvent& b) noexcept { return a.time < b.time; }
    static bool sameTime(const UgEvent& a, const UgEvent& b) noexcept { return a.time == b.time; }

    int getTime() const noexcept { return time; }
    int getType() const noexcept { return type; }
    int getTargetModule() const noexcept { return module; }
    int getTargetChain() const noexcept { return chain; }
    int getKey() const noexcept { return key; }
    int getFirstChain() const noexcept { return firstChain; }
    int getEndChain() const noexcept { return endChain; }
    float getFloat() const noexcept { return floatValue; }
    int getInt() const noexcept { return intValue; }
    bool getBool() const noexcept { return intValue != 0; }
    int getArg1() const noexcept { return arg1; }
    int getArg2() const noexcept { return arg2; }
    int getArg3() const noexcept { return arg3; }
    int getArg4() const noexcept { return arg4; }

    std::int32_t time = 0;
    std::int32_t module = 0;
    std::int32_t chain = nobody;
    std::int32_t type = 0;
    std::int32_t key = 0;
    std::int32_t firstChain = 0;
    std::int32_t endChain = 9999;
    float floatValue = 0.0f;
    std::int32_t intValue = 0;
    std::int32_t arg1 = 0;
    std::int32_t arg2 = 0;
    std::int32_t arg3 = 0;
    std::int32_t arg4 = 0;
};

static_assert(sizeof(UgEvent) == 52, "UgEvent is a record of 13 words of 32 bits");
