#pragma once

#include <juce_events/juce_events.h>

namespace scanprotocol
{

/**
    The body of a scan server's main: starts JUCE, connects a Worker (a
    juce::ChildProcessWorker) to the program that launched it with the id
    "pluginscanner", and runs the message loop until the worker ends the
    process. Returns 1 when the command line is not the program's.
*/
template <typename Worker>
int runScanServer(int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;

    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add(argv[i]);

    // The worker needs JUCE started, so it is made here and not by the caller.
    Worker server;
    if (!server.initialiseFromCommandLine(arguments.joinIntoString(" "), "pluginscanner", 30000))
        return 1;

    juce::MessageManager::getInstance()->runDispatchLoop();
    return 0;
}

} // namespace scanprotocol
