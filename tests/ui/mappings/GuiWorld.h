/*
 * Builds a small mapping system for GUI tests: the program's own registries, collection, mapper
 * and local mappings, fed with simple sources and sinks. Tags steer it all: "OwnerId" names the
 * provider, and further entries decide a source's text and what a sink can do. Tests build tags
 * with the functions here and pass them to GuiWorld::add(), which puts the mapping straight into
 * the collection. Actions run through UndoingActionHandler, whose list lets a test count steps and
 * undo them. The parts refer to one another, so GuiWorld builds and destroys them in a fixed
 * order.
 */
#pragma once

#include "foundation/queues/InnerEventQueue.h"
#include "foundation/settings/Shortcuts.h"
#include "foundation/text/NumericHelpers.h"
#include "foundation/undo/AbstractAction.h"
#include "foundation/undo/ActionHandler.h"
#include "mappings/ControllerMapper.h"
#include "mappings/ControllerMappings.h"
#include "mappings/LocalMappings.h"
#include "mappings/MappingTags.h"
#include "mappings/base/ActionResponse.h"
#include "mappings/base/Actions.h"
#include "mappings/base/BooleanResponse.h"
#include "mappings/base/NumericResponse.h"
#include "mappings/base/Range.h"
#include "mappings/base/SinkProviders.h"
#include "mappings/base/SourceProviders.h"
#include "mappings/base/TriggerResponse.h"
#include "mappings/sinks/FixedActionsList.h"
#include "support/MessageLoop.h"

#include <memory>
#include <vector>

namespace guiworld
{

/**
    A source of the kind its provider makes: "CC n" (long "CC n on channel c")
    for controllers, "Note n" for notes, "Trig n" for triggers.
*/
class LabelledSource : public controller::Source
{
public:
    LabelledSource(const controller::Tag& tag, controller::SourceKind k) : Source(tag), kind(k) {}

