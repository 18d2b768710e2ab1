#pragma once

#include "ugen/engine/OutputPortTable.h"
#include "ugen/engine/UgEngine.h"

#include <memory>

class Chain;
class Module;

/** One input of a module: where it reads from and how it reads in the current chunk. */
struct InputPort
{
    enum class Binder : unsigned char
    {
        unconnected,
        feedback,
        source
    };

    const float** cursorSlot = nullptr;
    bool silent = false;
    bool constant = false;
    bool audioRate = false;
    int sourceChain = -999;
    int sourceModule = 0;
    int sourcePort = 0;
    Chain* resolvedChain = nullptr;
    Module* resolvedModule = nullptr;
    Binder binder = Binder::unconnected;
    /** The source output found at the last resolution; read by the binder every chunk. */
    OutputPort* resolvedPort = nullptr;
    /** Where the cursor was put at the start of the chunk. */
    const float* boundTo = nullptr;
};

/**
    The inputs of a module. Once per chunk every input is bound to its source:
    unconnected inputs and inputs whose source is missing, inactive or silent
    read the engine's silence buffer; an input that closes a feedback loop reads
    its source's held value first and its source's buffer from the second
    sample on; every other input reads its source's buffer with its flags.

    Audio thread while rendering; connect and bind where modules are wired.
*/
class InputPortTable
{
public:
    InputPortTable() = default;

    InputPortTable(const InputPortTable&) = delete;
    InputPortTable& operator=(const InputPortTable&) = delete;

    /** False when the records cannot be allocated. */
    bool init(UgEngine::Impl* engine, int count);

    /** Stores the source; -999 disconnects. The engine rebuilds orders, which rebinds. */
    void connect(int input, int sourceChain, int sourceModule, int sourcePort) noexcept;
    bool getSource(int input, int& chain, int& module, int& port) const noexcept;
    bool isConnected(int input) const noexcept
    {
        return input >= 0 && input < count && ports[input].sourceChain != -999;
    }

    /** Records the unit generator's cursor member and points it at the silence buffer. */
    void bind(int input, const float** cursorSlot) noexcept;

    void markDirty() noexcept { dirty = true; }
    bool isDirty() const noexcept { return dirty; }

    /**
        Chooses binders when dirty, then binds every input for this chunk: the inputs with a source read
        its flags and buffer; the others keep the flags of silence set when their binder was chosen and
        only have their cursor put back on the silence buffer.

        Returns false when every input reads what it read in the last chunk: the same source, buffer and
        flags (an input that closes a loop always counts as changed).
    */
    bool resolve(bool feedbackAllowed, int orderIndex, int chainIndex) noexcept
    {
        bool changed = dirty;

        if (dirty)
            chooseBinders(feedbackAllowed, orderIndex, chainIndex);

        for (int k = 0; k < numBound; ++k)
            changed |= runBinder(ports[byBinder[k]]);

        for (int k = numBound; k < count; ++k)
            *ports[byBinder[k]].cursorSlot = silence;

        return changed;
    }

    /** The number of inputs bound to a source (their own or a feedback one) by the last resolution. */
    int getNumBound() const noexcept { return numBound; }
    /** The k-th of those inputs, in ascending order. Every other input is silent. */
    int getBound(int k) const noexcept { return byBinder[k]; }

    /** Inputs that close a loop now read their source's buffer from sample 0. */
    void refreshFeedback(int orderIndex, int chainIndex) noexcept;

    int size() const noexcept { return count; }
    const InputPort& operator[](int input) const noexcept { return ports[input]; }

private:
    void chooseBinders(bool feedbackAllowed, int orderIndex, int chainIndex) noexcept;
    void chooseBinder(InputPort&, bool feedbackAllowed, int orderIndex, int chainIndex) noexcept;

    /** True when the input's flags or buffer differ from the last chunk's. */
    bool runBinder(InputPort& p) noexcept
    {
        switch (p.binder)
        {
        case InputPort::Binder::unconnected:
            break;

        case InputPort::Binder::feedback:
        {
            // The held value of the source's output, parked in its last sample.
            auto& out = *p.resolvedPort;
            p.silent = p.constant = false;
            p.audioRate = true;
            out.buffer[OutputPortTable::bufferSize - 1] = out.lastValue;
            p.boundTo = out.buffer + OutputPortTable::bufferSize - 1;
            *p.cursorSlot = p.boundTo;
            return true;
        }

        case InputPort::Binder::source:
        {
            const auto& out = *p.resolvedPort;
            const float* from = out.silent ? silence : out.buffer;
            const bool changed = (p.silent != out.silent) | (p.constant != out.constant) |
                                 (p.audioRate != out.audioRate) | (p.boundTo != from);
            p.silent = out.silent;
            p.constant = out.constant;
            p.audioRate = out.audioRate;
            p.boundTo = from;
            *p.cursorSlot = from;
            return changed;
        }
        }

        return false;
    }

    std::unique_ptr<InputPort[]> ports;
    /** The inputs with a source in ascending order (numBound of them), then the others. */
    std::unique_ptr<int[]> byBinder;
    int count = 0;
    int numBound = 0;
    UgEngine::Impl* engine = nullptr;
    const float* silence = nullptr;
    bool dirty = true;
};
