/*
 * Turns a stream of events into a tree of values. Each event makes a value and offers it to the
 * context on top of a stack; a container is placed in its parent while still empty, and then gets
 * a context of its own that receives the following events until an end event removes it. The root
 * context lies at the bottom and holds the outermost value. Contexts and stack records are pool
 * blocks that the builder frees itself, while the values belong to the heap.
 */
#include "values/heap/ObjectBuilder.h"

#include "foundation/memory/MemoryPool.h"
#include "values/heap/ObjectFactory.h"
#include "values/heap/ValueFunctions.h"

#include <new>
#include <utility>

namespace vm
{

/** Fills a tuple in order; refuses values beyond its count. */
class TupleContext final : public ObjectBuilder::Context
{
public:
    explicit TupleContext(TupleObj* t) noexcept : tuple(t) {}

    bool add(const Object* value) override
    {
        // For a count of 0 this refuses everything, so the shared empty tuple is not written to.
        if (filled >= tuple->getCount())
            return false;

        tuple->set(filled++, value);
        return true;
    }

private:
    TupleObj* tuple;
    int filled = 0;
};

/** Fills an array in order, keeping it homogeneous; refuses values beyond its count. */
class ArrayContext final : public ObjectBuilder::Context
{
public:
    explicit ArrayContext(ArrayObj* a) noexcept : array(a) {}

    bool add(const Object* value) override
    {
        if (filled >= array->getCount() || value == nullptr)
            return false;

        // Comparing with the first element is enough, as the earlier ones passed the same test.
        // Element 0 may be read only once it has been filled.
        if (filled > 0 && !typesCompatible(array->get(0)->getTag(), value->getTag()))
            return false;

        array->set(filled++, value);
        return true;
    }

private:
    ArrayObj* array;
    int filled = 0;
};

/** Takes keys and values in turn. */
class MapContext final : public ObjectBuilder::Context
{
public:
    explicit MapContext(MapObj* m) noexcept : map(m) {}

    bool add(const Object* value) override
    {
        if (value == nullptr)
            return false;

        // A refused key leaves `pendingKey` null, so the next value is again taken as a key.
        if (pendingKey == nullptr)
        {
            if (!isValidMapKeyType(value->getTag()))
                return false;

            pendingKey = value;
            return true;
        }

        // A nested container is stored here when it begins, so the key is already used up before
        // the container's own contents arrive.
        map->set(pendingKey, value);
        pendingKey = nullptr;
        return true;
    }

private:
    MapObj* map;
    const Object* pendingKey = nullptr;
};

bool ObjectBuilder::RootContext::add(const Object* v)
{
    // The earlier value is merely forgotten; freeing it is the heap's business.
    value = v;
    return true;
}

ObjectBuilder::ObjectBuilder(ObjectFactory& f, rt::MemoryPool& pool)
    : factory(f), contextPool(pool), recordPool(pool)
{
    // The root must exist before the first event, because add() uses `top` without a null test. If
    // this throws, the destructor does not run, but push() has already released its own block.
    push<RootContext>();
    root = static_cast<RootContext*>(top->context);
}

ObjectBuilder::~ObjectBuilder()
{
    // Uses popRecord() rather than pop(), which would stop at the root and leave its blocks
    // allocated.
    while (top != nullptr)
        popRecord();
}

template <class C, class... Args>
void ObjectBuilder::push(Args&&... args)
{
    void* block = contextPool.allocate(static_cast<int>(sizeof(C)));
    auto* context = new (block) C(std::forward<Args>(args)...);

    StackRecord* record = nullptr;

    // Two blocks are needed and the second may fail. The context is then destroyed and its block
    // returned before the error goes on; the stack has not been changed yet.
    try
    {
        record = static_cast<StackRecord*>(recordPool.allocate(static_cast<int>(sizeof(StackRecord))));
    }
    catch (...)
    {
        context->~C();
        contextPool.deallocate(block);
        throw;
    }

    record->context = context;
    record->older = top;
    record->newer = nullptr;

    if (top != nullptr)
        top->newer = record;
    else
        bottom = record;

    top = record;
}

void ObjectBuilder::popRecord() noexcept
{
    auto* record = top;
    top = record->older;

    if (top != nullptr)
        top->newer = nullptr;
    else
        bottom = nullptr;

    // The context was built in place in a pool block, so its destructor is called by hand before
    // the block is returned. The record is freed last because it holds the pointer.
    record->context->~Context();
    contextPool.deallocate(record->context);
    recordPool.deallocate(record);
}

bool ObjectBuilder::pop() noexcept
{
    if (top == bottom) // only the root is left: there is no container to close
        return false;

    popRecord();
    return true;
}

bool ObjectBuilder::add(const Object* value)
{
    return top->context->add(value);
}

bool ObjectBuilder::undefined()
{
    return add(factory.makeUndefined());
}

bool ObjectBuilder::boolean(bool value)
{
    return add(factory.makeBool(value));
}

bool ObjectBuilder::signal()
{
    return add(factory.makeSignal());
}

bool ObjectBuilder::number(double value)
{
    return add(factory.makeFloat(value));
}

bool ObjectBuilder::integer(std::int64_t value)
{
    return add(factory.makeInt(value));
}

bool ObjectBuilder::string(const char* bytes, int length)
{
    return add(factory.makeString(bytes, length));
}

bool ObjectBuilder::beginArray(int count)
{
    auto* array = factory.makeArray(count);

    // Adding comes before pushing, so a refused container opens no context. The caller must then
    // not send the matching end event, which would close the parent instead.
    if (!add(array))
        return false;

    push<ArrayContext>(array);
    return true;
}

bool ObjectBuilder::beginTuple(int count)
{
    auto* tuple = factory.makeTuple(count);

    if (!add(tuple))
        return false;

    // Pushed even for a count of 0, so that endTuple() has a context to close.
    push<TupleContext>(tuple);
    return true;
}

bool ObjectBuilder::beginMap()
{
    auto* map = factory.makeMap();

    if (!add(map))
        return false;

    // A map takes no count: its context accepts pairs until it is closed.
    push<MapContext>(map);
    return true;
}

bool ObjectBuilder::endArray()
{
    return pop();
}

bool ObjectBuilder::endTuple()
{
    return pop();
}

bool ObjectBuilder::endMap()
{
    return pop();
}

bool ObjectBuilder::reset()
{
    // Stops at the root, which is kept for the next value and only emptied.
    while (pop())
    {
    }

    root->clear();
    return true;
}

const Object* ObjectBuilder::getResult() const noexcept
{
    return root->getValue();
}

} // namespace vm
