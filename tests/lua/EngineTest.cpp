/*
 * Runs small scripts in a bare Lua engine and checks its limits: pool size, visible globals, time
 * allowance, error texts and printing. A rig connects the engine to a printer stack with a
 * recorder on it, so a test loads a script, calls its global functions by name and then reads the
 * last recorded text. Loading executes the top level of the script, and errors there reach the
 * same recorder.
 */
#include "lua/engine/Engine.h"
#include "lua/engine/PrinterStack.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

// The auxiliary Lua header needs C linkage here, otherwise the linker would look for C++ names.
extern "C"
{
#include <lauxlib.h>
}

namespace
{

/** The bare sandbox: no libraries of its own, nothing after the script. */
class BareEngine : public lua::Engine
{
public:
    using lua::Engine::Engine;

protected:
    // Reporting success without adding anything leaves the sandbox with just what the engine
    // itself provides.
    bool openLibraries() override { return true; }
    bool afterLoad() override { return true; }
};

/** Keeps every text it is given. */
struct RecordingPrinter : lua::Engine::Printer
{
    void print(lua::Engine&, const char* text, int length) override
    {
        // The copy is made by length, so it needs no terminator and outlives the caller's buffer.
        texts.emplace_back(text, (size_t)length);
    }
    std::vector<std::string> texts;
};

/** An engine with a recording printer on its own stack. */
struct SandboxRig
{
    // The printer is attached before any load, so compile errors and top-level output are recorded
    // too.
    explicit SandboxRig(const char* script, std::int64_t pool = 1 << 20) : engine(script, pool)
    {
        stack.push(&printer);
        engine.setPrinter(&stack);
    }

    /** Calls the global function of the sandbox with the running allowance, as a callback would. */
    bool call(const char* name)
    {
        // The allowance is armed afresh before every call. A missing function is pushed as nil, so
        // the protected call fails and is reported like any other error.
        auto* L = engine.getState();
        engine.armAllowance();
        lua_getglobal(L, "SANDBOX");
        lua_getfield(L, -1, name);
        // Dropping the table from below the function leaves the stack as it was found once a
        // successful call has consumed the function.
        lua_remove(L, -2);

        if (lua_pcall(L, 0, 0, 0) == LUA_OK)
            return true;

        engine.reportError();
        return false;
    }

    std::string lastText() const { return printer.texts.empty() ? std::string() : printer.texts.back(); }

    // The engine points to the stack and the stack to the printer. Members are destroyed in
    // reverse order, so the engine goes first and neither pointer dangles while it is in use.
    RecordingPrinter printer;
    lua::PrinterStack stack;
    BareEngine engine;
};

// Compiles a chunk such as "return type(os)" and swaps its first upvalue, the environment, for the
// sandbox table. Both names are then looked up there, so type itself has to be in the sandbox as
// well.
std::string sandboxType(SandboxRig& rig, const char* expression)
{
    auto* L = rig.engine.getState();
    const std::string chunk = std::string("return type(") + expression + ")";
    luaL_loadstring(L, chunk.c_str());
    lua_getglobal(L, "SANDBOX");
    lua_setupvalue(L, -2, 1);
    EXPECT_EQ(lua_pcall(L, 0, 1, 0), LUA_OK);
    // The text is copied before the pop, since Lua may free the string once it has left the stack.
    std::string result = lua_tostring(L, -1);
    lua_pop(L, 1);
    return result;
}

} // namespace

TEST(LuaEngine, PoolSizesAreClampedToTheBlockBounds)
{
    // The lower bound is 96 * 1024 and the upper one 32 * 1024 * 1024. The request of 1 << 40 does
    // not fit in 32 bits, so it must be clamped before any narrowing.
    const std::pair<std::int64_t, std::int64_t> cases[] = {
        {0, 98304}, {-1, 98304}, {1000, 98304}, {std::int64_t(1) << 40, 33554432}, {1048576, 1048576}};

    for (auto [requested, expected] : cases)
    {
        BareEngine engine("", requested);
        EXPECT_EQ(engine.getPoolSize(), expected) << requested;
        // The Lua state exists from construction on, before any load.
        EXPECT_NE(engine.getState(), nullptr);
    }
}

