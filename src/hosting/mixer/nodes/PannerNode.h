#pragma once

#include "hosting/mixer/nodes/GainRamp.h"
#include "hosting/mixer/nodes/MixerNode.h"

#include <atomic>

namespace mixer::nodes
{

/**
    "Pan": places a track's stereo pair between left and right with parameter
    "pan" (0 left, 0.5 centre, 1 right) on a quarter-circle curve, scaled by
    the track's pan law, which sets the level at the centre: law 0 keeps it
    at 0 dB, law 1 (the default) -3 dB, law 2 -4.5 dB and law 3 -6 dB. Any
    other law behaves as law 1. Gain changes move along 4 ms ramps; a block
    flagged clear costs nothing.

    The pan law does not persist with the node's state: the track sets it.
    setPanLaw may be called from any thread.
*/
class PannerNode : public MixerNode
{
public:
    static constexpr int defaultPanLaw = 1;

    PannerNode();

    const juce::String getName() const override { return "Pan"; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }

    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    /** Stores the law, followed by a full fence. */
    void setPanLaw(int law) noexcept;
    int getPanLaw() const noexcept { return panLaw.load(std::memory_order_relaxed); }

    /** The factor a law applies to both sides; 1 for a law outside 0..3. */
    static float lawFactor(int law) noexcept;

    /** The left and right gains for a position with this node's law. */
    void computeGains(float position, float& left, float& right) const noexcept;

private:
    GainRampPair ramps;
    std::atomic<int> panLaw{defaultPanLaw};
};

} // namespace mixer::nodes
