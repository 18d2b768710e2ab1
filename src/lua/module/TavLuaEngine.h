#pragma once

#include "lua/engine/Engine.h"
#include "timing/time/Signature.h"

#include <atomic>
#include <cstdint>

namespace vm
{
class Object;
}

namespace lua
{

/**
    The engine of one "Lua script" module: the sandbox with the global table
    `tav`, the script's callbacks (tav.module.load, reset, setup, tick and
    receive), the transport snapshot that tav.transport reads, and the tuning of
    Lua's collector from the memory in use.

    Built, given its environment and printer, and loaded on the message thread;
    then installed by its module, which switches the environment and makes
    every later call under its engine lock on the audio thread. Every callback
    is looked up and given its arguments inside a protected call, so that a
    script that replaced `tav` or a class's `new` makes its call fail instead of
    ending the process. The allowance and the deadline are armed before each
    outermost call; a call made from inside another (a value the script sent
    to its own inlet) runs on what is left of them.
*/
class TavLuaEngine : public Engine
{
public:
    /**
        What the script sees of its module. Pins are numbered from 1. The
        engine asks afresh at every use and keeps nothing of the answers.
    */
    class Environment
    {
    public:
        virtual ~Environment() = default;

        virtual juce::String getModuleName() = 0;
        virtual int getNumInlets() = 0;
        virtual juce::String getInletName(int inlet) = 0;
        /** 0 data inlet, 1 MIDI inlet. */
        virtual int getInletType(int inlet) = 0;
        virtual bool isInletActive(int inlet) = 0;
        /** Pushes the inlet's argument value, or raises a Lua error. */
        virtual void getDefault(lua_State* state, int inlet) = 0;
        virtual int getNumOutlets() = 0;
        virtual juce::String getOutletName(int outlet) = 0;
        /** 0 data outlet, 1 MIDI outlet. */
        virtual int getOutletType(int outlet) = 0;
        virtual bool isOutletConnected(int outlet) = 0;
        /** Converts the value at the index and sends it, or raises a Lua error. */
        virtual void send(int outlet, lua_State* state, int index) = 0;
    };

    TavLuaEngine(const juce::String& script, std::int64_t poolSize, std::int64_t inletsSignature,
                 std::int64_t outletsSignature);

    void setEnvironment(Environment* environment) noexcept { this->environment = environment; }
    Environment* getEnvironment() const noexcept { return environment; }

    std::int64_t getInletsSignature() const noexcept { return inletsSignature; }
    std::int64_t getOutletsSignature() const noexcept { return outletsSignature; }

    /** Whether the script defined tav.module.tick as a function by the end of loading. */
    bool hasTick() const noexcept { return tickDefined; }

    /** Each calls the callback of that name; true when it is absent or succeeded. reset
        collects first, for at most half of its call. Failures are printed. */
    bool callReset();
    bool callSetup();
    bool callTick();

    /** Calls receive with the 1-based inlet and the value (nil for null; a MIDI
        inlet's value through the MIDI class). A value without a Lua form fails the call. */
    bool callReceive(int inlet, const vm::Object* value);

    /** The transport snapshot that tav.transport reads. */
    void setPlaying(bool isPlaying) noexcept { playing = isPlaying; }
    void setClock(std::int64_t tick) noexcept { clock = tick; }
    void setSignature(const metre::Signature& newSignature) noexcept { signature = newSignature; }
    bool isPlaying() const noexcept { return playing; }
    std::int64_t getClock() const noexcept { return clock; }
    const metre::Signature& getSignature() const noexcept { return signature; }

    /**
        Measures the memory in use and tunes the collector from it: above 85 % of
        the pool a collection cycle (for at most half a call's time, going on at
        the next tuning); above 75 % pause 50 and step 800; above 40 % pause 75
        and step 400; below 15 % pause 400 and step 50; else 200 and 200.
    */
    void tuneGarbageCollector();

    /** The bytes measured by the last tuning, 0 before the first. Any thread, without the lock. */
    int getMemoryUsed() const noexcept { return memoryUsed.load(std::memory_order_relaxed); }

    /** The collector setting chosen for a use of the pool: pause and step, or a full collection. */
    struct CollectorSetting
    {
        bool fullCollection;
        int pause;
        int step;
    };
    static CollectorSetting chooseCollectorSetting(std::int64_t used, std::int64_t poolSize) noexcept;

protected:
    bool openLibraries() override;
    bool afterLoad() override;

private:
    class CallScope;
    bool callNamed(const char* name, bool collectFirst);

    const std::int64_t inletsSignature, outletsSignature;
    Environment* environment = nullptr;
    bool tickDefined = false;
    bool playing = false;
    std::int64_t clock = 0;
    metre::Signature signature;
    std::atomic<int> memoryUsed{0};
    int callDepth = 0;
};

/** Builds the table `tav` in SANDBOX; a lua_CFunction with the engine as upvalue 1. */
int openTavModule(lua_State* state);

} // namespace lua
