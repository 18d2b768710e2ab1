#pragma once

#include "lua/engine/PrinterStack.h"
#include "lua/module/TavLuaEngine.h"
#include "lua/values/ScriptValues.h"

#include <string>
#include <vector>

extern "C"
{
#include <lauxlib.h>
}

namespace luatest
{

/** Keeps every text it is given. */
struct TextRecorder : lua::Engine::Printer
{
    void print(lua::Engine&, const char* text, int length) override
    {
        texts.emplace_back(text, (size_t)length);
    }
    std::vector<std::string> texts;
};

/** A module with fixed pins that records what the script sends, as the text of the value. */
struct FakeModule : lua::TavLuaEngine::Environment
{
    struct Pin
    {
        int type;
        bool active;
        std::string name;
    };

    juce::String getModuleName() override { return name; }
    int getNumInlets() override { return (int)inlets.size(); }
    juce::String getInletName(int n) override { return inlets[(size_t)n - 1].name; }
    int getInletType(int n) override { return inlets[(size_t)n - 1].type; }
    bool isInletActive(int n) override { return inlets[(size_t)n - 1].active; }
    void getDefault(lua_State* L, int) override { lua_pushinteger(L, 7); }
    int getNumOutlets() override { return (int)outlets.size(); }
    juce::String getOutletName(int n) override { return outlets[(size_t)n - 1].name; }
    int getOutletType(int n) override { return outlets[(size_t)n - 1].type; }
    bool isOutletConnected(int n) override { return n == 1; }
    void send(int, lua_State* L, int index) override
    {
        lua_getglobal(L, "tostring");
        lua_pushvalue(L, index);
        lua_call(L, 1, 1);
        sent.push_back(lua_tostring(L, -1));
        lua_pop(L, 1);
    }

    juce::String name = "lua";
    std::vector<Pin> inlets{{0, false, "in"}, {1, false, "midi"}};
    std::vector<Pin> outlets{{0, false, "out"}};
    std::vector<std::string> sent;
};

/** A script engine over the fake module, printing into a recorder. */
struct ScriptRig
{
    explicit ScriptRig(const std::string& script, std::int64_t pool = 1 << 20) : engine(script, pool, 0, 0)
    {
        stack.push(&printer);
        engine.setPrinter(&stack);
        engine.setEnvironment(&module);
    }

    std::string lastText() const { return printer.texts.empty() ? std::string() : printer.texts.back(); }

    /** Runs the statements as the body of tick and answers what they printed last (or the error). */
    static std::string run(const std::string& body)
    {
        ScriptRig rig("function tav.module.tick()\n" + body + "\nend");

        if (!rig.engine.load())
            return "load failed: " + rig.lastText();

        rig.engine.callTick();
        return rig.lastText();
    }

    TextRecorder printer;
    lua::PrinterStack stack;
    FakeModule module;
    lua::TavLuaEngine engine;
};

} // namespace luatest
