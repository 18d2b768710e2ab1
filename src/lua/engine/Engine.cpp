#include "lua/engine/Engine.h"

#include "foundation/memory/Tlsf.h"
#include "lua/engine/PrinterStack.h"
#include "lua/engine/SandboxGuards.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C"
{
#include <lauxlib.h>
#include <lualib.h>
}

namespace lua
{
namespace
{

/** The instructions between two calls of the count hook: one allowance unit. */
constexpr int instructionsPerUnit = 1024;

/** The bytes a script may allocate for one unit of its allowance. */
constexpr std::size_t bytesPerUnit = 256;

/** What the allowance hook counts down; lives in the engine, reached through the state's extra space. */
struct Allowance
{
    std::int64_t remaining = 0;
    bool armed = false;             // set by the first setTimeAllowance; before it nothing is counted
    std::size_t allocatedBytes = 0; // below one unit, not charged yet
    std::int64_t chargedWork = 0;   // charged instructions below one unit
    std::size_t grownAfterStop = 0; // what the allocator granted since the allowance ran out
    Engine::Clock clock = nullptr;  // null: no deadline
    std::int64_t deadline = 0;
    std::int64_t armedWith = 0; // the allowance the call started with
    std::int64_t halfway = 0;   // the time halfway to the deadline
};

/** Growth the allocator still grants once the allowance has run out: room for the stop's message. */
constexpr std::size_t growthAfterStop = 16384;

/** Whether the deadline has passed; a passed deadline empties the allowance. */
bool pastDeadline(Allowance& allowance) noexcept
{
    if (allowance.clock == nullptr || allowance.clock() < allowance.deadline)
        return false;

    allowance.remaining = 0;
    return true;
}

/**
    Growth costs work the hook cannot see (rehashing, collecting), so every byte
    allocated is charged as four instructions. Between two counts of the hook a
    short stretch of code can allocate a great deal: once the allowance is
    spent, the hook is set to run at the next instruction, and growth beyond a
    small reserve is refused (a memory error, which the engine reports as the
    stop). A refused allocation is not charged, so a request the block cannot
    hold stays a memory error.
*/
void* chargingAllocator(void* user, void* pointer, std::size_t oldSize, std::size_t newSize)
{
    auto* const* slots = static_cast<void* const*>(user);
    auto* allowance = static_cast<Allowance*>(slots[0]);
    // For a new object Lua passes its type in place of the old size.
    const std::size_t before = pointer != nullptr ? oldSize : 0;
    const std::size_t growth = newSize > before ? newSize - before : 0;

    if (allowance == nullptr || !allowance->armed)
        return poolAllocator(slots[1], pointer, oldSize, newSize);

    if (growth > 0 && allowance->remaining <= 0)
    {
        if (allowance->grownAfterStop + growth > growthAfterStop)
            return nullptr;

        allowance->grownAfterStop += growth;
    }

    void* result = poolAllocator(slots[1], pointer, oldSize, newSize);

    if (growth > 0 && result != nullptr)
    {
        allowance->allocatedBytes += growth;
        allowance->remaining -= static_cast<std::int64_t>(allowance->allocatedBytes / bytesPerUnit);
        allowance->allocatedBytes %= bytesPerUnit;

        if (allowance->remaining <= 0)
            lua_sethook(static_cast<lua_State*>(slots[2]), timeAllowanceHook, LUA_MASKCOUNT, 1);
    }

    return result;
}

Allowance* allowanceOf(lua_State* state) noexcept
{
    Allowance* allowance = nullptr;
    std::memcpy(&allowance, lua_getextraspace(state), sizeof(allowance));
    return allowance;
}

/** Every call into a state is protected; reaching this is a programming error. */
int panicHandler(lua_State* state)
{
    const char* message = lua_tostring(state, -1);
    std::fprintf(stderr, "Lua panic: %s\n", message != nullptr ? message : "(no message)");
    std::fflush(stderr);
    return 0; // Lua aborts the process
}

/** The 29 names the sandbox may keep; isWithheld drops three of them. */
constexpr const char* whitelist[] = {
    "next",         "assert",   "type",   "rawlen",       "utf8",     "rawequal",  "math",           "error",
    "pairs",        "tonumber", "load",   "getmetatable", "select",   "require",   "collectgarbage", "ipairs",
    "setmetatable", "_VERSION", "rawset", "pcall",        "tostring", "coroutine", "bit32",          "string",
    "package",      "_G",       "xpcall", "rawget",       "table"};

/** Native libraries could be reached through "require" and "package", so scripts never see them;
    this build of Lua opens "bit32" for compatibility, which the sandbox does not offer. */
bool isWithheld(const char* name) noexcept
{
    return std::strcmp(name, "require") == 0 || std::strcmp(name, "package") == 0 ||
           std::strcmp(name, "bit32") == 0;
}

bool isWhitelisted(const char* name) noexcept
{
    for (const char* allowed : whitelist)
        if (std::strcmp(name, allowed) == 0)
            return !isWithheld(name);

    return false;
}

void setFieldToNil(lua_State* L, int table, const char* name)
{
    lua_pushnil(L);
    lua_setfield(L, table, name);
}

} // namespace

//==============================================================================
std::int64_t Engine::clampPoolSize(std::int64_t requested) noexcept
{
    if (requested < minimumPoolSize)
        return minimumPoolSize;

    if (requested > maximumPoolSize)
        return maximumPoolSize;

    return requested;
}

Engine::Engine(const juce::String& scriptText, std::int64_t requestedPoolSize)
    : script(scriptText), poolSize(clampPoolSize(requestedPoolSize))
{
    block = std::malloc(static_cast<std::size_t>(poolSize));

    if (block == nullptr)
    {
        failure = "not enough memory for the script engine";
        return;
    }

    control = rt::tlsf_create(block, static_cast<std::size_t>(poolSize));
    state = control != nullptr ? newState(control) : nullptr;

    if (state == nullptr)
    {
        failure = "the script engine could not be created";
        return;
    }

    lua_pushlightuserdata(state, this);
    lua_pushcclosure(state, setUpSandbox, 1);

    if (lua_pcall(state, 0, 0, 0) != LUA_OK)
    {
        lua_close(state);
        state = nullptr;
        failure = "the script sandbox could not be set up";
        return;
    }

    charging[0] = allowanceOf(state);
    charging[1] = control;
    charging[2] = state;
    lua_setallocf(state, chargingAllocator, charging);
}

Engine::~Engine()
{
    if (state != nullptr)
        lua_close(state);

    std::free(block);
}

//==============================================================================
int Engine::setUpSandbox(lua_State* L)
{
    if (lua_touserdata(L, lua_upvalueindex(1)) == nullptr)
        return luaL_error(L, "internal state error");

    static_assert(LUA_EXTRASPACE >= sizeof(Allowance*), "the allowance pointer lives in the extra space");
    auto* allowance = static_cast<Allowance*>(lua_newuserdata(L, sizeof(Allowance)));
    *allowance = Allowance{};
    // Anchored in the registry, it lives as long as the state; coroutines copy the pointer.
    luaL_ref(L, LUA_REGISTRYINDEX);
    std::memcpy(lua_getextraspace(L), &allowance, sizeof(allowance));

    luaL_openlibs(L);

    for (const char* name : {"dofile", "loadfile", "os", "io", "debug", "load"})
    {
        lua_pushnil(L);
        lua_setglobal(L, name);
    }

    lua_getglobal(L, "package");
    const int package = lua_gettop(L);
    setFieldToNil(L, package, "cpath");
    lua_getfield(L, package, "searchers");
    lua_pushnil(L);
    lua_rawseti(L, -2, 4);
    lua_pushnil(L);
    lua_rawseti(L, -2, 3);
    lua_pop(L, 1);
    setFieldToNil(L, package, "loadlib");
    lua_getfield(L, package, "loaded");
    for (const char* name : {"os", "io", "debug"})
        setFieldToNil(L, lua_gettop(L), name);
    lua_pop(L, 2);

    lua_gc(L, LUA_GCCOLLECT, 0);
    lua_gc(L, LUA_GCCOLLECT, 0);

    lua_newtable(L);
    const int sandbox = lua_gettop(L);
    lua_pushvalue(L, sandbox);
    lua_setglobal(L, "SANDBOX");
    lua_pushvalue(L, sandbox);
    lua_setglobal(L, "_G");

    lua_pushglobaltable(L);
    const int globals = lua_gettop(L);
    lua_pushnil(L);

    while (lua_next(L, globals) != 0)
    {
        // Only string keys are compared; converting another key in place would upset lua_next.
        if (lua_type(L, -2) == LUA_TSTRING && isWhitelisted(lua_tostring(L, -2)))
        {
            lua_pushvalue(L, -2);
            lua_pushvalue(L, -2);
            lua_rawset(L, sandbox);
        }

        lua_pop(L, 1);
    }

    lua_pop(L, 1);

    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushcclosure(L, printFunction, 1);
    lua_setfield(L, sandbox, "print");

    installSandboxGuards(L, sandbox);
    lua_pop(L, 1);
    return 0;
}

int Engine::printFunction(lua_State* L)
{
    auto* engine = static_cast<Engine*>(lua_touserdata(L, lua_upvalueindex(1)));
    const int count = lua_gettop(L);

    lua_getglobal(L, "tostring");
    const int tostring = lua_gettop(L);

    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);

