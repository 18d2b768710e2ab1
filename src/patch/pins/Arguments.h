#pragma once

#include "foundation/notification/ListenerList.h"
#include "values/attributes/AttributeWriter.h"
#include "values/attributes/CallbackNotifier.h"
#include "values/heap/VmNode.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class AttrString;
class AttributeWriter;
class Operator;

namespace console
{
class ErrorRaiser;
}

namespace vm
{
class Object;
class ObjectFactory;
class ValueNode;
} // namespace vm

namespace dataflow
{

/**
    The argument inlets of one operator: inlets whose value can be written in
    advance as a value literal, and which keep the last value that arrived.

    Each argument owns a text attribute registered on the operator. The message
    thread parses a changed text and queues the literal; the audio thread makes
    the value from it in applyPending() (nothing crosses threads but the parsed
    tree), checks it against the inlet's type and keeps it as both the
    configured and the current value. While pinned, the store is a root of the
    value heap and keeps both values alive.

    Every operator embeds one. Message-thread members: addArgument, the
    listeners, the text getters. Audio-thread members: getValue, setValue,
    takeChanged, resetChanged, applyPending, resetToConfigured, pin, unpin.
*/
class Arguments : public vm::VmNode, public CallbackNotifier::Listener
{
public:
    /** Told of every argument text the store processes (argument panels). Message thread. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void argumentTextChanged(Arguments* arguments, int inlet, const juce::String& text) = 0;
    };

    /** Told at once of every new value of an argument (null for none). Audio thread. */
    class ArgCallback
    {
    public:
        virtual ~ArgCallback() = default;
        virtual void argumentChanged(int inlet, const vm::Object* value) = 0;
    };

    /** The pending flag is the core's: set to 1 whenever a value is queued. */
    Arguments(std::atomic<std::int32_t>* pendingFlag, vm::ObjectFactory* factory,
              console::ErrorRaiser& raiser, Operator& owner);
    ~Arguments() override;

    Arguments(const Arguments&) = delete;
    Arguments& operator=(const Arguments&) = delete;

    //==============================================================================
    /**
        Declares inlet `inlet` an argument named `name` (also the name of its
        text attribute, registered on the owner with the writer). A non-empty
        default text, or blank-means-undefined, is processed at once. Call at
        most once per inlet, from the owner's constructor. Message thread.
    */
    void addArgument(int inlet, const juce::String& name, const juce::String& defaultText,
                     bool blankMeansUndefined = false, std::unique_ptr<AttributeWriter> writer = {},
                     ArgCallback* callback = nullptr);

    /** A text attribute changed: clears the owner's configuration errors and processes it. */
    void attributeChanged(Attribute& changed) override;

    void addListener(Listener* listener);
    /** Removes every registration, also from inside a notification. */
    void removeListener(Listener* listener);

    int getNumArguments() const noexcept { return static_cast<int>(entries.size()); }
    /** The inlet key of the n-th argument in key order; -1 out of range. */
    int getInletAt(int n) const noexcept;
    bool hasArgument(int inlet) const noexcept { return entries.count(inlet) != 0; }
    /** "" for an inlet without an argument. */
    juce::String getArgumentName(int inlet) const;
    juce::String getArgumentText(int inlet) const;
    /** The text attribute of an argument, null for an inlet without one. */
    AttrString* getTextAttribute(int inlet) const noexcept;

    //==============================================================================
    /** The current value; null without an argument or a value. Audio thread. */
    const vm::Object* getValue(int inlet) const noexcept
    {
        // Every operation reads its operands here: the first inlets skip the map's walk.
        if (static_cast<unsigned>(inlet) < numDirect)
            return direct[inlet] != nullptr ? direct[inlet]->current : nullptr;

        return findValue(inlet);
    }

    /**
        Where an argument's current value lives for the store's whole life (arguments are never
        removed), or null for an inlet without one: an operator that reads its operands on every
        call keeps it and reads through it, as getValue() would. Any thread; read it on the audio
        thread.
    */
    const vm::Object* const* getValueSlot(int inlet) const noexcept
    {
        const auto found = entries.find(inlet);
        return found != entries.end() ? &found->second.current : nullptr;
    }

    /** Sets the current value (the configured one stays) and tells the callback. */
    void setValue(int inlet, const vm::Object* value)
    {
        Entry* entry = static_cast<unsigned>(inlet) < numDirect ? direct[inlet] : findEntry(inlet);
        if (entry == nullptr)
            return;

        entry->current = value;
        if (entry->callback != nullptr)
            entry->callback->argumentChanged(inlet, value);
    }

    /** Whether a new configured value was applied since the last call. */
    bool takeChanged(int inlet) noexcept;
    void resetChanged(int inlet) noexcept;

    /** Applies every queued text; true when at least one was applied. Throws
        rt::AllocError when the pool cannot hold a value (the rest stays queued). */
    bool applyPending();

    /** current = configured for every argument in key order, with the callbacks. */
    void resetToConfigured();

    /** Makes the store a heap root; throws rt::AllocError when the root cannot be recorded. */
    void pin();
    /** Drops both values of every argument and stops being a root. */
    void unpin() noexcept;
    bool isPinned() const noexcept { return pinned; }

    void setMarked(bool mark) const override;

private:
    struct Entry
    {
        juce::String name;
        bool blankMeansUndefined = false;
        AttrString* text = nullptr;
        const vm::Object* configured = nullptr;
        const vm::Object* current = nullptr;
        ArgCallback* callback = nullptr;
        std::atomic<std::int32_t> changed{0};
    };

    struct Record
    {
        int inlet;
        std::unique_ptr<vm::ValueNode> literal;
        bool hasValue;
    };

    struct Node
    {
        std::unique_ptr<Record> record;
        std::atomic<Node*> next{nullptr};
    };

    const vm::Object* findValue(int inlet) const noexcept;
    Entry* findEntry(int inlet) noexcept;
    bool processText(int inlet, Entry& entry);
    void queue(int inlet, std::unique_ptr<vm::ValueNode> literal);
    void freeConsumedNodes() noexcept;
    void apply(const Record& record);
    bool passesInletType(int inlet, const vm::Object* value);
    void notifyTextChanged(int inlet, const juce::String& text);

    std::atomic<std::int32_t>* const pendingFlag;
    vm::ObjectFactory* const factory;
    console::ErrorRaiser& raiser;
    Operator& owner;
    bool pinned = false;
    std::map<int, Entry> entries;
    // The entries of the first inlets, which stay where the map put them.
    static constexpr unsigned numDirect = 8;
    Entry* direct[numDirect] = {};
    // Every entry, for the collector's marking: a walk of an array rather than of the map's nodes.
    std::vector<Entry*> allEntries;
    Node* first;
    std::atomic<Node*> head;
    std::atomic<Node*> tail;
    ListenerList<Listener> listeners;
};

} // namespace dataflow
