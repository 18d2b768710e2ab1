/*
 * Makes values on the pool and registers them with the heap. Most makers pass straight to
 * create(), which allocates, constructs and adopts; the shared constants go through cached(),
 * which also pins them as roots and remembers them in a slot. The destructor removes those roots
 * again, so the heap must outlive the factory.
 */
#include "values/heap/ObjectFactory.h"

#include "foundation/memory/MemoryPool.h"
#include "values/heap/Heap.h"

#include <new>
#include <utility>

namespace vm
{

ObjectFactory::ObjectFactory(Heap& h) noexcept : heap(h) {}

ObjectFactory::~ObjectFactory()
{
    // A slot is still null when its constant was never asked for, and such a slot has no root to
    // remove.
    const VmNode* constants[] = {trueValue,  falseValue, undefinedValue, signalValue,
                                 emptyArray, emptyTuple, emptyString};

    for (auto* c : constants)
        if (c != nullptr)
            heap.removeRoot(c);

    for (auto* i : smallInts)
        if (i != nullptr)
            heap.removeRoot(i);
}

rt::MemoryPool& ObjectFactory::getPool() const noexcept
{
    return heap.getPool();
}

int ObjectFactory::getNumObjects() const noexcept
{
    return heap.getNumObjects();
}

void ObjectFactory::adopt(VmNode* node) noexcept
{
    heap.adopt(node);
}

void ObjectFactory::pin(const VmNode* node)
{
    heap.addRoot(node);
}

void ObjectFactory::unpin(const VmNode* node) noexcept
{
    heap.removeRoot(node);
}

// The arguments matter only on the first call for a slot; later calls return the stored object and
// ignore them.
template <class T, class... Args>
T* ObjectFactory::cached(T*& slot, Args&&... args)
{
    if (slot == nullptr)
    {
        // Until the root is recorded the new value is merely unreachable: the next
        // collection reclaims it if pinning fails.
        T* value = create<T>(std::forward<Args>(args)...);
        heap.addRoot(value);
        // Set last, so that a failed allocation or pin leaves the slot null and the next call
        // tries again.
        slot = value;
    }

    return slot;
}

const SignalObj* ObjectFactory::makeSignal()
{
    return cached(signalValue);
}

const UndefinedObj* ObjectFactory::makeUndefined()
{
    return cached(undefinedValue);
}

const BoolObj* ObjectFactory::makeBool(bool value)
{
    // True and false have separate slots, so each is built with its own value once.
    return value ? cached(trueValue, true) : cached(falseValue, false);
}

const StringObj* ObjectFactory::makeString(const char* bytes, int length)
{
    if (length <= 0)
        return cached(emptyString, heap.getPool(), "", 0);

    return create<StringObj>(heap.getPool(), bytes, length);
}

ArrayObj* ObjectFactory::makeArray(int count)
{
    // The result is writable but shared by all callers; having no elements, it leaves them nothing
    // to fill.
    if (count <= 0)
        return cached(emptyArray, heap.getPool(), 0);

    return create<ArrayObj>(heap.getPool(), count);
}

TupleObj* ObjectFactory::makeTuple(int count)
{
    if (count <= 0)
        return cached(emptyTuple, heap.getPool(), 0);

    return create<TupleObj>(heap.getPool(), count);
}

MapObj* ObjectFactory::makeMap()
{
    // Made anew each time, unlike the empty array and tuple: a map is filled after creation, so a
    // shared empty one would collect the entries of all its users.
    return create<MapObj>(heap.getPool());
}

const IntObj* ObjectFactory::makeCachedInt(int value)
{
    // The value must already lie in -1 to 16, as makeInt() has checked. Subtracting the lowest
    // gives the index: -1 uses slot 0 and 16 uses slot 17, the last.
    return cached(smallInts[value - lowestCachedInt], static_cast<std::int64_t>(value));
}

const ProgramObj* ObjectFactory::makeProgram(int program, int channel)
{
    // The numbers are passed on untested, here and in the MIDI makers below; the caller must have
    // brought them into range.
    return create<ProgramObj>(program, channel);
}

const CcObj* ObjectFactory::makeCc(int controller, int value, int channel)
{
    return create<CcObj>(controller, value, channel);
}

const PitchBendObj* ObjectFactory::makePitchBend(int value, int channel)
{
    return create<PitchBendObj>(value, channel);
}

const ChannelPressureObj* ObjectFactory::makeChannelPressure(int pressure, int channel)
{
    return create<ChannelPressureObj>(pressure, channel);
}

const PolyPressureObj* ObjectFactory::makePolyPressure(int key, int pressure, int channel)
{
    return create<PolyPressureObj>(key, pressure, channel);
}

const StartObj* ObjectFactory::makeStart()
{
    // Not cached, unlike the signal constant, so it is neither pinned nor shared and lasts only
    // while something reaches it.
    return create<StartObj>();
}

const StopObj* ObjectFactory::makeStop()
{
    return create<StopObj>();
}

const ContinueObj* ObjectFactory::makeContinue()
{
    return create<ContinueObj>();
}

const ClockObj* ObjectFactory::makeClock()
{
    return create<ClockObj>();
}

const SongPositionObj* ObjectFactory::makeSongPosition(int position)
{
    return create<SongPositionObj>(position);
}

const SysexObj* ObjectFactory::makeSysex(int length, const std::uint8_t* bytes)
{
    // Takes two blocks: the node and, inside the constructor, the copy of the bytes. When the
    // second fails, create() frees the node before passing the error on.
    return create<SysexObj>(heap.getPool(), length, bytes);
}

} // namespace vm