    for (int i = 1; i <= count; ++i)
    {
        lua_pushvalue(L, tostring);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);

        if (lua_type(L, -1) == LUA_TSTRING)
            luaL_addvalue(&buffer);
        else
        {
            lua_pop(L, 1);
            luaL_addchar(&buffer, '?');
        }

        if (i < count)
            luaL_addchar(&buffer, ' ');
    }

    luaL_pushresult(&buffer);
    std::size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    engine->print(text, static_cast<int>(length));
    lua_pop(L, 1);
    return 0;
}

//==============================================================================
bool Engine::load()
{
    if (state == nullptr)
    {
        print(failure, static_cast<int>(std::strlen(failure)));
        return false;
    }

    if (!openLibraries())
    {
        reportError();
        return false;
    }

    setTimeAllowance(state, loadingAllowance);

    const auto text = script.toStdString();

    // Text only: a binary chunk would bypass the compiler's checks.
    if (luaL_loadbufferx(state, text.c_str(), std::strlen(text.c_str()), text.c_str(), "t") != LUA_OK)
    {
        reportError();
        return false;
    }

    lua_getglobal(state, "SANDBOX");

    if (lua_setupvalue(state, -2, 1) == nullptr)
        lua_pop(state, 1);

    if (lua_pcall(state, 0, 0, 0) != LUA_OK)
    {
        reportError();
        return false;
    }

    if (!afterLoad())
        return false;

    setTimeAllowance(state, runningAllowance);
    return true;
}

