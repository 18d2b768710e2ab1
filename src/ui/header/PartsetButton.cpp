/*
 * Sends the button's command with its stored slot, or nothing while no handler is set.
 */
#include "ui/header/PartsetButton.h"

#include "core/document/UICommandHandler.h"

void PartsetButton::execute()
{
    if (auto* handler = getUICommandHandler())
        handler->handleCommand(command, slot);
}

void PartsetButton::paint(juce::Graphics& g)
{
    drawShownImage(g);
}
