#pragma once

#include "ui/header/ImageCommandButton.h"

/** An image button that runs one UI command with its partial-preset slot as the argument; no focus
 * background. */
class PartsetButton : public ImageCommandButton
{
public:
    explicit PartsetButton(int command) noexcept : command(command) {}

    int getSlot() const noexcept { return slot; }

    void execute() override;
    void paint(juce::Graphics&) override;

protected:
    void storeSlot(int newSlot) noexcept { slot = newSlot; }

private:
    const int command;
    int slot = 0;
};