void Engine::armAllowance() noexcept
{
    if (state == nullptr)
        return;

    if (deadlineLength > 0 && deadlineClock != nullptr)
        setTimeAllowance(state, runningAllowance, deadlineClock, deadlineClock() + deadlineLength);
    else
        setTimeAllowance(state, runningAllowance);
}

void Engine::setDeadline(Clock clock, std::int64_t nanoseconds) noexcept
{
    deadlineClock = clock;
    deadlineLength = nanoseconds;
}

bool Engine::wasStopped() const noexcept
{
    return state != nullptr && isAllowanceExhausted(state);
}

std::int64_t Engine::steadyNanoseconds() noexcept
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

juce::String Engine::stripChunkName(const char* message, std::size_t length)
{
    const auto start = chunkNameLength(message, length);
    return juce::String::fromUTF8(message + start, static_cast<int>(length - start));
}

std::size_t Engine::chunkNameLength(const char* message, std::size_t length) noexcept
{
    if (length == 0 || message[0] != '[')
        return 0;

    int depth = 0;
    bool singleQuote = false, doubleQuote = false;

    for (std::size_t i = 0; i < length; ++i)
    {
        const char c = message[i];

        if (c == '\'')
            singleQuote = !singleQuote;
        else if (c == '"')
            doubleQuote = !doubleQuote;
        else if (!singleQuote && !doubleQuote && (c == '[' || c == ']'))
        {
            depth += c == '[' ? 1 : -1;

            if (depth == 0)
                return std::min(length, i + 2);
        }
    }

    return length;
}

