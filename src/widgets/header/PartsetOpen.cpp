/*
 * Sends UI command 1024 with its slot when executed, and paints whichever of its three images
 * chooseCommandImage picks.
 */
#include "widgets/header/PartsetOpen.h"

#include "core/PluginCore.h"
#include "widgets/header/SvgCommandButton.h"

PartsetOpen::PartsetOpen()
{
    setBufferedToImage(true);
}

void PartsetOpen::setImages(std::unique_ptr<juce::Drawable> normal, std::unique_ptr<juce::Drawable> pressed,
                          std::unique_ptr<juce::Drawable> over)
{
    normalImage = std::move(normal);
    pressedImage = std::move(pressed);
    overImage = std::move(over);
    // The painted button is cached as an image, so new drawables show only after a repaint.
    repaint();
}

void PartsetOpen::execute()
{
    // Without a command handler the press does nothing.
    if (auto* handler = getUICommandHandler())
        handler->handleCommand(1024, slot);
}

void PartsetOpen::paint(juce::Graphics& g)
{
    if (auto* image =
            chooseCommandImage(isPressed(), isHovering(), normalImage.get(), pressedImage.get(), overImage.get()))
        image->drawWithin(g, getContentBounds().toFloat(), juce::RectanglePlacement::stretchToFit, 1.0f);
}
