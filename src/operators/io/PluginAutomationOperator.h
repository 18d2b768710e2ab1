#pragma once

#include "patch/operators/Operator.h"

#include <cstdint>
#include <vector>

class AsyncBroadcaster;
class AttrInt;
class PluginParameterAccess;

namespace operators
{

/**
    "mixer parameter" (9): sets a parameter of a node of the plug-in graph (a
    hosted plug-in or a built-in mixer node) to the normalised value that
    arrives at "value". "plugin" names the node by id (0: none), "parameter"
    the parameter by index; a number at the "parameter" inlet sets that
    attribute (truncated), announced to the message thread asynchronously.

    A change waits for the node's latency in samples, then is applied at the
    end of a tick: at the end of the tick it arrived in when the latency is
    shorter than the slice, else at the end of the first tick of the slice in
    which its remaining latency falls below the slice's length. The graph is
    touched only under its access flag, taken without waiting: while the
    graph is being edited the change stays and is tried at the end of the
    next tick. Up to 2048 changes wait; newer ones are dropped. A new
    "plugin" (seen at the next tick start) or a reset discards them.

    Without a graph, with node 0, a node without processor or a parameter
    index out of range, nothing happens. Audio thread but for construction.
*/
class PluginAutomationOperator final : public Operator
{
public:
    static constexpr int maxPending = 2048;

    /** Either service may be null. */
    PluginAutomationOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
                             PluginParameterAccess* graph, AsyncBroadcaster* refresh);

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;
    void beginBlock(int numSamples) override;
    void beginTick(bool playing, std::int64_t tick) override;
    void endTick(bool playing, std::int64_t tick) override;
    void resetRunState() override { pending.clear(); }

    AttrInt& getPluginAttribute() const noexcept { return *plugin; }
    AttrInt& getParameterAttribute() const noexcept { return *parameter; }
    int getNumPending() const noexcept { return static_cast<int>(pending.size()); }

private:
    struct Change
    {
        std::int32_t samplePosition;
        std::int32_t parameter;
        float value;
        std::uint8_t done;
    };

    PluginParameterAccess* const graph;
    AttrInt* plugin = nullptr;
    AttrInt* parameter = nullptr;
    int currentPlugin = 0;
    int sliceLength = 512;
    int nodeLatency = 0;
    std::vector<Change> pending;
};

} // namespace operators
