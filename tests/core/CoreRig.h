#pragma once

#include "root/PluginProcess.h"
#include "patch/settings/MetronomeSettings.h"

#include <juce_events/juce_events.h>

#include <memory>

/** Helpers for tests that build the whole processor core. */
namespace corerig
{

/** A core made the way a host or the standalone window makes it, as the given wrapper. */
inline std::unique_ptr<PluginProcess> makeCore(juce::AudioProcessor::WrapperType type)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin(type);
    std::unique_ptr<PluginProcess> core(static_cast<PluginProcess*>(createPluginFilter()));
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    return core;
}

/** Runs the message loop: timers, asynchronous updates and posted messages get their turn. */
inline void pumpMessages(int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

inline MetronomeSettings& metronomeOf(PluginProcess& core)
{
    return *dynamic_cast<MetronomeSettings*>(core.getDocumentSections().find("MetronomeSettings"));
}

} // namespace corerig
