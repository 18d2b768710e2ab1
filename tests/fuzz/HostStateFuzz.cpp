// The host-state decoder, the first thing a host's bytes meet. What it accepts
// must come back the same through the program's own encoder and decoder.

#include "core/document/HostState.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto element = hoststate::decode(data, size);

    if (element != nullptr)
    {
        juce::MemoryBlock written;
        hoststate::encode(*element, written);
        const auto again = hoststate::decode(written.getData(), written.getSize());

        if (again == nullptr || !again->isEquivalentTo(element.get(), false))
            std::abort();
    }

    return 0;
}
