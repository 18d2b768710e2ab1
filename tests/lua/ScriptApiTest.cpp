/*
 * Checks the tav table that scripts see: transport arithmetic, module and pin queries, callbacks
 * and the tuning of the collector. Most tests run a few statements as the body of tick over a fake
 * module and compare the last printed text. Others keep the rig to change its state between load
 * and callback, or to call several callbacks in turn.
 */
#include "LuaRig.h"

#include <gtest/gtest.h>

using luatest::ScriptRig;

namespace
{

// The transport is set after load and before the tick, so the body sees exactly this clock while
// playing.
std::string transportAt(std::int64_t clock, const std::string& body)
{
    ScriptRig rig("function tav.module.tick()\n" + body + "\nend");
    EXPECT_TRUE(rig.engine.load()) << rig.lastText();
    rig.engine.setPlaying(true);
    rig.engine.setClock(clock);
    rig.engine.callTick();
    return rig.lastText();
}

// The inner pcall catches the error, and the pattern removes a prefix such as '[string "..."]:1:
// '. The extra parentheses drop the replacement count that gsub also returns. If the statement
// does not fail, e is nil and the result is the error from indexing it.
std::string errorOf(const std::string& statement)
{
    return ScriptRig::run("local ok, e = pcall(function() " + statement +
                          " end) print((e:gsub('^%[.-%]:%d+: ', '')))");
}

} // namespace

TEST(LuaScriptApi, VersionAndTransportConstants)
{
    EXPECT_EQ(ScriptRig::run("print(tav.VERSION, tav.transport.BARS, tav.transport.TICKS)"), "0.10.5 0 1");
    // VERSION can be read by name but does not show up when iterating over tav, so the count stays
    // 0.
    EXPECT_EQ(ScriptRig::run(
                  "local n = 0 for k in pairs(tav) do if k == 'VERSION' then n = n + 1 end end print(n)"),
              "0");
}

TEST(LuaScriptApi, BeatTicksMeasureFractionsOfAWholeNote)
{
    // A whole note has 3840 ticks, so 1/4 gives 960, 3/8 gives 1440 and 1/3 gives 1280.
    EXPECT_EQ(ScriptRig::run("local t = tav.transport print(t.getBeatTicks(1, 4), t.getBeatTicks(3, 8), "
                             "t.getBeatTicks(1, 3))"),
              "960 1440 1280");
    EXPECT_EQ(errorOf("tav.transport.getBeatTicks(1)"), "expected 2 argument");
    EXPECT_NE(errorOf("tav.transport.getBeatTicks(1, 0)").find("bad argument #2"), std::string::npos);
    EXPECT_EQ(errorOf("tav.transport.getBeatTicks(1e12, 1)"), "beat ticks out of range");
}

TEST(LuaScriptApi, IsAtSyncCountsBarsAndTicksFromTheMetreStart)
{
    // A bar lasts 3840 ticks here: clocks 0 and 3840 fall on a bar line, while 960 is only a
    // quarter of the way.
    const char* bars = "print(tav.transport.isAtSync(tav.transport.BARS, 1))";
    EXPECT_EQ(transportAt(0, bars), "true");
    EXPECT_EQ(transportAt(960, bars), "false");
    EXPECT_EQ(transportAt(3840, bars), "true");
    EXPECT_EQ(transportAt(240, "print(tav.transport.isAtSync(tav.transport.TICKS, 240))"), "true");

    // Type 2 is neither BARS (0) nor TICKS (1), and a quantization of 0 has no multiples to land
    // on.
    EXPECT_NE(errorOf("tav.transport.isAtSync(2, 1)").find("Bad type value"), std::string::npos);
    EXPECT_NE(errorOf("tav.transport.isAtSync(0, 0)").find("Bad quantization value"), std::string::npos);
    EXPECT_EQ(errorOf("tav.transport.isAtSync(0)"), "expected 2 arguments");
}

