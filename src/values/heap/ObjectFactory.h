#pragma once

#include "values/heap/ElementListObj.h"
#include "values/heap/Heap.h"
#include "values/heap/MapObj.h"
#include "values/heap/MidiObjects.h"
#include "values/heap/Object.h"
#include "values/heap/StringObj.h"

#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

namespace rt
{
class MemoryPool;
}

namespace vm
{

/**
    The only way to make a value: allocates it on the real-time pool, links it
    into the heap and hands out shared constants for true, false, undefined,
    signal, the empty array, tuple and string, and the integers -1 to 16.
    Constants are made lazily, pinned for the factory's life, and the same
    object is returned every time.

    Values made here are adopted but not pinned: send or pin them within the
    tick. Every maker throws rt::AllocError when the pool is full; nothing is
    then linked into the heap.

    Containers come back writable so that their creator can fill them; fill
    every element of an array or tuple before handing it on.

    Audio thread only.
*/
class ObjectFactory
{
public:
    explicit ObjectFactory(Heap& heap) noexcept;

    /** Unpins the cached constants; the heap's last collection frees them. */
    ~ObjectFactory();

    ObjectFactory(const ObjectFactory&) = delete;
    ObjectFactory& operator=(const ObjectFactory&) = delete;

    rt::MemoryPool& getPool() const noexcept;
    Heap& getHeap() const noexcept { return heap; }
    int getNumObjects() const noexcept;

    /** Hands a holder node allocated from the pool to the heap, which destroys
        and frees it once nothing pins it. */
    void adopt(VmNode* node) noexcept;
    void pin(const VmNode* node);
    void unpin(const VmNode* node) noexcept;

    const SignalObj* makeSignal();
    const UndefinedObj* makeUndefined();
    const BoolObj* makeBool(bool value);

    /** Length 0 (or less) gives the cached empty string, whatever `bytes` is. */
    const StringObj* makeString(const char* bytes, int length);

    /** Count 0 (or less) gives the cached empty array. */
    ArrayObj* makeArray(int count);

    /** Count 0 (or less) gives the cached empty tuple. */
    TupleObj* makeTuple(int count);

    MapObj* makeMap();

    /** -1 to 16 give cached integers. */
    const IntObj* makeInt(std::int64_t value)
    {
        if (value >= lowestCachedInt && value <= highestCachedInt)
        {
            if (auto* cachedInt = smallInts[value - lowestCachedInt])
                return cachedInt;

            return makeCachedInt(static_cast<int>(value));
        }

        return create<IntObj>(value);
    }

    const FloatObj* makeFloat(double value) { return create<FloatObj>(value); }

    /** makeInt() where that needs no call: a cached integer already made, or a new one from the
        heap's claimed slab; else null, and nothing made. */
    const IntObj* makeIntWithoutCall(std::int64_t value) noexcept
    {
        static_assert(makesInSlab<IntObj>, "makeInt() makes its new integers in a slab too");

        if (value >= lowestCachedInt && value <= highestCachedInt)
            return smallInts[value - lowestCachedInt];

        return heap.makePlainIfClaimed<IntObj>(value);
    }

    /** makeFloat() where that needs no call; else null, and nothing made. */
    const FloatObj* makeFloatWithoutCall(double value) noexcept
    {
        static_assert(makesInSlab<FloatObj>, "makeFloat() makes its floats in a slab too");
        return heap.makePlainIfClaimed<FloatObj>(value);
    }

    // Inline with the integers: notes are made by the thousand in a tick.
    const NoteOnObj* makeNoteOn(int key, int velocity, int channel, bool uncoupled)
    {
        return create<NoteOnObj>(key, velocity, channel, uncoupled);
    }

    const NoteOffObj* makeNoteOff(int key, int velocity, int channel, bool uncoupled)
    {
        return create<NoteOffObj>(key, velocity, channel, uncoupled);
    }

    const ProgramObj* makeProgram(int program, int channel);
    const CcObj* makeCc(int controller, int value, int channel);
    const PitchBendObj* makePitchBend(int value, int channel);
    const ChannelPressureObj* makeChannelPressure(int pressure, int channel);
    const PolyPressureObj* makePolyPressure(int key, int pressure, int channel);
    const StartObj* makeStart();
    const StopObj* makeStop();
    const ContinueObj* makeContinue();
    const ClockObj* makeClock();
    const SongPositionObj* makeSongPosition(int position);

    /** A copy of the complete message, 0xF0 to 0xF7. */
    const SysexObj* makeSysex(int length, const std::uint8_t* bytes);

