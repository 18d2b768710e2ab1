/*
 * Loads the three library icons on the first request and serves them from one shared instance.
 * get() reads an atomic pointer first and takes the lock only while that pointer is null; the
 * destructor clears the pointer again.
 */
#include "ui/library/LibIcons.h"

#include "widgets/gfx/Icons.h"
#include "widgets/lookandfeel/StyleColours.h"

#include <atomic>
#include <mutex>

namespace library
{
namespace
{
std::atomic<LibIcons*> instance{nullptr};
std::mutex creationLock;
bool creating = false;
} // namespace

LibIcons::LibIcons()
{
    icons[folder] = loadIcon("framework/folder.svg", getStyleColour(15));
    icons[macro] = loadIcon("plugin/macro-md.svg", getStyleColour(14));
    icons[module] = loadIcon("plugin/module.svg", getStyleColour(14));
}

LibIcons::~LibIcons()
{
    // The pointer is cleared only if it still names this object, so deleting one instance can't
    // unhook another.
    LibIcons* self = this;
    instance.compare_exchange_strong(self, nullptr);
}

juce::Drawable* LibIcons::get(Icon icon)
{
    auto* icons = instance.load(std::memory_order_acquire);

    if (icons == nullptr)
    {
        const std::lock_guard<std::mutex> guard(creationLock);
        icons = instance.load(std::memory_order_acquire);

        if (icons == nullptr)
        {
            if (creating)
                return nullptr;

            creating = true;
            icons = new LibIcons();
            creating = false;
            instance.store(icons, std::memory_order_release);
        }
    }

    return icons->icons[icon].get();
}

} // namespace library
