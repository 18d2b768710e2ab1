#pragma once

#include "ui/header/PartsetButton.h"

/** The button that saves its slot's partial preset under a name (UI command 1025 with the slot). */
class PartsetSave : public PartsetButton
{
public:
    PartsetSave() noexcept : PartsetButton(1025) {}

    PartsetSave& setSlot(int newSlot) noexcept
    {
        storeSlot(newSlot);
        return *this;
    }
};