TEST(LuaEngine, TheSandboxHoldsOnlyTheWhitelistAndIsItsOwnGlobalTable)
{
    SandboxRig rig("");
    ASSERT_TRUE(rig.engine.load());

    for (const char* name :
         {"load", "dofile", "loadfile", "os", "io", "debug", "bit32", "require", "package"})
        EXPECT_EQ(sandboxType(rig, name), "nil") << name;

    for (const char* name : {"string", "table", "math", "pairs", "pcall", "coroutine", "utf8", "print"})
        EXPECT_NE(sandboxType(rig, name), "nil") << name;

    auto* L = rig.engine.getState();
    lua_getglobal(L, "SANDBOX");
    lua_getfield(L, -1, "_G");
    // Raw equality compares the identity of the two tables and runs no metamethod.
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    lua_pop(L, 2);
}

TEST(LuaEngine, AnEndlessTopLevelIsStoppedByTheLoadingAllowance)
{
    SandboxRig rig("while true do end");
    EXPECT_FALSE(rig.engine.load());
    EXPECT_EQ(rig.lastText(), "Script forcibly terminated because it exceeded its time allowance.");
}

TEST(LuaEngine, TheAllowanceIsReArmedForEveryCallback)
{
    SandboxRig rig("function work() local x = 0 for i = 1, 330 do x = x + i end end\n"
                   "function spin() while true do end end");
    ASSERT_TRUE(rig.engine.load());

    int failures = 0;
    // Each call loops 330 times, about 6.6 million rounds in total, which one allowance shared by
    // all the calls would have to cover.
    for (int i = 0; i < 20000; ++i)
        failures += rig.call("work") ? 0 : 1;

    EXPECT_EQ(failures, 0);
    EXPECT_FALSE(rig.call("spin"));
    EXPECT_EQ(rig.lastText(), "Script forcibly terminated because it exceeded its time allowance.");
    // A terminated callback does not disable the engine: the next call starts with a full
    // allowance.
    EXPECT_TRUE(rig.call("work"));
}

TEST(LuaEngine, PrintJoinsItsArgumentsWithSpacesAndIgnoresAReplacedTostring)
{
    // A call without arguments still yields one empty text, and the replaced tostring must not
    // turn "2" into "forged".
    SandboxRig rig("print(1, nil, true)\n"
                   "tostring = function() return 'forged' end\n"
                   "print(2)\n"
                   "print()");
    ASSERT_TRUE(rig.engine.load());
    EXPECT_EQ(rig.printer.texts, (std::vector<std::string>{"1 nil true", "2", ""}));
}

TEST(LuaEngine, ErrorMessagesLoseTheirChunkName)
{
    // The cut falls after "]:" and not at the first bracket, as "a]b" shows. An opening bracket
    // that is never closed leaves nothing, while text without one stays whole.
    const std::pair<std::string, std::string> cases[] = {
        {"[string \"x = 1\"]:3: boom", "3: boom"},
        {"[string \"a]b\"]:1: quoted bracket", "1: quoted bracket"},
        {"[string \"[[nested]]\"]:2: x", "2: x"},
        {"[never closed", ""},
        {"no chunk name", "no chunk name"},
    };

    for (const auto& [message, expected] : cases)
        EXPECT_EQ(lua::Engine::stripChunkName(message.c_str(), message.size()).toStdString(), expected)
            << message;
}

TEST(LuaEngine, OnlyTheTopPrinterOfTheStackHearsOutput)
{
    SandboxRig rig("function say() print('hello') end");
    ASSERT_TRUE(rig.engine.load());
    RecordingPrinter editor;
    rig.stack.push(&editor);
    rig.call("say");
    // Removing the upper printer gives the output back to the one below, so each hears one of the
    // two calls. It also keeps the stack from holding a pointer to the local editor after its end.
    rig.stack.remove(&editor);
    rig.call("say");

    EXPECT_EQ(editor.texts, std::vector<std::string>{"hello"});
    EXPECT_EQ(rig.printer.texts, std::vector<std::string>{"hello"});
}

TEST(LuaEngine, ACompileErrorFailsTheLoadWithItsLine)
{
    SandboxRig rig("x = 1\n\nlocal = 3");
    EXPECT_FALSE(rig.engine.load());
    // Searching backwards from position 0 can match only at the start, so the message has to begin
    // with its line number.
    EXPECT_EQ(rig.lastText().rfind("3:", 0), 0u) << rig.lastText();
}

