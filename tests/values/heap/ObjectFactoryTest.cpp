/*
 * Checks which requests to the object factory return one shared object, which make a new one, and
 * what the makers copy. EXPECT_EQ on the returned pointers tests identity here, not equal content.
 * Later tests cover the memory of recent MIDI messages, which a heap collection empties, and the
 * behaviour when the pool is full. The last one follows the path that makes numbers without a
 * call, which depends on an ordinary make having claimed a slab or created the constant before.
 */
#include "ValueHeapFixture.h"

#include <vector>

using namespace vm;

namespace
{
using ObjectFactoryCache = ValueHeapFixture;
}

// Both edges are tested with their neighbours: 16 and -1 are shared, 17 and -2 are made anew.
TEST_F(ObjectFactoryCache, IntegersFromMinusOneToSixteenAreShared)
{
    EXPECT_EQ(factory.makeInt(16), factory.makeInt(16));
    EXPECT_EQ(factory.makeInt(-1), factory.makeInt(-1));
    EXPECT_EQ(factory.makeInt(0), factory.makeInt(0));
    EXPECT_NE(factory.makeInt(17), factory.makeInt(17));
    EXPECT_NE(factory.makeInt(-2), factory.makeInt(-2));
    // The pointer checks would still pass if the cache were shifted by one, so one value is read
    // back as well.
    EXPECT_EQ(factory.makeInt(5)->getValue(), 5);
}

TEST_F(ObjectFactoryCache, ConstantsAreTheSameObjectEveryTime)
{
    EXPECT_EQ(factory.makeBool(false), factory.makeBool(false));
    EXPECT_EQ(factory.makeBool(true), factory.makeBool(true));
    EXPECT_NE(factory.makeBool(true), factory.makeBool(false));
    EXPECT_EQ(factory.makeUndefined(), factory.makeUndefined());
    EXPECT_EQ(factory.makeSignal(), factory.makeSignal());
    EXPECT_EQ(factory.makeArray(0), factory.makeArray(0));
    EXPECT_EQ(factory.makeTuple(0), factory.makeTuple(0));
    // The casts give both pointers one type so that they can be compared. The empty array and the
    // empty tuple are cached apart, since a value carries its own tag.
    EXPECT_NE(static_cast<const Object*>(factory.makeArray(0)),
              static_cast<const Object*>(factory.makeTuple(0)));
}

// Length 0 is decided before the bytes matter, so a null pointer is allowed with it. The cached
// string still has a readable zero byte, not null bytes.
TEST_F(ObjectFactoryCache, AnEmptyStringIsTheCachedOneWhateverTheBytes)
{
    auto* empty = factory.makeString(nullptr, 0);
    EXPECT_EQ(factory.makeString("ignored", 0), empty);
    EXPECT_EQ(empty->getLength(), 0);
    EXPECT_STREQ(empty->getBytes(), "");
}

// Equal content is not looked up. Even start and clock, which are made without arguments, come
// back as new objects, so pointers cannot be used to compare them.
TEST_F(ObjectFactoryCache, EverythingElseIsNewEachTime)
{
    EXPECT_NE(factory.makeMap(), factory.makeMap());
    EXPECT_NE(factory.makeFloat(1.0), factory.makeFloat(1.0));
    EXPECT_NE(factory.makeStart(), factory.makeStart());
    EXPECT_NE(factory.makeClock(), factory.makeClock());
    EXPECT_NE(str("a"), str("a"));
    EXPECT_NE(factory.makeTuple(1), factory.makeTuple(1));
}

TEST_F(ObjectFactoryCache, StringsCopyTheirBytesAndEndWithAZeroByte)
{
    // Taking 4 of the 5 letters gives "hell". The source goes on with an 'o', so the text check
    // passes only if the factory writes its own zero byte, and the change to the first letter
    // shows that the bytes were copied.
    char source[] = "hello";
    auto* s = factory.makeString(source, 4);
    source[0] = 'j';

    EXPECT_EQ(s->getLength(), 4);
    EXPECT_STREQ(s->getBytes(), "hell");
}

