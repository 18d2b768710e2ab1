/*
 * Holds the engine state shared by setup calls and the render loop. Host channels reach modules
 * through the mapping vectors, events wait in the pending list, and process turns both into
 * rendering of the input chain, the voice chains and the output chain. Setters such as enable,
 * resetAll and requestReleaseAllVoices only store flags, which process reads before it renders.
 * The registration lists hold plain module pointers beside the owned chains, so an entry must
 * leave its list before its module is destroyed.
 */
#pragma once

#include "ugen/engine/Chain.h"
#include "ugen/engine/UgEngine.h"
#include "ugen/engine/UgEvent.h"

#include <map>
#include <memory>
#include <vector>

/**
    The engine's state behind the UgEngine facade, and the services modules
    reach through the engine pointer they receive when attached: transport,
    sample rate, chunk length, control interval, silence, chains, the voice
    manager and the output-buffer pool.

    Threads as for UgEngine.
*/
class UgEngine::Impl
{
public:
    /* Upper limit of a chunk; process also ends chunks at event times, so 600 samples without
       events render as 256, 256 and 88. */
    static constexpr int chunkSize = 256;
    /* While the engine is disabled, process tops the pending list up to this many events and drops
       the rest. */
    static constexpr int pendingCapacity = 8192;

    /* Ties a host channel, given by the position in the mapping vector, to an output port of a
       module. While enabled is false, an input is fed zeros and an output leaves the host's buffer
       as it is. */
    struct IoMapping
    {
        int moduleId = 0;
        int port = 0;
        bool enabled = false;
    };

    Impl();
    ~Impl();

    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    void registerModuleType(int typeId, ModuleFactory factory);
    /** Every registered type id, in ascending order; setup only. */
    std::vector<int> getRegisteredTypes() const;
    int createModule(int typeId, int chain, int moduleId);
    bool addModuleToChain(int typeId, int chain, int moduleId);
    bool removeModule(int chain, int moduleId);
    Module* findModule(int chain, int moduleId) const noexcept;
    void* getModuleValue(int chain, int moduleId) const noexcept;

    void connect(int sourceChain, int sourceId, int sourcePort, int targetChain, int targetId,
                 int targetInput);
    void setConnection(int sourceChain, int sourceId, int sourcePort, int targetChain, int targetId,
                       int targetInput) noexcept;
    void setModuleParameter(int chain, int moduleId, const ModuleParameter& parameter);
    void linkChains(int chain, int linkedChain);
    void addPrivateBuffer(int moduleId, int port);

    void setVoiceManager(VoiceManager* manager);
    VoiceManager* getVoiceManager() const noexcept { return voiceManager; }
    int getNumActiveVoices() const noexcept;
    void requestReleaseAllVoices() noexcept { releaseAllRequested = true; }
    void markVoiceReleasing(int voice) noexcept;
    void releaseVoiceIfFinished(int chain) noexcept;

    bool setNumInputs(int n);
    bool setNumOutputs(int n);
    int getNumInputs() const noexcept { return static_cast<int>(inputMappings.size()); }
    int getNumOutputs() const noexcept { return static_cast<int>(outputMappings.size()); }
    void setInputMapping(int index, int moduleId, int port) noexcept;
    void setOutputMapping(int index, int moduleId, int port) noexcept;
    void setInputEnabled(int index, bool enabled) noexcept;
    void setOutputEnabled(int index, bool enabled) noexcept;
    int getOutputMappingModule(int index) const noexcept;

    void setSampleRate(float hz);
    /* A tempo of zero, below zero or NaN fails the comparison and becomes 120. */
    void setTempo(float bpm) noexcept { transport.tempo = bpm > 0.0f ? bpm : 120.0f; }
    void setTimeSignature(int numerator, int denominator) noexcept;
    void setTransportState(bool playing, bool recording) noexcept;
    void setPpqPosition(double position) noexcept { transport.position = position; }
    void setLoop(bool looping, double start, double end) noexcept;
    void setChunkListener(ChunkListener* listener) noexcept { chunkListener = listener; }
    /* The pointer must not be null, because pitchToFrequency calls it without a check. */
    void setExp2Function(float (*function)(float)) noexcept { exp2Function = function; }

