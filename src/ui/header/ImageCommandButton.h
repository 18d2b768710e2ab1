#pragma once

#include "ui/header/CommandButtonBase.h"

#include <memory>

/**
    A command button drawn with one of three drawables: pressed while held,
    over while the mouse is on it, normal otherwise (a missing one falls back
    to normal). Buffered into an image, since the drawables rarely change.
*/
class ImageCommandButton : public CommandButtonBase
{
public:
    ImageCommandButton();

    /** Takes the three drawables (any may be null), replacing the old ones. */
    void setImages(std::unique_ptr<juce::Drawable> normal, std::unique_ptr<juce::Drawable> pressed,
                   std::unique_ptr<juce::Drawable> over);

    /** The drawable the button shows in its present state, or null. */
    juce::Drawable* getShownImage() const;

protected:
    /** Stretches the shown drawable over the content area. */
    void drawShownImage(juce::Graphics&) const;

private:
    std::unique_ptr<juce::Drawable> normalImage, pressedImage, overImage;
};
