/*
 * Feeds builders a stream of events and checks the values that come out. ObjectBuilder keeps a
 * context from the pool for each open container: begin opens one, scalars and nested containers
 * fill the innermost, and end closes it. Arrays and tuples are told their count at the start,
 * while a map takes keys and values in turn until it is ended. An event that does not fit returns
 * false and leaves the state as it was, but a full pool raises rt::AllocError. ObjectMidiBuilder
 * has no nesting and makes one message per call.
 */
#include "ValueHeapFixture.h"

#include "values/heap/MidiObjects.h"
#include "values/heap/ObjectBuilder.h"
#include "values/heap/ObjectMidiBuilder.h"

using namespace vm;

namespace
{
using ObjectBuilding = ValueHeapFixture;
}

TEST_F(ObjectBuilding, ScalarEventsMakeTheMatchingValue)
{
    ObjectBuilder builder(factory, pool);
    EXPECT_EQ(builder.getResult(), nullptr);

    EXPECT_TRUE(builder.integer(7));
    // Compared by pointer, which works because the factory hands out one shared object for a small
    // integer.
    EXPECT_EQ(builder.getResult(), factory.makeInt(7));

    EXPECT_TRUE(builder.number(2.0));
    // A whole number that arrives as a floating-point event stays a float and is not turned into
    // an integer.
    EXPECT_EQ(builder.getResult()->getTag(), tagFloat);

    EXPECT_TRUE(builder.string("ab", 2));
    EXPECT_EQ(text(builder.getResult()), "ab");

    EXPECT_TRUE(builder.boolean(false));
    EXPECT_EQ(builder.getResult(), factory.makeBool(false));
    EXPECT_TRUE(builder.signal());
    EXPECT_EQ(builder.getResult(), factory.makeSignal());
    EXPECT_TRUE(builder.undefined());
    EXPECT_EQ(builder.getResult(), factory.makeUndefined());
}

TEST_F(ObjectBuilding, NestedContainersComeOutInEventOrder)
{
    ObjectBuilder builder(factory, pool);

    ASSERT_TRUE(builder.beginMap());
    ASSERT_TRUE(builder.string("notes", 5));
    ASSERT_TRUE(builder.beginArray(2));
    ASSERT_TRUE(builder.beginTuple(2));
    ASSERT_TRUE(builder.integer(60));
    ASSERT_TRUE(builder.number(0.5));
    ASSERT_TRUE(builder.endTuple());
    ASSERT_TRUE(builder.beginTuple(0));
    ASSERT_TRUE(builder.endTuple());
    ASSERT_TRUE(builder.endArray());
    // With the array closed, events go to the map again. The array was the value of "notes", so
    // this integer is the next key.
    ASSERT_TRUE(builder.integer(1));
    ASSERT_TRUE(builder.boolean(true));
    ASSERT_TRUE(builder.endMap());

    EXPECT_EQ(text(builder.getResult()), "{notes: [(60, 0.5), ()], 1: true}");
}

TEST_F(ObjectBuilding, AnArrayOfIntegersAndFloatsIsAccepted)
{
    ObjectBuilder builder(factory, pool);
    ASSERT_TRUE(builder.beginArray(2));
    EXPECT_TRUE(builder.integer(1));
    EXPECT_TRUE(builder.number(2.5));
    EXPECT_TRUE(builder.endArray());
    EXPECT_EQ(text(builder.getResult()), "[1, 2.5]");
}

TEST_F(ObjectBuilding, AnArrayRefusesAnIncompatibleElementAndStaysAsItWas)
{
    ObjectBuilder builder(factory, pool);
    ASSERT_TRUE(builder.beginArray(2));
    ASSERT_TRUE(builder.integer(1));
    EXPECT_FALSE(builder.string("a", 1));

    // The result can already be read while the array is open, which lets the test look at the slot
    // that was refused.
    auto* array = objectCast<ArrayObj>(builder.getResult());
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->get(1), nullptr);

    // The refused string did not use up a position, so 2 lands in slot 1 and completes the array.
    EXPECT_TRUE(builder.integer(2));
    EXPECT_EQ(text(array), "[1, 2]");
}

TEST_F(ObjectBuilding, ArraysAndTuplesRefuseValuesBeyondTheirCount)
{
    ObjectBuilder builder(factory, pool);
    ASSERT_TRUE(builder.beginTuple(1));
    ASSERT_TRUE(builder.integer(1));
    EXPECT_FALSE(builder.integer(2));
    EXPECT_FALSE(builder.beginArray(1)); // a refused container is not opened
    // Closes the tuple itself. Had the refused array been opened, this end would have met the
    // wrong container.
    ASSERT_TRUE(builder.endTuple());
    EXPECT_EQ(text(builder.getResult()), "(1)");

    ASSERT_TRUE(builder.beginArray(0));
    EXPECT_FALSE(builder.integer(1));
    ASSERT_TRUE(builder.endArray());
    // The empty array is a shared constant, so the pointers are equal.
    EXPECT_EQ(builder.getResult(), factory.makeArray(0));
}

TEST_F(ObjectBuilding, ARepeatedMapKeyKeepsOneEntryWithTheLastValue)
{
    ObjectBuilder builder(factory, pool);
    ASSERT_TRUE(builder.beginMap());
    ASSERT_TRUE(builder.string("a", 1));
    ASSERT_TRUE(builder.integer(1));
    // The second "a" is accepted as a key, and its value then replaces the first one.
    ASSERT_TRUE(builder.string("a", 1));
    ASSERT_TRUE(builder.integer(2));
    ASSERT_TRUE(builder.endMap());

    EXPECT_EQ(text(builder.getResult()), "{a: 2}");
}

