/*
 * Covers how packages are mounted under a name, how paths are resolved inside them and how damaged
 * ones are refused. A path starts with the package name, then walks down folders, and its last
 * component names the file. The fixture mounts one well-formed package built in memory, while the
 * later tests feed a bundle broken headers or records directly. Header errors surface when the
 * bundle is constructed, record errors only when a lookup or listing reaches them.
 */
#include "PackageBuilder.h"

#include "foundation/resources/ResourceBundleSet.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace
{
// Takes the length from the record, so the file data needs no terminating zero.
std::string text(const ResourceBundle::File& f)
{
    return std::string(reinterpret_cast<const char*>(f.data), f.size);
}

// Turns the outcome into a string, so one comparison covers both a missing error and a wrong text.
// Exceptions not derived from runtime_error pass through and fail the test.
std::string errorOf(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const std::runtime_error& e)
    {
        return e.what();
    }

    return "no error";
}

class ResourceBundleSetTest : public ::testing::Test
{
protected:
    ResourceBundleSetTest()
    {
        PackageBuilder b;
        b.addFile("add.svg", "<svg>add</svg>");
        b.addFile("default.xml", "plain");
        // Adding a file with a path creates the folders on the way, which the walking and listing
        // tests rely on.
        b.addFile("Library/Built-in/MIDI Process/Transpose.frag", "<Fragment/>");
        b.addFile("Library/readme.txt", "r");
        b.addFile("icons/add.svg", "<svg>nested</svg>");
        plugin = b.build();
        set.mount("plugin", (uint32_t)plugin.size(), plugin.data());
    }

    // Holds the bytes whose address goes to mount. Declared before the set, so it is destroyed
    // after it.
    std::vector<unsigned char> plugin;
    ResourceBundleSet set;
};
} // namespace

TEST_F(ResourceBundleSetTest, AFileAtThePackageRootIsFoundByPackageNameAndFileName)
{
    EXPECT_EQ(text(set.getFile("plugin/add.svg")), "<svg>add</svg>");
    EXPECT_TRUE(set.exists("plugin/add.svg"));
}

TEST_F(ResourceBundleSetTest, APathComponentThatNamesNoFolderStopsTheWalkWhereItIs)
{
    // nosuch is no folder, so the walk stays at the root and finds the add.svg there. The next
    // path does enter icons and gets the nested file of the same name.
    EXPECT_EQ(text(set.getFile("plugin/nosuch/add.svg")), "<svg>add</svg>");
    EXPECT_EQ(text(set.getFile("plugin/icons/add.svg")), "<svg>nested</svg>");
    EXPECT_EQ(text(set.getFile("plugin/Library/Built-in/MIDI Process/Transpose.frag")), "<Fragment/>");
}

TEST_F(ResourceBundleSetTest, AMissingFileNamesOnlyItsLastComponentAndAMissingPackageTheWholePath)
{
    EXPECT_EQ(errorOf([this] { set.getFile("plugin/missing.svg"); }), "Could not find file missing.svg");
    // No package is called other, so there is no directory to search and the message carries the
    // full path.
    EXPECT_EQ(errorOf([this] { set.getFile("other/x.svg"); }), "Could not find file other/x.svg");
    EXPECT_FALSE(set.exists("other/x.svg"));
}

TEST_F(ResourceBundleSetTest, NamesCompareCaseSensitively)
{
    EXPECT_FALSE(set.exists("plugin/Add.svg"));
    EXPECT_EQ(errorOf([this] { set.getFile("plugin/Add.svg"); }), "Could not find file Add.svg");
}

TEST_F(ResourceBundleSetTest, ListingsGiveTheFoldersAndFilesOfTheDirectoryReached)
{
    EXPECT_EQ(set.listFolders("plugin"), (std::vector<std::string>{"Library", "icons"}));
    EXPECT_EQ(set.listFiles("plugin"), (std::vector<std::string>{"add.svg", "default.xml"}));
    EXPECT_EQ(set.listFiles("plugin/Library/Built-in/MIDI Process"),
              (std::vector<std::string>{"Transpose.frag"}));
    EXPECT_EQ(set.listFolders("plugin/Library"), (std::vector<std::string>{"Built-in"}));
    // Unlike getFile, listings answer an unknown package with an empty result instead of an
    // exception.
    EXPECT_TRUE(set.listFolders("other").empty());
    EXPECT_TRUE(set.listFiles("other/Library").empty());
}

