#pragma once

#include <functional>
#include <memory>
#include <vector>

class Module;
class VoiceManager;
struct UgEvent;

/** A parameter handed to one module by UgEngine::setModuleParameter. */
struct ModuleParameter
{
    int index = 0;
    int value = 0;
};

/** Creates one new module; the engine attaches it to a chain. */
using ModuleFactory = std::function<std::unique_ptr<Module>()>;

/** The transport as modules read it. */
struct UgTransport
{
    int numerator = 4;
    int denominator = 4;
    float tempo = 120.0f;
    double position = 0.0;
    double loopStart = 0.0;
    double loopEnd = 4.0;
    bool playing = false;
    bool recording = false;
    bool looping = false;
};

/** Told of every chunk the engine renders, on the audio thread. */
class ChunkListener
{
public:
    virtual ~ChunkListener() = default;
    virtual void chunkRendered(int offset, int length) = 0;
};

/**
    The unit-generator engine: renders chains of modules once per slice of the
    audio callback, in chunks of at most 256 samples cut at the times of its
    timed events.

    Setup (type registration, module creation, wiring, mappings, the voice
    manager) happens on one thread before enable(). process(), the transport
    setters and resetAll() run on the audio thread; process() takes no lock and
    allocates nothing while the pending events stay within their reserved 8192.
    setSampleRate() and the mapping enable flags run when audio is prepared,
    under the caller's own lock.

    Chain indices: -2 the input chain, -1 the output chain, 0 and up the voice
    chains. Module ids are 0 to 255 within a chain.
*/
class UgEngine
{
public:
    class Impl;

    UgEngine();
    ~UgEngine();

    UgEngine(const UgEngine&) = delete;
    UgEngine& operator=(const UgEngine&) = delete;

    static std::unique_ptr<UgEngine> create();

    Impl* getImpl() const noexcept { return impl.get(); }

    /** A type id already present keeps its first factory. */
    void registerModuleType(int typeId, ModuleFactory factory);

    /**
        Creates a module of that type in a chain (and in the chains linked to a voice
        chain). Id -1 takes a free id of the chain. Returns the id, or -1 when nothing
        was created: unknown type, id outside 0 to 255 or taken, chain full or missing.
    */
    int createModule(int typeId, int chain, int moduleId);

    Module* findModule(int chain, int moduleId) const noexcept;
    void* getModuleValue(int chain, int moduleId) const noexcept;

    void connect(int sourceChain, int sourceModule, int sourcePort, int targetChain, int targetModule,
                 int targetInput);
    void setModuleParameter(int chain, int moduleId, const ModuleParameter& parameter);
    void linkChains(int chain, int linkedChain);
    void addPrivateBuffer(int moduleId, int port);

    /** Not owned: the voice manager must outlive its use by the engine. */
    void setVoiceManager(VoiceManager* manager);
    int getNumActiveVoices() const noexcept;
    void requestReleaseAllVoices() noexcept;

    bool setNumInputs(int n);
    bool setNumOutputs(int n);
    int getNumInputs() const noexcept;
    int getNumOutputs() const noexcept;
    void setInputMapping(int index, int moduleId, int port) noexcept;
    void setOutputMapping(int index, int moduleId, int port) noexcept;
    void setInputEnabled(int index, bool enabled) noexcept;
    void setOutputEnabled(int index, bool enabled) noexcept;

    void setSampleRate(float hz);
    void setTempo(float bpm) noexcept;
    void setTimeSignature(int numerator, int denominator) noexcept;
    void setTransportState(bool playing, bool recording) noexcept;
    void setPpqPosition(double quarterNotes) noexcept;
    void setLoop(bool looping, double start, double end) noexcept;
    void setChunkListener(ChunkListener* listener) noexcept;
    void setExp2Function(float (*function)(float)) noexcept;

    void enable() noexcept;
    void disable() noexcept;
    void resetAll() noexcept;

    /**
        Renders one slice of numSamples. Host channel i of inputs feeds input mapping i;
        host channel i of outputs is fed (or added to, with addToOutputs) from output
        mapping i. Events are copied into the pending list and delivered in time order.
    */
    void process(const float* const* inputs, float* const* outputs, int numSamples,
                 const std::vector<UgEvent>& events, bool addToOutputs);

    static const char* getVersionString() noexcept { return "2.0.4"; }

private:
    std::unique_ptr<Impl> impl;
};

/** 440 * 2^((64x - 5) / 12), in single precision: x = 0 is MIDI note 64. */
float fastExp2(float x) noexcept;
