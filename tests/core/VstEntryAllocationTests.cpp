#include "VstHostRig.h"

#include <dlfcn.h>

#include "support/HeapCounter.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// The parts of the VST 2 layout a host uses to drive a block, as 64-bit Linux hosts lay them out
// (the plug-in's own interface header pins the same offsets).
namespace vst2
{
struct AEffect;
using Dispatcher = std::intptr_t (*)(AEffect*, std::int32_t, std::int32_t, std::intptr_t, void*, float);
using Process = void (*)(AEffect*, float**, float**, std::int32_t);

struct AEffect
{
    std::int32_t magic;
    Dispatcher dispatcher;
    void* process;
    void* setParameter;
    void* getParameter;
    std::int32_t numPrograms, numParams, numInputs, numOutputs;
    char middle[96 - 56];
    void* object;
    void* user;
    char beforeProcessing[120 - 112];
    Process processReplacing;
    char rest[192 - 128];
};
static_assert(offsetof(AEffect, dispatcher) == 8 && offsetof(AEffect, numOutputs) == 52 &&
                  offsetof(AEffect, user) == 104 && offsetof(AEffect, processReplacing) == 120 &&
                  sizeof(AEffect) == 192,
              "the host's view of the effect");

struct VstMidiEvent
{
    std::int32_t type, byteSize, deltaFrames, flags, noteLength, noteOffset;
    char midiData[4];
    char detune, noteOffVelocity, reserved1, reserved2;
};
static_assert(sizeof(VstMidiEvent) == 32 && offsetof(VstMidiEvent, midiData) == 24, "a MIDI event");

using HostCallback = std::intptr_t (*)(AEffect*, std::int32_t, std::int32_t, std::intptr_t, void*, float);

struct VstEvent;
struct VstEvents
{
    std::int32_t numEvents;
    std::intptr_t reserved;
    VstEvent* events[2];
};
static_assert(offsetof(VstEvents, events) == 16, "the event list");
} // namespace vst2

namespace
{
/**
    A host of our own for the plug-in, as small as a host can be, so that every
    heap request and lock counted while it drives a block is the plug-in's: it
    answers the plug-in's calls without allocating or locking, and counts the
    events the plug-in hands back.
*/
class BareHost
{
public:
    static constexpr int samples = 512;

    BareHost()
    {
        // The module stays loaded for the rest of the run, as JUCE's host keeps its modules.
        void* module = dlopen(TAV_VST_PLUGIN, RTLD_NOW | RTLD_LOCAL);
        auto* entry =
            module != nullptr
                ? reinterpret_cast<vst2::AEffect* (*)(vst2::HostCallback)>(dlsym(module, "VSTPluginMain"))
                : nullptr;
        effect = entry != nullptr ? entry(&BareHost::callback) : nullptr;
        if (effect == nullptr)
            return;

        effect->user = this;
        constexpr int open = 0, setSampleRate = 10, setBlockSize = 11;
        dispatch(open);
        dispatch(setSampleRate, 0, 0, nullptr, 44100.0f);
        dispatch(setBlockSize, 0, samples);
    }

    ~BareHost()
    {
        constexpr int mainsChanged = 12, close = 1;
        if (effect != nullptr)
        {
            dispatch(mainsChanged, 0, 0);
            dispatch(close);
        }
    }

    bool isLoaded() const noexcept { return effect != nullptr; }

    /** Hands the plug-in a state, as hosts restore a preset chunk. */
    void setState(const juce::MemoryBlock& state)
    {
        constexpr int setChunk = 24, asPreset = 1;
        dispatch(setChunk, asPreset, static_cast<std::intptr_t>(state.getSize()),
                 const_cast<void*>(state.getData()));
    }

    /** The name of the document in the plug-in's state now. */
    juce::String stateName()
    {
        constexpr int getChunk = 23, asPreset = 1;
        void* data = nullptr;
        const auto size = dispatch(getChunk, asPreset, 0, &data);
        return data != nullptr ? programNameOf(juce::MemoryBlock(data, static_cast<size_t>(size)))
                               : juce::String();
    }

    void startProcessing(int eventsPerBlock)
    {
        constexpr int mainsChanged = 12;
        dispatch(mainsChanged, 0, 1);

        midi.resize(static_cast<size_t>(eventsPerBlock));
        list.resize(sizeof(vst2::VstEvents) + midi.size() * sizeof(vst2::VstEvent*));
        for (int i = 0; i < eventsPerBlock; ++i)
        {
            auto& event = midi[static_cast<size_t>(i)];
            constexpr int midiType = 1;
            event.type = midiType;
            event.byteSize = sizeof(vst2::VstMidiEvent);
            event.deltaFrames = i % samples;
            // Notes on and off in turn, so that a patch passing them on holds none at the end.
            event.midiData[0] = static_cast<char>(i % 2 == 0 ? 0x90 : 0x80);
            event.midiData[1] = static_cast<char>(36 + (i / 2) % 64);
            event.midiData[2] = 100;
        }

        auto* events = reinterpret_cast<vst2::VstEvents*>(list.data());
        events->numEvents = eventsPerBlock;
        for (int i = 0; i < eventsPerBlock; ++i)
            events->events[i] = reinterpret_cast<vst2::VstEvent*>(&midi[static_cast<size_t>(i)]);

        storage.assign(static_cast<size_t>(effect->numOutputs), std::vector<float>(samples));
        outputs.clear();
        for (auto& channel : storage)
            outputs.push_back(channel.data());
    }

