#include "graph/GraphTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
using graphtest::FilterGraphRig;
using IO = MivoAudioProcessorGraph::AudioGraphIOProcessor;

// A host may ask for the document on its own thread while the message thread waits for that
// document: the program's own nodes must then be made without the message thread's help.
TEST(FilterGraph, MakesTheProgramsOwnNodesOnAnotherThreadWhileTheMessageThreadWaits)
{
    FilterGraphRig rig;
    std::atomic<bool> done{false};
    std::thread host(
        [&]
        {
            rig.addIO(2, IO::audioOutputNode);
            done = true;
        });

    // The message thread stays blocked here, as it would be behind the document's lock.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(done);

    // Should it have waited for the message loop after all, let it finish rather than hang.
    while (!done)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    host.join();

    EXPECT_NE(dynamic_cast<IO*>(rig.graph->getPluginInstance(2)), nullptr);
}

} // namespace
