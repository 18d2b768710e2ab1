/*
 * Checks reading, writing, listing and naming of scale files against a temporary folder. Scales
 * are written and read back, or hand-made text is given to the reader, which answers null for what
 * it can't use. The limits matter as much as the round trip: file size, nesting depth and the
 * number of files listed are bounded, and a proposed name must not lead out of its folder.
 */
#include "support/TempFolder.h"

#include "ui/browsers/views/ScaleFiles.h"

#include <gtest/gtest.h>

using namespace scale;

namespace
{
class ScaleFilesTest : public ::testing::Test
{
protected:
    juce::File write(const juce::String& name, const juce::String& text)
    {
        auto file = temp / name;
        // No Unicode conversion, byte order mark or line ending change, so the file holds the
        // given text as it is. EXPECT is used because ASSERT can't return from a function with a
        // value.
        EXPECT_TRUE(file.replaceWithText(text, false, false, nullptr));
        return file;
    }

    testsupport::TempFolder temp;
};

TEST_F(ScaleFilesTest, AWrittenScaleReadsBackWithItsNameAndDegrees)
{
    // The slash is kept in the stored name. It is removed just where a file name is made from it.
    const Scale written("Dorian/odd", Mask("011010101101"));
    const auto file = temp / "d.scale";
    ASSERT_TRUE(writeScaleFile(written, file));

    const auto text = file.loadFileAsString();
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << text;

    auto read = readScaleFile(file);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getName(), "Dorian/odd");
    EXPECT_EQ(read->getMask(), written.getMask());
}

