#pragma once

#include "values/heap/Builder.h"
#include "values/heap/Object.h"

namespace rt
{
class MemoryPool;
}

namespace vm
{

class ObjectFactory;

/**
    Builds a value from builder events through the object factory.

    Containers are filled through a stack of contexts kept on the pool. An
    array refuses an element whose kind is not compatible with its first
    element (integers and floats mix); an array or tuple refuses an element
    beyond its count; a map refuses a key of a kind that cannot be a key
    (vm::isValidMapKeyType).

    Lives for one conversion on the audio thread: construct, feed, take the
    result (adopted but not pinned: send or pin it within the tick), destroy.
    Every event may throw rt::AllocError when the pool is full; the destructor
    still frees every context.
*/
class ObjectBuilder final : public Builder
{
public:
    /** Context of a container being filled. */
    class Context
    {
    public:
        virtual ~Context() = default;

        /** Takes the next value; false when it is refused (nothing changes). */
        virtual bool add(const Object* value) = 0;
    };

    /** Holds the finished value; a new value replaces it. */
    class RootContext final : public Context
    {
    public:
        bool add(const Object* value) override;
        const Object* getValue() const noexcept { return value; }
        void clear() noexcept { value = nullptr; }

    private:
        const Object* value = nullptr;
    };

    ObjectBuilder(ObjectFactory& factory, rt::MemoryPool& pool);
    ~ObjectBuilder() override;

    ObjectBuilder(const ObjectBuilder&) = delete;
    ObjectBuilder& operator=(const ObjectBuilder&) = delete;

    bool undefined() override;
    bool boolean(bool value) override;
    bool signal() override;
    bool number(double value) override;
    bool integer(std::int64_t value) override;
    bool string(const char* bytes, int length) override;

    bool beginArray(int count) override;
    bool beginTuple(int count) override;
    bool beginMap() override;

    /** Each end closes the innermost open container, whatever its kind;
        false when no container is open. */
    bool endArray() override;
    bool endTuple() override;
    bool endMap() override;

    /** Closes every open container and forgets the result. */
    bool reset() override;

    /** The finished value, or null when nothing was built. */
    const Object* getResult() const noexcept;

private:
    struct StackRecord
    {
        Context* context;
        StackRecord* older;
        StackRecord* newer;
    };

    template <class C, class... Args>
    void push(Args&&... args);

    bool pop() noexcept;
    void popRecord() noexcept;
    bool add(const Object* value);

    ObjectFactory& factory;
    rt::MemoryPool& contextPool;
    rt::MemoryPool& recordPool;
    StackRecord* bottom = nullptr;
    StackRecord* top = nullptr;
    RootContext* root = nullptr;
};

} // namespace vm
