/*
 * Keeps the ordered list of mappings and turns incoming control events into queued events for
 * their filters. An event method such as handleMidiCc gives post a match key and a test; post
 * walks the published index and queues one event, carrying a filter's id, for each enabled mapping
 * that passes. When the queue dispatches, ActiveState looks the id up and runs the filter. The
 * message thread edits by copying the index entries, publishing the changed copy, and destroying a
 * removed mapping only after that. Loading goes through addMapping as well, and the elements it
 * refuses wait in kept for the next save.
 */
#include "mappings/ControllerMappings.h"

#include "foundation/files/XmlHelpers.h"
#include "foundation/logging/InstanceLog.h"
#include "mappings/MappingIndex.h"
#include "mappings/base/SinkProviders.h"
#include "mappings/base/SourceProviders.h"

#include <algorithm>
#include <thread>

namespace
{
// The handler is registered under this kind and post stamps it on its events, so the two must stay
// the same for events to come back here.
constexpr std::uint8_t mappingEventKind = 1;
// These three travel in subCommand and select the filter method; a boolean event carries its state
// in flag, a numeric one its number in value, a trigger neither.
constexpr std::uint8_t booleanEvent = 1;
constexpr std::uint8_t triggerEvent = 2;
constexpr std::uint8_t numericEvent = 3;
} // namespace

/**
    The reporting and delivering threads' view of the collection: an immutable
    index of (source, mapping, filter) per mapping, published through an atomic
    pointer. Readers never wait: each counts itself in, loads the pointer, reads,
    and counts itself out. The message thread swaps a new index in and frees the
    old one once no reader is counted, which is then the last one to have seen it.

    A delivered event's filter runs while its reader is still counted, so that
    the message thread, having swapped a mapping out, destroys it only once no
    filter of it can still be running. Counts nest, so a sink that reports into
    the mappings again from inside a filter goes through.
*/
class ControllerMappings::ActiveState : public events::InnerEventQueue::Handler
{
public:
    using Entry = controller::MappingIndex::Entry;

    explicit ActiveState(events::InnerEventQueue& q)
        : queue(q), index(std::make_unique<controller::MappingIndex>())
    {
        // Stored before the handler is registered, because a reader follows the pointer without
        // testing it for null.
        published.store(index.get(), std::memory_order_seq_cst);
        queue.setHandler(mappingEventKind, this);
    }

    // The handler leaves the queue in the body, while the index still exists; the members are
    // destroyed only after the body has run.
    ~ActiveState() override { queue.removeHandler(this); }

    void handleInnerEvent(const InnerEvent& event, dataflow::CallState& state) override
    {
        Reader reader(*this);
        auto* filter = reader.index.findFilter(event.target);

        // The event may have been queued before its mapping was removed. Ids are not reused, so a
        // stale one finds nothing, rather than another mapping's filter, and the event is dropped.
        if (filter == nullptr)
            return;

        switch (event.subCommand)
        {
        case booleanEvent:
            filter->handleBoolean(event.flag != 0, state);
            break;
        case triggerEvent:
            filter->handleTrigger(state);
            break;
        case numericEvent:
            filter->handleNumeric(event.value, state);
            break;
        default:
            break;
        }
    }

    /** Message thread: only this thread publishes, so it may read its own index without counting in. */
    const std::vector<Entry>& current() const noexcept { return index->getEntries(); }

    /**
        Message thread: indexes the entries, swaps them in, and returns once no reader holds the old
        index any more (nor runs a filter taken from it), which it then frees.
    */
    void publish(std::vector<Entry> entries)
    {
        // Built completely before the store, so an exception here leaves the old index in force.
        // The caller must not itself be counted as a reader, as it would be inside a filter,
        // because the wait below could then never end.
        auto next = std::make_unique<controller::MappingIndex>(std::move(entries));
        published.store(next.get(), std::memory_order_seq_cst);
        // From here next owns the old index, which is freed when next goes out of scope, after the
        // wait.
        std::swap(index, next);

        // Sequentially consistent on both sides: a reader counted in after this load sees the new
        // pointer, and one counted in before it keeps the count above zero until it is done.
        while (readers.load(std::memory_order_seq_cst) != 0)
            std::this_thread::yield();
    }

