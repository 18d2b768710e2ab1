#pragma once

#include "ugen/engine/Chain.h"
#include "ugen/engine/InputPortTable.h"
#include "ugen/engine/OutputPortTable.h"
#include "ugen/engine/UgEngine.h"
#include "ugen/engine/UgEvent.h"

/**
    Base class of everything the engine renders.

    A module lives in one chain under an id (0 to 255), reads through its input
    port table and writes through its output port table. Its constructor sets
    the numbers of inputs and outputs and the flags by which it asks the engine
    for block calls, sample-rate calls and to be rendered unconditionally; the
    engine attaches it to a chain, which owns it.

    Every operation runs on the thread that runs UgEngine::process, except the
    constructor and attach, which run where modules are created (setup). Nothing
    here locks or allocates while rendering.
*/
class Module
{
public:
    Module() = default;
    virtual ~Module() = default;

    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    /** Binds every input and output cursor; called once at the end of attach. */
    virtual void declarePorts() = 0;
    /** At the start of every rendered slice, when wantsBeginBlock is set. The result is not used. */
    virtual bool beginBlock() { return true; }
    /** At the end of every rendered slice, when wantsBeginBlock is set. */
    virtual void endBlock() {}
    /** Once per chunk after the inputs were bound: sets output flags; false skips the render. */
    virtual bool prepare() = 0;
    /** Renders one chunk of 1 to 256 samples outside feedback loops. */
    virtual void render(int numSamples) = 0;
    /** Renders one sample inside a feedback loop. */
    virtual void renderOne() { render(1); }
    virtual void setSampleRate(float) {}
    /** Every event addressed to the module; unknown types are ignored. */
    virtual void handleEvent(const UgEvent&) = 0;
    virtual void setParameter(const ModuleParameter&) {}
    /** Address of a value the module publishes, or null. */
    virtual void* getValue() { return nullptr; }
    virtual void reset() {}
    virtual void release() {}

    /** Sets up both port tables and declares the ports. False when the buffers or records are missing. */
    bool attach(UgEngine::Impl* engine, Chain* chain, int chainIndex, int id);

    void connectInput(int input, int sourceChain, int sourceModule, int sourcePort) noexcept;
    bool getInputSource(int input, int& chain, int& module, int& port) const noexcept;

    int getNumInputs() const noexcept { return numInputs; }
    int getNumOutputs() const noexcept { return numOutputs; }
    bool canFinish() const noexcept { return canFinishFlag; }
    bool isFinished() const noexcept { return finished; }
    bool isActive() const noexcept { return active; }
    bool isInFeedbackLoop() const noexcept { return inFeedbackLoop; }
    bool wantsBlockCalls() const noexcept { return wantsBeginBlock; }
    bool wantsSampleRateCalls() const noexcept { return wantsSampleRate; }
    bool isAlwaysRendered() const noexcept { return alwaysRender; }
    int getId() const noexcept { return id; }
    int getChainIndex() const noexcept { return chainIndex; }
    int getOrderIndex() const noexcept { return orderIndex; }
    Chain* getChain() const noexcept { return chain; }

    float* getOutputBuffer(int port) noexcept { return outputs[port].buffer; }
    const OutputPort& getOutputPort(int port) const noexcept { return outputs[port]; }
    /** The port record itself, for readers that bind to it once per resolution. */
    OutputPort& getOutputPortForBinding(int port) noexcept { return outputs[port]; }
    const InputPort& getInputPort(int input) const noexcept { return inputs[input]; }
    /** Stores the port's held value into sample 255 and returns its address. */
    float* getHeldValueBuffer(int port) noexcept;

    void resetOutputs() noexcept { outputs.rewind(); }
    void clearOutputs() noexcept { outputs.clear(); }
    void skipOutputs() noexcept;
    void captureLastValues() noexcept { outputs.captureLastValues(); }
    void invalidateInputs() noexcept { inputs.markDirty(); }
    void rebindFeedbackInputs() noexcept { inputs.refreshFeedback(orderIndex, chainIndex); }
    void setFeedback(bool f) noexcept { inFeedbackLoop = f; }
    void setOrderIndex(int i) noexcept { orderIndex = i; }
    bool isOnStack() const noexcept { return onStack; }
    void setOnStack(bool s) noexcept { onStack = s; }

    /** Binds the inputs (feedback-aware) and prepares; true without preparing when the chain is inactive. */
    bool prepareInChain() noexcept
    {
        if (!chainIsActive())
            return true;

        preparationValid = false;
        inputs.resolve(inFeedbackLoop, orderIndex, chainIndex);
        return prepare();
    }

    /** Rewinds the outputs, binds the inputs without feedback paths and prepares. */
    bool reprepareInChain() noexcept { return chainIsActive() ? reprepare() : true; }

    /**
        reprepareInChain for a caller that knows the chain is active. A unit that reuses its preparation
        keeps its output flags and the last prepare's result while its inputs read as they did.
    */
    bool reprepare() noexcept
    {
        if (!reusesPreparation)
        {
            outputs.rewind();
            inputs.resolve(false, orderIndex, chainIndex);
            return prepare();
        }

        outputs.rewindCursors();

        if (!inputs.resolve(false, orderIndex, chainIndex) && preparationValid)
            return lastPrepared;

        outputs.clearFlags();
        preparationValid = true;
        lastPrepared = prepare();
        return lastPrepared;
    }

    /** The next chunk prepares again: an event, a parameter, a reset or a new sample rate reached the unit. */
    void invalidatePreparation() noexcept { preparationValid = false; }

    void clearReachable() noexcept;
    void markReachable() noexcept;
    void updateActivation() noexcept;

protected:
    bool chainIsActive() const noexcept { return chain->isActive(); }

    /**
        Set by a unit whose prepare reads nothing but its inputs' flags and connections and what its
        events, parameters, reset and sample rate set, and whose render never changes its output flags:
        the engine then skips prepare while the inputs read as in the last chunk and keeps the flags.
        Preparing is most of the fixed cost of the cheapest units.
    */
    bool reusesPreparation = false;

    int chainIndex = 0;
    int id = 0;
    int numInputs = 0;
    int numOutputs = 0;
    bool wantsBeginBlock = false;
    bool wantsSampleRate = false;
    UgEngine::Impl* engine = nullptr;
    OutputPortTable outputs;
    InputPortTable inputs;
    bool active = false;
    bool alwaysRender = false;
    bool wasActive = false;
    bool canFinishFlag = false;
    bool finished = false;
    bool inFeedbackLoop = false;
    int orderIndex = 0;
    bool onStack = false;
    bool preparationValid = false;
    bool lastPrepared = true;
    Chain* chain = nullptr;
    Chain* outputChain = nullptr;
    Chain* inputChain = nullptr;
};