TEST_F(ObjectFactoryCache, NewContainersHaveUnsetElements)
{
    auto* t = factory.makeTuple(3);
    ASSERT_EQ(t->getCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(t->get(i), nullptr);

    // Index 3 is one past the end and answers null, the same as an unset element. A caller that
    // must tell the two apart has to ask getCount.
    EXPECT_EQ(t->get(3), nullptr);
    EXPECT_EQ(factory.makeArray(0)->getElements(), nullptr);
}

TEST_F(ObjectFactoryCache, MakersStoreMidiFieldsUnchanged)
{
    // Channel 16 comes back as 16, so channels are kept counting from 1 and are not shifted to the
    // 0 to 15 of the status byte.
    auto* note = factory.makeNoteOn(60, 100, 16, true);
    EXPECT_EQ(note->getKey(), 60);
    EXPECT_EQ(note->getVelocity(), 100);
    EXPECT_EQ(note->getChannel(), 16);
    EXPECT_TRUE(note->isUncoupled());

    // 16383 is the largest 14-bit value, the top of the range for pitch bend and song position.
    EXPECT_EQ(factory.makePitchBend(16383, 2)->getValue(), 16383);
    EXPECT_EQ(factory.makeSongPosition(16383)->getPosition(), 16383);
    EXPECT_EQ(factory.makeCc(7, 127, 1)->getController(), 7);

    const std::uint8_t message[] = {0xF0, 0x7E, 0xF7};
    auto* sysex = factory.makeSysex(3, message);
    ASSERT_EQ(sysex->getLength(), 3);
    EXPECT_EQ(sysex->getBytes()[1], 0x7E);
    // The object has its own copy of the bytes, so it does not depend on the caller's buffer.
    EXPECT_NE(sysex->getBytes(), message);
}

TEST_F(ObjectFactoryCache, AShortMidiMessageRememberedIsFoundAgainUntilTheHeapCollects)
{
    // Each of the other two messages differs from the first in one byte, the key or the status, so
    // the lookup has to compare the whole message and not just a part of it.
    const std::uint8_t on[] = {0x90, 60, 100}, otherKey[] = {0x90, 61, 100}, bend[] = {0xe0, 60, 100};
    auto* value = factory.makeNoteOn(60, 100, 1, false);

    EXPECT_EQ(factory.findRecentMidi(on, 3), nullptr);
    factory.rememberRecentMidi(on, 3, value);

    EXPECT_EQ(factory.findRecentMidi(on, 3), value);
    EXPECT_EQ(factory.findRecentMidi(otherKey, 3), nullptr);
    EXPECT_EQ(factory.findRecentMidi(bend, 3), nullptr);
    // The same buffer with length 2 is another message, so the length belongs to the key.
    EXPECT_EQ(factory.findRecentMidi(on, 2), nullptr);

    // The collection may have freed it: it is never handed out again.
    heap.collect();
    EXPECT_EQ(factory.findRecentMidi(on, 3), nullptr);
}

// Storing a message of 0 or 4 bytes is ignored without an error, and looking it up gives null, so
// the caller simply makes the value again.
TEST_F(ObjectFactoryCache, MidiMessagesOfNoneOrMoreThanThreeBytesAreNotRemembered)
{
    const std::uint8_t sysex[] = {0xf0, 0x7d, 0x01, 0xf7};
    auto* value = factory.makeSysex(4, sysex);

    factory.rememberRecentMidi(sysex, 4, value);
    factory.rememberRecentMidi(sysex, 0, value);

    EXPECT_EQ(factory.findRecentMidi(sysex, 4), nullptr);
    EXPECT_EQ(factory.findRecentMidi(sysex, 0), nullptr);
}

TEST(ObjectFactoryExhaustion, AValueThatDoesNotFitThrowsAndIsNotLinkedIntoTheHeap)
{
    rt::MemoryPool pool(64 * 1024);
    Heap heap(pool);
    ObjectFactory factory(heap);

    // Counted after the factory exists, so anything its construction makes is not taken for a
    // leftover of the failed string.
    const int before = heap.getNumObjects();
    // 200 KiB cannot fit in a pool of 64 KiB, so the allocation of the bytes is certain to fail.
    std::string big(200 * 1024, 'x');

    EXPECT_THROW(factory.makeString(big.data(), (int)big.size()), rt::AllocError);
    EXPECT_EQ(heap.getNumObjects(), before);

    // The string object's own block went back to the pool as well: filling the
    // pool with small values afterwards reaches the same count as a fresh pool.
    auto fill = [](ObjectFactory& f)
    {
        // The exception is the way out of the loop, so the count is the number of floats that
        // fitted. Floats serve for this because they are not shared: each one takes room.
        int made = 0;
        try
        {
            for (;;)
            {
                f.makeFloat(1.0);
                ++made;
            }
        }
        catch (const rt::AllocError&)
        {
        }
        return made;
    };

    rt::MemoryPool freshPool(64 * 1024);
    Heap freshHeap(freshPool);
    ObjectFactory freshFactory(freshHeap);

    EXPECT_EQ(fill(factory), fill(freshFactory));
}

// The calls tested here may return null, which means that the caller has to take the ordinary
// maker instead. A number comes either from a constant that exists already or from a free slot in
// the slab claimed last.
TEST_F(ObjectFactoryCache, NumbersMadeWithoutACallComeOnlyFromMadeConstantsOrTheClaimedSlabAndCountAsMade)
{
    // Nothing claimed and no constant made yet: nothing comes back and nothing is made.
    const int empty = heap.getNumObjects();
    // 5 lies in the shared range, but its constant is created on first use, so there is nothing to
    // return yet. 1000 lies outside that range and would need a claimed slab.
    EXPECT_EQ(factory.makeIntWithoutCall(5), nullptr);
    EXPECT_EQ(factory.makeIntWithoutCall(1000), nullptr);
    EXPECT_EQ(factory.makeFloatWithoutCall(0.5), nullptr);
    EXPECT_EQ(heap.getNumObjects(), empty);

    const auto* five = factory.makeInt(5);
    EXPECT_EQ(factory.makeIntWithoutCall(5), five);
    // The baseline for the end of the test: the constant 5 exists, and nothing that a collection
    // could free has been made yet.
    const int constants = heap.getNumObjects();

    // makeInt claims a slab; its remaining slots are handed out until the claim is used up, integers and
    // floats alike, each counted once, and the end of the claim makes nothing.
    factory.makeInt(1000);
    std::vector<const Object*> made;
    // Even steps ask for an integer and odd ones for a float: 2000, then 0.5, then 2002, then 1.5.
    // The integers stay outside the shared range so that each needs a slot.
    for (int i = 0;; ++i)
    {
        const int before = heap.getNumObjects();
        const Object* value = i % 2 == 0 ? static_cast<const Object*>(factory.makeIntWithoutCall(2000 + i))
                                         : factory.makeFloatWithoutCall(i * 0.5);
        if (value == nullptr)
        {
            // A refusal must leave the count alone, or the heap would count an object that does
            // not exist.
            EXPECT_EQ(heap.getNumObjects(), before);
            break;
        }
        EXPECT_EQ(heap.getNumObjects(), before + 1);
        made.push_back(value);
        // Ends the loop if the claim never runs out.
        ASSERT_LT(made.size(), 64u) << "a claim is one slab";
    }
    ASSERT_FALSE(made.empty());
    // The values are read after the last slot was filled, so a slot that overlapped an earlier one
    // would show.
    for (size_t i = 0; i < made.size(); ++i)
        if (i % 2 == 0)
            EXPECT_EQ(static_cast<const IntObj*>(made[i])->getValue(), 2000 + static_cast<int>(i));
        else
            EXPECT_EQ(static_cast<const FloatObj*>(made[i])->getValue(), static_cast<double>(i) * 0.5);

    // The next claim serves again; a collection frees everything but the constant.
    factory.makeFloat(1.5);
    EXPECT_NE(factory.makeIntWithoutCall(3000), nullptr);
    // Beyond the constants there are the integer 1000, the numbers in made, and the two just
    // created, 1.5 and 3000.
    EXPECT_EQ(heap.getNumObjects(), constants + 1 + static_cast<int>(made.size()) + 2);
    // After this the pointers in made no longer refer to live objects, which is why their values
    // were checked before.
    heap.collect();
    EXPECT_EQ(heap.getNumObjects(), constants);
}