    juce::String getDescription(bool full) const override
    {
        const auto tag = getTag();
        // Boolean sources read their number from "Note", the other kinds from "CC", triggers
        // included. With CC 7 on channel 2 the short text is "CC 7" and the long one "CC 7 on
        // channel 2".
        const auto number = tag.getString(kind == controller::SourceKind::boolean ? "Note" : "CC");
        const auto name = kind == controller::SourceKind::numeric   ? "CC "
                          : kind == controller::SourceKind::boolean ? "Note "
                                                                    : "Trig ";
        return name + number + (full ? " on channel " + tag.getString("Channel") : juce::String());
    }
    controller::SourceKind getKind() const override { return kind; }

private:
    controller::SourceKind kind;
};

class LabelledSourceProvider : public controller::SourceProvider
{
public:
    LabelledSourceProvider(juce::String id, controller::SourceKind k) : ownerId(std::move(id)), kind(k) {}
    juce::String getOwnerId() const override { return ownerId; }
    std::unique_ptr<controller::Source> createSource(const controller::Tag& tag) override
    {
        // Channels run from 1 to 16. For 0 or 17 no source is made, which is how a test can get a
        // mapping refused.
        const auto channel = tag.getInt("Channel");
        if (channel < 1 || channel > 16)
            return nullptr;
        return std::make_unique<LabelledSource>(tag, kind);
    }

private:
    juce::String ownerId;
    controller::SourceKind kind;
};

/** Makes a source of its kind from any tag: keys and host parameters. */
class AnySourceProvider : public controller::SourceProvider
{
public:
    AnySourceProvider(juce::String id, controller::SourceKind k) : ownerId(std::move(id)), kind(k) {}
    juce::String getOwnerId() const override { return ownerId; }
    // Leaves the channel unchecked, unlike LabelledSourceProvider. The text still follows the
    // kind, so a key's source is described as "Note ...".
    std::unique_ptr<controller::Source> createSource(const controller::Tag& tag) override
    {
        return std::make_unique<LabelledSource>(tag, kind);
    }

private:
    juce::String ownerId;
    controller::SourceKind kind;
};

/** What a sink of the test offers: set by the tag's "Responses". */
class WorldSink : public controller::Sink,
                  public controller::NumericResponse,
                  public controller::BooleanResponse,
                  public controller::TriggerResponse,
                  public controller::ActionResponse
{
public:
    // A tag without "Readable" counts as readable; the exact text "false" turns it off.
    explicit WorldSink(const controller::Tag& tag)
        : Sink(tag), responses(tag.getString("Responses")), canRead(tag.getString("Readable") != "false")
    {
    }

    juce::String getName() const override { return getTag().getString("Attribute"); }
    bool supportsResponse(controller::ResponseType type) const override
    {
        // The letters are indexed by the value of ResponseType: n for numeric, a for action, t for
        // trigger, b for boolean. Reordering the enum means reordering this string. Responses can
        // be combined, as in "nb"; with none given, the sink takes numeric and boolean.
        const char* letters = "natb";
        return responses.isEmpty()
                   ? type == controller::ResponseType::numeric || type == controller::ResponseType::boolean
                   : responses.containsChar(letters[static_cast<int>(type)]);
    }

    // Tells callers whether the value may be relied on. getValue() itself returns the stored
    // number even for a write-only sink.
    bool hasValue() const override { return canRead; }
    double getValue() const override { return value; }
    const controller::Range& getRange() const override { return range; }
    const LexicalConverter<double>* getConverter() const override { return nullptr; }
    void setValue(double v, dataflow::CallState&) override { value = v; }
    // Spreads 0 to 1 over the range without rounding to its step: 0.5 gives 63.5.
    double fromNormalised(double p) const override { return p * 127.0; }

    bool hasState() const override { return canRead; }
    // Number and state share one field. After setValue(40) the state is on, and setState(true)
    // makes the value 1.
    bool getState() const override { return value != 0.0; }
    void setState(bool on, dataflow::CallState&) override { value = on ? 1.0 : 0.0; }

    // Does nothing, like performAction() below: a test cannot tell from the sink that either was
    // called.
    void trigger(dataflow::CallState&) override {}

    const controller::Actions& getActions() const override { return actions; }
    void performAction(int, dataflow::CallState&) override {}

private:
    juce::String responses;
    bool canRead;
    // Lowest value, highest value and step. fromNormalised() has the 127 written out, so the two
    // must change together.
    controller::Range range{0.0, 127.0, 1.0};
    controller::FixedActionsList actions{juce::StringArray{"Start", "Stop"}, 0, 1, 0};
    double value = 0.0;
};

/** The sinks of one operator, in a group of the given name. */
class NamedSinkProvider : public controller::SinkProvider
{
public:
    NamedSinkProvider(juce::String id, juce::String groupName)
        : ownerId(std::move(id)), name(std::move(groupName))
    {
    }
    juce::String getName() const override { return name; }
    juce::String getOwnerId() const override { return ownerId; }
    // Accepts any tag, so a test can invent attributes freely.
    std::unique_ptr<controller::Sink> createSink(const controller::Tag& tag) override
    {
        return std::make_unique<WorldSink>(tag);
    }

private:
    juce::String ownerId, name;
};

using mappingstest::ccTag;
using mappingstest::noteTag;

// The number goes under "CC" because LabelledSource reads it there for triggers, and the channel
// is set because the provider refuses a source without a valid one.
inline controller::Tag triggerTag(int number)
{
    controller::Tag tag;
    tag.setString("OwnerId", "trigger");
    tag.setInt("Channel", 1);
    tag.setInt("CC", number);
    return tag;
}

// Writes "Responses" and "Readable" just where they differ from what WorldSink assumes: numeric
// and boolean responses, and a readable value.
inline controller::Tag sinkTag(const juce::String& ownerId, const juce::String& attribute,
                               const juce::String& responses = {}, bool readable = true)
{
    controller::Tag tag;
    tag.setString("OwnerId", ownerId);
    tag.setString("Type", "attribute");
    tag.setString("Attribute", attribute);
    if (responses.isNotEmpty())
        tag.setString("Responses", responses);
    if (!readable)
        tag.setString("Readable", "false");
    return tag;
}

/** Performs actions as the core does, with an undo history. */
struct UndoingActionHandler : ActionHandler
{
    // Records an action without performing it, for changes that have already been made, such as a
    // finished slider gesture.
    void addToHistory(std::shared_ptr<AbstractAction> action, bool) override
    {
        done.push_back(std::move(action));
    }
    bool performAction(std::shared_ptr<AbstractAction> action, bool) override
    {
        // An action that fails leaves no trace in the history, so undo() will not try to reverse
        // it.
        if (!action->perform())
            return false;
        done.push_back(std::move(action));
        return true;
    }
    bool undo()
    {
        if (done.empty())
            return false;
        // The local copy keeps the action alive after it leaves the list. It is gone from the
        // history even if its undo fails, and there is no redo.
        auto last = done.back();
        done.pop_back();
        return last->undo();
    }
    // The newest action is last, and the size is the number of steps that can be undone.
    std::vector<std::shared_ptr<AbstractAction>> done;
};

/** The registries, the collection, the mapper and the local mappings as an editor sees them. */
struct GuiWorld
{
    GuiWorld()
    {
        // The collection already exists at this point and holds references to the registries, so
        // providers added now are known to it before the first mapping arrives.
        sources.add(ccProvider);
        sources.add(noteProvider);
        sources.add(triggerProvider);
        sources.add(keyProvider);
        sources.add(parameterProvider);
        for (auto* p : {&synthProvider, &arpProvider, &transportProvider, &module10Provider})
            sinks.add(*p);
        const auto group = shortcuts.addGroup("Edit");
        // Tests look these commands up by ID, to match keys and to compare the descriptions shown
        // in menus.
        shortcuts.addCommand("mapping--new-mapping", "New Mapping", {newMappingKey}, group,
                             keyboard::Shortcuts::freeKeys);
        shortcuts.addCommand("edit--activate", "Activate", {activateKey}, group,
                             keyboard::Shortcuts::freeKeys);
        shortcuts.addCommand("edit--delete", "Delete", {deleteKey}, group, keyboard::Shortcuts::freeKeys);
        // Made after the shortcuts are filled, and in this order because the local mappings take a
        // reference to the mapper.
        mapper = std::make_unique<ControllerMapper>(*mappings, jobs, actions, shortcuts);
        local = std::make_unique<controller::LocalMappings>(*mappings, *mapper, actions, shortcuts);
    }

