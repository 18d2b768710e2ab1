#pragma once

#include "foundation/notification/ListenerList.h"

#include <juce_core/juce_core.h>

#include <memory>

class EditorBase;
class Properties;
class PropertiesDisplay;

/**
    What the properties sidebar shows: one inspected object's title and sheet.

    The objects of the model (operators, tracks, curves…) know nothing of
    sheets: a page's source makes a provider that stands for the object it
    wants inspected, asks the sheet catalogue for the object's sheet, and
    watches the object's own removal event. When the object leaves, the
    provider calls notifyDisposed(), and the sidebar drops the sheet while
    the object still exists. Sources and the sidebar share providers, so a
    locked sidebar keeps its provider however the source moves on. Message
    thread.
*/
class PropertiesProvider
{
public:
    /** Told that the object a provider stands for is going away; listeners are never owned. */
    class DisposalListener
    {
    public:
        virtual ~DisposalListener() = default;
        virtual void providerDisposed(PropertiesProvider* provider) = 0;
    };

    PropertiesProvider() = default;
    virtual ~PropertiesProvider() = default;
    PropertiesProvider(const PropertiesProvider&) = delete;
    PropertiesProvider& operator=(const PropertiesProvider&) = delete;

    /** The title shown above the sheet. */
    virtual juce::String getPropertiesTitle() = 0;

    /**
        A new, still empty sheet; the caller then calls Properties::showProperties().
        Null when the object has no sheet (the title alone is shown) or is gone.
    */
    virtual std::unique_ptr<Properties> createProperties(PropertiesDisplay& display, EditorBase& editor) = 0;

    /** Appends without a duplicate check. */
    void addDisposalListener(DisposalListener* listener) { disposalListeners.add(listener); }

    /** Removes every occurrence; a listener removed during the notification is not called. */
    void removeDisposalListener(DisposalListener* listener) { disposalListeners.remove(listener); }

    /** Tells every listener, in registration order, that the object is going away. */
    void notifyDisposed()
    {
        disposalListeners.call([this](DisposalListener& listener) { listener.providerDisposed(this); });
    }

private:
    // A listener added while the object goes away hears of it too.
    ListenerList<DisposalListener> disposalListeners{ListenerAdditions::joinRunningPass};
};
