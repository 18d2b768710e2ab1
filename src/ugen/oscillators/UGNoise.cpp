#include "ugen/oscillators/UGNoise.h"

#include <atomic>
#include <cstring>
#include <utility>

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

namespace
{
constexpr std::uint32_t multiplier = 1664525u;
constexpr std::uint32_t increment = 1013904223u;
constexpr int lanes = 16;

/** The generator's step taken `steps` times at once: state -> state * first + second (mod 2^32). */
constexpr std::pair<std::uint32_t, std::uint32_t> leap(int steps)
{
    std::uint32_t a = 1u, c = 0u;

    for (int i = 0; i < steps; ++i)
    {
        a *= multiplier;
        c = c * multiplier + increment;
    }

    return {a, c};
}

constexpr auto groupLeap = leap(lanes);

inline float sampleOf(std::uint32_t state) noexcept
{
    return static_cast<float>(static_cast<std::int32_t>(state & 0xffffff00u)) * (1.0f / 2147483648.0f);
}
} // namespace

void UGNoise::render(int n)
{
    // A full-period linear congruential generator; the top 24 bits make the sample. Each state hangs
    // on the one before it, so whole groups run as 16 interleaved sequences, each leaping 16 steps at a
    // time: the same states, in a loop the compiler vectorises.
    std::uint32_t x = state;
    float* y = out;
    int i = 0;

    if (n >= lanes)
    {
        std::uint32_t lane[lanes];

        for (int j = 0; j < lanes; ++j)
            lane[j] = x = x * multiplier + increment;

        for (;;)
        {
            float values[lanes];

            for (int j = 0; j < lanes; ++j)
                values[j] = sampleOf(lane[j]);

            std::memcpy(y + i, values, sizeof(values));
            i += lanes;

            if (i + lanes > n)
                break;

            for (int j = 0; j < lanes; ++j)
                lane[j] = lane[j] * groupLeap.first + groupLeap.second;
        }

        x = lane[lanes - 1];
    }

    for (; i < n; ++i)
    {
        x = x * multiplier + increment;
        y[i] = sampleOf(x);
    }

    state = x;
    out = y + n;
}
