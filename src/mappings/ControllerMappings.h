#pragma once

#include "foundation/notification/Broadcaster.h"
#include "foundation/notification/ListenerList.h"
#include "foundation/queues/InnerEventQueue.h"
#include "mappings/Mapping.h"
#include "mappings/base/Tag.h"
#include "mappings/modules/InternalSourceEvents.h"
#include "values/attributes/Section.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace juce
{
class KeyPress;
}

class AbstractAction;
class ActionHandler;

namespace logging
{
class InstanceLog;
}

namespace controller
{
class SinkProviders;
class SourceProviders;
} // namespace controller

/**
    The controller mappings of the document: the section "RemoteMappings".

    An ordered collection of controller::Mapping objects, each made from a source
    tag, a sink tag and optional filter settings through the providers registered
    in the processor's two registries. Saved as one "Mapping" child per mapping
    ("Enabled", "Source", "Sink", "Filter"); a collection without mappings writes
    no element. A mapping whose provider is not registered when it is added, or
    whose source, sink or filter cannot be made, is refused; one read from a document
    is kept as its element, logged once, and written back unchanged at the next save
    (after the mappings that were made), so that a document loaded while a provider
    is missing loses nothing.

    Incoming control events (the handle operations) post one event of kind 1 into
    the inner event queue for every enabled mapping whose source matches; the
    queue's dispatch inside a patch tick hands each to the mapping's filter, which
    drives the sink. Nothing is posted until setActive(true), nor while suspended.

    The processor core registers it as the last document section, under
    "RemoteMappings", so that the patch, the curves and the mixer, whose providers
    the mappings need, are loaded before it.

    Message thread, except the handle operations (see each) and the dispatch.
    Broadcasts when the collection changes; its own addMapping() does not (callers
    do), removeMapping() and a cleared section do.
*/
class ControllerMappings : public Section,
                           public Broadcaster,
                           public Broadcaster::Listener,
                           public controller::InternalSourceEvents
{
public:
    /** Observer of the collection. */
    class CollectionListener
    {
    public:
        virtual ~CollectionListener() = default;
        virtual void mappingAdded(controller::Mapping* mapping) = 0;
        virtual void mappingRemoved(controller::Mapping* mapping) = 0;
    };

    /** The most mappings a collection holds; a document with more is refused. */
    static constexpr int maxMappings = 4096;

    /**
        Built by the processor core after its registries and its inner event queue,
        all of which must outlive it. Registers its dispatch as the queue's handler
        of kind 1 (so it must be built while the queue dispatches nothing) and starts
        listening to both provider registries. Starts inactive and empty.
    */
    ControllerMappings(controller::SourceProviders& sourceProviders, controller::SinkProviders& sinkProviders,
                       events::InnerEventQueue& eventQueue);

    /** Unregisters from the queue and the registries, then destroys every mapping without telling listeners. */
    ~ControllerMappings() override;

    int getNumMappings() const noexcept { return static_cast<int>(mappings.size()); }

    /** Null outside 0 to count - 1. */
    controller::Mapping* getMapping(int index) const noexcept;

    /** The first mapping with both tags equal, or -1. */
    int indexOf(const controller::Tag& source, const controller::Tag& sink) const;
    int indexOfMapping(const controller::Mapping* mapping) const;
    bool isSinkMapped(const controller::Tag& sink) const;
    std::vector<int> findBySource(const controller::Tag& source) const;
    std::vector<int> findBySink(const controller::Tag& sink) const;

    controller::SinkProviders& getSinkProviders() const noexcept { return sinkProviders; }

    void addCollectionListener(CollectionListener* listener);

    /** Removes every registration, also from inside a notification. */
    void removeCollectionListener(CollectionListener* listener);

    /**
        Makes the mapping and appends it; false when a provider is missing, a source, sink or
        filter cannot be made, or the collection is full. Tells the collection listeners but does
        not broadcast. Exceptions from the providers or the filter factory (std::bad_cast from a
        sink that claims a response it lacks) pass to the caller with the collection unchanged.
    */
    bool addMapping(const controller::Tag& source, const controller::Tag& sink, bool enabled,
                    const juce::XmlElement* filterSettings);

    /**
        Removes and destroys the mapping at a valid index, then broadcasts. Waits, if need be,
        until the audio thread has left the mapping's filter.
    */
    void removeMapping(int index);

    /** Removes every mapping, telling the listeners, and forgets the kept elements; does not broadcast. */
    void clear();

    /** Where loading reports mappings it cannot make; null (the default): nowhere. Not owned. */
    void setLog(logging::InstanceLog* logToUse) noexcept { log = logToUse; }

    /** The "Mapping" elements read at the last load that could not be made then, in document order. */
    int getNumKeptElements() const noexcept { return static_cast<int>(kept.size()); }

    /**
        The undoable edits of the collection. Each keeps the source and sink tags of its mapping
        and finds the mapping again by them every time it runs (the first with both tags), so it
        outlives the mapping being removed and made again; one that finds no mapping changes
        nothing and still succeeds. Message thread.

        Adding enables the new mapping with the given filter settings (null: the defaults) and
        fails, unrecorded, when the mapping cannot be made; its undo removes it.
    */
    std::unique_ptr<AbstractAction> makeAddAction(const controller::Tag& source, const controller::Tag& sink,
                                                  std::unique_ptr<juce::XmlElement> filterSettings = nullptr);

    /**
        Removes the mapping at a valid index, keeping its enabled flag and filter settings as they
        are now; undo makes it again at the end of the list.
    */
    std::unique_ptr<AbstractAction> makeRemoveAction(int index);

    /** Enables or disables the mapping at a valid index; undo restores the flag it has now. */
    std::unique_ptr<AbstractAction> makeSetEnablementAction(int index, bool enabled);

    /**
        Removes the given mappings, in the order given, as one undo step performed through the
        handler without melding. Pointers that are not in the collection are skipped; when none
        is left nothing is performed or recorded.
    */
    void removeMappings(const std::vector<controller::Mapping*>& toRemove, ActionHandler& actions);

    /**
        False (nothing written) when there is neither a mapping nor a kept element; else one
        "Mapping" child per mapping in list order, then a copy of every kept element.
    */
    bool saveState(juce::XmlElement& sectionElement) const;

    /**
        Adds a mapping for every "Mapping" child, keeping those that cannot be made, then
        broadcasts and returns true. Refuses
        (false, mappings read so far stay, no broadcast) a "Mapping" without "Source" or
        "Sink", a tag with more than controller::Tag::maxEntries entries, more than
        maxMappings children, and a mapping whose making throws. Never throws.
    */
    bool loadState(const juce::XmlElement& sectionElement);

    /** A provider came or went in either registry: the mappings let go of providers that left, and
        the change passes on as a broadcast. */
    void broadcasterChanged(Broadcaster& changed) override;

    /** Any thread: whether mapping events are posted (between the processor's prepare and release). */
    void setActive(bool shouldBeActive) noexcept;

    /** Any thread: while auto-mapping is on, events only teach new mappings. */
    void setSuspended(bool shouldBeSuspended) noexcept;

    /** Audio thread: controller and note numbers as their low 8 bits; value 0..127 arrives as value / 127. */
    void handleMidiCc(int channel, int controllerNumber, int value) noexcept;
    void handleNoteOn(int channel, int note) noexcept;
    void handleNoteOff(int channel, int note) noexcept;

    /** Message thread: true when at least one mapping matched. */
    bool handleKeyDown(const juce::KeyPress& key);
    bool handleKeyUp(const juce::KeyPress& key);

    /** Audio thread, from the internal mapper operators. */
    void handleInternalValue(int sourceId, double value) noexcept override;
    void handleInternalBoolean(int sourceId, bool value) noexcept override;
    void handleInternalTrigger(int sourceId) noexcept override;

    /** Audio thread. */
    void handleAutomationCurve(int curveId, double value) noexcept;
    /** Audio thread: handleAutomationCurve for each pair in turn, the mappings' state checked once. */
    void handleAutomationCurves(const int* curveIds, const double* values, int count) noexcept;
    void handlePluginParameter(int index, double value) noexcept;

    /** Any thread: whether a mapping fired since the last call, clearing the mark. */
    bool takeActivity() noexcept;

private:
    class ActiveState;

    bool doSave(juce::XmlElement& element) override { return saveState(element); }
    bool doLoad(const juce::XmlElement& element) override { return loadState(element); }
    void doSetDefault() override {}
    void doClear() override;

    bool loadMapping(const juce::XmlElement& mappingElement);

    template <typename Matches>
    bool post(const controller::MatchKey& key, Matches&& matches, std::uint8_t subCommand, double value,
              std::uint8_t flag) noexcept;

    controller::SourceProviders& sourceProviders;
    controller::SinkProviders& sinkProviders;
    events::InnerEventQueue& queue;
    std::vector<std::unique_ptr<controller::Mapping>> mappings;
    std::vector<std::unique_ptr<juce::XmlElement>> kept;
    logging::InstanceLog* log = nullptr;
    std::atomic<std::uint8_t> activity{0};
    std::unique_ptr<ActiveState> activeState;
    ListenerList<CollectionListener> collectionListeners;
    std::atomic<std::uint8_t> suspended{0};
    std::atomic<std::uint8_t> active{0};
};