    /** Loads a patch that passes the host's MIDI back, and waits until it plays. */
    bool loadEcho()
    {
        setState(makeEchoState());
        for (int attempt = 0; attempt < 150 && stateName() != "Echo"; ++attempt)
            juce::Thread::sleep(20);
        juce::Thread::sleep(300); // the operators bind their devices on the plug-in's message thread
        return stateName() == "Echo";
    }

    /** The blocks from now on carry no events. */
    void stopSending() { midi.clear(); }

    /** The bytes of the events one block sends, summed as those handed back are. */
    std::int64_t sentDigest() const
    {
        std::int64_t digest = 0;
        for (const auto& event : midi)
            digest += digestOf(event);
        return digest;
    }

    /** The host's side of one block: the events first, then the audio, as hosts call them. */
    void runBlock()
    {
        constexpr int processEvents = 25;
        if (!midi.empty())
            dispatch(processEvents, 0, 0, list.data());
        effect->processReplacing(effect, nullptr, outputs.data(), samples);
    }

    /** The events the plug-in handed back so far, and their bytes summed (whatever their order). */
    std::int64_t eventsReceived = 0;
    std::int64_t receivedDigest = 0;

private:
    std::intptr_t dispatch(int opcode, int index = 0, std::intptr_t value = 0, void* ptr = nullptr,
                           float opt = 0.0f)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }

    static std::intptr_t callback(vst2::AEffect* effect, std::int32_t opcode, std::int32_t, std::intptr_t,
                                  void* ptr, float)
    {
        constexpr int version = 1, processEvents = 8;
        if (opcode == version)
            return 2400;
        if (opcode == processEvents && effect != nullptr && effect->user != nullptr && ptr != nullptr)
        {
            auto& host = *static_cast<BareHost*>(effect->user);
            const auto& list = *static_cast<vst2::VstEvents*>(ptr);
            host.eventsReceived += list.numEvents;
            for (int i = 0; i < list.numEvents; ++i)
            {
                const auto& event = *reinterpret_cast<const vst2::VstMidiEvent*>(list.events[i]);
                if (event.type == 1)
                    host.receivedDigest += digestOf(event);
            }
            return 1;
        }
        // No time info, no host features: the plug-in goes on without them.
        return 0;
    }

    static std::int64_t digestOf(const vst2::VstMidiEvent& event) noexcept
    {
        const auto byte = [&](int i) { return static_cast<std::int64_t>(event.midiData[i] & 0xff); };
        return byte(0) + byte(1) * 256 + byte(2) * 65536;
    }

    vst2::AEffect* effect = nullptr;
    std::vector<vst2::VstMidiEvent> midi;
    std::vector<unsigned char> list;
    std::vector<std::vector<float>> storage;
    std::vector<float*> outputs;
};
} // namespace

TEST(VstEntryPoint, ThroughTheRealEntryPointOnlyJucesWrapperAllocatesOrLocksOnTheAudioThread)
{
    if (!HeapCounter::isAvailable())
        GTEST_SKIP() << "the counting hooks are not built into sanitizer builds";

    juce::ScopedJuceInitialiser_GUI juce;

    struct Case
    {
        const char* what;
        bool echo;
        int eventsPerBlock;
    };

    for (const auto& c : {Case{"an empty patch", false, 0}, Case{"an empty patch given notes", false, 2000},
                          Case{"a patch passing notes back to the host", true, 2000},
                          Case{"a patch passing more notes back than the buffers once reserved", true, 6000}})
    {
        SCOPED_TRACE(c.what);
        BareHost host;
        ASSERT_TRUE(host.isLoaded());

        if (c.echo)
        {
            ASSERT_TRUE(host.loadEcho());
        }

        host.startProcessing(c.eventsPerBlock);

        // The first blocks may size what the wrapper and the plug-in keep from block to block.
        for (int i = 0; i < 8; ++i)
            host.runBlock();

        constexpr int blocks = 64;
        const auto eventsBefore = host.eventsReceived;
        std::int64_t allocations = 0, locks = 0;
        {
            HeapCounter counter;
            for (int i = 0; i < blocks; ++i)
                host.runBlock();
            allocations = counter.allocations();
            locks = counter.locks();
        }

        // What JUCE's wrapper does around processBlock every block (PluginProcess::processBlock
        // says why): one allocation and its callback lock. Nothing more is the plug-in's own.
        EXPECT_EQ(allocations, blocks);
        EXPECT_EQ(locks, blocks);
        // The patch really passes notes back through the wrapper while it is counted.
        const auto returned = host.eventsReceived - eventsBefore;
        EXPECT_EQ(returned > 0, c.echo) << returned;
    }
}

TEST(VstEntryPoint, EveryNoteAPatchPassesBackReachesTheHost)
{
    juce::ScopedJuceInitialiser_GUI juce;

    // One note; the 2,000 of a dense block; more than the plug-in's buffers reserve.
    for (int eventsPerBlock : {1, 2000, 6000})
    {
        SCOPED_TRACE(eventsPerBlock);
        BareHost host;
        ASSERT_TRUE(host.isLoaded());
        ASSERT_TRUE(host.loadEcho());

        host.startProcessing(eventsPerBlock);
        const auto digest = host.sentDigest();
        constexpr int blocks = 8;
        for (int i = 0; i < blocks; ++i)
            host.runBlock();

        // Anything the patch holds over into a later block comes back there.
        host.stopSending();
        for (int i = 0; i < 4; ++i)
            host.runBlock();

        EXPECT_EQ(host.eventsReceived, blocks * eventsPerBlock);
        EXPECT_EQ(host.receivedDigest, blocks * digest);
    }
}