void Engine::reportError()
{
    std::size_t length = 0;
    const char* message = lua_tolstring(state, -1, &length);

    if (message == nullptr)
        message = "(error object is not a string)", length = std::strlen(message);

    // A stop can surface as the memory error of an allocation refused after it, or as an
    // error the script raised from a handler the stop ran into: it is reported as the stop.
    if (isAllowanceExhausted(state) && std::strstr(message, allowanceExceededMessage) == nullptr)
        message = allowanceExceededMessage, length = std::strlen(message);

    printStripped(message, length);
    lua_pop(state, 1);
}

void Engine::printStripped(const char* message, std::size_t length)
{
    // On the audio thread: the text is printed in place, without a copy.
    const auto start = chunkNameLength(message, length);
    print(message + start, static_cast<int>(length - start));
}

void Engine::print(const char* text, int length)
{
    SpinFlag::Holder hold(printFlag);

    if (printer != nullptr)
        printer->print(*this, text, length);
}

void Engine::setPrinter(PrinterStack* newPrinter)
{
    SpinFlag::Holder hold(printFlag);
    printer = newPrinter;
}

//==============================================================================
lua_State* newState(rt::TlsfControl* control)
{
    auto* state = lua_newstate(poolAllocator, control);

    if (state != nullptr)
    {
        lua_atpanic(state, panicHandler);
        Allowance* none = nullptr;
        std::memcpy(lua_getextraspace(state), &none, sizeof(none));
    }

    return state;
}

void* poolAllocator(void* control, void* pointer, std::size_t, std::size_t newSize)
{
    auto* tlsf = static_cast<rt::TlsfControl*>(control);

    if (newSize == 0)
    {
        rt::tlsf_free(tlsf, pointer);
        return nullptr;
    }

    return rt::tlsf_realloc(tlsf, pointer, newSize);
}

void setTimeAllowance(lua_State* state, int allowance, Engine::Clock clock, std::int64_t deadline)
{
    if (auto* budget = allowanceOf(state))
    {
        budget->remaining = allowance;
        budget->armed = true;
        budget->allocatedBytes = 0;
        budget->chargedWork = 0;
        budget->grownAfterStop = 0;
        budget->clock = clock;
        budget->deadline = deadline;
        budget->armedWith = allowance;

        if (clock != nullptr)
        {
            const auto now = clock();
            budget->halfway = now + (deadline - now) / 2;
        }

        lua_sethook(state, timeAllowanceHook, LUA_MASKCOUNT, instructionsPerUnit);
    }
    else
    {
        lua_sethook(state, timeAllowanceHook, LUA_MASKCOUNT, allowance << 10);
    }
}

void timeAllowanceHook(lua_State* state, lua_Debug* record)
{
    if (record->event != LUA_HOOKCOUNT)
        return;

    auto* budget = allowanceOf(state);

    if (budget == nullptr || --budget->remaining <= 0 || pastDeadline(*budget))
    {
        if (budget != nullptr)
            budget->remaining = 0;

        luaL_error(state, Engine::allowanceExceededMessage);
    }
}

bool isAllowanceHalfSpent(lua_State* state) noexcept
{
    auto* budget = allowanceOf(state);

    if (budget == nullptr || !budget->armed)
        return false;

    return budget->remaining <= budget->armedWith / 2 ||
           (budget->clock != nullptr && budget->clock() >= budget->halfway);
}

bool isAllowanceExhausted(lua_State* state) noexcept
{
    auto* budget = allowanceOf(state);
    return budget != nullptr && budget->armed && budget->remaining <= 0;
}

void chargeAllowance(lua_State* state, std::int64_t instructions)
{
    auto* budget = allowanceOf(state);

    if (budget == nullptr || !budget->armed || instructions <= 0)
        return;

    // Whole units only: the rest waits for the next charge, so that many small charges add up.
    budget->chargedWork += instructions;
    const auto units = budget->chargedWork / instructionsPerUnit;
    budget->chargedWork %= instructionsPerUnit;
    budget->remaining -= units;

    // The clock is read once a unit of work, as often as the hook reads it.
    if (budget->remaining <= 0 || (units > 0 && pastDeadline(*budget)))
    {
        budget->remaining = 0;
        luaL_error(state, Engine::allowanceExceededMessage);
    }
}

} // namespace lua
