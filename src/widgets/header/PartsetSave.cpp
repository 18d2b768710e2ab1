/*
 * Sends UI command 1025 with its slot when executed, and draws itself from three owned images by
 * the rule in chooseCommandImage.
 */
#include "widgets/header/PartsetSave.h"

#include "core/PluginCore.h"
#include "widgets/header/SvgCommandButton.h"

PartsetSave::PartsetSave()
{
    setBufferedToImage(true);
}

void PartsetSave::setImages(std::unique_ptr<juce::Drawable> normal, std::unique_ptr<juce::Drawable> pressed,
                          std::unique_ptr<juce::Drawable> over)
{
    // Each assignment deletes the drawable held before, so pointers to the old images end here.
    normalImage = std::move(normal);
    pressedImage = std::move(pressed);
    overImage = std::move(over);
    repaint();
}

void PartsetSave::execute()
{
    if (auto* handler = getUICommandHandler())
        handler->handleCommand(1025, slot);
}

void PartsetSave::paint(juce::Graphics& g)
{
    // A null choice paints nothing.
    if (auto* image =
            chooseCommandImage(isPressed(), isHovering(), normalImage.get(), pressedImage.get(), overImage.get()))
        image->drawWithin(g, getContentBounds().toFloat(), juce::RectanglePlacement::stretchToFit, 1.0f);
}
