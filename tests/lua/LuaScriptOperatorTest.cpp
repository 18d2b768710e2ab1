/*
 * Drives a complete script module through the tick and receive hooks of ModuleRig and checks what
 * reaches its cables, its console and its error state. Changing the script or the pool size
 * rebuilds or removes the engine at once, so tests look at the engine pointer right after setting
 * an attribute. Values enter as heap objects, are converted for Lua and leave through outlets to a
 * catcher. Script failures must stay inside the module as an error mark and a console text.
 */
#include "LuaRig.h"
#include "ModuleRig.h"

#include "foundation/memory/PoolString.h"
#include "lua/module/LuaScriptOperator.h"
#include "lua/module/ScriptEnvironments.h"
#include "patch/cables/Connection.h"
#include "patch/cables/Outlet.h"
#include "patch/pins/Arguments.h"
#include "support/HeapCounter.h"
#include "support/OperatorEngine.h"
#include "values/attributes/AttrString.h"
#include "values/attributes/PodAttrBase.h"
#include "values/heap/ElementListObj.h"
#include "values/heap/ValueFunctions.h"
#include "values/pins/PinsConfig.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using luatest::joined;
using luatest::ModuleRig;

// Whole texts are compared, so a message with anything before or after it does not count.
int count(const std::vector<std::string>& texts, const std::string& text)
{
    return (int)std::count(texts.begin(), texts.end(), text);
}

} // namespace

TEST(LuaScriptOperator, ANewModuleRunsItsDefaultScriptWithoutCallbacks)
{
    ModuleRig rig;
    ASSERT_NE(rig.op.getEngine(), nullptr);
    EXPECT_FALSE(rig.op.getEngine()->hasTick());
    EXPECT_EQ(rig.op.getScriptAttribute().getValue(), LuaScriptOperator::defaultScript);
    rig.tick();
    EXPECT_FALSE(rig.op.hasError());
}

TEST(LuaScriptOperator, PoolSizeZeroRemovesTheEngineWithoutAnError)
{
    ModuleRig rig;
    // A reference cast throws if the attribute has another type, so the test cannot go on with a
    // wrong one.
    auto& pool = dynamic_cast<AttrInt&>(*rig.op.findPersistable("poolSize"));
    pool.setValue(0);
    EXPECT_EQ(rig.op.getEngine(), nullptr);
    EXPECT_FALSE(rig.op.hasError());
    // A pool size above zero brings the engine back from the script already held, without setting
    // it again.
    pool.setValue(1048576);
    EXPECT_NE(rig.op.getEngine(), nullptr);
}

TEST(LuaScriptOperator, ACompileErrorLeavesNoEngineUntilTheScriptIsCorrected)
{
    ModuleRig rig;
    rig.setScript("x = = 1");
    EXPECT_EQ(rig.op.getEngine(), nullptr);
    EXPECT_TRUE(rig.op.hasError());
    EXPECT_EQ(rig.op.getErrorLevel(), 1);
    EXPECT_EQ(rig.console().size(), 1u);
    rig.setScript("x = 1");
    EXPECT_NE(rig.op.getEngine(), nullptr);
    EXPECT_FALSE(rig.op.hasError());
}

TEST(LuaScriptOperator, AFailingTickSuspendsOnceWhileReceiveGoesOn)
{
    ModuleRig rig;
    rig.setScript("function tav.module.tick() error('boom') end\n"
                  "function tav.module.receive(inlet, v) print('got', inlet, v) end");

    // The first tick fails and suspends the module. The other two must stay silent, which is why
    // each message is counted exactly once.
    for (int i = 0; i < 3; ++i)
        rig.tick();

    auto texts = rig.console();
    EXPECT_EQ(count(texts, "script execution has been suspended"), 1);
    EXPECT_EQ(count(texts, "1: boom"), 1);
    EXPECT_TRUE(rig.op.isSuspended());

    // Suspension stops tick but not receive. Inlet 0 on this side is inlet 1 in the script.
    EXPECT_TRUE(rig.receive(0, rig.engine.factory.makeInt(5)));
    EXPECT_EQ(rig.console(), std::vector<std::string>{"got 1 5"});
}

