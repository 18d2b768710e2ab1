#include "ugen/utility/UGDbgDump.h"

#include "ugen/engine/UgEngineImpl.h"
#include "ugen/engine/VoiceManager.h"

#include <cmath>
#include <filesystem>
#include <mutex>

namespace
{
std::mutex folderLock;
std::string chosenFolder;
} // namespace

UGDbgDump::UGDbgDump()
{
    numInputs = 1;
    active = true;
    wantsBeginBlock = true;
    alwaysRender = true;
}

UGDbgDump::~UGDbgDump()
{
    if (writer != nullptr)
        writer->finish();
}

std::unique_ptr<Module> UGDbgDump::create()
{
    return std::make_unique<UGDbgDump>();
}

void UGDbgDump::setDumpFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(folderLock);
    chosenFolder = folder;
}

std::string UGDbgDump::getDumpFolder()
{
    {
        std::lock_guard<std::mutex> lock(folderLock);

        if (!chosenFolder.empty())
            return chosenFolder;
    }

    std::error_code error;
    const auto temporary = std::filesystem::temp_directory_path(error);
    return error ? std::string("/tmp") : temporary.string();
}

void UGDbgDump::declarePorts()
{
    inputs.bind(0, &in);

    // The id is known only now; the writer thread starts here, where modules are created.
    writer = std::make_unique<DumpFileWriter>(getDumpFolder(), "dbgdump" + std::to_string(id));
}

void UGDbgDump::handleEvent(const UgEvent& event)
{
    if (event.getType() == UgEvent::setConstant)
        gain = event.getFloat();
    else if (event.getType() == UgEvent::dumpMode)
        mode = event.getInt();
}

bool UGDbgDump::beginBlock()
{
    marker = true;
    return true;
}

namespace
{
inline std::int16_t toSample(float x, float g) noexcept
{
    const float v = 32767.0f * x * g;

    // Out-of-range floats have no int: keep the wrap for what fits and pin the rest.
    if (!(std::abs(v) < 9.0e18f))
        return 0;

    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::int64_t>(v) & 0xffff));
}

/**
    toSample over n samples. A group whose values all lie within 32 bits converts through 32-bit integers,
    which keep the same low 16 bits: a loop the compiler vectorises; any other group goes sample by sample.
*/
template <int Stride>
void toSamples(const float* x, float g, std::int16_t* y, int n) noexcept
{
    constexpr int group = 16;
    int i = 0;

    for (; i + group <= n; i += group)
    {
        float v[group];
        int outside = 0;

        for (int j = 0; j < group; ++j)
        {
            v[j] = 32767.0f * x[(i + j) * Stride] * g;
            outside |= std::abs(v[j]) < 2147483648.0f ? 0 : 1;
        }

        if (outside != 0)
        {
            for (int j = 0; j < group; ++j)
                y[i + j] = toSample(x[(i + j) * Stride], g);

            continue;
        }

        for (int j = 0; j < group; ++j)
            y[i + j] = static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::int32_t>(v[j])));
    }

    for (; i < n; ++i)
        y[i] = toSample(x[i * Stride], g);
}
} // namespace

std::int16_t UGDbgDump::convert(float x, float g) noexcept
{
    return toSample(x, g);
}

bool UGDbgDump::prepare()
{
    stride = inputs[0].constant ? 0 : 1;

    if (mode == 2)
        marker = true;

    if (writer == nullptr)
        return false;

    writer->setSampleRate(engine->getSampleRate());
    return !writer->hasFailed();
}

void UGDbgDump::render(int n)
{
    total += n;

    if (mode == 1 || mode == 2 || mode == 3)
    {
        std::int16_t samples[256];

        if (mode == 3)
        {
            // Without voices there is no load to report: write 0.
            int load = 0;

            if (auto* voices = engine->getVoiceManager(); voices != nullptr && voices->getNumVoices() > 0)
            {
                int inUse = 0;

                for (int v = 0; v < voices->getNumVoices(); ++v)
                    inUse += voices->isVoiceInUse(v) ? 1 : 0;

                load = inUse * 32767 / voices->getNumVoices();
            }

            for (int i = 0; i < n; ++i)
                samples[i] = static_cast<std::int16_t>(load);
        }
        else
        {
            for (int i = 0; i < n; ++i)
            {
                samples[i] = marker ? 10000 : -10000;
                marker = false;
            }
        }

        writer->push(samples, n);
        return;
    }

    // The input, converted straight into the writer's ring; the cursor and the gain in locals.
    const float* x = in;
    const float g = gain;
    const int s = stride;
    writer->write(n,
                  [x, g, s](std::int16_t* to, int first, int length)
                  {
                      if (s == 0)
                          toSamples<0>(x, g, to, length);
                      else
                          toSamples<1>(x + first, g, to, length);
                  });
    in = x + n * stride;
}