    // Visits the entries the key selects, which are candidates only; the caller still has to test
    // each source. The reader stays counted during every visit, so the pointers in an entry are
    // good inside the visit but must not be kept beyond it.
    template <typename Visit>
    void forEachCandidate(const controller::MatchKey& key, Visit&& visit) noexcept
    {
        Reader reader(*this);
        reader.index.forEachCandidate(key, visit);
    }

private:
    // Counts its thread in for as long as it exists. Copying is barred because a copy would count
    // out a second time for a single count in.
    struct Reader
    {
        explicit Reader(ActiveState& s) noexcept : state(s), index(enter(s)) {}
        ~Reader() { state.readers.fetch_sub(1, std::memory_order_seq_cst); }
        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;

        static const controller::MappingIndex& enter(ActiveState& s) noexcept
        {
            // Count first, then load. The other way round, publish could see a count of zero
            // between the two steps and free the index that had just been loaded.
            s.readers.fetch_add(1, std::memory_order_seq_cst);
            return *s.published.load(std::memory_order_seq_cst);
        }

        ActiveState& state;
        const controller::MappingIndex& index;
    };

    events::InnerEventQueue& queue;
    // Owns the index that published points to. Readers go through published, since this pointer is
    // swapped without any synchronisation.
    std::unique_ptr<controller::MappingIndex> index;
    std::atomic<const controller::MappingIndex*> published{nullptr};
    std::atomic<int> readers{0};
};

ControllerMappings::ControllerMappings(controller::SourceProviders& sources, controller::SinkProviders& sinks,
                                       events::InnerEventQueue& eventQueue)
    : sourceProviders(sources), sinkProviders(sinks), queue(eventQueue),
      activeState(std::make_unique<ActiveState>(eventQueue))
{
    // Registered last, when every member that broadcasterChanged works on has been built.
    sourceProviders.addListener(this);
    sinkProviders.addListener(this);
}

ControllerMappings::~ControllerMappings()
{
    // Deregistered first, so that no change in a registry can walk the list while it is being
    // taken down.
    sinkProviders.removeListener(this);
    sourceProviders.removeListener(this);
    collectionListeners.clear();
    // Goes before the mappings, because its index points to their sources and filters and the
    // queue could still dispatch into them.
    activeState.reset();
    mappings.clear();
}

controller::Mapping* ControllerMappings::getMapping(int index) const noexcept
{
    if (index < 0 || index >= getNumMappings())
        return nullptr;

    return mappings[static_cast<size_t>(index)].get();
}

// Nothing in addMapping refuses a second mapping with the same two tags, so duplicates can exist
// and the lowest index wins.
int ControllerMappings::indexOf(const controller::Tag& source, const controller::Tag& sink) const
{
    for (int i = 0; i < getNumMappings(); ++i)
        if (mappings[static_cast<size_t>(i)]->getSinkTag() == sink &&
            mappings[static_cast<size_t>(i)]->getSourceTag() == source)
            return i;

    return -1;
}

// Compares addresses without reading through the argument. Null gives -1, since the list holds no
// null entries.
int ControllerMappings::indexOfMapping(const controller::Mapping* mapping) const
{
    for (int i = 0; i < getNumMappings(); ++i)
        if (mappings[static_cast<size_t>(i)].get() == mapping)
            return i;

    return -1;
}

// A disabled mapping counts as well.
bool ControllerMappings::isSinkMapped(const controller::Tag& sink) const
{
    return !findBySink(sink).empty();
}

// The indices are in ascending order, include disabled mappings, and hold only until the list
// changes: after index 1 is removed, a found 3 refers to what is now 2.
std::vector<int> ControllerMappings::findBySource(const controller::Tag& source) const
{
    std::vector<int> found;
    for (int i = 0; i < getNumMappings(); ++i)
        if (mappings[static_cast<size_t>(i)]->getSourceTag() == source)
            found.push_back(i);

    return found;
}

std::vector<int> ControllerMappings::findBySink(const controller::Tag& sink) const
{
    std::vector<int> found;
    for (int i = 0; i < getNumMappings(); ++i)
        if (mappings[static_cast<size_t>(i)]->getSinkTag() == sink)
            found.push_back(i);

    return found;
}

void ControllerMappings::addCollectionListener(CollectionListener* listener)
{
    collectionListeners.add(listener);
}

void ControllerMappings::removeCollectionListener(CollectionListener* listener)
{
    collectionListeners.remove(listener);
}

