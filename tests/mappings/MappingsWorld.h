/*
 * Supplies fake controller sources, fake sinks and a ready-wired set of registries, event queue
 * and mappings for tests. The providers turn tags into sources and sinks: a source tells whether a
 * MIDI event is its own and which key it is indexed under, and a ValueSink writes what it is given
 * into a list that its provider owns. MappingsWorld registers the providers with the registries
 * that the mappings were built on. A test calls prepare() to enable the queue and activate the
 * mappings, and tick() to dispatch what is queued.
 */
#pragma once

#include "foundation/queues/InnerEventQueue.h"
#include "foundation/text/NumericHelpers.h"
#include "mappings/ControllerMappings.h"
#include "mappings/MappingTags.h"
#include "mappings/base/BooleanResponse.h"
#include "mappings/base/NumericResponse.h"
#include "mappings/base/Range.h"
#include "mappings/base/SinkProviders.h"
#include "mappings/base/SourceProviders.h"
#include "patch/dataflow/CallState.h"

#include <memory>
#include <vector>

namespace mappingstest
{

/** A MIDI controller on a channel, as its tag names it; with "Scanned" 1 it gives no key, so the
    mappings try it on every event instead of finding it in their index. */
class CcSource : public controller::Source
{
public:
    // A tag counts as scanned only when "Scanned" is exactly 1, so a tag without it or with
    // another number normally takes the indexed path.
    explicit CcSource(const controller::Tag& tag)
        : Source(tag), channel(tag.getInt("Channel")), cc(tag.getInt("CC")),
          scanned(tag.getInt("Scanned") == 1)
    {
    }

    juce::String getDescription(bool) const override { return "CC"; }
    controller::SourceKind getKind() const override { return controller::SourceKind::numeric; }
    bool matchesMidiCc(std::uint8_t ch, std::uint8_t number) const override
    {
        return ch == channel && number == cc;
    }

    controller::MatchKey getMatchKey() const override
    {
        // The empty key keeps the source out of the index. Matching then rests on matchesMidiCc()
        // alone, so both ways must accept the same channel and number.
        if (scanned)
            return {};
        return {controller::MatchKey::Kind::midiCc, channel, cc};
    }

private:
    int channel, cc;
    bool scanned;
};

/** A MIDI note on a channel. */
class NoteSource : public controller::Source
{
public:
    explicit NoteSource(const controller::Tag& tag)
        : Source(tag), channel(tag.getInt("Channel")), note(tag.getInt("Note"))
    {
    }

    juce::String getDescription(bool) const override { return "Note"; }
    controller::SourceKind getKind() const override { return controller::SourceKind::boolean; }
    bool matchesMidiNote(std::uint8_t ch, std::uint8_t n) const override
    {
        return ch == channel && n == note;
    }

    controller::MatchKey getMatchKey() const override
    {
        return {controller::MatchKey::Kind::midiNote, channel, note};
    }

private:
    int channel, note;
};

/** Makes controller sources under "midiCC" and note sources under "midiNote"; channels 1 to 16 only. */
class TestSourceProvider : public controller::SourceProvider
{
public:
    explicit TestSourceProvider(juce::String id) : ownerId(std::move(id)) {}

    juce::String getOwnerId() const override { return ownerId; }

