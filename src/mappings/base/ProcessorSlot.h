#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace controller
{

/**
    Where a plug-in sink finds the processor it drives: the processor that now
    lives on one node of the mixer's graph, or none while the node is gone.
    Its owner points it at the new processor when the node is made again (a
    track or plug-in restored by undo), so a mapping keeps working.

    Users (the mapping dispatch on the audio thread, views on the message
    thread) count themselves in around each use and never wait; set() returns
    only once no user can still hold the processor it replaced, so the
    processor may be destroyed right after. Message thread for set().
*/
class ProcessorSlot
{
public:
    explicit ProcessorSlot(juce::AudioProcessor* initial = nullptr) noexcept : processor(initial) {}

    /** Points the slot at the processor (or none) and waits until no user holds the one before. */
    void set(juce::AudioProcessor* newProcessor) noexcept;

    /** The processor now; only for the thread that calls set(). */
    juce::AudioProcessor* get() const noexcept { return processor.load(std::memory_order_seq_cst); }

    /** Calls the function with the processor while it cannot go away; false (not called) when there is
        none. Any thread; takes no lock, never waits, allocates nothing. */
    template <typename Function>
    bool use(Function&& function) const
    {
        users.fetch_add(1, std::memory_order_seq_cst);
        auto* current = processor.load(std::memory_order_seq_cst);
        if (current != nullptr)
            function(*current);
        users.fetch_sub(1, std::memory_order_seq_cst);
        return current != nullptr;
    }

private:
    std::atomic<juce::AudioProcessor*> processor;
    mutable std::atomic<int> users{0};
};

} // namespace controller