TEST_F(ObjectBuilding, AMapRefusesAKeyThatCannotBeAMapKey)
{
    ObjectBuilder builder(factory, pool);
    ASSERT_TRUE(builder.beginMap());
    // The map is waiting for a key, and a map cannot be one. After the refusal it still waits for
    // a key, so the tuple that follows takes that place.
    EXPECT_FALSE(builder.beginMap());
    ASSERT_TRUE(builder.beginTuple(1)); // tuples are valid keys
    ASSERT_TRUE(builder.integer(1));
    ASSERT_TRUE(builder.endTuple());
    ASSERT_TRUE(builder.beginMap()); // maps are valid values
    ASSERT_TRUE(builder.endMap());
    ASSERT_TRUE(builder.endMap());

    EXPECT_EQ(text(builder.getResult()), "{(1): {}}");
}

TEST_F(ObjectBuilding, AnEndWithoutAnOpenContainerIsRefused)
{
    ObjectBuilder builder(factory, pool);
    ASSERT_TRUE(builder.integer(3));
    EXPECT_FALSE(builder.endArray());
    EXPECT_FALSE(builder.endMap());
    // Refused ends must not disturb the finished result.
    EXPECT_EQ(builder.getResult(), factory.makeInt(3));
}

TEST_F(ObjectBuilding, ResetClosesEveryContainerAndForgetsTheResult)
{
    ObjectBuilder builder(factory, pool);
    ASSERT_TRUE(builder.beginTuple(2));
    ASSERT_TRUE(builder.beginArray(3));
    ASSERT_TRUE(builder.integer(1));

    EXPECT_TRUE(builder.reset());
    EXPECT_EQ(builder.getResult(), nullptr);

    // If the tuple or the array were still open, 4 would become an element; as the result it shows
    // that both were closed.
    EXPECT_TRUE(builder.integer(4));
    EXPECT_EQ(builder.getResult(), factory.makeInt(4));
}

TEST_F(ObjectBuilding, TheBuilderReturnsEveryContextToThePool)
{
    // Remembers the address the pool gives out for a 64-byte block at the start. Getting the same
    // address at the end shows that the pool is back in its first state.
    auto* probe = pool.allocate(64);
    pool.deallocate(probe);

    {
        ObjectBuilder builder(factory, pool);
        for (int i = 0; i < 1000; ++i)
        {
            builder.beginTuple(1);
            builder.beginMap();
            builder.endMap();
            builder.endTuple();
        }
        // Two arrays stay open on purpose, so the builder's destructor has to return their
        // contexts.
        builder.beginArray(1);
        builder.beginArray(1);
    }

    // The containers belong to the heap, not the builder, so a collection must free them before
    // the pool is checked.
    heap.collect();
    EXPECT_EQ(heap.getNumObjects(), 0);
    EXPECT_EQ(pool.allocate(64), probe);
}

TEST_F(ObjectBuilding, TheMidiBuilderMakesEachMessageAndRemembersTheLast)
{
    ObjectMidiBuilder builder(factory, pool);
    EXPECT_EQ(builder.getResult(), nullptr);

    // The cast gives access to the uncoupled flag, and null would mean that another kind was made.
    auto* note = objectCast<NoteOnObj>(builder.noteOn(60, 100, 2, true));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isUncoupled());
    EXPECT_EQ(builder.getResult(), note);

    EXPECT_EQ(builder.noteOff(60, 0, 2, false)->getTag(), tagNoteOff);
    EXPECT_EQ(builder.programChange(1, 1)->getTag(), tagProgram);
    EXPECT_EQ(builder.controlChange(1, 2, 3)->getTag(), tagCc);
    EXPECT_EQ(builder.pitchBend(0, 1)->getTag(), tagPitchBend);
    EXPECT_EQ(builder.channelPressure(1, 1)->getTag(), tagChannelPressure);
    EXPECT_EQ(builder.polyPressure(1, 1, 1)->getTag(), tagPolyPressure);
    EXPECT_EQ(builder.clock()->getTag(), tagClock);
    EXPECT_EQ(builder.start()->getTag(), tagStart);
    EXPECT_EQ(builder.stop()->getTag(), tagStop);
    EXPECT_EQ(builder.continueMessage()->getTag(), tagContinue);
    EXPECT_EQ(builder.songPosition(3)->getTag(), tagSongPosition);

    // The bytes are passed with their frame, so the length 3 includes 0xF0 and 0xF7.
    const std::uint8_t message[] = {0xF0, 0x01, 0xF7};
    auto* sysex = builder.sysex(3, message);
    EXPECT_EQ(sysex->getTag(), tagSysex);
    EXPECT_EQ(builder.getResult(), sysex);
}

TEST(ObjectBuildingExhaustion, AFullPoolRaisesTheAllocationErrorAndTheBuilderStillFreesItsContexts)
{
    rt::MemoryPool pool(32 * 1024);
    Heap heap(pool);
    ObjectFactory factory(heap);

    auto* probe = pool.allocate(64);
    pool.deallocate(probe);

    {
        ObjectBuilder builder(factory, pool);
        // Each tuple becomes the single element of the one before, so nesting deepens until the
        // pool is full. All the contexts are still open at that point, and the end of the scope
        // has to give them back.
        EXPECT_THROW(
            {
                for (;;)
                    builder.beginTuple(1);
            },
            rt::AllocError);
    }

    heap.collect();
    // The failed call must not leave a stray object behind either, so the count has to reach 0.
    EXPECT_EQ(heap.getNumObjects(), 0);
    EXPECT_EQ(pool.allocate(64), probe);
}
