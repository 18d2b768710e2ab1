#pragma once

#include "foundation/notification/Broadcaster.h"
#include "foundation/notification/ListenerList.h"
#include "mappings/ControllerMappings.h"
#include "mappings/base/Tag.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class ActionHandler;
class ControllerMapper;

namespace keyboard
{
class Shortcuts;
}

namespace controller
{

class Mapping;

/**
    What an editor page's mappable widgets use of controller mapping: whether
    mapping mode is on, the current target, the document's mappings, the
    mapping overlay, the mapping keys and the mapping dialogs.

    One per editor, over the processor core's collection and mapper. Listeners
    hear of mode and target changes (mapperChanged) and of mappings added and
    removed. A mapping learnt on the "jobs" thread is added under the message
    manager's lock, so mappingAdded may arrive on that thread, under that lock.

    The dialogs belong to the editor window: it hands in a Presenter; without one
    the dialog requests do only their mode and target part. Message thread.
*/
class LocalMappings : private Broadcaster::Listener, private ControllerMappings::CollectionListener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** Mapping mode or the target changed (or was set again). */
        virtual void mapperChanged() {}
        /** A mapping joined the document. */
        virtual void mappingAdded(Mapping*) {}
        /** A mapping is about to leave the document. */
        virtual void mappingRemoved(Mapping*) {}
    };

    /** Shows the mapping dialogs of the editor window. */
    class Presenter
    {
    public:
        virtual ~Presenter() = default;
        virtual void showNewMappingDialog(const Tag& target) = 0;
        virtual void showMappingsPage(const Tag& target) = 0;
    };

    /** Everything is borrowed and must outlive this object. */
    LocalMappings(ControllerMappings& mappings, ControllerMapper& mapper, ActionHandler& actions,
                  keyboard::Shortcuts& shortcuts);
    ~LocalMappings() override;

    /** Not owned; null: none. */
    void setPresenter(Presenter* presenterToUse) noexcept { presenter = presenterToUse; }

    bool isMappingMode() const;

    /** A copy of the current target; an empty tag when none. */
    Tag getTarget() const;
    /** Makes the tag the current target; every listener then hears mapperChanged. */
    void setTarget(const Tag& target);

    int getNumMappings() const;
    /** Null outside the range. */
    Mapping* getMapping(int index) const;
    /** Whether any mapping has the tag as its sink. */
    bool hasMappingForSink(const Tag& sink) const;

    /** Removes the mappings through one undoable action; nothing for an empty list. */
    void removeMappings(const std::vector<Mapping*>& toRemove);

    void showNewMappingDialog(const Tag& target);
    /** Turns mapping mode on, makes the tag the target and shows the mappings page. */
    void showMappingsFor(const Tag& target);

    /**
        "mapping--new-mapping" opens the new-mapping dialog for the target; in
        mapping mode "edit--activate" shows the target's mappings and
        "edit--delete" removes them; other keys are offered to learning.
        Whether the key was used.
    */
    bool keyPressed(const juce::KeyPress& key);

    /** The mapping-mode overlay of one widget; nothing outside mapping mode. */
    void paintOverlay(juce::Graphics& g, juce::Rectangle<int> bounds, bool isCurrentTarget,
                      const std::vector<Mapping*>& mappingsOfTarget) const;

    /** Appends; safe during a notification. */
    void addListener(Listener* listener) { listeners.add(listener); }
    /** Removes every entry; safe during a notification. */
    void removeListener(Listener* listener) { listeners.remove(listener); }

private:
    void broadcasterChanged(Broadcaster&) override;
    void mappingAdded(Mapping* mapping) override;
    void mappingRemoved(Mapping* mapping) override;

    ControllerMappings& mappings;
    ControllerMapper& mapper;
    ActionHandler& actions;
    keyboard::Shortcuts& shortcuts;
    Presenter* presenter = nullptr;
    ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE(LocalMappings)
};

} // namespace controller
