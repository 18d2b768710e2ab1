/*
 * Compares each value with a type expression that can be edited while audio runs. A change of the
 * attribute runs compile on the message thread, which wraps the parsed matcher in a record and
 * appends it to a linked list through publish. On the audio thread doReceive steps to the last
 * record through newest and matches against that. `reading` marks how far the audio thread has
 * come, and so what the message thread may delete.
 */
#include "operators/checks/TypeCheck.h"

#include "foundation/memory/MemoryPool.h"
#include "foundation/memory/PoolString.h"
#include "patch/pins/Arguments.h"
#include "patch/cables/Outlet.h"
#include "patch/pins/Pins.h"
#include "values/attributes/AttrString.h"
#include "values/attributes/PropertiesSettings.h"
#include "values/attributes/SyncNotifier.h"
#include "values/types/TypeExpression.h"
#include "values/types/TypeMatcher.h"

namespace operators
{

TypeCheck::TypeCheck(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common)
    : Operator(id, serial, type, parent, common)
{
    const bool isMacroInlet = type == types::dataInlet || type == types::activeDataInlet;
    setIconNumber(isMacroInlet ? 5 : 9);
    getPropertiesSettings()->addDefaultOpenGroup("Parameters");

    check = addPersistable("check", std::make_unique<AttrString>());
    check->addNotifier(std::make_unique<SyncNotifier>());
    check->addNotifier(std::make_unique<CallbackNotifier>(this));

    if (type == types::dataInlet)
    {
        setGraphFlags(static_cast<std::uint8_t>(getGraphFlags() | hasArguments));
        getPropertiesSettings()->addDefaultOpenGroup("Argument Defaults");
        getArguments().addArgument(0, "Arg", {});
    }
    // The macro's inlet kinds get no inlet pin here, only the outlet.
    if (!isMacroInlet)
        getInlets()->addPin(0, {}, Pins::data, true);
    getOutlets()->addPin(0, {}, Pins::data, false);
    outlet = createOutlet(0);

    // An empty, disabled record starts the list, so newest always has something to stand on and
    // publish always has a `last` to link to. compile must therefore come after it.
    oldest = last = new Record();
    reading.store(oldest, std::memory_order_seq_cst);
    compile();
}

TypeCheck::~TypeCheck()
{
    // The exchange reads `next` before the old record is deleted. The whole list goes, including
    // the record in use, so the audio thread must have stopped sending values here.
    while (oldest != nullptr)
        delete std::exchange(oldest, oldest->next.load(std::memory_order_relaxed));
}

void TypeCheck::attributeChanged(Attribute&)
{
    compile();
}

void TypeCheck::compile()
{
    auto record = std::make_unique<Record>();
    juce::String error;
    record->matcher = vm::parseTypeExpression(error, check->getValue());
    record->enabled = record->matcher != nullptr;

    if (record->enabled)
        clearErrorFlags(1);
    else
        raiseError(error.trimEnd().toRawUTF8(), 1);

    // A failed parse is published too, as a disabled record; otherwise the previous expression
    // would stay in force.
    publish(std::move(record));
}

void TypeCheck::publish(std::unique_ptr<Record> record)
{
    auto* added = record.release();
    // The record is complete before this store makes it visible to the audio thread, and it is not
    // changed afterwards except for its `next`. With records A, B, C and `reading` at C, the loop
    // below frees A and B and leaves C.
    last->next.store(added, std::memory_order_seq_cst);
    last = added;

    // The audio thread only ever stands on or after `reading`, so everything before it is free.
    for (auto* stop = reading.load(std::memory_order_seq_cst); oldest != stop;)
        delete std::exchange(oldest, oldest->next.load(std::memory_order_relaxed));
}

// Skips records that were replaced before any value came. Only the audio thread moves `reading`
// after construction, so its own load can be relaxed. The reference returned stays valid until a
// later call moves `reading` on.
const TypeCheck::Record& TypeCheck::newest() noexcept
{
    auto* record = reading.load(std::memory_order_relaxed);
    for (auto* next = record->next.load(std::memory_order_seq_cst); next != nullptr;
         next = record->next.load(std::memory_order_seq_cst))
        record = next;
    reading.store(record, std::memory_order_seq_cst);
    return *record;
}

bool TypeCheck::doReceive(int, const vm::Object* value, dataflow::CallState& state)
{
    const auto& record = newest();
    if (record.enabled && !record.matcher->matches(value))
    {
        // Built on the real-time pool: the audio thread never touches the general heap.
        auto& pool = *getPool();
        char* description = record.matcher->describe(pool);
        PoolString text(pool);
        text.append("unexpected type: expected ");
        text.append(description);
        // describe gives its text as pool memory that the caller must return; by now append has
        // taken it into `text`.
        pool.deallocate(description);
        raiseError(text.c_str(), 0);
        return false;
    }
    return outlet->send(value, state);
}

} // namespace operators
