#pragma once

namespace mixer
{

/**
    Whether this build handles audio. Always true: the audio pool, the recorder
    and the audio views and options are always made. Any thread.
*/
bool isAudioEnabled() noexcept;

} // namespace mixer
