#pragma once

#include <vector>

/**
    Decides which voice chain sounds which key. The engine asks it for voices
    when a type-5 event allocates a key, for the voices of a key when an event
    is addressed to them, and tells it when voices begin their release and end.

    This base keeps the slot table and the bookkeeping shared by every policy;
    subclasses supply allocate() and findVoices() and mark the voices they hand
    out as sounding (state 1). Everything runs on the audio thread inside
    UgEngine::process, except construction. Owned by the caller.
*/
class VoiceManager
{
public:
    struct VoiceSlot
    {
        int words[7] = {-1, -1, -1, -1, -1, 0, 0};

        int getState() const noexcept { return words[5]; }
        int getReleaseOrder() const noexcept { return words[1]; }
    };

    struct Allocation
    {
        int chain = 0;
        int tag = 0;
    };

    static constexpr int maxVoicesPerKey = 5;
    static constexpr int stateFree = 0, stateSounding = 1, stateReleasing = 2;

    explicit VoiceManager(int numVoices);
    virtual ~VoiceManager() = default;

    /** Writes at most voiceCount (at most 5) pairs of a valid chain index and a tag; returns how many. */
    virtual int allocate(int value, int key, int voiceCount, Allocation* out) = 0;
    /** Writes the chain indices (at most 5) of the voices that sound the key; returns how many. */
    virtual int findVoices(int key, int* out) = 0;

    int getNumVoices() const noexcept { return numVoices; }
    int getVoiceLimit() const noexcept { return voiceLimit; }
    void setVoiceLimit(int limit) noexcept { voiceLimit = limit; }
    bool isVoiceInUse(int voice) const noexcept;
    int countActiveVoices() const noexcept;
    void markReleasing(int voice) noexcept;
    void freeVoice(int voice) noexcept;
    void trimVoices(int n) noexcept;

    const VoiceSlot& getSlot(int voice) const noexcept { return slots[static_cast<std::size_t>(voice)]; }

protected:
    VoiceSlot& slot(int voice) noexcept { return slots[static_cast<std::size_t>(voice)]; }
    bool isValidVoice(int voice) const noexcept { return voice >= 0 && voice < numVoices; }

private:
    int numVoices;
    int voiceLimit;
    std::vector<VoiceSlot> slots;
    int releaseCounter = 1;
};
