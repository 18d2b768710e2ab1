/*
 * Builds small program and bank files in memory and checks which ones the program file code
 * accepts, then checks loading and saving against real files in a temporary folder. FxBytes
 * appends fields in call order and returns itself, so a whole file reads as one chained expression
 * in the case table. The table is judged by isWellFormed alone, with no plug-in involved. The disk
 * tests use a stub instance, which covers the size limit, the null plug-in and the plain state
 * that is saved for it.
 */
#include "graph/GraphTestSupport.h"
#include "hosting/graph/PluginProgramFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace
{

/** A program or bank file laid out field by field, big-endian as the format has it. */
struct FxBytes
{
    // Takes exactly four characters without a terminator, so the literal passed in must have at
    // least four.
    FxBytes& text(const char* four)
    {
        bytes.append(four, 4);
        return *this;
    }
    FxBytes& number(int value)
    {
        // Negative counts survive the cast as large unsigned patterns: -1 is written as FF FF FF
        // FF, while 3 becomes 00 00 00 03.
        const auto big = juce::ByteOrder::swapIfLittleEndian(static_cast<juce::uint32>(value));
        bytes.append(&big, 4);
        return *this;
    }
    FxBytes& zeros(size_t count)
    {
        juce::MemoryBlock block(count, true);
        bytes.append(block.getData(), count);
        return *this;
    }
    FxBytes& filled(size_t count)
    {
        juce::MemoryBlock block(count);
        block.fillWith('x');
        bytes.append(block.getData(), count);
        return *this;
    }
    /** magic, byte size, kind, version, id, plug-in version, count */
    FxBytes& header(const char* kind, int count, int version = 1)
    {
        // Seven fields of four bytes, 28 in all. The byte size is written as 0 throughout, so the
        // well-formed cases pass without a true size there.
        return text("CcnK").number(0).text(kind).number(version).text("Test").number(1).number(count);
    }
    FxBytes& program(int parameters)
    {
        // The 28 zero bytes stand where the name goes, then four bytes follow per parameter:
        // program(3) is 28 + 28 + 12 = 68 bytes.
        header("FxCk", parameters).zeros(28);
        for (int i = 0; i < parameters; ++i)
            number(0);
        return *this;
    }
    juce::MemoryBlock bytes;
};

TEST(PluginProgramFile, ReadsOnlyFilesWhoseDeclaredSizesLieInsideThem)
{
    struct Case
    {
        const char* what;
        FxBytes data;
        bool wellFormed;
    };
    const Case cases[] = {
        {"a program of three parameters", FxBytes().program(3), true},
        {"a program that declares more parameters than it holds",
         FxBytes().header("FxCk", 1000).zeros(28).number(0), false},
        {"a program with a negative parameter count", FxBytes().header("FxCk", -1).zeros(28), false},
        {"a program whose name does not end", FxBytes().header("FxCk", 0).filled(28), false},
        {"a header cut short", FxBytes().text("CcnK").number(0).text("FxCk"), false},
        {"another magic", FxBytes().text("RIFF").number(0).text("FxCk").number(1).text("Test").number(1).number(0).zeros(28),
         false},
        {"a newer format version", FxBytes().header("FxCk", 0, 3).zeros(28), false},
        {"a preset chunk of 4 bytes", FxBytes().header("FPCh", 1).zeros(28).number(4).text("data"), true},
        {"a preset chunk longer than the file", FxBytes().header("FPCh", 1).zeros(28).number(400).text("data"), false},
        {"a preset chunk of negative size", FxBytes().header("FPCh", 1).zeros(28).number(-8), false},
        {"a bank chunk of 4 bytes", FxBytes().header("FBCh", 1).zeros(128).number(4).text("data"), true},
        {"a bank chunk without its size", FxBytes().header("FBCh", 1).zeros(100), false},
        {"a bank of two programs", FxBytes().header("FxBk", 2).zeros(128).program(2).program(2), true},
        {"a bank that declares a third program", FxBytes().header("FxBk", 3).zeros(128).program(2).program(2), false},
        {"a bank whose programs differ in length", FxBytes().header("FxBk", 2).zeros(128).program(2).program(3),
         false},
        {"a bank without programs, so without the current one", FxBytes().header("FxBk", 0).zeros(128), false},
    };

    // The last argument is the current program's index. With index 0 a bank needs at least one
    // program, which is why the empty bank is expected to fail.
    for (const auto& c : cases)
        EXPECT_EQ(programfile::isWellFormed(c.data.bytes.getData(), c.data.bytes.getSize(), 0), c.wellFormed)
            << c.what;
}

TEST(PluginProgramFile, RefusesAFileLargerThanTheLimitBeforeReadingIt)
{
    testsupport::TempFolder folder("fxp");
    const auto file = folder.get().getChildFile("huge.fxb");
    {
        // The inner scope closes the stream before truncate extends the file to one byte past the
        // limit.
        juce::FileOutputStream out(file);
        ASSERT_TRUE(out.openedOk());
        out.write("CcnK", 4);
    }
    // A sparse file: the size is what counts, not the bytes written.
    ASSERT_EQ(truncate(file.getFullPathName().toRawUTF8(), programfile::maxProgramFileBytes + 1), 0);

    graphtest::StubInstance plugin({});
    EXPECT_FALSE(programfile::loadFromFile(&plugin, file));
    EXPECT_FALSE(programfile::loadFromFile(nullptr, file));
}

TEST(PluginProgramFile, SavingOverAnExistingProgramLeavesOnlyTheNewData)
{
    testsupport::TempFolder folder("fxp");
    const auto file = folder.get().getChildFile("piano.fxp");
    ASSERT_TRUE(file.replaceWithText(juce::String::repeatedString("old data ", 1000)));

    graphtest::StubInstance plugin({});
    plugin.state = juce::MemoryBlock("new", 3);
    ASSERT_TRUE(programfile::saveToFile(&plugin, file, true));

    // A plug-in that is not a VST 2 plug-in saves its plain state.
    juce::MemoryBlock written;
    ASSERT_TRUE(file.loadFileAsData(written));
    // The old file held 9,000 bytes and the new state has 3. Equality compares sizes too, so any
    // leftover tail would fail here; the count below shows that no temporary or backup file stays
    // behind.
    EXPECT_EQ(written, juce::MemoryBlock("new", 3));
    EXPECT_EQ(folder.get().getNumberOfChildFiles(juce::File::findFiles), 1);
}

} // namespace
