#pragma once

#include "hosting/graph/RenderOp.h"

#include <semaphore.h>

#include <atomic>
#include <memory>
#include <vector>

/**
    The worker threads of the processing graph: "audio-job-1" up to
    "audio-job-(n - 1)" for n render threads, the audio thread being render
    thread 0.

    Between blocks a worker sleeps on a semaphore of its own. The audio thread
    hands it an op list, the sequence's buffers and the sample count, posts the
    semaphore, renders list 0 itself and then spins until every worker has
    flagged its list done: neither side takes a mutex or waits on a condition
    inside a block.

    Made and destroyed on the message thread; destroying stops and joins every
    worker. A set belongs to the render sequences built for its size, and dies
    with the last of them, after the audio thread has let go of it.
*/
class MivoAudioProcessorGraph::JobThreads
{
public:
    /** Starts the workers at the highest thread priority and returns once each has started. */
    explicit JobThreads(int numWorkers);
    ~JobThreads();

    int size() const noexcept { return static_cast<int>(workers.size()); }

    /** Audio thread: runs list i on worker i (the lists from index 1 on) and list 0 here, then
        returns once every worker is done. Nothing runs for a block of 0 samples, but every
        worker is still posted and collected. */
    void render(const std::vector<renderops::OpList>& lists, renderops::RenderBuffers& buffers,
                int numSamples) noexcept;

private:
    class JobThread;
    std::vector<std::unique_ptr<JobThread>> workers;

    JUCE_DECLARE_NON_COPYABLE(JobThreads)
};
