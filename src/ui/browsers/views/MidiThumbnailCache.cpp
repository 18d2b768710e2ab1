/*
 * Turns MIDI pool elements into small pictures for the pool's rows, analysing on a worker thread
 * and drawing on the caller's. The first getThumbnail() for an element adds an unready entry,
 * queues the element and returns a null image. The worker analyses it, and an async update brings
 * the data through the relay to the entry, whose rows are then repainted. Later calls render from
 * that data and reuse the picture until size or colour changes. One mutex guards the queue and the
 * finished results; the worker never touches the entries.
 */
#include "ui/browsers/views/MidiPoolUi.h"

#include "foundation/notification/ListenerList.h"
#include "timing/pools/MidiPool.h"
#include "timing/pools/MidiPoolElement.h"

#include <deque>
#include <mutex>

namespace midi
{
namespace
{
/** Who hears of finished analyses, on the message thread. */
class JobThreadListener
{
public:
    virtual ~JobThreadListener() = default;
    virtual void thumbnailComputed(const PoolElement* element, ThumbnailData data) = 0;
};
} // namespace

class PoolUi::ThumbnailCache::JobThread : public juce::Thread, private juce::AsyncUpdater
{
public:
    JobThread() : juce::Thread("midi-thumbnail-cache") {}

    ~JobThread() override
    {
        // Stopping takes both the flag and the signal, since the worker may be asleep in
        // wake.wait(-1), which has no timeout. The pending update is cancelled last, because a
        // running worker could still trigger a new one.
        signalThreadShouldExit();
        wake.signal();
        stopThread(-1);
        cancelPendingUpdate();
    }

    void addListener(JobThreadListener* listener) { listeners.add(listener); }
    void removeListener(JobThreadListener* listener) { listeners.remove(listener); }

    void request(std::shared_ptr<PoolElement> element)
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            queue.push_back(std::move(element));
        }
        wake.signal();
    }

    void run() override
    {
        while (!threadShouldExit())
        {
            std::shared_ptr<PoolElement> next;

            {
                // Only looks at the front: the element stays queued while it is analysed outside
                // the lock, so request() need not wait for that. Others only append, so the pop
                // below removes this same element.
                const std::lock_guard<std::mutex> lock(mutex);
                if (!queue.empty())
                    next = queue.front();
            }

            if (threadShouldExit())
                return;

            if (next != nullptr)
            {
                auto file = next->getMidiFile();
                // An element without a file still gets a result, an empty one, so its entry
                // becomes ready like the others.
                auto data = file != nullptr ? ThumbnailData::analyse(*file) : ThumbnailData();

                {
                    const std::lock_guard<std::mutex> lock(mutex);
                    queue.pop_front();
                    finished.emplace_back(next, std::move(data));
                }

                triggerAsyncUpdate();
            }

            if (threadShouldExit())
                return;

            bool idle;
            {
                const std::lock_guard<std::mutex> lock(mutex);
                idle = queue.empty();
            }

            // A request made between the check and this wait is not lost: the event stays
            // signalled until a wait consumes it, so the wait returns at once.
            if (idle)
                wake.wait(-1);
        }
    }

private:
    void handleAsyncUpdate() override
    {
        std::vector<std::pair<std::shared_ptr<PoolElement>, ThumbnailData>> results;

        {
            const std::lock_guard<std::mutex> lock(mutex);
            // Takes the whole batch in one short lock, and the listeners run without it. Several
            // triggers can merge into one update, so a batch may hold many results.
            results.swap(finished);
        }

        for (auto& result : results)
            listeners.call([&result](JobThreadListener& listener)
                           { listener.thumbnailComputed(result.first.get(), result.second); });
    }

    std::mutex mutex;
    std::deque<std::shared_ptr<PoolElement>> queue;
    // Shares keep a finished element alive until delivery, so its address cannot name another meanwhile.
    std::vector<std::pair<std::shared_ptr<PoolElement>, ThumbnailData>> finished;
    juce::WaitableEvent wake;
    // A listener added while results are handed out hears of them too.
    ListenerList<JobThreadListener> listeners{ListenerAdditions::joinRunningPass};
};

/** Forwards the thread's results to the cache that owns it. */
struct PoolUi::ThumbnailCache::Relay : public JobThreadListener
{
    explicit Relay(PoolUi::ThumbnailCache& c) : cache(c) {}
    void thumbnailComputed(const PoolElement* element, ThumbnailData data) override
    {
        cache.thumbnailComputed(element, std::move(data));
    }

    PoolUi::ThumbnailCache& cache;
};

PoolUi::ThumbnailCache::ThumbnailCache(PoolUi& v, Pool& p) : view(v), pool(p) {}

PoolUi::ThumbnailCache::~ThumbnailCache()
{
    // The thread goes first: it holds a plain pointer to the relay, and the relay a reference to
    // this cache.
    thread.reset();
    relay.reset();
    entries.clear();
}

juce::Image PoolUi::ThumbnailCache::getThumbnail(const std::shared_ptr<PoolElement>& element, int width,
                                                 int height, juce::Colour colour)
{
    // The map is keyed by address, which a new element may take over from a deleted one. The weak
    // owner tells them apart, and the old entry goes.
    if (auto it = entries.find(element.get()); it != entries.end() && it->second.owner.lock() != element)
        entries.erase(it);

    if (auto it = entries.find(element.get()); it != entries.end())
    {
        auto& entry = it->second;

        // Until the data arrives this is the null image, and no second request is made. A ready
        // entry drawn at 200 x 40 is returned as it is for 200 x 40, but drawn again for 200 x 60.
        if (!entry.ready || (entry.width == width && entry.height == height && entry.colour == colour))
            return entry.image;

        entry.image = entry.data.render(width, height, colour);
        entry.width = width;
        entry.height = height;
        entry.colour = colour;
        ++renders;
        return entry.image;
    }

    // The first request starts the worker, with the relay listening before it runs.
    if (thread == nullptr)
    {
        thread = std::make_unique<JobThread>();
        relay = std::make_unique<Relay>(*this);
        thread->addListener(relay.get());
        thread->startThread();
    }

    Entry entry;
    entry.owner = element;
    entries.emplace(element.get(), std::move(entry));
    ++requests;
    thread->request(element);
    return {};
}

void PoolUi::ThumbnailCache::prune()
{
    for (auto it = entries.begin(); it != entries.end();)
    {
        if (pool.isValidIndex(pool.indexOf(it->first)))
            ++it;
        else
            it = entries.erase(it);
    }
}

void PoolUi::ThumbnailCache::thumbnailComputed(const PoolElement* element, ThumbnailData data)
{
    auto it = entries.find(element);

    // The entry may have been pruned during the analysis; the result is then dropped.
    if (it == entries.end())
        return;

    it->second.data = std::move(data);
    it->second.ready = true;

    for (auto row : view.rowsOf(element))
        view.getList().repaintRow(row);
}

// False both for an element never requested and for one still being analysed.
bool PoolUi::ThumbnailCache::isReady(const PoolElement* element) const
{
    auto it = entries.find(element);
    return it != entries.end() && it->second.ready;
}
} // namespace midi
