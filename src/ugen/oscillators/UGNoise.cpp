#include "ugen/oscillators/UGNoise.h"

#include <atomic>

namespace
{
// Read and raised only where modules are created; atomic so that engines built on two
// threads still hand out distinct seeds.
std::atomic<std::uint32_t> noiseSeedCounter{UGNoise::firstSeed};
} // namespace

UGNoise::UGNoise() : state(noiseSeedCounter.fetch_add(1, std::memory_order_relaxed)), seed(state)
{
    numOutputs = 1;
}

std::unique_ptr<Module> UGNoise::create()
{
    return std::make_unique<UGNoise>();
}

void UGNoise::declarePorts()
{
    outputs.bind(0, &out);
}

void UGNoise::handleEvent(const UgEvent& event)
{
    if (event.getType() == UgEvent::audioRateOutput)
        audioRateOutput = event.getBool();
}

bool UGNoise::prepare()
{
    if (audioRateOutput)
        outputs.markAudioRate(0);

    return true;
}

void UGNoise::render(int n)
{
    // A full-period linear congruential generator; the top 24 bits make the sample.
    for (int i = 0; i < n; ++i)
    {
        state = state * 1664525u + 1013904223u;
        *out++ = static_cast<float>(static_cast<std::int32_t>(state & 0xffffff00u)) * (1.0f / 2147483648.0f);
    }
}
