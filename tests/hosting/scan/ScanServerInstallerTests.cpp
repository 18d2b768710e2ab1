/*
 * Feeds small zips built in memory to scanserver::installFrom and checks the file it returns, the
 * permissions left on disk and the lines it logs. An InstallRig ties these together: one temporary
 * folder holds both the resources folder and the log, so a fresh rig starts with nothing installed
 * and no lines counted. Log counts tell a real installation from a run that found the right file
 * already there. Where no server can be installed, a default juce::File is expected.
 */
#include "foundation/logging/InstanceLog.h"
#include "foundation/logging/LogFile.h"
#include "hosting/mixer/ScanServerInstaller.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
juce::MemoryBlock zipHolding(const juce::String& entry, const juce::MemoryBlock& bytes)
{
    juce::ZipFile::Builder builder;
    // The builder takes ownership of the stream, which keeps its own copy of the bytes. The fixed
    // date gives equal input an equal entry time.
    builder.addEntry(new juce::MemoryInputStream(bytes, true), 0, entry, juce::Time(2024, 1, 2, 3, 4, 5));
    juce::MemoryOutputStream out;
    builder.writeToStream(out, nullptr);
    return out.getMemoryBlock();
}

juce::MemoryBlock serverBytes(char fill = 's')
{
    juce::MemoryBlock bytes(4096);
    bytes.fillWith((juce::uint8)fill);
    return bytes;
}

int modeOf(const juce::File& file)
{
    struct stat info
    {
    };
    // lstat reports on a symbolic link itself, not on what it points to.
    lstat(file.getFullPathName().toRawUTF8(), &info);
    return (int)(info.st_mode & 0777);
}

/** An instance log of its own, so a test reads back exactly the lines it caused. */
struct InstallRig
{
    // Must stay the first member: the resources folder and the log file are built from it, and it
    // has to outlive the open log.
    testsupport::TempFolder root{"tav-install"};
    juce::File resources = root / "Resources";
    logging::LogFile logFile{root / "config", [] { return juce::Time(); }, {}};
    logging::InstanceLog log{&logFile, 0x1234};

    InstallRig() { resources.createDirectory(); }

    juce::File install(const juce::MemoryBlock& zip) { return scanserver::installFrom(zip, resources, &log); }

    juce::String logText() const { return logFile.getFile().loadFileAsString(); }
};

int occurrences(const juce::String& text, const juce::String& part)
{
    int count = 0;
    // Restarts one character after each match, so overlapping matches count: "aa" occurs twice in
    // "aaa".
    for (int at = text.indexOf(part); at >= 0; at = text.indexOf(at + 1, part))
        ++count;
    return count;
}
} // namespace

TEST(ScanServerInstaller, InstallsOnceIntoAFolderOnlyTheUserCanWrite)
{
    InstallRig rig;
    // Starts with a folder open to everyone, so that the 0700 found below must come from the
    // installer.
    chmod(rig.resources.getFullPathName().toRawUTF8(), 0777);
    const auto zip = zipHolding("quorlet_i386", serverBytes());

    const auto server = rig.install(zip);
    ASSERT_EQ(server, rig.resources.getChildFile("quorlet_i386"));
    juce::MemoryBlock installed;
    ASSERT_TRUE(server.loadFileAsData(installed));
    EXPECT_EQ(installed, serverBytes());
    EXPECT_EQ(modeOf(rig.resources), 0700);
    EXPECT_EQ(modeOf(server) & 0077, 0);
    EXPECT_EQ(occurrences(rig.logText(), "Installing plug-in server to " + server.getFullPathName()), 1);
    EXPECT_EQ(occurrences(rig.logText(), "Plug-in server installed"), 1);

    // Installing the same zip again returns the same file and adds no log line, so the count stays
    // at 1.
    EXPECT_EQ(rig.install(zip), server);
    EXPECT_EQ(occurrences(rig.logText(), "Installing plug-in server to "), 1);
}

TEST(ScanServerInstaller, ATamperedCopyOfEqualSizeAndTimeIsReplaced)
{
    InstallRig rig;
    const auto zip = zipHolding("quorlet_i386", serverBytes());
    const auto server = rig.install(zip);
    ASSERT_NE(server, juce::File());

    // Same length and restored time leave only the content to tell the copies apart, so the
    // installer has to compare bytes.
    const auto time = server.getLastModificationTime();
    server.replaceWithData(serverBytes('x').getData(), serverBytes('x').getSize());
    server.setLastModificationTime(time);

    EXPECT_EQ(rig.install(zip), server);
    juce::MemoryBlock installed;
    server.loadFileAsData(installed);
    EXPECT_EQ(installed, serverBytes());
    EXPECT_EQ(occurrences(rig.logText(), "Installing plug-in server to "), 2);
}

TEST(ScanServerInstaller, GivesNoServerWhenItCannotInstallOne)
{
    {
        InstallRig rig;
        EXPECT_EQ(rig.install(zipHolding("other_name", serverBytes())), juce::File());
        // Sixteen zero bytes are no zip archive at all, unlike the valid zip above whose entry has
        // another name.
        EXPECT_EQ(rig.install(juce::MemoryBlock(16, true)), juce::File());
    }
    {
        InstallRig rig;
        // A folder under the server's own name blocks the place where the file must go.
        rig.resources.getChildFile("quorlet_i386").createDirectory();
        EXPECT_EQ(rig.install(zipHolding("quorlet_i386", serverBytes())), juce::File());
        EXPECT_EQ(occurrences(rig.logText(), "Failed to install plug-in server"), 1);
    }
    {
        InstallRig rig;
        const auto elsewhere = rig.root / "elsewhere";
        elsewhere.createDirectory();
        rig.resources.deleteRecursively();
        // The resources path is now a link to another folder; nothing may be written through it.
        elsewhere.createSymbolicLink(rig.resources, true);
        EXPECT_EQ(rig.install(zipHolding("quorlet_i386", serverBytes())), juce::File());
        EXPECT_FALSE(elsewhere.getChildFile("quorlet_i386").exists());
    }
}
