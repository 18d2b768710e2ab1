#include "foundation/settings/ColourPalette.h"

#include <cstdint>

namespace colourPalette
{

namespace
{
constexpr std::uint32_t colours[] = {
    0xffd32f2f, 0xffc2185b, 0xff7b1fa2, 0xff303f9f, 0xff1976d2, 0xff0288d1, 0xff388e3c,
    0xff689f38, 0xffafb42b, 0xfffbc02d, 0xffffa000, 0xffe64a19, 0xff616161, 0xff455a64,
    0xffef5350, 0xffec407a, 0xffab47bc, 0xff5c6bc0, 0xff42a5f5, 0xff29b6f6, 0xff66bb6a,
    0xff9ccc65, 0xffffee58, 0xffffca28, 0xffffa726, 0xffff7043, 0xffbdbdbd, 0xff78909c,
    0xffffcdd2, 0xfff8bbd0, 0xffe1bee7, 0xffc5cae9, 0xffbbdefb, 0xffb3e5fc, 0xffc8e6c9,
    0xffdcedc8, 0xfffff9c4, 0xffffecb3, 0xffffe0b2, 0xffffccbc, 0xfff5f5f5, 0xffcfd8dc,
};

constexpr int count = static_cast<int>(sizeof(colours) / sizeof(colours[0]));
static_assert(count == 42);
} // namespace

int size()
{
    return count;
}

juce::Colour get(int index)
{
    // Callers keep the index in range; an index that slips out must not read past the table.
    auto wrapped = ((index % count) + count) % count;
    return juce::Colour(colours[wrapped]);
}

} // namespace colourPalette
