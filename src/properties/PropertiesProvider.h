#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <vector>

class Properties;
class PropertiesDisplay;
class UIEditor;

/**
    Anything that can show a property sheet: operators, tracks, patterns.

    The property sheets themselves are built by the editor; this base only names
    the sheet and tells interested parties when the provider goes away, so that an
    open sheet can close. Message thread.
*/
class PropertiesProvider
{
public:
    /** Told that a provider is going away; registered listeners are never owned. */
    class DisposalListener
    {
    public:
        virtual ~DisposalListener() = default;
        virtual void providerDisposed(PropertiesProvider& provider) = 0;
    };

    PropertiesProvider() = default;
    virtual ~PropertiesProvider() = default;
    PropertiesProvider(const PropertiesProvider&) = delete;
    PropertiesProvider& operator=(const PropertiesProvider&) = delete;

    /** The title of the sheet. */
    virtual juce::String getPropertiesTitle() = 0;

    /**
        A new sheet owned by the caller, or null when the provider has none. The
        property-sheet library supplies the basic module sheet through its own
        providers; without it nothing can be shown.
    */
    virtual Properties* createProperties(PropertiesDisplay&, UIEditor&) { return nullptr; }

    void addDisposalListener(DisposalListener* listener) { disposalListeners.push_back(listener); }

    void removeDisposalListener(DisposalListener* listener)
    {
        disposalListeners.erase(std::remove(disposalListeners.begin(), disposalListeners.end(), listener),
                                disposalListeners.end());
    }

    /** Tells a copy of the listener list, skipping listeners removed meanwhile. */
    void notifyDisposed()
    {
        auto copy = disposalListeners;
        for (auto* listener : copy)
            if (std::find(disposalListeners.begin(), disposalListeners.end(), listener) !=
                disposalListeners.end())
                listener->providerDisposed(*this);
    }

private:
    std::vector<DisposalListener*> disposalListeners;
};
