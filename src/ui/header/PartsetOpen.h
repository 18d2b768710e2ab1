#pragma once

#include "ui/header/PartsetButton.h"

/** The button that loads a partial preset into its slot (UI command 1024 with the slot). */
class PartsetOpen : public PartsetButton
{
public:
    PartsetOpen() noexcept : PartsetButton(1024) {}

    PartsetOpen& setSlot(int newSlot) noexcept
    {
        storeSlot(newSlot);
        return *this;
    }
};
