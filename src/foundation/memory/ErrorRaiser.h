#pragma once

namespace rt
{
class MemoryPool;
}

namespace console
{

/**
    Raises an error on an operator's behalf, for code outside the operator class
    (parsers of an operator's input, array builders). Every operator embeds one
    bound to itself.
*/
class ErrorRaiser
{
public:
    virtual ~ErrorRaiser() = default;

    /** The calling thread, usually the audio thread. `level` decides how the
        operator is marked; the message goes to the console. */
    virtual void raiseError(const char* message, int level) = 0;
};

/**
    Raises "error at '<argumentName>': <message>" through `raiser`, building the
    text on the real-time pool so that the audio thread can call it. Throws
    rt::AllocError when the pool is exhausted; nothing is raised then.
*/
void raiseArgumentError(const char* argumentName, const char* message, rt::MemoryPool& pool,
                        ErrorRaiser& raiser, int level);

} // namespace console
