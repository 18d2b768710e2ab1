#pragma once

#include "core/PluginCore.h"

/** The layer between the core base and the concrete core; it passes its
    arguments through and adds nothing of its own yet.
*/
class ProcessBase : public PluginCore
{
public:
    ProcessBase(int numInputs, int numOutputs, bool addToOutputs, const BusesProperties& buses)
        : PluginCore(numInputs, numOutputs, addToOutputs, buses)
    {
    }
};