TEST(LuaScriptOperator, TickSendsThroughDataAndMidiOutlets)
{
    ModuleRig rig;
    rig.connect();
    // The tick makes four sends and three values are expected with 42 in front, so the 99 from
    // reset must not reach the catcher before them.
    rig.setScript("function tav.module.reset() tav.module.outlets[1]:send(99) end\n"
                  "function tav.module.tick()\n"
                  "  local o = tav.module.outlets\n"
                  "  o[1]:send(42) o[1]:send(nil) o[1]:send(tav.map.new({a = 1}))\n"
                  "  o[2]:send(tav.noteon.new(61, 100, 2))\n"
                  "end");
    rig.tick();
    // The size is asserted because the next check indexes the first value.
    ASSERT_EQ(rig.catcher.values.size(), 3u) << (rig.console().empty() ? "" : rig.console()[0]);
    EXPECT_EQ(rig.catcher.values[0], "42");
    EXPECT_FALSE(rig.op.hasError());
}

TEST(LuaScriptOperator, BadSendsEndTheCallbackWithTheirMessage)
{
    // A map that contains itself has no end, and the last array is nested a hundred levels deep.
    // Both must be refused with the message for a wrong type instead of being followed down.
    const std::pair<const char*, const char*> cases[] = {
        {"tav.module.outlets[1]:send({})", "1: bad argument type"},
        {"tav.module.outlets[1]:send(print)", "1: bad argument type"},
        {"tav.module.outlets[2]:send(5)", "1: bad midi message type"},
        {"local m = tav.map.new() m:set('me', m) tav.module.outlets[1]:send(m)", "1: bad argument type"},
        {"local d = tav.array.new() for i = 1, 100 do d = tav.array.new(d) end "
         "tav.module.outlets[1]:send(d)",
         "1: bad argument type"},
    };

    for (const auto& [statement, message] : cases)
    {
        ModuleRig rig;
        rig.connect();
        // The pool is enlarged before the script is set, so the nested arrays have room and the
        // expected error is that of send, not one about memory.
        dynamic_cast<AttrInt&>(*rig.op.findPersistable("poolSize")).setValue(8 << 20);
        rig.setScript(std::string("function tav.module.tick() ") + statement + " end");
        rig.tick();
        const auto texts = rig.console();
        EXPECT_EQ(count(texts, message), 1) << statement << ": " << joined(texts);
        EXPECT_TRUE(rig.op.hasError()) << statement;
        // A refused value must not be delivered, not even in part.
        EXPECT_TRUE(rig.catcher.values.empty()) << statement;
    }
}

TEST(LuaScriptOperator, HostileInputOnlyMarksTheModule)
{
    struct Case
    {
        const char* script;
        int inlet;
        std::vector<std::uint8_t> sysex;
    };

    // The first two scripts destroy parts of the tav table, one during a tick and one while
    // loading. The last two are harmless but get malformed system exclusive messages: one has no
    // data byte, the other contains 0x80, above the MIDI data limit of 0x7f. An empty vector
    // selects a note instead.
    const Case cases[] = {
        {"function tav.module.receive() end function tav.module.tick() tav = nil end", 1, {0xf0, 0x01, 0xf7}},
        {"tav.noteon.new = nil function tav.module.receive(i, v) end", 1, {}},
        {"function tav.module.receive(i, v) end", 1, {0xf0, 0xf7}},
        {"function tav.module.receive(i, v) end", 1, {0xf0, 0x01, 0x80, 0xf7}},
    };

    for (const auto& c : cases)
    {
        ModuleRig rig;
        rig.setScript(c.script);
        // The ticks come before receive because the first script removes tav in its tick.
        rig.tick();
        rig.tick();
        // Both branches of the conditional need one common type, hence the cast of the note to the
        // base class.
        const vm::Object* value =
            c.sysex.empty() ? static_cast<const vm::Object*>(rig.engine.factory.makeNoteOn(60, 1, 1, false))
                            : rig.engine.factory.makeSysex((int)c.sysex.size(), c.sysex.data());
        EXPECT_FALSE(rig.receive(c.inlet, value)) << c.script;
        EXPECT_TRUE(rig.op.hasError()) << c.script;
    }

    ModuleRig deep;
    deep.setScript("function tav.module.receive(i, v) end");
    deep.tick();
    // Each round wraps the previous value in a one-element tuple, giving 10000 levels. The
    // conversion has to stop at a depth limit, since plain recursion could exhaust the native
    // stack.
    const vm::Object* nested = deep.engine.factory.makeInt(1);
    for (int i = 0; i < 10000; ++i)
    {
        auto* outer = deep.engine.factory.makeTuple(1);
        outer->set(0, nested);
        nested = outer;
    }
    EXPECT_FALSE(deep.receive(0, nested));
    EXPECT_TRUE(deep.op.hasError());
}

