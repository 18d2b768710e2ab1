#pragma once

#include "foundation/notification/ListenerList.h"

#include <juce_core/juce_core.h>

class EditorBase;
class Properties;
class PropertiesDisplay;

/**
    Anything that can show a property sheet: operators, pool elements, tracks,
    patterns.

    The provider names its sheet and makes it; the sidebar that shows the sheet
    registers as a DisposalListener so that it drops the sheet before the
    provider goes. Every concrete provider calls notifyDisposed() in its own
    destructor, while its members still exist. Message thread.

    Header-only so that libraries below the property-sheet framework (the
    operator base) can derive from it without linking it.
*/
class PropertiesProvider
{
public:
    /** Told that a provider is going away; listeners are never owned. */
    class DisposalListener
    {
    public:
        virtual ~DisposalListener() = default;
        virtual void providerDisposed(PropertiesProvider* provider) = 0;
    };

    PropertiesProvider() = default;
    /** Only frees the list: derived destructors must call notifyDisposed() themselves. */
    virtual ~PropertiesProvider() = default;
    PropertiesProvider(const PropertiesProvider&) = delete;
    PropertiesProvider& operator=(const PropertiesProvider&) = delete;

    /** The title shown above the sheet. */
    virtual juce::String getPropertiesTitle() = 0;

    /**
        A new, still empty sheet owned by the caller, who then calls
        Properties::showProperties(). Null when the provider has no sheet yet.
    */
    virtual Properties* createProperties(PropertiesDisplay&, EditorBase&) { return nullptr; }

    /** Appends without a duplicate check. */
    void addDisposalListener(DisposalListener* listener) { disposalListeners.add(listener); }

    /** Removes every occurrence; a listener removed during the notification is not called. */
    void removeDisposalListener(DisposalListener* listener) { disposalListeners.remove(listener); }

    /** Tells every listener, in registration order, that this provider is going away. */
    void notifyDisposed()
    {
        disposalListeners.call([this](DisposalListener& listener) { listener.providerDisposed(this); });
    }

private:
    // A listener added while the provider goes away hears of it too.
    ListenerList<DisposalListener> disposalListeners{ListenerAdditions::joinRunningPass};
};
