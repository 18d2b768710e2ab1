#pragma once

#include "values/attributes/MidiDeviceAttribute.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace operators
{

/** True for a name that asks for a device; false for empty and "None". */
inline bool namesDevice(const juce::String& name)
{
    return name.isNotEmpty() && name != MidiDeviceAttribute::none;
}

/** What a MIDI device operator binds after a name is chosen, and whether it should try again later. */
template <typename Endpoint>
struct DeviceChoice
{
    std::shared_ptr<Endpoint> endpoint;
    bool retry = false;
};

/**
    The choice the MIDI input and output operators make for a device name: nothing
    for empty or "None"; else the endpoint registered under that name; else, when
    listSystemNames() holds exactly that name, the one openSystem() opens, which is
    registered under the name; else the current endpoint is kept, and while that is
    nothing the caller should retry later.

    Message thread. The registry must be one whose find() and add() take the
    endpoint type's shared pointer.
*/
template <typename Endpoint, typename Registry, typename ListSystemNames, typename OpenSystem>
DeviceChoice<Endpoint> chooseDevice(const juce::String& name, const std::shared_ptr<Endpoint>& current,
                                    Registry& registry, ListSystemNames&& listSystemNames,
                                    OpenSystem&& openSystem)
{
    if (!namesDevice(name))
        return {};

    if (auto registered = registry.find(name))
        return {registered};

    if (listSystemNames().contains(name))
    {
        std::shared_ptr<Endpoint> opened = openSystem();
        registry.add(name, opened);
        return {opened};
    }

    return {current, current == nullptr};
}

/**
    Moves this user's claim from the old endpoint to the chosen one (retain before
    release). The last user's release is what makes an endpoint let go of what it
    still holds, so nothing happens when the two are the same. Message thread.
*/
template <typename Endpoint>
void moveUse(const std::shared_ptr<Endpoint>& old, const std::shared_ptr<Endpoint>& chosen)
{
    if (chosen == old)
        return;

    if (chosen != nullptr)
        chosen->retain();

    if (old != nullptr)
        old->release();
}

} // namespace operators
