/*
 * Converts the pan position and the pan law into a left and a right gain once per block, then
 * hands both to the ramps as targets. The law may change between blocks, since it is read afresh
 * each time.
 */
#include "hosting/mixer/nodes/PannerNode.h"

#include "foundation/text/LexicalConverters.h"

#include <cmath>

namespace mixer::nodes
{

PannerNode::PannerNode()
    : MixerNode(BusesProperties()
                    .withInput("Stereo Input", juce::AudioChannelSet::stereo(), true)
                    .withOutput("Stereo Output", juce::AudioChannelSet::stereo(), true))
{
    addNodeParameter("pan", 0.5f, lexical::pan());
}

void PannerNode::setPanLaw(int law) noexcept
{
    panLaw.store(law, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

float PannerNode::lawFactor(int law) noexcept
{
    // Times the centre gain of 0.7071: 0 dB, -3 dB, -4.5 dB and -6 dB at the centre.
    constexpr float factors[] = {1.4142135f, 1.0f, 0.841395f, 0.70710677f};
    // The range check also guards the array index, so a negative law is harmless.
    return law >= 0 && law < 4 ? factors[law] : 1.0f;
}

void PannerNode::computeGains(float position, float& left, float& right) const noexcept
{
    constexpr float quarterTurn = 1.5707964f;

    // Positions outside 0..1 are pinned to the ends of the curve.
    if (position < 0.0f)
    {
        left = 1.0f;
        right = 0.0f;
    }
    else if (position > 1.0f)
    {
        left = std::cos(quarterTurn);
        right = 1.0f;
    }
    else
    {
        left = std::cos(position * quarterTurn);
        right = std::sin(position * quarterTurn);
    }

    // At position 0.5 both sides are 0.7071 here; law 0 multiplies by 1.4142 and gives 1.0, while
    // law 3 gives 0.5.
    const float factor = lawFactor(getPanLaw());
    left *= factor;
    right *= factor;
}

void PannerNode::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (buffer.hasBeenCleared())
        return;

    float left = 0.0f, right = 0.0f;
    computeGains(getParameterValue(0), left, right);
    ramps.apply(buffer, getNodeSampleRate(), left, right);
}

} // namespace mixer::nodes
