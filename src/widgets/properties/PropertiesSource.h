#pragma once

#include "foundation/notification/Broadcaster.h"

#include <juce_core/juce_core.h>

#include <memory>

class PropertiesProvider;

/**
    What a page of the editor window wants inspected: a named, observable
    pointer to a provider. It broadcasts whenever the provider getProvider()
    would return changes; the properties sidebar follows the source of the
    page the user works in and shares the provider it shows, so a provider
    may outlive the source's interest in it. Message thread.
*/
class PropertiesSource : public Broadcaster
{
public:
    explicit PropertiesSource(const juce::String& name) : name(name) {}

    const juce::String& getName() const noexcept { return name; }

    /** Null when the page wants nothing inspected. */
    virtual std::shared_ptr<PropertiesProvider> getProvider() = 0;

private:
    const juce::String name;
};