TEST_F(ResourceBundleSetTest, MountingASecondPackageUnderAnExistingNameKeepsTheFirst)
{
    PackageBuilder b;
    b.addFile("add.svg", "second");
    auto second = b.build();
    // This mount neither throws nor replaces anything: the name still leads to the first package's
    // content.
    set.mount("plugin", (uint32_t)second.size(), second.data());
    EXPECT_EQ(text(set.getFile("plugin/add.svg")), "<svg>add</svg>");
}

TEST(ResourceBundleTest, DamagedHeadersAreRefusedWithTheirOwnTexts)
{
    struct Case
    {
        std::vector<unsigned char> bytes;
        const char* error;
    };

    // Inputs of 0, 3 and 6 bytes are too short for the 8-byte header and get the open error, even
    // when the magic is intact. The magic is compared with its case. Versions 0 and 2 give the
    // same text, so the check is for anything other than 1 and not just for larger numbers.
    const Case cases[] = {
        {{'Z', 'q', 'V'}, "Could not open resource file."},
        {{}, "Could not open resource file."},
        {{'Z', 'q', 'V', 'x', 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         "Resource file contains invalid header id."},
        {{'z', 'q', 'V', 'b', 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         "Resource file contains invalid header id."},
        {{'Z', 'q', 'V', 'b', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "Resource file contains newer version."},
        {{'Z', 'q', 'V', 'b', 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "Resource file contains newer version."},
        {{'Z', 'q', 'V', 'b', 1, 0}, "Could not open resource file."},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE(c.error);
        // Constructing the bundle is the whole action, as the header is checked there.
        EXPECT_EQ(errorOf([&] { ResourceBundle bundle((uint32_t)c.bytes.size(), c.bytes.data()); }), c.error);
    }
}

TEST(ResourceBundleTest, RecordsPointingOutsideThePackageAreRefusedInsteadOfRead)
{
    PackageBuilder b;
    b.addFile("a.txt", "abc");
    b.addFile("sub/b.txt", "b");
    // Each damaged variant below starts from a copy of this, so it has exactly one defect.
    const auto good = b.build();

    // Root: folder "sub" (4 + 3 + 4), end of folders (4), file "a.txt": length,
    // name, size, offset.
    const size_t folderOffsetAt = 8 + 4 + 3;
    // This comes to 32. The header takes 0 to 7, the folder record 8 to 18, the end of folders 19
    // to 22, the name length 23 to 26 and the name a.txt 27 to 31.
    const size_t fileSizeAt = 8 + 11 + 4 + 4 + 5;

    auto badFolder = good;
    PackageBuilder::setU32(badFolder, folderOffsetAt, 0x7fffffff);
    // Built outside errorOf: the header is intact, so construction must succeed and the bad offset
    // is noticed only on the way into sub.
    ResourceBundle folderBundle((uint32_t)badFolder.size(), badFolder.data());
    EXPECT_EQ(errorOf([&] { folderBundle.getFile("sub/b.txt"); }), "Resource file is damaged.");

    auto badSize = good;
    // Far larger than the package itself, while the file's offset stays valid.
    PackageBuilder::setU32(badSize, fileSizeAt, 0xffffff00);
    ResourceBundle sizeBundle((uint32_t)badSize.size(), badSize.data());
    EXPECT_EQ(errorOf([&] { sizeBundle.getFile("a.txt"); }), "Resource file is damaged.");

    auto cut = good;
    // The folder record ends at byte 19, so 20 bytes leave just one byte of the four that end the
    // folder list. The listing must stop there instead of reading on.
    cut.resize(20);
    ResourceBundle cutBundle((uint32_t)cut.size(), cut.data());
    EXPECT_EQ(errorOf([&] { cutBundle.listFiles(""); }), "Resource file is damaged.");
}
