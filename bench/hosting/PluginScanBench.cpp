// A scan of the default VST search path, once through the scan server quorlet
// and once in the program itself. Each file through the server costs a
// message each way and, every 16 files, a fresh process; the goal is to stay
// within twice the time of the in-process scan.

#include "hosting/mixer/PluginScanner.h"
#include "support/MessageLoop.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
void scanDefaultPath(benchmark::State& state, bool throughServer)
{
    // The dead-man's-pedal file goes beside the plug-in cache in the home folder: keep it out of the real one.
    const auto home = juce::File::getSpecialLocation(juce::File::tempDirectory)
                          .getNonexistentChildFile("tav-scan-bench-home", "", false);
    home.createDirectory();
    setenv("HOME", home.getFullPathName().toRawUTF8(), 1);

    testsupport::MessageLoop loop;
    juce::VSTPluginFormat vst;
    const auto path = vst.getDefaultLocationsToSearch();

    mixer::PluginScanner::Services services;
    services.installServer = [](filesystem::FileSystem*, logging::InstanceLog*)
    { return juce::File(TAV_QUORLET_PATH); };

    int found = 0, blocklisted = 0;
    for (auto _ : state)
    {
        juce::KnownPluginList known;
        mixer::PluginScanner scanner(known, services);
        if (!scanner.start({{&vst, path}}, throughServer, nullptr, nullptr))
        {
            state.SkipWithError("the scan server did not start");
            break;
        }
        loop.runUntil([&scanner] { return scanner.getState() == mixer::PluginScanner::idle; }, 600000);
        found = known.getNumTypes();
        blocklisted = known.getBlacklistedFiles().size();
    }

    state.counters["plugins"] = found;
    state.counters["blocklisted"] = blocklisted;
    home.deleteRecursively();
}
} // namespace

BENCHMARK_CAPTURE(scanDefaultPath, inProcess, false)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(scanDefaultPath, throughQuorlet, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
