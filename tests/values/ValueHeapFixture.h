#pragma once

#include "foundation/memory/MemoryPool.h"
#include "foundation/memory/PoolString.h"
#include "values/heap/Heap.h"
#include "values/heap/ObjectFactory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <initializer_list>
#include <string>

/** A value that counts how often the collector calls its marking and records
    its destruction, to watch what a collection visits and frees. */
class CountingNode final : public vm::Object
{
public:
    struct Counters
    {
        int markCalls = 0;
        int unmarkCalls = 0;
        int destroyed = 0;
    };

    explicit CountingNode(Counters& c) noexcept : vm::Object(vm::tagUndefined), counters(c) {}
    ~CountingNode() override { ++counters.destroyed; }

    bool equals(const vm::Object* other) const override { return other == this; }

    void setMarked(bool mark) const override
    {
        ++(mark ? counters.markCalls : counters.unmarkCalls);
        changeMark(mark);
    }

    /** Allocates the node on the factory's pool and hands it to the heap. */
    static CountingNode* make(vm::ObjectFactory& factory, Counters& c)
    {
        auto* node = new (factory.getPool().allocate((int)sizeof(CountingNode))) CountingNode(c);
        factory.adopt(node);
        return node;
    }

private:
    Counters& counters;
};

/** A pool, a heap and a factory as the processor core makes them, with small
    helpers for building values in tests. */
class ValueHeapFixture : public ::testing::Test
{
protected:
    /** Counters for CountingNode values, kept here rather than in the test body:
        the heap destroys the values still in it when the fixture goes, and they
        count that into their counters. */
    CountingNode::Counters& makeCounters() { return counters.emplace_back(); }

    // Before the heap, so that they outlive every value that counts into them.
    std::deque<CountingNode::Counters> counters;
    rt::MemoryPool pool{4 * 1024 * 1024};
    vm::Heap heap{pool};
    vm::ObjectFactory factory{heap};

    const vm::StringObj* str(const char* text) { return factory.makeString(text, (int)std::strlen(text)); }
    const vm::IntObj* num(std::int64_t v) { return factory.makeInt(v); }
    const vm::FloatObj* flt(double v) { return factory.makeFloat(v); }

    vm::TupleObj* tuple(std::initializer_list<const vm::Object*> elements)
    {
        auto* t = factory.makeTuple((int)elements.size());
        int i = 0;
        for (auto* e : elements)
            t->set(i++, e);
        return t;
    }

    vm::ArrayObj* array(std::initializer_list<const vm::Object*> elements)
    {
        auto* a = factory.makeArray((int)elements.size());
        int i = 0;
        for (auto* e : elements)
            a->set(i++, e);
        return a;
    }

    std::string text(const vm::Object* value);
};