bool ControllerMappings::addMapping(const controller::Tag& sourceTag, const controller::Tag& sinkTag,
                                    bool enabled, const juce::XmlElement* filterSettings)
{
    auto* sinkProvider = sinkProviders.find(sinkTag.getString("OwnerId"));
    if (sinkProvider == nullptr)
        return false;

    auto* sourceProvider = sourceProviders.find(sourceTag.getString("OwnerId"));
    if (sourceProvider == nullptr)
        return false;

    // Tested before anything is made. A collection already holding 4096 mappings refuses the next
    // one.
    if (getNumMappings() >= maxMappings)
        return false;

    auto source = sourceProvider->createSource(sourceTag);
    auto sink = sinkProvider->createSink(sinkTag);
    if (source == nullptr || sink == nullptr)
        return false;

    auto filter = controller::makeFilter(*source, *sink, filterSettings);
    if (filter == nullptr)
        return false;

    // A copy of the entries, since auto drops the reference; the published index itself is never
    // altered.
    auto next = activeState->current();
    // The mapping does not exist yet, so its place is filled in below. The source and filter
    // addresses stay right when their owners are moved into the mapping, because moving a
    // unique_ptr leaves the object where it is.
    next.push_back({source.get(), nullptr, filter.get()});
    // Room is made now so that the push_back after publishing cannot fail. If it did, the mapping
    // would be destroyed while the published index still pointed to it.
    mappings.reserve(mappings.size() + 1);

    auto mapping = std::make_unique<controller::Mapping>(sourceTag, *sourceProvider, std::move(source),
                                                         sinkTag, *sinkProvider, std::move(sink),
                                                         std::move(filter), sourceProviders, sinkProviders);
    // Set before publishing, so that no event can meet the mapping with the wrong flag.
    mapping->setEnabled(enabled);
    next.back().mapping = mapping.get();

    activeState->publish(std::move(next));
    mappings.push_back(std::move(mapping));

    auto* added = mappings.back().get();
    // Told once the mapping is in the list, so a listener can already find it there by index or
    // tag.
    collectionListeners.call([added](CollectionListener& l) { l.mappingAdded(added); });
    return true;
}

void ControllerMappings::removeMapping(int index)
{
    auto* mapping = getMapping(index);
    // Stops a debug build; a release build returns without a change or a broadcast.
    jassert(mapping != nullptr);
    if (mapping == nullptr)
        return;

    auto next = activeState->current();
    // The same index serves both lists because entries and mappings are kept in step: addMapping
    // appends to both and this method erases the same place from both.
    next.erase(next.begin() + index);
    activeState->publish(std::move(next));

    // Events can no longer reach the mapping, but it still exists and is still listed, so
    // listeners may read it.
    collectionListeners.call([mapping](CollectionListener& l) { l.mappingRemoved(mapping); });

    mappings.erase(mappings.begin() + index);
    broadcast();
}

void ControllerMappings::clear()
{
    // One empty index for the whole list means one wait for readers instead of one for each
    // mapping.
    activeState->publish({});

    for (auto& mapping : mappings)
    {
        auto* removed = mapping.get();
        collectionListeners.call([removed](CollectionListener& l) { l.mappingRemoved(removed); });
    }

    // Destroyed only after the last notification, so every pointer handed to a listener was still
    // good.
    mappings.clear();
    kept.clear();
}

void ControllerMappings::doClear()
{
    clear();
    broadcast();
}

bool ControllerMappings::saveState(juce::XmlElement& sectionElement) const
{
    if (mappings.empty() && kept.empty())
        return false;

    for (auto& mapping : mappings)
    {
        auto* element = sectionElement.createNewChildElement("Mapping");
        xml::addChildText(*element, "Enabled", mapping->isEnabled());
        mapping->getSourceTag().saveToXml(*element->createNewChildElement("Source"));
        mapping->getSinkTag().saveToXml(*element->createNewChildElement("Sink"));
        mapping->getFilter().saveState(*element->createNewChildElement("Filter"));
    }

    // The parent element takes ownership of what it is given, so it gets a copy and kept can be
    // written again at the next save.
    for (auto& element : kept)
        sectionElement.addChildElement(new juce::XmlElement(*element));

    return true;
}

