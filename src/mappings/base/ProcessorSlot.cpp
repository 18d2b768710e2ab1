#include "mappings/base/ProcessorSlot.h"

#include <thread>

namespace controller
{

void ProcessorSlot::set(juce::AudioProcessor* newProcessor) noexcept
{
    processor.store(newProcessor, std::memory_order_seq_cst);

    // A user counts itself in before it loads the pointer: once the count is zero after the store,
    // nobody holds the old processor. Uses are one parameter read or write long.
    while (users.load(std::memory_order_seq_cst) != 0)
        std::this_thread::yield();
}

} // namespace controller
