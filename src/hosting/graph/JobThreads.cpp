#include "hosting/graph/JobThreads.h"

#include <cerrno>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

class MivoAudioProcessorGraph::JobThreads::JobThread : public juce::Thread
{
public:
    explicit JobThread(int index) : juce::Thread("audio-job-" + juce::String(index)) { sem_init(&wake, 0, 0); }

    ~JobThread() override
    {
        signalThreadShouldExit();
        sem_post(&wake);
        waitForThreadToExit(-1);
        sem_destroy(&wake);
    }

    /** Audio thread. The fields are written before the post, which publishes them. */
    void post(const renderops::OpList& list, renderops::RenderBuffers& buffers, int numSamples) noexcept
    {
        done.store(false, std::memory_order_relaxed);
        ops = &list;
        target = &buffers;
        samples = numSamples;
        sem_post(&wake);
    }

    /** Audio thread: spins until the posted list is done. */
    void collect() const noexcept
    {
        for (int spins = 0; !done.load(std::memory_order_acquire); ++spins)
        {
#if defined(__x86_64__) || defined(__i386__)
            _mm_pause();
#endif
            if (spins > 4000)
                std::this_thread::yield();
        }
    }

    void run() override
    {
        running.store(true, std::memory_order_release);
        for (;;)
        {
            while (sem_wait(&wake) != 0 && errno == EINTR)
            {
            }
            if (threadShouldExit())
                return;

            if (samples > 0 && ops != nullptr)
                renderops::runOps(*ops, *target, samples);
            // Pairs with collect(): everything this list wrote is visible to the audio thread.
            done.store(true, std::memory_order_release);
        }
    }

    std::atomic<bool> running{false};

private:
    sem_t wake;
    std::atomic<bool> done{true};
    const renderops::OpList* ops = nullptr;
    renderops::RenderBuffers* target = nullptr;
    int samples = 0;
};

MivoAudioProcessorGraph::JobThreads::JobThreads(int numWorkers)
{
    for (int i = 1; i <= numWorkers; ++i)
        workers.push_back(std::make_unique<JobThread>(i));
    for (auto& worker : workers)
        worker->startThread(juce::Thread::Priority::highest);

    // Started before the first block that posts to them, so that the audio thread never meets a
    // worker still going through its own start-up.
    for (auto& worker : workers)
        while (!worker->running.load(std::memory_order_acquire))
            std::this_thread::sleep_for(std::chrono::microseconds(100));
}

MivoAudioProcessorGraph::JobThreads::~JobThreads()
{
    for (auto& worker : workers)
        worker->signalThreadShouldExit();
    workers.clear();
}

void MivoAudioProcessorGraph::JobThreads::render(const std::vector<renderops::OpList>& lists,
                                                 renderops::RenderBuffers& buffers, int numSamples) noexcept
{
    // Relaxed: the semaphore posts below publish the resets to the workers.
    for (int i = 0; i < buffers.numPositions; ++i)
        buffers.positions[i].position.store(0, std::memory_order_relaxed);

    const auto numLists = std::min(lists.size(), workers.size() + 1);
    for (size_t i = 1; i < numLists; ++i)
        workers[i - 1]->post(lists[i], buffers, numSamples);

    if (numSamples > 0 && !lists.empty())
        renderops::runOps(lists[0], buffers, numSamples);

    for (size_t i = 1; i < numLists; ++i)
        workers[i - 1]->collect();
}
