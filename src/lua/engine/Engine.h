#pragma once

#include "foundation/queues/SpinFlag.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

extern "C"
{
#include <lua.h>
}

namespace rt
{
struct TlsfControl;
}

/*
    Design note. A script runs inside one Lua 5.3 state whose every allocation
    comes from a private block under the constant-time allocator, so that calling
    it on the audio thread never touches the general heap. The state is a
    sandbox: the script's globals are the table SANDBOX, which holds only a
    whitelist of the standard library. An instruction allowance stops runaway
    code: it is counted in units of 1024 virtual-machine instructions, each byte
    the script allocates counting as four, and re-armed before every call into
    the script.

    Lua is built as C here: its errors unwind with longjmp. No C++ object with a
    destructor may live in a frame that a Lua error can unwind, and no C++
    exception may cross a Lua frame; every call into a script is protected.
*/
namespace lua
{

class PrinterStack;

/**
    One sandboxed Lua interpreter built for one script text.

    Built on the message thread, loaded once with load(), then used by one
    thread at a time under its owner's lock. A failed engine is destroyed and
    never used again; a change of script builds a new engine.

    Derived classes add their libraries (openLibraries) and what runs after the
    top level of the script (afterLoad).
*/
class Engine
{
public:
    /** Receives print output and error texts; any thread, must not block. */
    class Printer
    {
    public:
        virtual ~Printer() = default;

        /** The text is not zero-terminated and carries no line end. */
        virtual void print(Engine& engine, const char* text, int length) = 0;
    };

    /** The bounds of a block; requests outside are clamped. */
    static constexpr std::int64_t minimumPoolSize = 98304;
    static constexpr std::int64_t maximumPoolSize = 33554432;

    /** Allowances in units of 1024 instructions: the script's top level with
        afterLoad(), then each later call into the script. */
    static constexpr int loadingAllowance = 200000;
    static constexpr int runningAllowance = 10000;

    /** How long one call into a running script may take, in nanoseconds: well
        inside the budget of an audio block of a few milliseconds. */
    static constexpr std::int64_t runningDeadline = 2000000;

    /** Nanoseconds of a monotonic clock. */
    using Clock = std::int64_t (*)() noexcept;

    /** The clock engines use unless they are given another. */
    static std::int64_t steadyNanoseconds() noexcept;

    /** The message of a script stopped by its allowance. */
    static constexpr const char* allowanceExceededMessage =
        "Script forcibly terminated because it exceeded its time allowance.";

    /**
        Takes a block of the clamped pool size from the general heap and builds
        the sandboxed state in it. When the block cannot be had or the sandbox
        cannot be built, the engine has no state and load() fails with a message.
    */
    Engine(const juce::String& script, std::int64_t poolSize);

    /** Closes the state, then returns the block. Message thread. */
    virtual ~Engine();

    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /**
        Opens the derived libraries and runs the script's top level and then
        afterLoad() within the loading allowance. Every error is printed (chunk
        name stripped) and answers false. Message thread, once.
    */
    bool load();

    /** Prints the error message on the top of the stack and pops it. */
    void reportError();

    /** Hands the text to the printer under the print flag; dropped without one. */
    void print(const char* text, int length);

    /** Replaces the printer (not owned; null drops output). Any thread. */
    void setPrinter(PrinterStack* printer);

    /** Null when the state could not be built. */
    lua_State* getState() const noexcept { return state; }
    std::int64_t getPoolSize() const noexcept { return poolSize; }
    const juce::String& getScript() const noexcept { return script; }

    /** Re-arms the allowance for the next call into the script (runningAllowance), with
        the deadline that long from now. */
    void armAllowance() noexcept;

    /** The clock and length of the deadline that armAllowance() sets; a length of 0 or
        less sets none. Before the engine is used on another thread. */
    void setDeadline(Clock clock, std::int64_t nanoseconds) noexcept;

    /** Whether the last call into the script ran out of its allowance or its time. */
    bool wasStopped() const noexcept;

    /** The pool size an engine uses for a requested size. */
    static std::int64_t clampPoolSize(std::int64_t requested) noexcept;

    /** The chunk name stripped off an error message: the part after the
        bracketed name and its colon, or the whole text without a leading bracket. */
    static juce::String stripChunkName(const char* message, std::size_t length);

    /** How many bytes at the start of the message the chunk name takes, with its colon. */
    static std::size_t chunkNameLength(const char* message, std::size_t length) noexcept;

protected:
    /** Runs before the script: installs the derived libraries. False leaves the
        error message on the stack. */
    virtual bool openLibraries() = 0;

    /** Runs after the script's top level, within the loading allowance. False
        when it failed (it has printed its own error). */
    virtual bool afterLoad() = 0;

private:
    static int setUpSandbox(lua_State* state);
    static int printFunction(lua_State* state);
    void printStripped(const char* message, std::size_t length);

    juce::String script;
    std::int64_t poolSize;
    void* block = nullptr;
    rt::TlsfControl* control = nullptr;
    lua_State* state = nullptr;
    SpinFlag printFlag;
    PrinterStack* printer = nullptr;
    const char* failure = nullptr;
    Clock deadlineClock = steadyNanoseconds;
    std::int64_t deadlineLength = runningDeadline;
    // The charging allocator's user value: the allowance, then the allocator control, then the state.
    void* charging[3] = {nullptr, nullptr, nullptr};
};

/** A state over the allocator: lua_newstate with poolAllocator and the control. */
lua_State* newState(rt::TlsfControl* control);

/** The lua_Alloc of every engine; the user value is the allocator control. */
void* poolAllocator(void* control, void* pointer, std::size_t oldSize, std::size_t newSize);

/**
    Arms the instruction allowance of a state: from now on the script may run
    `allowance` × 1024 instructions, counted across every coroutine of the state,
    before it is stopped with Engine::allowanceExceededMessage. The optional
    deadline (an absolute time of the clock) stops it the same way once passed.
*/
void setTimeAllowance(lua_State* state, int allowance, Engine::Clock clock = nullptr,
                      std::int64_t deadline = 0);

/** The count hook behind setTimeAllowance. */
void timeAllowanceHook(lua_State* state, lua_Debug* record);

/** Whether half of the armed allowance, or of the time to the deadline, has gone. */
bool isAllowanceHalfSpent(lua_State* state) noexcept;

/** Whether the armed allowance has run out (a script's own pcall caught the error). */
bool isAllowanceExhausted(lua_State* state) noexcept;

/**
    Charges work done inside a C function to the allowance, in instructions
    (about one for each element or byte it touches); raises the allowance
    error when it runs out or the deadline has passed. Only from a function the
    script called. A function charges before work it cannot interrupt, and as
    it goes through work it can.
*/
void chargeAllowance(lua_State* state, std::int64_t instructions);

} // namespace lua
