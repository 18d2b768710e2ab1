#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace components
{

/** A rounded bar filled in orange to the progress (0 to 1) on a near-black track. Message thread. */
class ProgressBar : public juce::Component
{
public:
    ProgressBar() = default;

    /** Repaints when the value changes. */
    void setProgress(double newProgress);
    double getProgress() const noexcept { return progress; }

    /** The width of the orange part on a bar of that width: none for a negative progress. */
    static int filledWidth(int width, double progress);

    void paint(juce::Graphics&) override;

private:
    double progress = 0.0;
};

} // namespace components
