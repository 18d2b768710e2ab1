/*
 * Runs the packer program on a small folder tree and checks the package it writes, both through
 * the resource reader and by walking the raw bytes. The same walk then goes over the packages
 * embedded in the program. It starts at the root directory behind the 8-byte header, follows the
 * directory offsets recursively and reports where the furthest file ends, which the tests compare
 * with the package size.
 */
#include "TempFolder.h"

#include "foundation/resources/EmbeddedPackages.h"
#include "foundation/resources/ResourceBundleSet.h"

#include <gtest/gtest.h>

namespace
{
// Reads a little-endian number byte by byte, so neither alignment nor the host's byte order
// matters: 01 02 00 00 gives 513. The casts come before the shifts to keep a high top byte out of
// the sign bit of an int.
uint32_t u32(const unsigned char* p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// Checks the layout the packer promises, directory by directory: names in
// case-insensitive order, file data on 16-byte boundaries and inside the
// package. Returns the end of the furthest file.
uint32_t checkDirectory(const unsigned char* data, uint32_t size, uint32_t offset)
{
    // Stays 0 when neither this directory nor one below it holds a file.
    uint32_t furthest = 0;
    auto* p = data + offset;
    juce::StringArray folderNames, fileNames;
    std::vector<uint32_t> subDirectories;

    // A folder record is a name length, the name and the offset of its directory, 8 + n bytes in
    // all. A length of 0 ends the list.
    for (uint32_t n; (n = u32(p)) != 0; p += 8 + n)
    {
        folderNames.add(juce::String::fromUTF8(reinterpret_cast<const char*>(p + 4), (int)n));
        subDirectories.push_back(u32(p + 4 + n));
    }

    // The first step skips the zero that ended the folders. A file record has a size and an offset
    // after the name, hence 12 bytes plus the name.
    for (p += 4; u32(p) != 0; p += 12 + u32(p))
    {
        const auto n = u32(p);
        fileNames.add(juce::String::fromUTF8(reinterpret_cast<const char*>(p + 4), (int)n));
        const auto fileSize = u32(p + 4 + n), fileOffset = u32(p + 8 + n);
        EXPECT_EQ(fileOffset % 16, 0u);
        // Added in 64 bits, since a huge offset plus size could wrap around in 32 bits and look
        // small enough.
        EXPECT_LE((uint64_t)fileOffset + fileSize, size);
        furthest = std::max(furthest, fileOffset + fileSize);
    }

    for (auto* names : {&folderNames, &fileNames})
    {
        // Sorting a copy with case ignored must change nothing: Alpha, beta, zeta passes, although
        // plain byte order agrees there too.
        auto sorted = *names;
        sorted.sort(true);
        EXPECT_EQ(*names, sorted);
    }

    // Offsets count from the start of the package, so the recursion passes the same data and size
    // on.
    for (auto sub : subDirectories)
        furthest = std::max(furthest, checkDirectory(data, size, sub));

    return furthest;
}

// The first step up drops the program's name, the other two leave foundation and tests, which ends
// in the build folder.
juce::File packer()
{
    // The test program lives in <build>/tests/foundation, the packer in
    // <build>/src/foundation.
    return juce::File::getSpecialLocation(juce::File::currentExecutableFile)
        .getParentDirectory()
        .getParentDirectory()
        .getParentDirectory()
        .getChildFile("src/foundation/tav_vkbpack");
}
} // namespace

TEST(PackerTest, AFolderTreeIsPackedIntoAPackageTheReaderServes)
{
    TempFolder folder;
    // Listed out of order, so the sorted listing below has to come from the packer or reader. The
    // empty .gitkeep must not show up in it.
    const std::pair<const char*, const char*> files[] = {
        {"in/zeta.txt", "z"},
        {"in/Alpha.txt", "A"},
        {"in/beta.svg", "<svg/>"},
        {"in/Library/Built-in/MIDI Process/Transpose.frag", "<Fragment/>"},
        {"in/Library/notes.txt", "17 bytes of text."},
        {"in/.gitkeep", ""},
    };

    for (auto [path, content] : files)
    {
        (folder / path).getParentDirectory().createDirectory();
        (folder / path).replaceWithText(content);
    }

    juce::ChildProcess pack;
    juce::StringArray command;
    command.add(packer().getFullPathName());
    command.add((folder / "in").getFullPathName());
    command.add((folder / "out.vkb").getFullPathName());
    ASSERT_TRUE(pack.start(command));
    // Waits at most ten seconds. The exit code is looked at only after the process has ended.
    ASSERT_TRUE(pack.waitForProcessToFinish(10000));
    ASSERT_EQ(pack.getExitCode(), 0u) << pack.readAllProcessOutput();

    juce::MemoryBlock package;
    ASSERT_TRUE((folder / "out.vkb").loadFileAsData(package));
    auto* bytes = static_cast<const unsigned char*>(package.getData());

    ResourceBundleSet set;
    set.mount("plugin", (uint32_t)package.getSize(), bytes);

    EXPECT_EQ(set.listFiles("plugin"), (std::vector<std::string>{"Alpha.txt", "beta.svg", "zeta.txt"}));
    EXPECT_EQ(set.listFolders("plugin"), (std::vector<std::string>{"Library"}));
    EXPECT_EQ(set.listFiles("plugin/Library/Built-in/MIDI Process"),
              (std::vector<std::string>{"Transpose.frag"}));

    const auto fragment = set.getFile("plugin/Library/Built-in/MIDI Process/Transpose.frag");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(fragment.data), fragment.size), "<Fragment/>");
    EXPECT_EQ(set.getFile("plugin/Library/notes.txt").size, 17u);

    // The last file must end exactly where the package does, with no bytes left over behind it.
    EXPECT_EQ(checkDirectory(bytes, (uint32_t)package.getSize(), 8), package.getSize());
}

TEST(PackerTest, TheBuiltInPackagesFollowThePackageLayout)
{
    const auto packages = getEmbeddedPackages();
    ASSERT_EQ(packages.size(), 3u);

    const char* names[] = {"framework", "plugin", "linux32"};

    for (size_t i = 0; i < packages.size(); ++i)
    {
        SCOPED_TRACE(names[i]);
        EXPECT_STREQ(packages[i].name, names[i]);
        EXPECT_EQ(juce::String(packages[i].fileName), juce::String(names[i]) + ".vkb");
        // Guards the reads that follow, which need the whole 8-byte header.
        ASSERT_GE(packages[i].size, 8u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(packages[i].data), 4), "ZqVb");

        const auto end = checkDirectory(packages[i].data, (uint32_t)packages[i].size, 8);

        // A package without files gives 0, and then there is no file end to compare with the size.
        if (end != 0)
        {
            EXPECT_EQ(end, packages[i].size);
        }
    }
}
