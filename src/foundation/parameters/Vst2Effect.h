#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstddef>
#include <cstdint>

/**
    The head of a VST 2 plug-in's effect record as every plug-in binary lays it
    out (64-bit; the whole record is pinned down in our VST 2 interface header),
    and the audio thread's way to a hosted processor's parameters through it.

    A VST 2 plug-in takes its parameter calls from any thread. JUCE's parameter
    objects for such a plug-in wrap them in the instance's lock, which every
    message-thread call into the plug-in (editor idle, state, program names)
    holds for as long as it runs: the audio thread would wait on the message
    thread. getValue and setValue make the same calls without that lock; any
    other processor goes through its juce::AudioProcessorParameter.
*/
struct Vst2Effect
{
    static constexpr std::int32_t magicNumber = 0x56737450; // 'VstP'

    std::int32_t magic;
    void* dispatcher;
    void* process;
    void (*setParameter)(Vst2Effect* effect, std::int32_t index, float value);
    float (*getParameter)(Vst2Effect* effect, std::int32_t index);
    std::int32_t numPrograms;
    std::int32_t numParams;

    /** The processor's effect when it is a hosted VST 2 plug-in with a valid record, else null. Any thread.
     */
    static Vst2Effect* of(const juce::AudioProcessor& processor) noexcept;

    /** The value of `parameter`, the processor's parameter number `index`. Any thread; takes no lock of the
        host's for a VST 2 plug-in. */
    static float getValue(const juce::AudioProcessor& processor, juce::AudioProcessorParameter& parameter,
                          int index);

    /** Sets `parameter`, the processor's parameter number `index`, to `value` (0 to 1), as its parameter
        object would: a VST 2 plug-in only hears of a value that differs. Any thread; takes no lock of the
        host's for a VST 2 plug-in. */
    static void setValue(const juce::AudioProcessor& processor, juce::AudioProcessorParameter& parameter,
                         int index, float value);
};

static_assert(offsetof(Vst2Effect, dispatcher) == 8 && offsetof(Vst2Effect, setParameter) == 24 &&
                  offsetof(Vst2Effect, getParameter) == 32 && offsetof(Vst2Effect, numParams) == 44,
              "the effect record's layout in 64-bit plug-in binaries");
