/*
 * Turns argument texts into heap values in two stages joined by a linked queue with one writer and
 * one reader. On the message thread, addArgument() and attributeChanged() lead to processText(),
 * which parses and checks the text and passes the literal to queue(). On the audio thread,
 * applyPending() makes each value, tests it against the inlet's matcher and stores it in the
 * entry. Nodes before `head` belong to the message thread, which frees them on a later queue()
 * call. Both threads read the entries map without a lock, so arguments must be declared before
 * values are applied.
 */
#include "patch/pins/Arguments.h"

#include "foundation/memory/ErrorRaiser.h"
#include "foundation/memory/MemoryPool.h"
#include "foundation/memory/PoolString.h"
#include "patch/operators/Operator.h"
#include "values/attributes/AttrString.h"
#include "values/attributes/AttributeWriter.h"
#include "values/heap/ObjectFactory.h"
#include "values/attributes/SyncNotifier.h"
#include "values/types/TypeMatcher.h"
#include "values/literals/ValueLiteral.h"
#include "values/literals/ValueNode.h"

namespace dataflow
{

// The queue starts with one node without a record, so `head` and `tail` are never null and being
// equal means nothing is queued.
Arguments::Arguments(std::atomic<std::int32_t>* flag, vm::ObjectFactory* valueFactory,
                     console::ErrorRaiser& errorRaiser, Operator& ownerOperator)
    : pendingFlag(flag), factory(valueFactory), raiser(errorRaiser), owner(ownerOperator), first(new Node()),
      head(first), tail(first)
{
}

Arguments::~Arguments()
{
    // Starting at `first` rather than `head` covers consumed nodes and those still queued; neither
    // thread may be using the queue by now.
    while (first != nullptr)
    {
        auto* next = first->next.load(std::memory_order_relaxed);
        delete first;
        first = next;
    }
}

//==============================================================================
void Arguments::addArgument(int inlet, const juce::String& name, const juce::String& defaultText,
                            bool blankMeansUndefined, std::unique_ptr<AttributeWriter> writer,
                            ArgCallback* callback)
{
    auto text = std::make_unique<AttrString>(defaultText);
    text->addNotifier(std::make_unique<SyncNotifier>());
    text->addNotifier(std::make_unique<CallbackNotifier>(this));
    auto* attribute = owner.addPersistable(name, std::move(text), std::move(writer));

    const bool isNew = entries.find(inlet) == entries.end();
    auto& entry = entries[inlet];
    // The cast also keeps negative keys out of the table: -1 becomes a huge unsigned number, so it
    // is reachable through the map only.
    if (static_cast<unsigned>(inlet) < numDirect)
        direct[inlet] = &entry;
    if (isNew)
        allEntries.push_back(&entry);

    entry.name = name;
    entry.blankMeansUndefined = blankMeansUndefined;
    entry.text = attribute;
    entry.callback = callback;

    // Otherwise nothing is queued, and the argument stays without a value until its text changes.
    if (defaultText.isNotEmpty() || blankMeansUndefined)
        processText(inlet, entry);
}

void Arguments::attributeChanged(Attribute& changed)
{
    // Cleared before parsing, so that an error raised by the new text is not wiped along with the
    // old ones.
    owner.clearErrorFlags(1);

    for (auto& [inlet, entry] : entries)
        if (entry.text == &changed)
        {
            processText(inlet, entry);
            return;
        }
}

bool Arguments::processText(int inlet, Entry& entry)
{
    juce::String text = entry.text->getValue();
    // Listeners get the text as typed, even when it fails to parse or is blank and about to be
    // read as "undefined".
    notifyTextChanged(inlet, text);

    if (entry.blankMeansUndefined && text.trim().isEmpty())
        text = "undefined";

    vm::ParseResult parsed;
    if (!vm::parseValue(parsed, text))
    {
        // A record without a literal clears both values when applied, so a broken text does not
        // leave the value of the previous text in force.
        queue(inlet, nullptr);
        raiser.raiseError(parsed.getError().toRawUTF8(), 1);
        return false;
    }

    auto literal = parsed.releaseRoot();
    if (literal == nullptr)
    {
        queue(inlet, nullptr);
        return false;
    }

    if (literal->hasPlaceholders())
    {
        queue(inlet, nullptr);
        raiser.raiseError("placeholders are not allowed in default arguments.", 1);
        return false;
    }

    if (const int code = literal->typeError(); code != 0)
    {
        queue(inlet, nullptr);
        raiser.raiseError(code == 1 ? "mixed types in array" : "invalid map key", 1);
        return false;
    }

    queue(inlet, std::move(literal));
    return true;
}

void Arguments::queue(int inlet, std::unique_ptr<vm::ValueNode> literal)
{
    const bool hasValue = literal != nullptr;
    auto* node = new Node();
    node->record.reset(new Record{inlet, std::move(literal), hasValue});

    // The node is linked before `tail` moves: a reader that sees the new `tail` can then follow
    // `next` all the way to it. Only this thread writes `tail`, so the relaxed load is enough.
    tail.load(std::memory_order_relaxed)->next.store(node, std::memory_order_seq_cst);
    tail.store(node, std::memory_order_seq_cst);

    freeConsumedNodes();

    // Raised last, so that whoever reacts to the flag finds the record already reachable.
    if (pendingFlag != nullptr)
        pendingFlag->store(1, std::memory_order_seq_cst);
}

void Arguments::freeConsumedNodes() noexcept
{
    auto* consumed = head.load(std::memory_order_seq_cst);
    // Stops short of the node at `head`, whose `next` the audio thread still has to read. With
    // nodes A, B, C and `head` at C, A and B are deleted and C stays.
    while (first != consumed)
    {
        auto* next = first->next.load(std::memory_order_relaxed);
        delete first;
        first = next;
    }
}

void Arguments::notifyTextChanged(int inlet, const juce::String& text)
{
    listeners.call([&](Listener& listener) { listener.argumentTextChanged(this, inlet, text); });
}

void Arguments::addListener(Listener* listener)
{
    listeners.add(listener);
}

void Arguments::removeListener(Listener* listener)
{
    listeners.remove(listener);
}

int Arguments::getInletAt(int n) const noexcept
{
    if (n < 0 || n >= getNumArguments())
        return -1;
    // Walks the map from its start, so the cost grows with n. For inlets 0, 2 and 5, n = 1 gives
    // 2.
    return std::next(entries.begin(), n)->first;
}

juce::String Arguments::getArgumentName(int inlet) const
{
    auto found = entries.find(inlet);
    return found != entries.end() ? found->second.name : juce::String();
}

juce::String Arguments::getArgumentText(int inlet) const
{
    auto found = entries.find(inlet);
    return found != entries.end() ? found->second.text->getValue() : juce::String();
}

AttrString* Arguments::getTextAttribute(int inlet) const noexcept
{
    auto found = entries.find(inlet);
    return found != entries.end() ? found->second.text : nullptr;
}

//==============================================================================
const vm::Object* Arguments::findValue(int inlet) const noexcept
{
    auto found = entries.find(inlet);
    return found != entries.end() ? found->second.current : nullptr;
}

Arguments::Entry* Arguments::findEntry(int inlet) noexcept
{
    auto found = entries.find(inlet);
    return found != entries.end() ? &found->second : nullptr;
}

bool Arguments::takeChanged(int inlet) noexcept
{
    auto found = entries.find(inlet);
    // Reading and clearing are one atomic step; a second call returns false until another value is
    // applied.
    return found != entries.end() && found->second.changed.exchange(0, std::memory_order_seq_cst) != 0;
}

void Arguments::resetChanged(int inlet) noexcept
{
    auto found = entries.find(inlet);
    if (found != entries.end())
        found->second.changed.store(0, std::memory_order_seq_cst);
}

bool Arguments::applyPending()
{
    bool applied = false;

    for (;;)
    {
        auto* current = head.load(std::memory_order_seq_cst);
        if (current == tail.load(std::memory_order_seq_cst))
            break;

        auto* next = current->next.load(std::memory_order_seq_cst);
        if (next == nullptr || next->record == nullptr)
            break;

        // The value is made before the head moves, so a full pool leaves the
        // record queued for the next attempt instead of losing it.
        apply(*next->record);
        // From here on the message thread may delete `current`, so it must not be touched again.
        // `next` becomes the new placeholder node and keeps its applied record until it is freed
        // itself.
        head.store(next, std::memory_order_seq_cst);
        applied = true;
    }

    return applied;
}

void Arguments::apply(const Record& record)
{
    auto found = entries.find(record.inlet);
    if (found == entries.end())
        return;

    auto& entry = found->second;
    const vm::Object* value = nullptr;

    if (record.hasValue)
    {
        value = record.literal->instantiate(*factory, nullptr);
        // A value of the wrong type is dropped: both earlier values and the changed flag stay as
        // they were, and the callback is not told.
        if (!passesInletType(record.inlet, value))
            return;
    }

    entry.configured = value;
    entry.current = value;
    entry.changed.store(1, std::memory_order_seq_cst);

    if (entry.callback != nullptr)
        entry.callback->argumentChanged(record.inlet, value);
}

bool Arguments::passesInletType(int inlet, const vm::Object* value)
{
    const auto* matcher = owner.getInletMatcher(inlet);
    // An inlet without a matcher accepts every value.
    if (matcher == nullptr || matcher->matches(value))
        return true;

    auto& pool = factory->getPool();
    char* description = matcher->describe(pool);
    PoolString message(pool);
    // The description is raw pool memory that has to be given back on both paths, since appending
    // may throw. Rethrowing leaves applyPending() before `head` moves, so the record stays queued.
    try
    {
        message.append("unexpected type at '");
        message.append(owner.getInletLabel(inlet));
        message.append("': expected ");
        message.append(description);
    }
    catch (...)
    {
        pool.deallocate(description);
        throw;
    }
    pool.deallocate(description);
    raiser.raiseError(message.c_str(), 0);
    return false;
}

void Arguments::resetToConfigured()
{
    for (auto& [inlet, entry] : entries)
    {
        entry.current = entry.configured;
        // Called even when the value is the same as before. Later inlets are not reset yet: the
        // callback for inlet 0 still finds the old current value of inlet 1.
        if (entry.callback != nullptr)
            entry.callback->argumentChanged(inlet, entry.current);
    }
}

void Arguments::pin()
{
    if (pinned)
        return;

    factory->pin(this);
    // Set only once the factory has accepted the root; if pin() throws, the store still counts as
    // unpinned and the call can be repeated.
    pinned = true;
}

void Arguments::unpin() noexcept
{
    if (!pinned)
        return;

    // Once the store is no longer a root, nothing here keeps the values alive, so the pointers are
    // dropped first rather than left dangling.
    for (auto& [inlet, entry] : entries)
    {
        entry.configured = nullptr;
        entry.current = nullptr;
    }

    factory->unpin(this);
    pinned = false;
}

void Arguments::setMarked(bool mark) const
{
    // A false result ends the walk here, before any value is visited.
    if (!changeMark(mark))
        return;

    for (const auto* entry : allEntries)
    {
        if (entry->configured != nullptr)
            entry->configured->setMarked(mark);
        // Mostly the configured value itself, marked already.
        if (entry->current != nullptr && entry->current != entry->configured)
            entry->current->setMarked(mark);
    }
}

} // namespace dataflow
