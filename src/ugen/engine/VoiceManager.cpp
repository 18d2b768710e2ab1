/*
 * Moves voices through their states for the policies built on it: subclasses hand slots out as
 * sounding, and the calls here turn them releasing and then free. The slot table is the one shared
 * record, and an index outside it is ignored or reported as not in use.
 */
#include "ugen/engine/VoiceManager.h"

VoiceManager::VoiceManager(int voices)
    : numVoices(voices > 0 ? voices : 0), voiceLimit(numVoices), slots(static_cast<std::size_t>(numVoices))
{
}

bool VoiceManager::isVoiceInUse(int voice) const noexcept
{
    if (!isValidVoice(voice))
        return false;

    const auto state = getSlot(voice).getState();
    return state == stateSounding || state == stateReleasing;
}

int VoiceManager::countActiveVoices() const noexcept
{
    int count = 0;

    for (auto& s : slots)
        if (s.getState() != stateFree)
            ++count;

    return count;
}

void VoiceManager::markReleasing(int voice) noexcept
{
    if (!isValidVoice(voice))
        return;

    auto& s = slot(voice);
    s.words[5] = stateReleasing;
    // The running number orders releases: the releasing voice with the lowest one began its
    // release first.
    s.words[1] = releaseCounter++;
}

void VoiceManager::freeVoice(int voice) noexcept
{
    if (!isValidVoice(voice))
        return;

    auto& s = slot(voice);
    s.words[5] = stateFree;

    // Word 5 holds the state and is set above, so the loop stops before it.
    for (int i = 0; i < 5; ++i)
        s.words[i] = -1;
}

void VoiceManager::trimVoices(int n) noexcept
{
    for (auto& s : slots)
    {
        if (s.words[4] >= n && (s.getState() == stateFree || s.getState() == stateReleasing))
            s.words[2] = s.words[3] = s.words[4] = -1;
    }
}
