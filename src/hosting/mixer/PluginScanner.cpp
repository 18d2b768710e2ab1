#include "hosting/mixer/PluginScanner.h"

namespace mixer
{

PluginScanner::PluginScanner(juce::KnownPluginList& known) : knownPlugins(known) {}

} // namespace mixer