TEST(LuaScriptApi, ModuleAndPinsAnswerFromTheEnvironment)
{
    EXPECT_EQ(
        ScriptRig::run("local m = tav.module print(m.getName(), #m.inlets, #m.outlets, "
                       "m.inlets[1]:getName(), m.inlets[2]:getInletType(), m.outlets[1]:getOutletType(), "
                       "m.outlets[1]:isConnected(), m.inlets[1]:getDefault(), tostring(m.inlets[1]))"),
        "lua 2 1 in MIDI data true 7 inlet");

    ScriptRig rig("function tav.module.tick() tav.module.outlets[1]:send(tav.noteon.new()) end");
    ASSERT_TRUE(rig.engine.load());
    // The outlet disappears after the script has loaded, so send has to check the environment at
    // the moment of the call instead of relying on what load saw.
    rig.module.outlets.clear();
    EXPECT_FALSE(rig.engine.callTick());
    EXPECT_EQ(rig.lastText(), "1: module does not have this outlet");
}

TEST(LuaScriptApi, CallbacksRunWhenDefinedAndReceiveCountsInletsFromOne)
{
    ScriptRig none("x = 1");
    ASSERT_TRUE(none.engine.load());
    EXPECT_FALSE(none.engine.hasTick());
    // Callbacks that the script does not define count as success.
    EXPECT_TRUE(none.engine.callReset() && none.engine.callSetup() && none.engine.callTick() &&
                none.engine.callReceive(0, nullptr));

    // The load callback runs as part of loading, so a tick defined inside it is already known
    // afterwards. A null value reaches the script as nil.
    ScriptRig later("function tav.module.load() function tav.module.tick() end end\n"
                    "function tav.module.receive(inlet, value) print(inlet, value) end");
    ASSERT_TRUE(later.engine.load());
    EXPECT_TRUE(later.engine.hasTick());
    EXPECT_TRUE(later.engine.callReceive(0, nullptr));
    EXPECT_EQ(later.lastText(), "1 nil");

    ScriptRig failing("function tav.module.load() error('no') end");
    EXPECT_FALSE(failing.engine.load());
    EXPECT_EQ(failing.printer.texts.size(), 1u);
}

TEST(LuaScriptApi, ReplacedTablesFailTheCallbackInsteadOfTheProcess)
{
    for (const char* script :
         {"function tav.module.tick() tav = nil end", "function tav.module.tick() tav = 5 end",
          "function tav.module.tick() setmetatable(SANDBOX or _G, {__index = function() error('x') end}) tav "
          "= nil end"})
    {
        ScriptRig rig(script);
        ASSERT_TRUE(rig.engine.load());
        // The first tick does the damage and its own result is left unchecked. Later callbacks
        // must then fail in a controlled way, even where looking up the missing tav raises an
        // error through __index.
        rig.engine.callTick();
        EXPECT_FALSE(rig.engine.callTick()) << script;
        EXPECT_FALSE(rig.engine.callReset()) << script;
    }
}

TEST(LuaScriptApi, TheCollectorIsTunedFromThePoolInUse)
{
    struct Case
    {
        std::int64_t used;
        bool full;
        int pause, step;
    };

    // Of the 1048576 pool, 900000 is about 86 percent and asks for a full collection. Below that,
    // a fuller pool gets a shorter pause and a larger step: 76 percent gives 50 and 800, 10
    // percent gives 400 and 50. The zeros of the full case are not compared.
    for (const auto& c :
         {Case{900000, true, 0, 0}, Case{800000, false, 50, 800}, Case{500000, false, 75, 400},
          Case{100000, false, 400, 50}, Case{200000, false, 200, 200}})
    {
        const auto setting = lua::TavLuaEngine::chooseCollectorSetting(c.used, 1048576);
        EXPECT_EQ(setting.fullCollection, c.full) << c.used;

        if (!c.full)
        {
            EXPECT_EQ(std::make_pair(setting.pause, setting.step), std::make_pair(c.pause, c.step)) << c.used;
        }
    }

    ScriptRig rig("data = {} for i = 1, 1000 do data[i] = tostring(i) end");
    ASSERT_TRUE(rig.engine.load());
    // The figure stays 0 until tuning takes a measurement, even though the script has already
    // filled its table.
    EXPECT_EQ(rig.engine.getMemoryUsed(), 0);
    rig.engine.tuneGarbageCollector();
    EXPECT_GT(rig.engine.getMemoryUsed(), 10000);
}