    /**
        The value remembered for a MIDI message of 1 to 3 bytes since the heap's last collection,
        else null. Values never change: hundreds of readers of one event can send the one value made
        for it instead of a value each, as the cached constants are shared.
    */
    const Object* findRecentMidi(const std::uint8_t* bytes, int length) const noexcept
    {
        const auto key = midiKey(bytes, length);
        const auto& entry = recentMidi[slotOfMidiKey(key)];
        return key != 0 && entry.key == key && entry.collections == heap.getNumCollections() ? entry.value
                                                                                             : nullptr;
    }

    /** Remembers the value of a MIDI message of 1 to 3 bytes until the heap's next collection, or until
        another message takes its place; other lengths are ignored. */
    void rememberRecentMidi(const std::uint8_t* bytes, int length, const Object* value) noexcept
    {
        if (const auto key = midiKey(bytes, length); key != 0)
            recentMidi[slotOfMidiKey(key)] = {key, heap.getNumCollections(), value};
    }

private:
    template <class T, class... Args>
    T* create(Args&&... args)
    {
        static_assert(alignof(T) <= 8, "the pool aligns blocks to 8 bytes");

        if constexpr (makesInSlab<T>)
        {
            return heap.makePlain<T>(std::forward<Args>(args)...);
        }
        else
        {
            void* block = heap.allocateNode(sizeof(T));
            T* value = nullptr;

            if constexpr (std::is_nothrow_constructible_v<T, Args&&...>)
            {
                value = new (block) T(std::forward<Args>(args)...);
            }
            else
            {
                try
                {
                    value = new (block) T(std::forward<Args>(args)...);
                }
                catch (...)
                {
                    heap.freeNode(block);
                    throw;
                }
            }

            // A plain kind starts its block (single inheritance), so the block can be freed as it is.
            if (ownsNothing<T> && static_cast<void*>(static_cast<VmNode*>(value)) == block)
                heap.adoptPlain(value);
            else
                heap.adopt(value);

            return value;
        }
    }

    const IntObj* makeCachedInt(int value);

    /** The kinds whose destructor has nothing to do: no pool memory, no elements. */
    template <class T>
    static constexpr bool ownsNothing =
        std::is_same_v<T, IntObj> || std::is_same_v<T, FloatObj> || std::is_same_v<T, NoteOnObj> ||
        std::is_same_v<T, NoteOffObj> || std::is_same_v<T, ProgramObj> || std::is_same_v<T, CcObj> ||
        std::is_same_v<T, PitchBendObj> || std::is_same_v<T, ChannelPressureObj> ||
        std::is_same_v<T, PolyPressureObj> || std::is_same_v<T, StartObj> || std::is_same_v<T, StopObj> ||
        std::is_same_v<T, ContinueObj> || std::is_same_v<T, ClockObj> || std::is_same_v<T, SongPositionObj>;

    /** The kinds that create() makes with Heap::makePlain, in a slab slot. */
    template <class T>
    static constexpr bool makesInSlab = ownsNothing<T> && sizeof(T) <= Heap::largestSlotSize;

    template <class T, class... Args>
    T* cached(T*& slot, Args&&... args);

    static constexpr int lowestCachedInt = -1;
    static constexpr int highestCachedInt = 16;

    struct RecentMidi
    {
        std::uint32_t key = 0;
        std::uint32_t collections = 0;
        const Object* value = nullptr;
    };

    static constexpr int numRecentMidi = 64;

    /** The length and bytes packed in one word; 0 for a length outside 1 to 3. */
    static std::uint32_t midiKey(const std::uint8_t* bytes, int length) noexcept
    {
        if (length < 1 || length > 3)
            return 0;

        // Written out rather than a loop: every MIDI input reads every event through here.
        std::uint32_t key = static_cast<std::uint32_t>(length) << 24 | static_cast<std::uint32_t>(bytes[0])
                                                                           << 16;
        if (length > 1)
            key |= static_cast<std::uint32_t>(bytes[1]) << 8;
        if (length > 2)
            key |= static_cast<std::uint32_t>(bytes[2]);
        return key;
    }

    static int slotOfMidiKey(std::uint32_t key) noexcept
    {
        // Status and first data byte (channel, kind, key) spread the events of one slice over the slots.
        return static_cast<int>(((key >> 8) ^ (key >> 14) ^ (key >> 20)) & (numRecentMidi - 1));
    }

    Heap& heap;
    BoolObj* trueValue = nullptr;
    BoolObj* falseValue = nullptr;
    UndefinedObj* undefinedValue = nullptr;
    SignalObj* signalValue = nullptr;
    ArrayObj* emptyArray = nullptr;
    TupleObj* emptyTuple = nullptr;
    StringObj* emptyString = nullptr;
    IntObj* smallInts[highestCachedInt - lowestCachedInt + 1] = {};
    RecentMidi recentMidi[numRecentMidi];
};

} // namespace vm
