/*
 * Gives each output of a module one engine buffer and a write cursor that lives in the unit
 * generator and is reached through cursorSlot. init must run before bind, since bind points the
 * cursor into the acquired buffer, and write and skip need a bound port because they go through
 * the slot unchecked. The destructor hands the buffers back to the engine, which therefore has to
 * outlive the table.
 */
#include "ugen/engine/OutputPortTable.h"

#include "ugen/engine/UgEngineImpl.h"

#include <new>

OutputPortTable::~OutputPortTable()
{
    if (engine == nullptr)
        return;

    for (int i = 0; i < count; ++i)
        if (ports[i].buffer != nullptr)
            engine->releaseOutputBuffer(moduleId, i, ports[i].buffer);
}

bool OutputPortTable::init(int id, int numPorts, UgEngine::Impl* e)
{
    moduleId = id;
    engine = e;

    if (numPorts <= 0)
        return true;

    ports.reset(new (std::nothrow) OutputPort[static_cast<std::size_t>(numPorts)]);

    if (ports == nullptr)
        return false;

    // Set before the loop so that, when a later port gets no buffer, the destructor still returns
    // those already taken.
    count = numPorts;

    for (int i = 0; i < count; ++i)
    {
        ports[i].buffer = engine->acquireOutputBuffer(moduleId, i);

        if (ports[i].buffer == nullptr)
            return false;

        ports[i].silent = true;
        ports[i].constant = true;
    }

    return true;
}

void OutputPortTable::bind(int port, float** cursorSlot) noexcept
{
    auto& p = ports[port];
    p.cursorSlot = cursorSlot;
    *cursorSlot = p.buffer + bufferSize;
    p.lastValue = 0.0f;
}

void OutputPortTable::write(int port, float value) noexcept
{
    auto& cursor = *ports[port].cursorSlot;
    *cursor++ = value;
}

void OutputPortTable::skip(int port) noexcept
{
    ++*ports[port].cursorSlot;
}

void OutputPortTable::clear() noexcept
{
    for (int i = 0; i < count; ++i)
    {
        if (ports[i].buffer != nullptr)
            for (int s = 0; s < bufferSize; ++s)
                ports[i].buffer[s] = 0.0f;

        ports[i].lastValue = 0.0f;
    }
}

void OutputPortTable::captureLastValues() noexcept
{
    for (int i = 0; i < count; ++i)
    {
        auto& p = ports[i];

        if (p.cursorSlot == nullptr || p.buffer == nullptr)
            continue;

        // Samples written since the rewind: 64 selects buffer[63], while 0 keeps the old
        // lastValue.
        const auto written = *p.cursorSlot - p.buffer;

        if (written > 0 && written <= bufferSize)
            p.lastValue = p.buffer[written - 1];
    }
}
