#pragma once

#include "ugen/engine/UgEngine.h"

#include <memory>

/** One output of a module: its buffer, the unit generator's write cursor and the chunk's flags. */
struct OutputPort
{
    float** cursorSlot = nullptr;
    float* buffer = nullptr;
    bool silent = false;
    bool constant = false;
    bool audioRate = false;
    float lastValue = 0.0f;
};

/**
    The outputs of a module. Each port writes one chunk (at most 256 samples)
    into a 256-sample buffer taken from the engine's pool under the module id
    and the port index; the flags silent, constant and audio rate tell readers
    how to read it for the current chunk.

    Audio thread while rendering; set up (init, bind) where modules are created.
*/
class OutputPortTable
{
public:
    static constexpr int bufferSize = 256;

    OutputPortTable() = default;
    ~OutputPortTable();

    OutputPortTable(const OutputPortTable&) = delete;
    OutputPortTable& operator=(const OutputPortTable&) = delete;

    /** Takes a pooled buffer for every port; false at the first port that gets none. */
    bool init(int moduleId, int count, UgEngine::Impl* engine);

    /** Records the unit generator's cursor member and points it past the end of the buffer. */
    void bind(int port, float** cursorSlot) noexcept;

    /** Cursors back to sample 0, flags cleared: the start of every chunk. */
    void rewind() noexcept
    {
        for (int i = 0; i < count; ++i)
        {
            auto& p = ports[i];

            if (p.cursorSlot != nullptr)
                *p.cursorSlot = p.buffer;

            p.silent = p.constant = p.audioRate = false;
        }
    }

    /** Cursors back to sample 0, flags kept. */
    void rewindCursors() noexcept
    {
        for (int i = 0; i < count; ++i)
            if (ports[i].cursorSlot != nullptr)
                *ports[i].cursorSlot = ports[i].buffer;
    }

    void clearFlags() noexcept
    {
        for (int i = 0; i < count; ++i)
            ports[i].silent = ports[i].constant = ports[i].audioRate = false;
    }

    void markSilent(int port) noexcept
    {
        ports[port].silent = true;
        ports[port].constant = true;
        ports[port].audioRate = false;
    }

    void markConstant(int port) noexcept
    {
        ports[port].constant = true;
        ports[port].audioRate = false;
    }

    void markAudioRate(int port) noexcept { ports[port].audioRate = true; }

    /** Marks silent, else constant, then audio-rate where asked: the usual end of a prepare. */
    void mark(int port, bool silent, bool constant, bool audioRate) noexcept
    {
        if (silent)
            markSilent(port);
        else if (constant)
            markConstant(port);

        if (audioRate)
            markAudioRate(port);
    }

    void write(int port, float value) noexcept;
    void skip(int port) noexcept;

    /** Every sample of every buffer and every held value set to 0. */
    void clear() noexcept;

    /** After a feedback run: each port whose cursor moved holds the sample before its cursor. */
    void captureLastValues() noexcept;

    int size() const noexcept { return count; }
    OutputPort& operator[](int port) noexcept { return ports[port]; }
    const OutputPort& operator[](int port) const noexcept { return ports[port]; }

private:
    std::unique_ptr<OutputPort[]> ports;
    int count = 0;
    UgEngine::Impl* engine = nullptr;
    int moduleId = 0;
};