    void enable() noexcept { enabled = true; }
    void disable() noexcept { enabled = false; }
    void resetAll() noexcept { resetRequested = true; }

    void process(const float* const* inputs, float* const* outputs, int numSamples,
                 const std::vector<UgEvent>& events, bool addToOutputs);
    /* Applies the event at once, whatever its time word says; process decides when it is due. */
    void dispatchEvent(const UgEvent& event) noexcept;

    const UgTransport* getTransport() const noexcept { return &transport; }
    float getSampleRate() const noexcept { return sampleRate; }
    /* Set by process after a chunk's events are dispatched, so code called during that dispatch
       still reads the previous chunk's length. */
    int getChunkLength() const noexcept { return chunkLength; }
    int getControlInterval() const noexcept { return controlInterval; }
    const float* getSilence() const noexcept { return silence; }
    float pitchToFrequency(float x) const noexcept { return exp2Function(x); }
    Chain* getChain(int index) const noexcept;
    int getNumVoiceChains() const noexcept { return static_cast<int>(voiceChains.size()); }
    bool isEnabled() const noexcept { return enabled; }
    bool isBeforeFirstChunk() const noexcept { return beforeFirstChunk; }
    int getNumPendingEvents() const noexcept { return static_cast<int>(pending.size()); }

    float* acquireOutputBuffer(int moduleId, int port);
    /** Gives back the buffer; with the buffer given, exactly that entry is released. */
    void releaseOutputBuffer(int moduleId, int port, const float* buffer = nullptr);
    void invalidateOutputChainInputs() noexcept;

private:
    struct Registration
    {
        int chain;
        int moduleId;
        Module* module;
    };

    struct OutputBufferEntry
    {
        int moduleId;
        int port;
        float* buffer;
        int references;
    };

    int findFreeId(int chain) const noexcept;
    bool canCreateIn(int chain, int moduleId) const noexcept;
    void registerModule(int chain, int moduleId, Module& module);
    void unregisterModule(std::vector<Registration>& list, int chain, int moduleId) noexcept;
    void rewire(const UgEvent& event) noexcept;
    void routeToChain(int chain, const UgEvent& event) noexcept;
    void sortPending() noexcept;
    void updateReachability() noexcept;
    void copyHostInputs(const float* const* inputs, int start, int length) noexcept;
    void writeHostOutputs(float* const* outputs, int start, int length, bool add) noexcept;
    /* Visits inactive chains too, in the order in which a chunk is rendered. The input and output
       chains are dereferenced without a check, so both must exist before the first call. */
    template <typename Function>
    void forEachChain(Function&& f)
    {
        f(*inputChain);

        for (auto& voice : voiceChains)
            f(*voice);

        f(*outputChain);
    }

    VoiceManager* voiceManager = nullptr;
    std::unique_ptr<Chain> inputChain;
    std::unique_ptr<Chain> outputChain;
    /* The position here is the voice number passed to the voice manager when a voice is freed. */
    std::vector<std::unique_ptr<Chain>> voiceChains;
    std::map<int, ModuleFactory> factories;
    std::vector<IoMapping> outputMappings;
    std::vector<IoMapping> inputMappings;
    float (*exp2Function)(float) = fastExp2;
    bool enabled = false;
    float sampleRate = 0.0f;
    UgTransport transport;
    int controlInterval = 0;
    float* silence = nullptr;
    bool beforeFirstChunk = true;
    bool resetRequested = false;
    /* process wraps its work in beginBlock and endBlock for the modules in blockCalls;
       alwaysRendered gives reachability further starting points besides the mapped outputs. */
    std::vector<Registration> blockCalls, sampleRateCalls, alwaysRendered;
    std::vector<OutputBufferEntry> sharedBuffers;
    std::vector<std::pair<int, int>> privateBufferKeys;
    /* Starts true so that reachability is worked out before the first chunk renders. */
    bool graphDirty = true;
    bool releaseAllRequested = false;
    int voicesPerNote = 1;
    int chunkLength = 0;
    ChunkListener* chunkListener = nullptr;
    /* Times count from the start of the current slice; process subtracts the slice length from
       whatever it leaves behind. */
    std::vector<UgEvent> pending;
    std::vector<UgEvent> sortScratch;
};