TEST(LuaScriptOperator, ChangedArgumentsReachReceiveAtTheNextTick)
{
    ModuleRig rig;
    rig.setScript("function tav.module.receive(inlet, v) print(inlet, v) end");
    rig.tick();
    rig.op.getArguments().getTextAttribute(0)->setValue("5");
    // This call only announces the change. The value is delivered when the next tick applies
    // pending arguments, and it arrives as inlet 1.
    rig.op.argumentsChanged();
    rig.tick();
    EXPECT_EQ(rig.console(), std::vector<std::string>{"1 5"});

    rig.op.getArguments().getTextAttribute(1)->setValue("6");
    rig.tick();
    EXPECT_TRUE(rig.console().empty()) << "a MIDI inlet's argument is not delivered";
}

TEST(LuaScriptOperator, AnEditorOnThePrinterStackTakesTheOutputFromTheConsole)
{
    ModuleRig rig;
    rig.setScript("function tav.module.tick() print('hello') end");
    luatest::TextRecorder editor;
    rig.op.getPrinterStack().push(&editor);
    rig.tick();
    // After the removal the second tick prints to the console again, and the stack keeps no
    // pointer to the local editor.
    rig.op.getPrinterStack().remove(&editor);
    rig.tick();
    EXPECT_EQ(editor.texts, std::vector<std::string>{"hello"});
    EXPECT_EQ(rig.console(), std::vector<std::string>{"hello"});
}

TEST(LuaScriptOperator, AValueSentBackToItselfReturnsWithoutDeadlock)
{
    ModuleRig rig;
    // The first outlet is cabled back to the first inlet, so each receive triggers another with v
    // + 1. The script has no end condition, so the chain must be broken outside it for this tick
    // to return.
    rig.connect(true);
    rig.setScript("function tav.module.tick() tav.module.outlets[1]:send(1) end\n"
                  "function tav.module.receive(i, v) tav.module.outlets[1]:send(v + 1) end");
    rig.tick();
    EXPECT_FALSE(rig.catcher.values.empty());
}

TEST(LuaScriptOperator, AnEngineFromAnEditorSurvivesTheFollowingScriptChange)
{
    ModuleRig rig;
    const juce::String script = "x = 2";
    // The engine is built with the module's own pool size and pin signatures, and its environment
    // is set before load because the script runs there.
    auto engine = std::make_unique<lua::TavLuaEngine>(
        script, rig.op.getPoolSize(), rig.op.getInletsSignature(), rig.op.getOutletsSignature());
    engine->setEnvironment(&rig.op.getCompilationEnvironment());
    ASSERT_TRUE(engine->load());
    // Ownership moves to the module below, so the plain pointer is kept just to compare identity.
    auto* installed = engine.get();
    rig.op.setEngine(std::move(engine));
    // The text equals that of the installed engine, so the module must keep this engine instead of
    // building a second one.
    rig.setScript(script.toStdString());
    EXPECT_EQ(rig.op.getEngine(), installed);
}

TEST(LuaScriptOperator, TicksUseNoGeneralHeap)
{
    if (!HeapCounter::isAvailable())
        GTEST_SKIP() << "the allocation hooks are not built into this configuration";

    for (const char* script :
         {"function tav.module.tick() end",
          "function tav.module.tick() tav.module.outlets[2]:send(tav.noteon.new(60, 100, 1)) end"})
    {
        ModuleRig rig;
        rig.connect();
        rig.setScript(script);
        // Two ticks run before counting starts, so allocations made once at the beginning are not
        // charged to the measured hundred.
        rig.tick();
        rig.tick();

        HeapCounter counter;
        for (int i = 0; i < 100; ++i)
            rig.tick();

        EXPECT_EQ(counter.allocations(), 0) << script;
        EXPECT_EQ(counter.locks(), 0) << script;
    }
}