    std::unique_ptr<controller::Source> createSource(const controller::Tag& tag) override
    {
        auto channel = tag.getInt("Channel");
        // The check comes before the owner is looked at, so channels 0 and 17 give null for both
        // kinds of source, while 1 and 16 pass.
        if (channel < 1 || channel > 16)
            return nullptr;
        if (ownerId == "midiNote")
            return std::make_unique<NoteSource>(tag);
        // An owner other than "midiNote" ends up here, not just "midiCC".
        return std::make_unique<CcSource>(tag);
    }

private:
    juce::String ownerId;
};

/** A numeric target 0..127 in whole steps that records what it is given. */
class ValueSink : public controller::Sink,
                  public controller::NumericResponse,
                  public controller::BooleanResponse
{
public:
    // The sink keeps a reference to the provider's list, so it must not be used after that
    // provider is gone.
    ValueSink(const controller::Tag& tag, std::vector<double>& received) : Sink(tag), log(received) {}

    juce::String getName() const override { return "value"; }
    bool supportsResponse(controller::ResponseType type) const override
    {
        return type == controller::ResponseType::numeric || type == controller::ResponseType::boolean;
    }

    bool hasValue() const override { return true; }
    // The value is the last entry in the log, which other sinks of the same provider also write
    // to. It is 0.0 while nothing has arrived.
    double getValue() const override { return log.empty() ? 0.0 : log.back(); }
    const controller::Range& getRange() const override { return range; }
    const LexicalConverter<double>* getConverter() const override { return nullptr; }
    // Values are logged as they come, without clamping or snapping, so a test sees exactly what
    // the caller passed in.
    void setValue(double value, dataflow::CallState&) override { log.push_back(value); }

    double fromNormalised(double proportion) const override
    {
        auto r = range.getRange();
        return proportionToSnappedValue(proportion, r.minimum, r.maximum, r.interval);
    }

    bool hasState() const override { return true; }
    // States share the log with the numbers: after setState(true) the last entry, and so
    // getValue(), is 1.0.
    void setState(bool on, dataflow::CallState&) override { log.push_back(on ? 1.0 : 0.0); }

private:
    controller::Range range{0.0, 127.0, 1.0};
    std::vector<double>& log;
};

/** Claims a boolean response that it does not implement. */
class ClaimingSink : public controller::Sink
{
public:
    using Sink::Sink;
    juce::String getName() const override { return "liar"; }
    bool supportsResponse(controller::ResponseType type) const override
    {
        // The class has no BooleanResponse base, so a dynamic_cast to that interface gives null
        // although the answer here is yes. Callers that trust the answer alone would go wrong.
        return type == controller::ResponseType::boolean;
    }
};

/** The sinks of one operator: "Type" "attribute" a ValueSink, "Type" "liar" a ClaimingSink. */
class TestSinkProvider : public controller::SinkProvider
{
public:
    explicit TestSinkProvider(juce::String id) : ownerId(std::move(id)) {}

    juce::String getName() const override { return "Module"; }
    juce::String getOwnerId() const override { return ownerId; }

    std::unique_ptr<controller::Sink> createSink(const controller::Tag& tag) override
    {
        if (tag.getString("Type") == "attribute")
            return std::make_unique<ValueSink>(tag, received);
        if (tag.getString("Type") == "liar")
            return std::make_unique<ClaimingSink>(tag);
        return nullptr;
    }

    // One list serves every ValueSink made here, in order of arrival. A test may clear it, since
    // the sinks refer to the vector itself and not to its elements.
    std::vector<double> received;

private:
    juce::String ownerId;
};

/** The registries, the event queue and the collection as the processor core wires them. */
struct MappingsWorld
{
    MappingsWorld()
    {
        // The mappings already exist at this point, because member initialisers run before the
        // constructor body.
        sources.add(ccProvider);
        sources.add(noteProvider);
        sinks.add(moduleProvider);
    }

    ~MappingsWorld()
    {
        // The mappings must go first, while the registries, the queue and the providers they were
        // built on are still alive.
        mappings.reset();
        sinks.remove(moduleProvider);
    }

    /** Dispatches the queue as a patch tick does. */
    bool tick()
    {
        // A new state for each tick gives every dispatch its full depth and call limits again.
        dataflow::CallState state(dataflow::CallState::defaultDepthLimit,
                                  dataflow::CallState::defaultCallLimit, false, 0, 0);
        return queue->dispatch(state);
    }

    void prepare()
    {
        queue->setEnabled(true);
        mappings->setActive(true);
    }

    // Members are built in this order and destroyed in reverse. The mappings take references to
    // both registries and the queue, so they must stay declared last.
    TestSourceProvider ccProvider{"midiCC"};
    TestSourceProvider noteProvider{"midiNote"};
    TestSinkProvider moduleProvider{"module-7"};
    controller::SourceProviders sources;
    controller::SinkProviders sinks;
    std::unique_ptr<events::InnerEventQueue> queue = std::make_unique<events::InnerEventQueue>();
    std::unique_ptr<ControllerMappings> mappings =
        std::make_unique<ControllerMappings>(sources, sinks, *queue);
};

} // namespace mappingstest
