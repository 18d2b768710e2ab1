#include "lua/module/LuaScriptOperator.h"
#include "patch/Patch.h"
#include "patch/cables/CableId.h"
#include "root/PluginProcess.h"
#include "values/attributes/AttrString.h"
#include "values/pins/PinsConfig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{

/** A script module with two data and two MIDI pins of the given direction. */
LuaScriptOperator* addScript(Patch& patch, bool outlets, const char* script)
{
    auto* op = dynamic_cast<LuaScriptOperator*>(
        patch.createAndActivateOperator(patch.nextFreeId(), patch.nextSerial(), LuaScriptOperator::typeId, 0,
                                        -1, outlets ? 0 : 200, 0, nullptr));

    if (op == nullptr)
        return nullptr;

    auto& pins = outlets ? op->getOutletsConfig() : op->getInletsConfig();
    pins.resize(4);
    pins.setPinType(2, 1, false);
    pins.setPinType(3, 1, false);
    op->getScriptAttribute().setValue(script);
    return op;
}

} // namespace

TEST(ScriptStateReplacement, ReplacingTheStateUnderARunningRenderKeepsThePoolWhole)
{
    constexpr int pairs = 8;
    juce::ScopedJuceInitialiser_GUI juce;
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_VST);
    std::unique_ptr<PluginProcess> core(static_cast<PluginProcess*>(createPluginFilter()));
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);

    // Senders that build a value on every outlet at every tick, each into a receiver on every inlet:
    // at every replacement the pool blocks of all the senders' builders change hands.
    auto& patch = core->getDocumentParts().getPatch();

    for (int pair = 0; pair < pairs; ++pair)
    {
        auto* sender = addScript(patch, true,
                                 "function tav.module.tick()\n"
                                 "  local o = tav.module.outlets\n"
                                 "  o[1]:send(tav.tuple.new(1, 2.5, 'three'))\n"
                                 "  o[2]:send(tav.map.new({a = tav.array.new(1, 2, 3)}))\n"
                                 "  o[3]:send(tav.noteon.new(60, 100, 1))\n"
                                 "  o[4]:send(tav.sysex.new(1, 2, 3))\n"
                                 "end");
        auto* receiver = addScript(
            patch, false, "received = 0 function tav.module.receive(i, v) received = received + 1 end");
        ASSERT_NE(sender, nullptr);
        ASSERT_NE(receiver, nullptr);

        // Pins 0 and 1 carry data (cable kind 0), 2 and 3 MIDI (kind 1).
        for (int pin = 0; pin < 4; ++pin)
            ASSERT_TRUE(
                patch.addCable(patch::CableId(sender->getId(), pin, receiver->getId(), pin, pin < 2 ? 0 : 1)))
                << pin;
    }

    core->getDocumentParts().rebuildRuntimeSnapshot();
    juce::MemoryBlock state;
    core->getStateInformation(state);

    core->prepareToPlay(44100.0, 256);
    std::atomic<bool> running{true};
    std::atomic<int> blocks{0};
    std::thread render(
        [&]
        {
            juce::AudioBuffer<float> buffer(2, 256);
            juce::MidiBuffer midi;

            while (running.load())
            {
                buffer.clear();
                midi.clear();

                // As every host wrapper calls it: under the callback lock, and not while the
                // core is suspended. The core relies on that lock to keep a state's load and
                // the engine's reset away from a block in flight.
                {
                    const juce::ScopedLock lock(core->getCallbackLock());

                    if (!core->isSuspended())
                        core->processBlock(buffer, midi);
                }

                ++blocks;
            }
        });

    for (int replacement = 0; replacement < 1000; ++replacement)
    {
        core->setStateInformation(state.getData(), (int)state.getSize());
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
    }

    // The last state runs for a while before the render stops: its receivers are checked below.
    const int blocksAtLastReplacement = blocks.load();

    for (int wait = 0; wait < 10000 && blocks.load() < blocksAtLastReplacement + 100; ++wait)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);

    running = false;
    render.join();
    core->releaseResources();

    EXPECT_GT(blocks.load(), 1000) << "the render ran alongside the replacements";
    const auto operators = core->getDocumentParts().getPatch().getAllOperators();
    ASSERT_EQ(operators.size(), 2u * pairs);

    // The last state's receivers got values (the render has stopped: its engine is free to read).
    for (auto* op : operators)
    {
        auto* script = dynamic_cast<LuaScriptOperator*>(op);
        ASSERT_NE(script, nullptr);
        ASSERT_NE(script->getEngine(), nullptr);
        EXPECT_FALSE(script->hasError());

        if (script->getInletsConfig().getNumPins() == 0)
            continue;

        auto* L = script->getEngine()->getState();
        lua_getglobal(L, "SANDBOX");
        lua_getfield(L, -1, "received");
        EXPECT_GT(lua_tointeger(L, -1), 0);
        lua_pop(L, 2);
    }
}
