#pragma once

#include "widgets/header/CommandButtonBase.h"

#include <memory>

/** The button that loads a partial preset into its slot (UI command 1024 with the slot). */
class PartsetOpen : public CommandButtonBase
{
public:
    PartsetOpen();

    PartsetOpen& setSlot(int newSlot) noexcept
    {
        slot = newSlot;
        return *this;
    }
    int getSlot() const noexcept { return slot; }

    void setImages(std::unique_ptr<juce::Drawable> normal, std::unique_ptr<juce::Drawable> pressed,
                   std::unique_ptr<juce::Drawable> over);

    void execute() override;
    void paint(juce::Graphics&) override;

private:
    int slot = 0;
    std::unique_ptr<juce::Drawable> normalImage, pressedImage, overImage;
};
