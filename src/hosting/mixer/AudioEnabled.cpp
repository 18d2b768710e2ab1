/*
 * Answers at run time with a constant, so callers need no conditional compilation.
 */
#include "hosting/mixer/AudioEnabled.h"

namespace mixer
{

bool isAudioEnabled() noexcept
{
    return true;
}

} // namespace mixer