TEST(LuaEngine, HostileScriptsEndInAnErrorOfTheirCall)
{
    struct Case
    {
        const char* name;
        const char* body;
        const char* expected;
    };

    // The string of 1e9 characters cannot fit in the pool, while the loops and the backtracking
    // patterns use up the time. In the caught and resumed cases the script wraps the endless loop
    // in pcall or a coroutine, yet the stop must still end the outer call.
    const Case cases[] = {
        {"huge string", "local s = string.rep('x', 1e9)", "not enough memory"},
        // What a call allocates is charged to its allowance, which runs out before this pool does.
        {"table growth", "local t = {} while true do t[#t + 1] = 1 end", "time allowance"},
        {"backtracking pattern", "string.find(string.rep('a', 5000), '.-.-.-.-.-.-b')", "time allowance"},
        {"gsub backtracking", "string.gsub(string.rep('a', 5000), '(.-)(.-)(.-)b', '')", "time allowance"},
        {"caught stop", "while true do pcall(function() while true do end end) end", "time allowance"},
        {"resumed stop",
         "while true do coroutine.resume(coroutine.create(function() while true do end end)) end",
         "time allowance"},
        {"finaliser", "setmetatable({}, {__gc = function() while true do end end})", "__gc"},
        {"package probing", "local p = package.path", "package"},
        {"require", "require('os')", "require"},
    };

    for (const auto& c : cases)
    {
        // Wrapping the body in a function makes the load succeed, because the body first runs when
        // f is called.
        const std::string script = std::string("function f() ") + c.body + " end";
        SandboxRig rig(script.c_str(), 4 << 20);
        ASSERT_TRUE(rig.engine.load()) << c.name << ": " << rig.lastText();

        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(rig.call("f")) << c.name;
        const auto elapsed = std::chrono::steady_clock::now() - start;

        EXPECT_NE(rig.lastText().find(c.expected), std::string::npos) << c.name << ": " << rig.lastText();
        // The pattern cases spend their time inside a single library call, so the allowance has to
        // take effect there as well as between script instructions.
        EXPECT_LT(elapsed, std::chrono::seconds(5)) << c.name;
        EXPECT_TRUE(rig.call("f") == false) << c.name << " stays contained on a second call";
    }
}

TEST(LuaEngine, BinaryChunksAreRefused)
{
    // An escape byte followed by "Lua" marks a precompiled chunk, which the loader must refuse
    // with a message instead of running it.
    SandboxRig rig("\x1bLua\x53");
    EXPECT_FALSE(rig.engine.load());
    EXPECT_NE(rig.lastText().find("binary"), std::string::npos) << rig.lastText();
}

TEST(LuaEngine, PatternFunctionsKeepLuasRules)
{
    // 'o w' spans positions 5 to 7 of 'hello world'. Assigning to one local keeps just the first
    // result, so c is "key" and fr loses its replacement count, while g and k keep both. In 'xxx'
    // a search for 'xx' from position 2 gives 2 and 3.
    SandboxRig rig("function f()\n"
                   "  local a, b = string.find('hello world', 'o w')\n"
                   "  local c = string.match('key = value', '(%w+)%s*=%s*(%w+)')\n"
                   "  local n = 0 for w in string.gmatch('one two three', '%a+') do n = n + 1 end\n"
                   "  local g, k = string.gsub('hello', 'l', '[%0]')\n"
                   "  local bal = string.match('x(a(b)c)y', '%b()')\n"
                   "  local fr = string.gsub('THE (quick) fox', '%f[%a]%a+', 'W')\n"
                   "  local pos = string.find('abc', 'b', 1, true)\n"
                   "  print(a, b, c, n, g, k, bal, fr, pos, ('x'):rep(3):find('xx', 2))\n"
                   "end");
    ASSERT_TRUE(rig.engine.load());
    ASSERT_TRUE(rig.call("f")) << rig.lastText();
    EXPECT_EQ(rig.lastText(), "5 7 key 3 he[l][l]o 2 (a(b)c) W (W) W 2 2 3");
}
