/*
 * Delays parameter changes by the target node's latency and applies them to the plug-in graph at
 * tick ends. doReceive() queues a change with its latency in samples, beginBlock() counts that
 * down by the slice length, and endTick() applies whatever falls within the current slice. The
 * pending list and currentPlugin tie these together: all waiting changes are meant for that one
 * node.
 */
#include "operators/io/PluginAutomationOperator.h"

#include "core/parameters/PluginParameterAccess.h"
#include "patch/pins/Pins.h"
#include "values/attributes/AsyncNotifier.h"
#include "values/attributes/PodAttrBase.h"
#include "values/attributes/PropertiesSettings.h"
#include "values/attributes/SyncNotifier.h"
#include "values/heap/ValueFunctions.h"
#include "values/types/TypeMatcher.h"

#include <algorithm>

namespace operators
{

PluginAutomationOperator::PluginAutomationOperator(int id, int serial, TypeId type, Operator* parent,
                                                   const CommonOpObjs& common,
                                                   PluginParameterAccess* graphToUse,
                                                   AsyncBroadcaster* refresh)
    : Operator(id, serial, type, parent, common), graph(graphToUse)
{
    setRuntimeFlags(static_cast<std::uint8_t>(getRuntimeFlags() | wantsBeginBlock | wantsTickBracket));
    getPropertiesSettings()->addDefaultOpenGroup("Parameters");

    getInlets()->addPin(0, "parameter", Pins::data, false);
    addInletMatcher(0, "parameter", vm::makeNonNegIntMatcher());
    getInlets()->addPin(1, "value", Pins::data, true);
    addInletMatcher(1, "value", vm::makeFloatRangeMatcher(0.0, 1.0));

    plugin = addPersistable("plugin", std::make_unique<AttrInt>(0));
    plugin->addNotifier(std::make_unique<SyncNotifier>());
    // The audio thread writes "parameter", so the message thread hears of it later.
    parameter = addPersistable("parameter", std::make_unique<AttrInt>(-1));
    parameter->addNotifier(std::make_unique<AsyncNotifier>(refresh));

    // Together with the size check in doReceive() this keeps push_back() from allocating on the
    // audio thread.
    pending.reserve(maxPending);
}

bool PluginAutomationOperator::doReceive(int inlet, const vm::Object* value, dataflow::CallState&)
{
    if (inlet == 0)
    {
        const auto n = static_cast<int>(vm::toInt(value));
        // An unchanged index is not written again, so it causes no needless notification.
        if (n != parameter->getValue())
            parameter->setValue(n);
        return true;
    }
    if (inlet != 1)
        return false;

    if (currentPlugin == 0 || graph == nullptr)
        return true;

    // If the graph is being edited, the latency read last is used instead of waiting.
    if (graph->tryEnter())
    {
        nodeLatency = graph->getNodeLatency(currentPlugin);
        graph->exit();
    }
    // The parameter index is stored with the change, so a later number at "parameter" does not
    // redirect changes already waiting.
    if (static_cast<int>(pending.size()) < maxPending)
        pending.push_back({nodeLatency, parameter->getValue(), static_cast<float>(vm::toDouble(value)), 0});
    return true;
}

void PluginAutomationOperator::beginBlock(int numSamples)
{
    sliceLength = numSamples;
    // A change queued at 1200 with slices of 512 goes to 688, then 176, and is due in that slice.
    // The clamp at 0 keeps an overdue change due.
    for (auto& change : pending)
        change.samplePosition = std::max(0, change.samplePosition - numSamples);
}

void PluginAutomationOperator::beginTick(bool, std::int64_t)
{
    if (graph == nullptr)
        return;

    const int seen = plugin->getValue();
    if (seen != currentPlugin)
    {
        // Waiting changes carry no node id, so they would reach the new node if they were kept.
        currentPlugin = seen;
        pending.clear();
    }
}

void PluginAutomationOperator::endTick(bool, std::int64_t)
{
    if (graph == nullptr || pending.empty())
        return;

    bool anyDone = false;
    for (auto& change : pending)
    {
        if (change.samplePosition >= sliceLength)
            continue;
        if (!graph->tryEnter())
            continue; // the graph is being edited: the change waits for the next tick's end

        graph->setParameter(currentPlugin, change.parameter, change.value);
        graph->exit();
        // Marked here and erased after the loop, which keeps the iteration valid; remove_if()
        // leaves the remaining changes in order of arrival.
        change.done = 1;
        anyDone = true;
    }

    if (anyDone)
        pending.erase(
            std::remove_if(pending.begin(), pending.end(), [](const Change& c) { return c.done != 0; }),
            pending.end());
}

} // namespace operators
