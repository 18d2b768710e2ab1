#pragma once

#include "widgets/buttons/PushButton.h"

#include <array>
#include <memory>

namespace mivo
{

/** A push button drawn with one image per visual state, at half opacity while disabled. */
class SvgPushButton : public PushButton
{
public:
    SvgPushButton() = default;

    /** Takes the image of a visual state (0 normal, 1 over, 2 pressed), deleting the old one, and repaints.
     */
    void setImage(int visualState, std::unique_ptr<juce::Drawable> image);
    /** Still owned by the button; null when none. */
    juce::Drawable* getImage(int visualState) const;

    /** Space left free around the image on every side. */
    void setInset(float inset);

    void paint(juce::Graphics&) override;

private:
    std::array<std::unique_ptr<juce::Drawable>, 3> images;
    float inset = 0.0f;
};

} // namespace mivo
