#pragma once

#include "timing/time/Signature.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

/**
    The play head the hosted plug-ins see: the position the core stored for
    the current slice. Inside a plug-in host with internal sync the host's
    time signature is replaced by the program's own.

    Written on the audio thread in the pre-slice work; read by the plug-in
    graph on the audio thread and its workers during the post-slice work.
*/
class TavGraphPlayHead : public juce::AudioPlayHead
{
public:
    explicit TavGraphPlayHead(juce::AudioPlayHead& proxy) : proxy(proxy) {}

    juce::Optional<PositionInfo> getPosition() const override;

    /** Audio thread: the program's own signature, used while the host's is not. */
    void setSignature(const metre::Signature& newSignature) noexcept { signature = newSignature; }

    /** Any thread: 1 to pass the host's time signature on, 0 to use the program's. */
    void setUseHostSignature(bool shouldUse) noexcept { useHostSignature.store(shouldUse ? 1 : 0); }
    bool isUsingHostSignature() const noexcept { return useHostSignature.load() != 0; }

private:
    juce::AudioPlayHead& proxy;
    metre::Signature signature;
    std::atomic<int> useHostSignature{1};
};
