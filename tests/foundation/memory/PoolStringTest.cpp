/*
 * Tests PoolString, a text that grows inside a MemoryPool. The tests append text or numbers and
 * then compare length, capacity and bytes, where capacity includes the closing zero and length
 * does not. Others follow the buffer's ownership: release hands it to the caller, while clear
 * gives it back to the pool. Small pools are used to see what is freed and what survives a failed
 * growth.
 */
#include "foundation/memory/PoolString.h"
#include "foundation/memory/MemoryPool.h"
#include "foundation/memory/Tlsf.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace
{

class PoolStringTest : public ::testing::Test
{
protected:
    rt::MemoryPool pool{1 << 16};
};

TEST_F(PoolStringTest, aNewStringHasNoBuffer)
{
    PoolString text(pool);
    EXPECT_EQ(text.length(), 0);
    EXPECT_EQ(text.capacity(), 0);
}

TEST_F(PoolStringTest, theFirstAppendAllocatesExactlyWhatItNeedsAndGrowthIsByHalf)
{
    PoolString text(pool);
    text.append("ab", 2);
    // Two characters and the closing zero.
    EXPECT_EQ(text.capacity(), 3);
    EXPECT_EQ(text.length(), 2);

    text.append("c", 1);
    // Four bytes would do, but half again of 3, rounded up, is 5, and the larger figure wins.
    EXPECT_EQ(text.capacity(), 5);
    EXPECT_STREQ(text.c_str(), "abc");

    // A long append takes exactly what it needs when half again is not enough.
    text.append(std::string(40, 'x').c_str());
    EXPECT_EQ(text.capacity(), 44);
    // 3 + 40 characters, and the closing zero makes the 44 above.
    EXPECT_EQ(text.length(), 43);
}

TEST_F(PoolStringTest, bytesMayHoldZerosAndEmptyAppendsAllocateNothing)
{
    PoolString text(pool);
    text.append("", 0);
    text.append("");
    // The cast picks the C string overload. Null counts as an empty text there.
    text.append(static_cast<const char*>(nullptr));
    EXPECT_EQ(text.capacity(), 0);

    text.append("a\0b", 3);
    EXPECT_EQ(text.length(), 3);
    // Comparing four bytes checks the closing zero as well as the one in the middle.
    EXPECT_EQ(std::string(text.c_str(), 4), std::string("a\0b\0", 4));
}

TEST_F(PoolStringTest, numbersAreFormattedAsTheConsoleShowsThem)
{
    struct Case
    {
        std::function<void(PoolString&)> append;
        const char* expected;
    };

    // Floating-point values show 14 significant digits without trailing zeros, as "%.14g" would
    // print them. A float is widened to double first, so 0.1f shows its own rounding error as
    // 0.10000000149012. The two 64-bit limits must print in full, without passing through a
    // double.
    const Case cases[] = {
        {[](PoolString& s) { s.append(0.1); }, "0.1"},
        {[](PoolString& s) { s.append(1e20); }, "1e+20"},
        {[](PoolString& s) { s.append(3.0); }, "3"},
        {[](PoolString& s) { s.append(1.0 / 3.0); }, "0.33333333333333"},
        {[](PoolString& s) { s.append(0.5f); }, "0.5"},
        {[](PoolString& s) { s.append(0.1f); }, "0.10000000149012"},
        {[](PoolString& s) { s.append(-42); }, "-42"},
        {[](PoolString& s) { s.append(std::numeric_limits<std::int64_t>::min()); }, "-9223372036854775808"},
        {[](PoolString& s) { s.append(std::numeric_limits<std::int64_t>::max()); }, "9223372036854775807"},
    };

    for (auto& c : cases)
    {
        // A fresh string for each case, so that each result stands alone.
        PoolString text(pool);
        c.append(text);
        EXPECT_STREQ(text.c_str(), c.expected);
    }
}

TEST_F(PoolStringTest, aStringCanBeAppendedToItselfWhileItGrows)
{
    PoolString text(pool);
    text.append("abc");

    // A block right behind the text makes the next growth move it.
    auto* blocker = pool.allocate(8);
    // The source pointer lies inside the buffer that append may move, so append must still find
    // the old bytes after growing. Six doublings take the length from 3 to 192.
    for (int i = 0; i < 6; ++i)
        text.append(text.c_str(), text.length());
    pool.deallocate(blocker);

    EXPECT_EQ(text.length(), 3 * 64);
    std::string expected;
    for (int i = 0; i < 64; ++i)
        expected += "abc";
    EXPECT_EQ(std::string(text.c_str()), expected);
}

TEST_F(PoolStringTest, cStrOfAnUntouchedStringIsTheEmptyTextInAOneByteBuffer)
{
    PoolString text(pool);
    // Asking for the text of an empty string allocates one byte for the closing zero, so c_str can
    // change the capacity and use the pool.
    EXPECT_STREQ(text.c_str(), "");
    EXPECT_EQ(text.capacity(), 1);
    EXPECT_EQ(text.length(), 0);

    text.append("x");
    EXPECT_STREQ(text.c_str(), "x");
    EXPECT_EQ(text.capacity(), 2);
}

TEST_F(PoolStringTest, releaseHandsOverTheBufferAndANewAppendStartsAfresh)
{
    PoolString text(pool);
    text.append("value ");
    text.append(7);

    char* released = text.release();
    EXPECT_STREQ(released, "value 7");
    EXPECT_EQ(text.length(), 0);
    EXPECT_EQ(text.capacity(), 0);

    text.append("next");
    // The released buffer is still allocated, so the new text cannot share its address, and
    // writing the new text leaves the old one intact.
    EXPECT_NE(text.c_str(), released);
    EXPECT_STREQ(text.c_str(), "next");
    EXPECT_STREQ(released, "value 7");
    pool.deallocate(released);

    PoolString empty(pool);
    // Even an empty string releases a real text, not null, and the caller has to free it.
    char* nothing = empty.release();
    EXPECT_STREQ(nothing, "");
    pool.deallocate(nothing);
}

TEST_F(PoolStringTest, clearReturnsTheBufferToThePool)
{
    // Declared before the string, so the pool outlives it and the string's destructor can still
    // use it.
    rt::MemoryPool small(static_cast<int>(rt::tlsf::poolOverhead) + 256);
    PoolString text(small);
    text.append(std::string(200, 'y').c_str());
    text.clear();
    EXPECT_EQ(text.length(), 0);
    EXPECT_EQ(text.capacity(), 0);

    // The 200 characters took most of the 256 bytes, so this request succeeds only if clear really
    // freed them while the string still exists.
    EXPECT_NO_THROW(small.deallocate(small.allocate(256)));
}

TEST_F(PoolStringTest, exhaustionThrowsAndKeepsTheOldTextUsable)
{
    rt::MemoryPool small(static_cast<int>(rt::tlsf::poolOverhead) + 256);
    PoolString text(small);
    text.append(std::string(100, 'a').c_str());
    auto capacity = text.capacity();

    // The new text would need 100 + 300 + 1 = 401 bytes, more than the pool has. The checks below
    // show that length, capacity and bytes are not touched before the growth succeeds.
    EXPECT_THROW(text.append(std::string(300, 'b').c_str()), rt::AllocError);
    EXPECT_EQ(text.length(), 100);
    EXPECT_EQ(text.capacity(), capacity);
    EXPECT_EQ(std::string(text.c_str()), std::string(100, 'a'));

    // The recorded capacity still matches the buffer, so a small append is safe.
    text.append("!");
    EXPECT_EQ(std::string(text.c_str()), std::string(100, 'a') + "!");
}

} // namespace
