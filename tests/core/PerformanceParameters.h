#pragma once

#include "core/parameters/ParameterManagerImpl.h"

/** The core's 256 performance parameters: "Param000".., 0..1 onto the engine, shown 0 to 100 "%". */
inline void setUpPerformanceParameters(ParameterManagerImpl& manager)
{
    manager.setCount(256);
    for (int i = 0; i < 256; ++i)
    {
        manager.setName(i, "Param" + juce::String(i).paddedLeft('0', 3), -1);
        manager.setTargetRange(i, ParameterManager::linearCurve, 0.0f, 1.0f);
        manager.setDisplay(i, ParameterManager::linearCurve, 0.0f, 100.0f, 2, "%");
    }
}