    ~GuiWorld()
    {
        // Takes the users down before what they use: local mappings, mapper, collection. No
        // mapping is then left holding a sink when the sink providers are removed.
        local.reset();
        mapper.reset();
        mappings.reset();
        for (auto* p : {&synthProvider, &arpProvider, &transportProvider, &module10Provider})
            sinks.remove(*p);
    }

    // Bypasses the action handler, so setting up mappings adds no undo steps. New mappings go to
    // the end of the collection, which is why the last one is returned; nullptr means it was
    // refused.
    controller::Mapping* add(const controller::Tag& source, const controller::Tag& sink, bool enabled = true)
    {
        if (!mappings->addMapping(source, sink, enabled, nullptr))
            return nullptr;
        return mappings->getMapping(mappings->getNumMappings() - 1);
    }

    // The first member, so the message loop exists before the other parts and outlives them.
    testsupport::MessageLoop loop;
    LabelledSourceProvider ccProvider{"midiCC", controller::SourceKind::numeric};
    LabelledSourceProvider noteProvider{"midiNote", controller::SourceKind::boolean};
    LabelledSourceProvider triggerProvider{"trigger", controller::SourceKind::trigger};
    AnySourceProvider keyProvider{"keyPress", controller::SourceKind::boolean};
    AnySourceProvider parameterProvider{"performanceParameter", controller::SourceKind::numeric};
    NamedSinkProvider synthProvider{"module-3", "Synth 2"};
    NamedSinkProvider arpProvider{"module-4", "Synth 10"};
    NamedSinkProvider transportProvider{"transport", "Transport"};
    NamedSinkProvider module10Provider{"module-10", "arp"};
    controller::SourceProviders sources;
    controller::SinkProviders sinks;
    // Stands before the collection, whose initialiser dereferences it.
    std::unique_ptr<events::InnerEventQueue> queue = std::make_unique<events::InnerEventQueue>();
    std::unique_ptr<ControllerMappings> mappings =
        std::make_unique<ControllerMappings>(sources, sinks, *queue);
    juce::KeyPress newMappingKey{'m', juce::ModifierKeys::ctrlModifier, 0};
    juce::KeyPress activateKey{juce::KeyPress::returnKey};
    juce::KeyPress deleteKey{juce::KeyPress::deleteKey};
    keyboard::Shortcuts shortcuts;
    UndoingActionHandler actions;
    juce::TimeSliceThread jobs{"jobs"};
    std::unique_ptr<ControllerMapper> mapper;
    std::unique_ptr<controller::LocalMappings> local;
};

} // namespace guiworld