TEST_F(ScaleFilesTest, WritingOverALongerFileLeavesExactlyTheNewDocument)
{
    // The old content is 200 x 21 = 4200 bytes, far longer than the new document, so a write that
    // didn't shorten the file would leave a tail behind.
    const auto file = write("old.scale", juce::String::repeatedString("<!-- old content -->\n", 200));
    const Scale scale("short", rootOnlyMask);
    ASSERT_TRUE(writeScaleFile(scale, file));

    juce::XmlElement::TextFormat format;
    // Must match the wrap length used by the writer, or the text comparison could fail on line
    // breaks alone.
    format.lineWrapLength = 60;
    EXPECT_EQ(file.loadFileAsString(), Scale::toXml(scale)->toString(format));
    // One entry means that the write left no visible temporary file next to the target.
    EXPECT_EQ(temp.get().getNumberOfChildFiles(
                  juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"),
              1);
}

TEST_F(ScaleFilesTest, ATargetThatCannotBeWrittenFailsAndTouchesNothing)
{
    // Two ways to fail: a folder already has the target's name, or the parent folder doesn't
    // exist. The writer must neither replace the one nor create the other.
    const auto folder = temp / "taken.scale";
    ASSERT_TRUE(folder.createDirectory());
    EXPECT_FALSE(writeScaleFile(Scale("x", rootOnlyMask), folder));
    EXPECT_TRUE(folder.isDirectory());
    EXPECT_FALSE(writeScaleFile(Scale("x", rootOnlyMask), (temp / "absent").getChildFile("x.scale")));
    EXPECT_FALSE((temp / "absent").exists());
}

TEST_F(ScaleFilesTest, FilesThatHoldNoScaleDocumentGiveNone)
{
    // Balanced tags, so depth is the sole problem. A parser that calls itself for each level would
    // go 100,000 calls deep, and the reader has to give up before that.
    const auto deep =
        juce::String::repeatedString("<a>", 100000) + juce::String::repeatedString("</a>", 100000);

    const struct
    {
        const char* what;
        juce::String text;
    } cases[] = {
        {"empty", ""},
        {"not XML", "C D E F G A B"},
        {"unclosed", "<Scale><Name>x</Name>"},
        {"a document type", "<!DOCTYPE Scale><Scale/>"},
        {"nested 100,000 deep", deep},
    };

    for (const auto& c : cases)
        EXPECT_EQ(readScaleFile(write("case.scale", c.text)), nullptr) << c.what;

    EXPECT_EQ(readScaleFile(temp / "missing.scale"), nullptr);
    EXPECT_EQ(readScaleFile(temp.get()), nullptr);
}

TEST_F(ScaleFilesTest, AFileLargerThanTheCapIsRefusedUnread)
{
    auto file = temp / "big.scale";
    {
        // The inner scope closes the stream, so the whole file is on disk before it is read.
        juce::FileOutputStream out(file);
        ASSERT_TRUE(out.openedOk());
        out.writeText("<Scale><Name>big</Name>", false, false, nullptr);
        out.writeRepeatedByte(' ', 50 * 1024 * 1024);
        out.writeText("</Scale>", false, false, nullptr);
    }

    EXPECT_EQ(readScaleFile(file), nullptr);

    // Just under the cap is still a scale.
    const auto padded = "<Scale><Name>fits</Name>" +
                        juce::String::repeatedString(" ", static_cast<int>(maxScaleFileBytes) - 40) +
                        "</Scale>";
    // The markup takes 24 + 8 = 32 characters and the padding is the cap less 40, which makes the
    // file 8 bytes smaller than the cap.
    auto fits = readScaleFile(write("fits.scale", padded));
    ASSERT_NE(fits, nullptr);
    EXPECT_EQ(fits->getName(), "fits");
}

TEST_F(ScaleFilesTest, AForeignRootGivesItsNameAndTheTonicOnly)
{
    // Well-formed XML with another root is not an error. A Name child is used if present, other
    // children are ignored, and the mask falls back to the tonic.
    const struct
    {
        const char* text;
        const char* name;
    } cases[] = {
        {"<Tuning><Name>just</Name><Step>3</Step></Tuning>", "just"},
        {"<Tuning/>", ""},
    };

    for (const auto& c : cases)
    {
        auto read = readScaleFile(write("foreign.scale", c.text));
        ASSERT_NE(read, nullptr) << c.text;
        EXPECT_EQ(read->getName(), c.name);
        EXPECT_EQ(read->getMask(), rootOnlyMask);
    }
}

TEST_F(ScaleFilesTest, TheFolderListsItsScaleFilesOnlyAndABoundedNumberOfThem)
{
    writeScaleFile(Scale("one", rootOnlyMask), temp / "one.scale");
    // Two near misses: a valid document with the wrong extension, and the right extension without
    // a valid document. Neither may be listed.
    write("two.txt", Scale::toXml(Scale("two", rootOnlyMask))->toString());
    write("bad.scale", "not xml");

    auto listed = readScaleFolder(temp.get());
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]->getName(), "one");

    const auto many = temp / "many";
    ASSERT_TRUE(many.createDirectory());

    // Goes 100 files past the limit, so the exact count below shows that the listing stops there.
    for (int i = 0; i < maxListedScaleFiles + 100; ++i)
        ASSERT_TRUE(writeScaleFile(Scale("s" + juce::String(i), rootOnlyMask),
                                   many.getChildFile("s" + juce::String(i) + ".scale")));

    EXPECT_EQ(readScaleFolder(many).size(), static_cast<size_t>(maxListedScaleFiles));
    EXPECT_TRUE(readScaleFolder(temp / "absent").empty());
}

TEST_F(ScaleFilesTest, TheProposedFileStaysInsideTheFolder)
{
    const auto folder = temp.get();
    // What follows the last dot is taken as an extension and replaced, so "minor.v2" becomes
    // "minor.scale". Separators are dropped, and a name with nothing left, such as "..", becomes
    // "scale".
    const struct
    {
        const char* name;
        const char* file;
    } cases[] = {
        {"new scale", "new scale.scale"}, {"minor.v2", "minor.scale"}, {"a/b", "ab.scale"},
        {"../../x", "x.scale"},           {"..", "scale.scale"},       {"", "scale.scale"},
    };

    for (const auto& c : cases)
    {
        const auto proposed = proposedScaleFile(folder, c.name);
        EXPECT_EQ(proposed.getParentDirectory(), folder) << c.name;
        EXPECT_EQ(proposed.getFileName(), c.file) << c.name;
    }
}
} // namespace
