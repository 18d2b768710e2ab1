#pragma once

#include "lua/module/LuaScriptOperator.h"
#include "values/heap/ObjectBuilder.h"
#include "values/heap/ObjectMidiBuilder.h"

#include <atomic>
#include <optional>
#include <vector>

/**
    What an engine sees of its module while it is built and loaded on the
    message thread: copies of the name and pins. It cannot send, and argument
    values are not available yet.
*/
class LuaScriptOperator::CompilationEnvironment final : public lua::TavLuaEngine::Environment
{
public:
    /** Message thread. */
    void setPins(const juce::String& name, std::vector<PinInfo> inlets, std::vector<PinInfo> outlets);

    juce::String getModuleName() override { return moduleName; }
    int getNumInlets() override { return static_cast<int>(inlets.size()); }
    juce::String getInletName(int inlet) override;
    int getInletType(int inlet) override;
    bool isInletActive(int inlet) override;
    void getDefault(lua_State* state, int inlet) override;
    int getNumOutlets() override { return static_cast<int>(outlets.size()); }
    juce::String getOutletName(int outlet) override;
    int getOutletType(int outlet) override;
    bool isOutletConnected(int) override { return false; }
    void send(int, lua_State*, int) override {}

private:
    juce::String moduleName;
    std::vector<PinInfo> inlets, outlets;
};

/**
    What the installed engine sees on the audio thread: the name and pins from
    snapshots the message thread publishes through a one-producer,
    one-consumer list of nodes, the argument values, the connected outlets,
    and sending through the module's outlets.

    Only the message thread makes and frees nodes, and only those the audio
    thread has passed; the audio thread only moves its position forwards.
    Before the audio thread has taken a snapshot it answers from the newest
    one published. The value builders live here, outside every frame a Lua
    error can unwind, and are remade for each send.
*/
class LuaScriptOperator::RuntimeEnvironment final : public lua::TavLuaEngine::Environment
{
public:
    RuntimeEnvironment(rt::MemoryPool& pool, vm::ObjectFactory& factory, LuaScriptOperator& owner);
    ~RuntimeEnvironment() override;

    /** Message thread: publishes a snapshot and frees the nodes the audio thread has passed. */
    void publish(const juce::String& name, const std::vector<PinInfo>& inlets,
                 const std::vector<PinInfo>& outlets);

    /** Audio thread: moves to the newest published snapshot. Never allocates or frees. */
    void takeSnapshot() noexcept;

    /**
        Gives the value builders' blocks back to the shared pool. On the audio
        thread (or with the audio thread stopped): the pool is not shared with
        the message thread, which would otherwise free them at destruction.
    */
    void releaseBuilders() noexcept;

    /** Audio thread: bit i stands for outlet i + 1. */
    void setConnectedMask(std::uint32_t mask) noexcept
    {
        connectedMask.store(mask, std::memory_order_relaxed);
    }

    juce::String getModuleName() override;
    int getNumInlets() override;
    juce::String getInletName(int inlet) override;
    int getInletType(int inlet) override;
    bool isInletActive(int inlet) override;
    void getDefault(lua_State* state, int inlet) override;
    int getNumOutlets() override;
    juce::String getOutletName(int outlet) override;
    int getOutletType(int outlet) override;
    bool isOutletConnected(int outlet) override;
    void send(int outlet, lua_State* state, int index) override;

private:
    struct Snapshot
    {
        juce::String name;
        std::vector<PinInfo> inlets, outlets;
    };

    struct Node
    {
        Snapshot* snapshot = nullptr;
        std::atomic<Node*> next{nullptr};
    };

    const Snapshot* current() const noexcept;
    const PinInfo* inlet(int number) const noexcept;
    const PinInfo* outlet(int number) const noexcept;

    rt::MemoryPool& pool;
    vm::ObjectFactory& factory;
    LuaScriptOperator& owner;
    Node* first;
    std::atomic<Node*> consumer;
    std::atomic<Node*> last;
    Snapshot* takenLast = nullptr;
    std::atomic<Snapshot*> currentSnapshot{nullptr};
    std::atomic<std::uint32_t> connectedMask{0};
    std::optional<vm::ObjectBuilder> objectBuilder;
    std::optional<vm::ObjectMidiBuilder> midiBuilder;
};
