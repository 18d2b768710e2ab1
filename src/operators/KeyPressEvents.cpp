#include "operators/KeyPressEvents.h"

#include <algorithm>

KeyPressEvents::KeyPressEvents()
{
    pressed.reserve(capacityPerTick);
}

KeyPressEvents::~KeyPressEvents() = default;

bool KeyPressEvents::keyPressed(int identity)
{
    if (!isWatched(identity))
        return false;

    presses.post(std::make_unique<int>(identity));
    return true;
}

void KeyPressEvents::drain()
{
    pressed.clear();

    // A repeated identity adds nothing to what wasPressed() answers, so only distinct ones take room; once
    // the room is full, a new identity waits in the list for the next tick rather than grow it here.
    while (auto* next = presses.peekNext())
    {
        if (!wasPressed(*next))
        {
            if (pressed.size() == pressed.capacity())
                break;
            pressed.push_back(*next);
        }
        presses.takeNext();
    }
}

bool KeyPressEvents::wasPressed(int identity) const noexcept
{
    return std::find(pressed.begin(), pressed.end(), identity) != pressed.end();
}
