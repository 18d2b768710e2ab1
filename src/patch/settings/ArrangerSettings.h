#pragma once

#include "foundation/notification/Broadcaster.h"
#include "values/attributes/Section.h"

#include <utility>

/**
    The document section "ArrangerSettings": the timeline's quantize, follow and
    loop. A loaded "Quantize" outside the timeline's divisions reads 0, and a
    loop range that is not finite and increasing reads the default. Message thread.
*/
class ArrangerSettings : public Section, public Broadcaster
{
public:
    using Range = std::pair<double, double>;

    /** Quantize ids 0 ("Bar") to 14 ("off"). */
    static constexpr int numQuantizeDivisions = 15;

    int getQuantize() const noexcept { return quantize; }
    void setQuantize(int value);
    bool isFollow() const noexcept { return follow; }
    void setFollow(bool value);
    bool isLoopEnabled() const noexcept { return loopEnabled; }
    void setLoopEnabled(bool value);
    /** Start and finish in the timeline's loop units. */
    Range getLoopRange() const noexcept { return loopRange; }
    void setLoopRange(Range value);

private:
    bool doSave(juce::XmlElement& element) override;
    bool doLoad(const juce::XmlElement& element) override;
    void doSetDefault() override;
    void doClear() override {}

    int quantize = 0;
    bool follow = false;
    bool loopEnabled = false;
    Range loopRange{0.0, 16.0};
};