bool ControllerMappings::loadState(const juce::XmlElement& sectionElement)
{
    // Counted before anything is made, so a document with too many children changes nothing.
    // Mappings already present are not counted here but in addMapping: with 4000 present and 200
    // read, at most 96 are made and the rest are kept as elements.
    int count = 0;
    for (auto* child : sectionElement.getChildWithTagNameIterator("Mapping"))
    {
        juce::ignoreUnused(child);
        if (++count > maxMappings)
            return false;
    }

    // Loading adds to kept without emptying it. If it held 2 elements before and 5 after, the log
    // reports 3 and names kept[2] as the first.
    const auto keptBefore = kept.size();

    for (auto* child : sectionElement.getChildWithTagNameIterator("Mapping"))
        if (!loadMapping(*child))
            return false;

    if (kept.size() > keptBefore && log != nullptr)
    {
        // Source and Sink are followed without a null test below because loadMapping refuses an
        // element that lacks either. The ids are cut to 64 characters to bound the length of the
        // log line.
        const auto& first = *kept[keptBefore];
        log->log("RemoteMappings: " + juce::String(static_cast<int>(kept.size() - keptBefore)) +
                 " mapping(s) cannot be made now and are kept as they were written; the first maps \"" +
                 first.getChildByName("Source")->getChildElementAllSubText("OwnerId", {}).substring(0, 64) +
                 "\" onto \"" +
                 first.getChildByName("Sink")->getChildElementAllSubText("OwnerId", {}).substring(0, 64) +
                 "\"");
    }

    broadcast();
    return true;
}

bool ControllerMappings::loadMapping(const juce::XmlElement& mappingElement)
{
    auto* sourceElement = mappingElement.getChildByName("Source");
    auto* sinkElement = mappingElement.getChildByName("Sink");
    if (sourceElement == nullptr || sinkElement == nullptr)
        return false;

    auto sourceTag = controller::Tag::fromXml(*sourceElement);
    auto sinkTag = controller::Tag::fromXml(*sinkElement);
    if (!sourceTag || !sinkTag)
        return false;

    // An element without the flag counts as enabled.
    auto enabled = xml::getChildBool(mappingElement, "Enabled", true);

    // Covers the copy into kept as well as the making, so running out of memory there also comes
    // back as false.
    try
    {
        // A mapping that cannot be made now is kept as written; only a failure of the making refuses the
        // document.
        if (!addMapping(*sourceTag, *sinkTag, enabled, mappingElement.getChildByName("Filter")))
            kept.push_back(std::make_unique<juce::XmlElement>(mappingElement));
    }
    catch (...)
    {
        return false;
    }

    return true;
}

void ControllerMappings::broadcasterChanged(Broadcaster& changed)
{
    if (&changed != &sinkProviders && &changed != &sourceProviders)
        return;

    // The mappings stay in place and the index is unchanged, so nothing needs publishing. Kept
    // elements are not tried again here.
    for (auto& mapping : mappings)
        mapping->forgetUnregisteredProviders();

    broadcast();
}

void ControllerMappings::setActive(bool shouldBeActive) noexcept
{
    active.store(shouldBeActive ? 1 : 0, std::memory_order_seq_cst);
}

void ControllerMappings::setSuspended(bool shouldBeSuspended) noexcept
{
    suspended.store(shouldBeSuspended ? 1 : 0, std::memory_order_seq_cst);
}

bool ControllerMappings::takeActivity() noexcept
{
    // Reading and clearing are one step, so a mark set by another thread in between cannot be
    // lost.
    return activity.exchange(0, std::memory_order_seq_cst) != 0;
}

// Queues one event per matching mapping, so a source mapped onto three sinks gives three. The
// result says that an enabled mapping matched, not that its filter has run.
template <typename Matches>
bool ControllerMappings::post(const controller::MatchKey& key, Matches&& matches, std::uint8_t subCommand,
                              double value, std::uint8_t flag) noexcept
{
    // Tested before a reader is counted in, which keeps events cheap while nothing may be posted.
    if (suspended.load(std::memory_order_seq_cst) != 0 || active.load(std::memory_order_seq_cst) == 0)
        return false;

    bool matched = false;
    activeState->forEachCandidate(key,
                                  [&](const ActiveState::Entry& entry)
                                  {
                                      if (!entry.mapping->isEnabled() || !matches(*entry.source))
                                          return;

                                      matched = true;
                                      // Relaxed: a mark polled by the message thread, which orders nothing
                                      // else.
                                      activity.store(1, std::memory_order_relaxed);

                                      InnerEvent event;
                                      event.value = value;
                                      // An id instead of a pointer, because the mapping may be
                                      // gone by the time the event is dispatched.
                                      event.target = entry.filter->getId();
                                      event.flag = flag;
                                      event.kind = mappingEventKind;
                                      event.subCommand = subCommand;
                                      queue.post(event);
                                  });

    return matched;
}

