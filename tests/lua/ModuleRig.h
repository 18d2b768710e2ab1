/*
 * Hosts one script module with two inlets and two outlets and imitates the engine around it. The
 * constructor shapes the pins and starts the module, connect lays the cables, and tick and receive
 * then call the hooks with a fresh call state each time. Values sent by the module end as text in
 * a catcher, while printed output and errors are read from the console. Cables have to be
 * connected before a tick whose output matters.
 */
#pragma once

#include "foundation/memory/PoolString.h"
#include "lua/module/LuaScriptOperator.h"
#include "patch/cables/Connection.h"
#include "patch/cables/Outlet.h"
#include "support/OperatorEngine.h"
#include "values/attributes/AttrString.h"
#include "values/heap/ValueFunctions.h"
#include "values/pins/PinsConfig.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace luatest
{

/** Records each value it receives in words. */
class ValueCatcher : public Operator
{
public:
    ValueCatcher(testsupport::OperatorEngine& engine, int id) : Operator(id, id, 96, nullptr, engine.common)
    {
        // Reserving room keeps the vector from reallocating while heap use is counted: two warm-up
        // ticks and 100 measured ones store at most 102 values.
        values.reserve(1024);
    }

    bool doReceive(int, const vm::Object* value, dataflow::CallState&) override
    {
        // The text is built in the operator's pool and copied into a standard string before the
        // pool string ends.
        PoolString text(*getPool());
        vm::toText(value, text);
        values.emplace_back(text.c_str());
        return true;
    }

    std::vector<std::string> values;
};

/** One "Lua script" module with its cables, driven through the hooks in the order the engine calls them. */
struct ModuleRig
{
    // Pins are configured before postCreate and initialiseRuntime, so the module starts with its
    // final layout. Index 1 gets type 1, the MIDI kind, on both sides.
    ModuleRig() : op(1, 1, LuaScriptOperator::typeId, nullptr, engine.common, nullptr)
    {
        op.getOutletsConfig().resize(2);
        op.getOutletsConfig().setPinType(1, 1, false);
        op.getInletsConfig().resize(2);
        op.getInletsConfig().setPinType(1, 1, false);
        op.postCreate();
        op.initialiseRuntime();
    }

    // The run state is cleaned in the destructor body, while the cables, the catcher and the
    // engine still exist.
    ~ModuleRig() { op.cleanRunState(); }

    void setScript(const std::string& script) { op.getScriptAttribute().setValue(script); }

    /** Cables from both outlets to a catcher (and optionally from each outlet back to the inlet of its kind).
     */
    void connect(bool feedBack = false, bool midiFeedBack = false)
    {
        // Both cables end at the same catcher, which ignores the inlet number, so its list mixes
        // the two outlets in order of arrival.
        connections.push_back(std::make_unique<Connection>(patch::CableId(1, 0, 2, 0, 0), &op, &catcher));
        connections.push_back(std::make_unique<Connection>(patch::CableId(1, 1, 2, 0, 1), &op, &catcher));
        // The routes map an outlet index to plain pointers, while the connections vector owns the
        // objects. Growing that vector moves the owners but not the cables, so earlier pointers
        // stay valid.
        std::map<int, std::vector<Connection*>> routes{{0, {connections[0].get()}},
                                                       {1, {connections[1].get()}}};

        if (feedBack)
        {
            connections.push_back(std::make_unique<Connection>(patch::CableId(1, 0, 1, 0, 0), &op, &op));
            routes[0].push_back(connections.back().get());
        }

        if (midiFeedBack)
        {
            connections.push_back(std::make_unique<Connection>(patch::CableId(1, 1, 1, 1, 1), &op, &op));
            routes[1].push_back(connections.back().get());
        }

        op.installConnections(routes);
    }

    void tick(bool playing = false, std::int64_t clock = 0)
    {
        dataflow::CallState state(dataflow::CallState::defaultDepthLimit,
                                  dataflow::CallState::defaultCallLimit, playing, clock, 0);
        // Pending arguments go first, so a change made between ticks is delivered in this one.
        op.applyPendingArguments();
        op.beginTick(playing, clock);
        op.preTick();

        // Reset runs ahead of the tick callback, and only for a module that is not yet active and
        // has a cable on some outlet.
        if (!op.isActive() && op.isAnyOutletConnected())
            op.runReset(state);

        op.runTick(state);
        op.endTick(playing, clock);
    }

    // Delivers a value outside any tick, with the transport stopped at clock 0. The inlet index
    // starts at zero.
    bool receive(int inlet, const vm::Object* value)
    {
        dataflow::CallState state(dataflow::CallState::defaultDepthLimit,
                                  dataflow::CallState::defaultCallLimit, false, 0, 0);
        return op.receive(inlet, value, state);
    }

    // Reading also empties the console: tests that read twice expect just the texts printed since
    // the first time.
    std::vector<std::string> console() { return engine.consoleTexts(); }

    // The engine is declared first because the module and the catcher are built from its shared
    // parts and must be destroyed before it.
    testsupport::OperatorEngine engine;
    LuaScriptOperator op;
    ValueCatcher catcher{engine, 2};
    std::vector<std::unique_ptr<Connection>> connections;
};

/** The texts one after the other, each followed by a bar. */
inline std::string joined(const std::vector<std::string>& texts)
{
    std::string all;
    for (const auto& text : texts)
        all += text + "|";
    return all;
}

} // namespace luatest
