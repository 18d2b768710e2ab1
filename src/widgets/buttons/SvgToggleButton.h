#pragma once

#include "widgets/buttons/ToggleButton.h"

#include <map>
#include <memory>
#include <utility>

namespace mivo
{

/** A toggle button drawn with one image per visual state and on flag; never dimmed when disabled. */
class SvgToggleButton : public ToggleButton
{
public:
    SvgToggleButton() = default;

    /** Takes the image for that state, deleting one it replaces, and repaints. */
    void setImage(bool on, int visualState, std::unique_ptr<juce::Drawable> image);
    void setInset(float inset);

    void paint(juce::Graphics&) override;

private:
    std::map<std::pair<int, bool>, std::unique_ptr<juce::Drawable>> images;
    float inset = 0.0f;
};

} // namespace mivo
