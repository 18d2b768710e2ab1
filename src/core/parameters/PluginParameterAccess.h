#pragma once

/**
    The plug-in graph's parameters as the audio thread reaches them: a node
    (a hosted plug-in or a built-in mixer node) named by its id, a parameter
    by its index, a value normalised to 0..1.

    Every query and change happens between tryEnter and exit. tryEnter takes
    the graph's access flag with one compare-and-swap and never waits: while
    the message thread edits the graph it answers false, and the caller tries
    again later. No call allocates or locks.
*/
class PluginParameterAccess
{
public:
    virtual ~PluginParameterAccess() = default;

    virtual bool tryEnter() noexcept = 0;
    virtual void exit() noexcept = 0;

    /** The latency in samples from the graph's input to the node's output; 0 for an unknown node. */
    virtual int getNodeLatency(int nodeId) const noexcept = 0;

    /** Sets the parameter; false, changing nothing, without such a node or parameter. */
    virtual bool setParameter(int nodeId, int parameterIndex, float value) noexcept = 0;
};
