/*
 * Keeps the installed GUI in one atomic pointer that the icon lookup reads on each call.
 */
#include "library/LibraryGui.h"

#include <atomic>

namespace library
{
namespace
{
std::atomic<LibraryGui*> installed{nullptr};
} // namespace

void LibraryGui::install(LibraryGui* gui) noexcept
{
    // Pairs with the acquire in get(): a thread that sees the pointer also sees the object's
    // construction.
    installed.store(gui, std::memory_order_release);
}

LibraryGui* LibraryGui::get() noexcept
{
    return installed.load(std::memory_order_acquire);
}

juce::Drawable* LibraryGui::findIcon(Icon icon)
{
    auto* gui = get();
    return gui != nullptr ? gui->getIcon(icon) : nullptr;
}

} // namespace library
