#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstddef>
#include <cstdint>

/**
    The head of a VST 2 plug-in's effect record as every plug-in binary lays it
    out (64-bit; the whole record is pinned down in our VST 2 interface header):
    as much as the audio thread needs to set parameters through the plug-in's
    own calls. A VST 2 plug-in takes those calls from any thread; JUCE's
    parameter objects for it wrap them in the instance's lock, which its
    message-thread calls hold for as long as they run.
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

    /** The instance's effect when it is a VST 2 plug-in with a valid record, else null. Message thread. */
    static Vst2Effect* of(const juce::AudioPluginInstance& instance)
    {
        struct Finder final : juce::ExtensionsVisitor
        {
            void visitVSTClient(const VSTClient& client) override
            {
                found = reinterpret_cast<Vst2Effect*>(client.getAEffectPtr());
            }
            Vst2Effect* found = nullptr;
        } finder;

        instance.getExtensions(finder);
        return finder.found != nullptr && finder.found->magic == magicNumber ? finder.found : nullptr;
    }
};

static_assert(offsetof(Vst2Effect, dispatcher) == 8 && offsetof(Vst2Effect, setParameter) == 24 &&
                  offsetof(Vst2Effect, getParameter) == 32 && offsetof(Vst2Effect, numParams) == 44,
              "the effect record's layout in 64-bit plug-in binaries");