// Channel, controller and value are each cut to their low 8 bits, so controller 300 is matched as
// 44. A value of 64 becomes 64 / 127, about 0.504, and 127 becomes exactly 1.
void ControllerMappings::handleMidiCc(int channel, int controllerNumber, int value) noexcept
{
    auto ch = static_cast<std::uint8_t>(channel);
    auto cc = static_cast<std::uint8_t>(controllerNumber);
    post(
        {controller::MatchKey::Kind::midiCc, ch, cc},
        [ch, cc](const controller::Source& s) { return s.matchesMidiCc(ch, cc); }, numericEvent,
        static_cast<std::uint8_t>(value) / 127.0, 0);
}

void ControllerMappings::handleNoteOn(int channel, int note) noexcept
{
    auto ch = static_cast<std::uint8_t>(channel);
    auto n = static_cast<std::uint8_t>(note);
    post(
        {controller::MatchKey::Kind::midiNote, ch, n},
        [ch, n](const controller::Source& s) { return s.matchesMidiNote(ch, n); }, booleanEvent, 0.0, 1);
}

// Uses the same key and test as handleNoteOn, so press and release reach the same mappings and
// differ only in the flag.
void ControllerMappings::handleNoteOff(int channel, int note) noexcept
{
    auto ch = static_cast<std::uint8_t>(channel);
    auto n = static_cast<std::uint8_t>(note);
    post(
        {controller::MatchKey::Kind::midiNote, ch, n},
        [ch, n](const controller::Source& s) { return s.matchesMidiNote(ch, n); }, booleanEvent, 0.0, 0);
}

// The match key is left at its defaults and matchesKey decides for each candidate. The key press
// may be captured by reference because the test runs before post returns.
bool ControllerMappings::handleKeyDown(const juce::KeyPress& key)
{
    return post(
        {}, [&key](const controller::Source& s) { return s.matchesKey(key); }, booleanEvent, 0.0, 1);
}

bool ControllerMappings::handleKeyUp(const juce::KeyPress& key)
{
    return post(
        {}, [&key](const controller::Source& s) { return s.matchesKey(key); }, booleanEvent, 0.0, 0);
}

// The value goes on unscaled, so it must already lie in the 0..1 that a filter's handleNumeric
// expects.
void ControllerMappings::handleInternalValue(int sourceId, double value) noexcept
{
    post(
        {controller::MatchKey::Kind::internal, 0, sourceId},
        [sourceId](const controller::Source& s) { return s.matchesInternal(sourceId); }, numericEvent, value,
        0);
}

// The key names the source but not the type of event, so this can also reach a filter that handles
// only numbers; the empty handler in Filter then ignores it.
void ControllerMappings::handleInternalBoolean(int sourceId, bool value) noexcept
{
    post(
        {controller::MatchKey::Kind::internal, 0, sourceId},
        [sourceId](const controller::Source& s) { return s.matchesInternal(sourceId); }, booleanEvent, 0.0,
        value ? 1 : 0);
}

void ControllerMappings::handleInternalTrigger(int sourceId) noexcept
{
    post(
        {controller::MatchKey::Kind::internal, 0, sourceId},
        [sourceId](const controller::Source& s) { return s.matchesInternal(sourceId); }, triggerEvent, 0.0,
        0);
}

void ControllerMappings::handleAutomationCurve(int curveId, double value) noexcept
{
    post(
        {controller::MatchKey::Kind::automationCurve, 0, curveId},
        [curveId](const controller::Source& s) { return s.matchesAutomationCurve(curveId); }, numericEvent,
        value, 0);
}

void ControllerMappings::handleAutomationCurves(const int* curveIds, const double* values, int count) noexcept
{
    // A thousand curves a tick with nothing mapped, or the mappings suspended, cost two loads.
    if (suspended.load(std::memory_order_seq_cst) != 0 || active.load(std::memory_order_seq_cst) == 0)
        return;

    // post tests both flags again for each curve, so a change during the loop takes effect from
    // the next curve on. Both arrays must hold count items; a count of zero or less does nothing.
    for (int i = 0; i < count; ++i)
        handleAutomationCurve(curveIds[i], values[i]);
}

void ControllerMappings::handlePluginParameter(int index, double value) noexcept
{
    post(
        {controller::MatchKey::Kind::pluginParameter, 0, index},
        [index](const controller::Source& s) { return s.matchesPluginParameter(index); }, numericEvent, value,
        0);
}
