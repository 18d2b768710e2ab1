#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace mivo
{

/** A component that paints one drawable it owns, fitted and centred with its aspect kept. */
class SvgComp : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit SvgComp(std::unique_ptr<juce::Drawable> drawable);

    /** Height over width of the drawable's own bounds: multiply a width by it to size the component. */
    float getAspectRatio() const;

    void paint(juce::Graphics&) override;

private:
    std::unique_ptr<juce::Drawable> drawable;

    JUCE_DECLARE_NON_COPYABLE(SvgComp)
};

} // namespace mivo

/** A thin separator line: its whole bounds in half-transparent grey. Callers size it. */
class SeperatorComp : public juce::Component
{
public:
    void paint(juce::Graphics&) override;
};
