/*
 * Runs the plug-in scanner against real, hostile and made-up plug-ins, and checks the list it
 * fills, the states it reports, its pedal file and the servers it leaves behind. A typical test
 * builds a format and a list, starts a scan, turns the message loop until the scanner is idle
 * again and then inspects the results. A flag passed to start chooses between a separate server
 * process and this one. Services replaces the server's installation, the reply wait and the
 * warning, so that failures can be brought about quickly.
 */
#include "ScanTestSupport.h"
#include "foundation/files/FileSystemImpl.h"
#include "foundation/logging/InstanceLog.h"
#include "foundation/logging/LogFile.h"
#include "hosting/PluginCache.h"
#include "hosting/mixer/PluginScanner.h"
#include "hosting/mixer/ScanServerInstaller.h"
#include "hosting/mixer/ServerProcesses.h"
#include "hosting/mixer/TavCustomScanner.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace
{
const juce::File scanServer(TAV_QUORLET_PATH);
const juce::File hostileFolder(TAV_HOSTILE_PLUGINS_DIR);
const juce::File fakeServer(TAV_FAKE_SCAN_SERVER_PATH);
// May be absent: a test that depends on it either skips itself or leaves those checks out.
const juce::File realSynth("/usr/lib/vst/Kars-vst.so");

// Keeps the state changes in the order they were reported, so that a test can compare the whole
// course of a scan, such as 1, 2, 0 for one that ran to its end.
struct StateRecorder : mixer::PluginScanner::Listener
{
    void scanStateChanged(mixer::PluginScanner&, int newState) override { states.push_back(newState); }
    std::vector<int> states;
};

/** A folder of plug-ins to scan: the chosen hostile ones and, when installed, a real synthesiser. */
class PluginFolder
{
public:
    // Copies into a temporary folder of its own, so a scan of searchPath() sees only the chosen
    // files. The kind "crash" becomes Hostile-crash.so, the same name that path() builds again for
    // the later checks.
    explicit PluginFolder(std::initializer_list<const char*> hostile, bool withSynth = true)
    {
        for (auto* kind : hostile)
            hostileFolder.getChildFile(juce::String("Hostile-") + kind + ".so")
                .copyFileTo(folder / (juce::String("Hostile-") + kind + ".so"));
        if (withSynth && realSynth.existsAsFile())
            realSynth.copyFileTo(folder / realSynth.getFileName());
    }

    juce::String path(const char* kind) const
    {
        return (folder / (juce::String("Hostile-") + kind + ".so")).getFullPathName();
    }
    juce::String synthPath() const { return (folder / realSynth.getFileName()).getFullPathName(); }
    juce::FileSearchPath searchPath() const { return juce::FileSearchPath(folder.get().getFullPathName()); }

private:
    testsupport::TempFolder folder{"tav-scan-plugins"};
};

// Hands the scanner a server that is already there instead of installing one, and sets the reply
// wait to two seconds so that a hanging plug-in costs little time. The warnings vector is held by
// pointer and must outlive the scanner; with null the text is dropped.
mixer::PluginScanner::Services serverServices(std::vector<juce::String>* warnings = nullptr)
{
    mixer::PluginScanner::Services services;
    services.installServer = [](filesystem::FileSystem*, logging::InstanceLog*) { return scanServer; };
    services.replyTimeoutMs = 2000.0;
    services.showWarning = [warnings](const juce::String& text)
    {
        if (warnings != nullptr)
            warnings->push_back(text);
    };
    return services;
}

/** A format whose plug-ins are plain identifiers, scanned from the last to the first; found in the program
    after a short pause, one plug-in each, named like its identifier.
*/
class ListedFormat : public juce::AudioPluginFormat
{
public:
    ListedFormat(juce::String formatName, juce::StringArray identifiers)
        : name(std::move(formatName)), ids(std::move(identifiers))
    {
    }

    juce::String getName() const override { return name; }

    // Gives each identifier exactly one description with the same name, so a test can tell from
    // the list which ones were scanned. The 40 ms pause keeps a file current long enough for a
    // polling test to see its name: eight files take at least 320 ms.
    void findAllTypesForFile(juce::OwnedArray<juce::PluginDescription>& results,
                             const juce::String& id) override
    {
        juce::Thread::sleep(40);
        auto* description = results.add(new juce::PluginDescription());
        description->name = id;
        description->pluginFormatName = name;
        description->fileOrIdentifier = id;
        description->uniqueId = id.hashCode();
    }

    bool fileMightContainThisPluginType(const juce::String&) override { return true; }
    juce::String getNameOfPluginFromIdentifier(const juce::String& id) override { return id; }
    bool pluginNeedsRescanning(const juce::PluginDescription&) override { return false; }
    bool doesPluginStillExist(const juce::PluginDescription&) override { return true; }
    bool canScanForPlugins() const override { return true; }
    bool isTrivialToScan() const override { return false; }
    // Ignores the search path, which is why the tests can pass an empty one: the files of the job
    // are the identifiers given to the constructor.
    juce::StringArray searchPathsForPlugins(const juce::FileSearchPath&, bool, bool) override { return ids; }
    juce::FileSearchPath getDefaultLocationsToSearch() override { return {}; }
    bool requiresUnblockedMessageThreadDuringCreation(const juce::PluginDescription&) const override
    {
        return false;
    }

private:
    // The base class requires this method. It reports failure through the callback at once, as
    // there is no plug-in behind an identifier.
    void createPluginInstance(const juce::PluginDescription&, double, int,
                              PluginCreationCallback callback) override
    {
        callback(nullptr, "not loadable");
    }

    juce::String name;
    juce::StringArray ids;
};

// Gives an empty text when there is no log, so a check for a line in it fails instead of reading
// through a null pointer.
juce::String logText()
{
    auto* log = logging::LogFile::getInstance();
    return log != nullptr ? log->getFile().loadFileAsString() : juce::String();
}

// Waits until the scanner is idle or the limit has passed, and returns whether idle was reached. A
// scanner that never left idle ends the wait at once, so the result says something about a scan
// only after start has succeeded.
bool scanToTheEnd(testsupport::MessageLoop& loop, mixer::PluginScanner& scanner, int limit = 60000)
{
    return loop.runUntil([&scanner] { return scanner.getState() == mixer::PluginScanner::idle; }, limit);
}
} // namespace

TEST(PluginScanner, ASeparateProcessScanSurvivesHostilePlugInsAndFindsTheSynthesiser)
{
    scantest::ScopedHome home;
    // The crashing plug-in must end its server at once, as it does in an ordinary build: a sanitizer's
    // report of the crash can outlast the reply wait, and the scanner would end the server as hung.
    scantest::ScopedServerSanitizerOptions crashAtOnce("handle_segv=0");
    testsupport::MessageLoop loop;
    PluginFolder plugins({"crash", "hang", "badmagic"});
    juce::VSTPluginFormat vst;
    juce::KnownPluginList known;
    mixer::PluginScanner scanner(known, serverServices());
    StateRecorder recorder;
    scanner.addListener(&recorder);

    // The flag true sends the files to a server process, so a crash or a hang stays out of the
    // test's own process.
    ASSERT_TRUE(scanner.start({{&vst, plugins.searchPath()}}, true, nullptr, nullptr));
    ASSERT_TRUE(scanToTheEnd(loop, scanner));

    // A scan whose server cannot start reports 1, 0 instead, without the 2.
    EXPECT_EQ(recorder.states, (std::vector<int>{1, 2, 0}));
    EXPECT_FALSE(scanner.wasCancelled());
    for (auto* kind : {"crash", "hang", "badmagic"})
        EXPECT_TRUE(known.getBlacklistedFiles().contains(plugins.path(kind))) << kind;
    // The blocklist alone does not tell a crash from a timeout. This log line shows that the
    // connection was lost, and not that the reply wait ran out.
    EXPECT_TRUE(logText().contains("[MASTER] lost connection scanning " + plugins.path("crash")));

    if (realSynth.existsAsFile())
    {
        ASSERT_NE(known.getTypeForFile(plugins.synthPath()), nullptr);
        EXPECT_FALSE(known.getBlacklistedFiles().contains(plugins.synthPath()));
    }

    // Only the servers are this scan's: JUCE itself may leave a child of its own behind under load.
    for (auto child : serverprocesses::findChildren(scanServer, serverprocesses::Ended::included))
        ADD_FAILURE() << "server left behind: "
                      << juce::File("/proc/" + juce::String(child) + "/stat").loadFileAsString();
    // A scan that ends in the ordinary way leaves no pedal file. One left over would make the next
    // scan blocklist the plug-in named in it.
    EXPECT_FALSE(pluginPedalFile().exists());
    // The recorder is declared after the scanner and so is destroyed before it. Removing it here
    // keeps the scanner from holding a pointer to a dead listener.
    scanner.removeListener(&recorder);
}

TEST(PluginScanner, TheServerTheProgramCarriesIsInstalledIntoTheLibraryAndScans)
{
    if (!realSynth.existsAsFile())
        GTEST_SKIP() << realSynth.getFullPathName() << " is not installed";

    scantest::ScopedHome home;
    testsupport::MessageLoop loop;
    testsupport::TempFolder libraryRoot{"tav-scan-library"};
    const auto library = filesystem::createFileSystem(libraryRoot.get().getFullPathName());
    logging::LogFile logFile{libraryRoot / "log", [] { return juce::Time(); }, {}};
    logging::InstanceLog log{&logFile, 0x5ca7};

    PluginFolder plugins({"badmagic"});
    juce::VSTPluginFormat vst;
    juce::KnownPluginList known;
    // Only the installation is set; the reply wait and the warning stay as the struct provides
    // them.
    mixer::PluginScanner::Services services;
    services.installServer = &scanserver::install;
    mixer::PluginScanner scanner(known, services);

    ASSERT_TRUE(scanner.start({{&vst, plugins.searchPath()}}, true, library.get(), &log));
    ASSERT_TRUE(scanToTheEnd(loop, scanner));

    const juce::File installed(library->getFolder("Resources") + "/quorlet_i386");
    const auto logged = logFile.getFile().loadFileAsString();
    EXPECT_TRUE(logged.contains("Installing plug-in server to " + installed.getFullPathName()));
    EXPECT_TRUE(logged.contains("Plug-in server installed"));
    EXPECT_TRUE(installed.existsAsFile());
    EXPECT_NE(known.getTypeForFile(plugins.synthPath()), nullptr);
    EXPECT_TRUE(known.getBlacklistedFiles().contains(plugins.path("badmagic")));
    // The installed copy is what runs here, so its processes are looked for by that path and not
    // by scanServer.
    EXPECT_TRUE(serverprocesses::findChildren(installed, serverprocesses::Ended::included).empty());
}

TEST(PluginScanner, AnInProcessScanThatDiesLeavesTheCulpritInThePedalAndTheNextScanBlocklistsIt)
{
    scantest::ScopedHome home;
    PluginFolder plugins({"crash", "badmagic"}, false);
    juce::VSTPluginFormat vst;

    // The block runs in a child process, so the crash ends that child and not the test. The list
    // filled there is lost with it; what the checks below can use is the pedal file on disk.
    EXPECT_DEATH(
        {
            testsupport::MessageLoop loop;
            juce::KnownPluginList known;
            mixer::PluginScanner scanner(known, serverServices());
            scanner.start({{&vst, plugins.searchPath()}}, false, nullptr, nullptr);
            scanToTheEnd(loop, scanner, 20000);
        },
        "");

    ASSERT_TRUE(pluginPedalFile().loadFileAsString().contains(plugins.path("crash")));

    testsupport::MessageLoop loop;
    juce::KnownPluginList known;
    mixer::PluginScanner scanner(known, serverServices());
    // This scan also loads plug-ins in the test's own process, so trying the crashing file again
    // would end the test. With a new, empty list, its path can reach the blocklist only through
    // the pedal file.
    ASSERT_TRUE(scanner.start({{&vst, plugins.searchPath()}}, false, nullptr, nullptr));
    ASSERT_TRUE(scanToTheEnd(loop, scanner));
    EXPECT_TRUE(known.getBlacklistedFiles().contains(plugins.path("crash")));
    EXPECT_TRUE(known.getBlacklistedFiles().contains(plugins.path("badmagic")));
    EXPECT_FALSE(pluginPedalFile().exists());
}

TEST(PluginScanner, WithTheOptionOffNoServerIsStartedAndThePlugInsLoadHere)
{
    scantest::ScopedHome home;
    testsupport::MessageLoop loop;
    PluginFolder plugins({"badmagic"});
    juce::VSTPluginFormat vst;
    juce::KnownPluginList known;
    bool installed = false;
    mixer::PluginScanner::Services services;
    // Records the call but still returns a usable server, so that a scanner which asked for one
    // would go on to start it and be noticed by the polling below as well.
    services.installServer = [&installed](filesystem::FileSystem*, logging::InstanceLog*)
    {
        installed = true;
        return scanServer;
    };
    mixer::PluginScanner scanner(known, services);

    ASSERT_TRUE(scanner.start({{&vst, plugins.searchPath()}}, false, nullptr, nullptr));
    bool sawServer = false;
    // Looks for a server on each turn of the loop, because one that had started and ended during
    // the scan would not show up in a single check afterwards. The flag keeps an earlier sighting.
    loop.runUntil(
        [&]
        {
            sawServer = sawServer || !serverprocesses::findChildren(scanServer).empty();
            return scanner.getState() == mixer::PluginScanner::idle;
        },
        30000);

    EXPECT_FALSE(installed);
    EXPECT_FALSE(sawServer);
    EXPECT_TRUE(known.getBlacklistedFiles().contains(plugins.path("badmagic")));
    if (realSynth.existsAsFile())
    {
        EXPECT_NE(known.getTypeForFile(plugins.synthPath()), nullptr);
    }
}

TEST(PluginScanner, AnEmptyJobStartsNothingAndTellsNoListener)
{
    juce::KnownPluginList known;
    mixer::PluginScanner scanner(known, serverServices());
    StateRecorder recorder;
    scanner.addListener(&recorder);
    // An empty job counts as a success, unlike startFiles with no files, which returns false.
    EXPECT_TRUE(scanner.start({}, true, nullptr, nullptr));
    EXPECT_EQ(scanner.getState(), mixer::PluginScanner::idle);
    EXPECT_TRUE(recorder.states.empty());
    scanner.removeListener(&recorder);
}

TEST(PluginScanner, AServerThatCannotStartLeavesTheScannerIdleWithTheWarning)
{
    struct Case
    {
        const char* what;
        const char* sandbox;
        juce::File server;
    };
    // Two causes with the same outcome: in the first the server file is given but the environment
    // variable is set, in the second the installation returns an empty File.
    const Case cases[] = {
        {"sandboxed", "container-1", scanServer},
        {"no server to install", nullptr, juce::File()},
    };

    for (const auto& c : cases)
    {
        scantest::ScopedHome home;
        testsupport::MessageLoop loop;
        PluginFolder plugins({}, false);
        juce::VSTPluginFormat vst;
        juce::KnownPluginList known;
        std::vector<juce::String> warnings;
        auto services = serverServices(&warnings);
        services.installServer = [server = c.server](filesystem::FileSystem*, logging::InstanceLog*)
        { return server; };
        mixer::PluginScanner scanner(known, services);
        StateRecorder recorder;
        scanner.addListener(&recorder);

        if (c.sandbox != nullptr)
            setenv("APP_SANDBOX_CONTAINER_ID", c.sandbox, 1);
        EXPECT_FALSE(scanner.start({{&vst, plugins.searchPath()}}, true, nullptr, nullptr)) << c.what;
        // Cleared before the checks, since the variable belongs to the whole process: an ASSERT
        // that leaves the test early would otherwise carry it into later tests.
        unsetenv("APP_SANDBOX_CONTAINER_ID");

        EXPECT_EQ(scanner.getState(), mixer::PluginScanner::idle) << c.what;
        EXPECT_EQ(recorder.states, (std::vector<int>{1, 0})) << c.what;
        ASSERT_EQ(warnings.size(), 1u) << c.what;
        EXPECT_EQ(
            warnings[0],
            "Plug-in scanner server could not be started. Please ensure that no other program is stopping "
            "Tavrelion from running an external process, or disable the option `Plug-in Scanner > Use "
            "separate process for scanning`.");
        scanner.removeListener(&recorder);
    }
}

TEST(PluginScanner, TheSeventeenthRequestGoesToAFreshServer)
{
    testsupport::MessageLoop loop;
    TavCustomScanner::Settings settings;
    settings.useSeparateProcess = true;
    settings.installServer = [] { return scanServer; };
    TavCustomScanner custom(settings);
    // TavCustomScanner is used directly, with no PluginScanner above it, so that each call is one
    // request and the server's process id can be read after it.
    ASSERT_TRUE(custom.startServer());

    juce::VSTPluginFormat vst;
    std::vector<int> servers;
    for (int request = 0; request < 17; ++request)
    {
        juce::OwnedArray<juce::PluginDescription> found;
        // The files lie in a folder that is not expected to exist, yet the call must return true:
        // an answer with no plug-ins is still an answer.
        EXPECT_TRUE(
            custom.findPluginTypesFor(vst, found, "/nowhere/plugin-" + juce::String(request) + ".so"));
        servers.push_back(custom.getServerProcessId());
    }

    EXPECT_NE(servers[0], 0);
    // Requests 0 to 15 share the first server, which makes 16. Request 16, the seventeenth, must
    // show another process id.
    EXPECT_EQ(std::count(servers.begin(), servers.end(), servers[0]), 16);
    EXPECT_NE(servers[16], servers[15]);
    // The first server must be gone by now, so that just the fresh one is counted.
    EXPECT_EQ(serverprocesses::findChildren(scanServer).size(), 1u);
}

TEST(PluginScanner, NamesAreShownByTheirLastPathComponent)
{
    struct Case
    {
        const char* path;
        const char* shown;
    };
    // Both separators count, and the last one in the text decides: in the mixed path the cut falls
    // at the slash, after the backslash. A name with neither is shown whole.
    const Case cases[] = {
        {"/usr/lib/vst/Kars-vst.so", "Kars-vst.so"},
        {"C:\\Plugins\\Synth.dll", "Synth.dll"},
        {"mixed\\part/last", "last"},
        {"Plain", "Plain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mixer::lastPathComponent(c.path), c.shown) << c.path;
}

TEST(PluginScanner, TheProgressOfATwoFormatJobIsBelowHalfInTheFirstFormatAndAtLeastHalfInTheSecond)
{
    scantest::ScopedHome home;
    testsupport::MessageLoop loop;
    // The first letter of a name tells which format a reading belongs to. Both formats have four
    // files, so 0.5 is the boundary whether formats or files are counted.
    ListedFormat first("First", {"a1", "a2", "a3", "a4"});
    ListedFormat second("Second", {"b1", "b2", "b3", "b4"});
    juce::KnownPluginList known;
    mixer::PluginScanner scanner(known);

    ASSERT_TRUE(scanner.start({{&first, {}}, {&second, {}}}, false, nullptr, nullptr));

    std::vector<std::pair<juce::String, double>> seen;
    loop.runUntil(
        [&]
        {
            // The name and the progress are read one after the other: keep only readings between which the
            // thread moved on to no other file.
            const auto before = scanner.getProgress();
            const auto name = scanner.getCurrentPluginName();
            if (name.isNotEmpty() && scanner.getProgress() == before)
                seen.emplace_back(name, before);
            return scanner.getState() == mixer::PluginScanner::idle;
        },
        30000);

    // The wait above also ends at its limit, so this makes sure that the readings cover a finished
    // scan before they are judged.
    ASSERT_EQ(scanner.getState(), mixer::PluginScanner::idle);
    EXPECT_EQ(known.getNumTypes(), 8);
    bool sawFirst = false, sawSecond = false;
    for (const auto& [name, progress] : seen)
    {
        if (name.startsWith("a"))
        {
            sawFirst = true;
            EXPECT_LT(progress, 0.5) << name;
        }
        else
        {
            sawSecond = true;
            EXPECT_GE(progress, 0.5) << name;
            EXPECT_LE(progress, 1.0) << name;
        }
    }
    // Without these two checks the loop above would also pass with no readings at all.
    EXPECT_TRUE(sawFirst);
    EXPECT_TRUE(sawSecond);
}

TEST(PluginScanner, ACancelDuringAHangingFileTakesEffectOnlyAfterThatFilesAttempts)
{
    scantest::ScopedHome home;
    testsupport::MessageLoop loop;
    // Scanned from the end: "ok-1" first, then the file whose server never answers.
    ListedFormat plugins("Listed",
                         {"/plugins/ok-3.so", "/plugins/ok-2.so", "/plugins/hang.so", "/plugins/ok-1.so"});
    juce::KnownPluginList known;
    auto services = serverServices();
    services.installServer = [](filesystem::FileSystem*, logging::InstanceLog*) { return fakeServer; };
    // Keeps the test short and gives the lower bound used below: the file gets two attempts of 500
    // ms each, and the cancel is meant to fall into the first.
    services.replyTimeoutMs = 500.0;
    mixer::PluginScanner scanner(known, services);

    ASSERT_TRUE(scanner.start({{&plugins, {}}}, true, nullptr, nullptr));
    // The pedal file names the plug-in being scanned. Once it holds hang.so, the scanner is busy
    // with the file that gets no answer, which is the moment to cancel.
    ASSERT_TRUE(loop.runUntil(
        [] { return pluginPedalFile().loadFileAsString().contains("/plugins/hang.so"); }, 10000));

    const auto cancelledAt = juce::Time::getMillisecondCounterHiRes();
    scanner.cancel();
    // Cancelling is only a request at first: the scanner stays in this state until the file at
    // hand is done, and then becomes idle.
    EXPECT_EQ(scanner.getState(), mixer::PluginScanner::cancelling);
    ASSERT_TRUE(scanToTheEnd(loop, scanner));

    // At least the whole second attempt ran after the cancel.
    EXPECT_GE(juce::Time::getMillisecondCounterHiRes() - cancelledAt, 500.0);
    EXPECT_TRUE(scanner.wasCancelled());
    EXPECT_NE(known.getTypeForFile("/plugins/ok-1.so"), nullptr);
    EXPECT_TRUE(known.getBlacklistedFiles().contains("/plugins/hang.so"));
    // These two come after the hanging file in the backward order, so the cancel must leave them
    // neither listed nor blocklisted.
    for (auto* untouched : {"/plugins/ok-2.so", "/plugins/ok-3.so"})
    {
        EXPECT_EQ(known.getTypeForFile(untouched), nullptr) << untouched;
        EXPECT_FALSE(known.getBlacklistedFiles().contains(untouched)) << untouched;
    }
    EXPECT_TRUE(serverprocesses::findChildren(fakeServer, serverprocesses::Ended::included).empty());
}

TEST(PluginScanner, AScanOfTheDefaultPathThroughTheServerFindsWhatAnInProcessScanFinds)
{
    if (!realSynth.existsAsFile())
        GTEST_SKIP() << realSynth.getFullPathName() << " is not installed";

    scantest::ScopedHome home;
    testsupport::MessageLoop loop;
    juce::VSTPluginFormat vst;
    const auto defaultPath = vst.getDefaultLocationsToSearch();
    auto services = serverServices();
    // Longer than the two seconds from serverServices, because real plug-ins may load slowly and a
    // timeout would blocklist a file that the in-process scan finds.
    services.replyTimeoutMs = 32000.0;

    juce::KnownPluginList throughServer, inProcess;
    // The address of the list chooses the way: throughServer gets the flag true, inProcess gets
    // false. Each scan has its own scanner and an empty list, so neither can build on the other's
    // results.
    for (auto* list : {&throughServer, &inProcess})
    {
        mixer::PluginScanner scanner(*list, services);
        ASSERT_TRUE(scanner.start({{&vst, defaultPath}}, list == &throughServer, nullptr, nullptr));
        ASSERT_TRUE(scanToTheEnd(loop, scanner, 600000));
    }

    // One plug-in of each package the tests rely on.
    for (auto* file : {"/usr/lib/vst/Kars-vst.so", "/usr/lib/vst/ZynAddSubFX.so",
                       "/usr/lib/vst/lsp-plugins/compressor-stereo.so"})
    {
        if (juce::File(file).existsAsFile())
        {
            EXPECT_NE(throughServer.getTypeForFile(file), nullptr) << file;
        }
    }

    // Compared without the time each was scanned at.
    const auto describe = [](const juce::KnownPluginList& list)
    {
        std::vector<juce::String> texts;
        // Each type is taken by copy, so resetting its time leaves the list untouched.
        for (auto type : list.getTypes())
        {
            type.lastInfoUpdateTime = juce::Time();
            texts.push_back(type.createXml()->toString(juce::XmlElement::TextFormat().singleLine()));
        }
        // Sorted so that the order in which the two scans added their types does not count as a
        // difference.
        std::sort(texts.begin(), texts.end());
        return texts;
    };
    EXPECT_GT(throughServer.getNumTypes(), 3);
    EXPECT_EQ(describe(throughServer), describe(inProcess));

    auto blocklisted = [](const juce::KnownPluginList& list)
    {
        auto files = list.getBlacklistedFiles();
        files.sort(false);
        return files;
    };
    EXPECT_EQ(blocklisted(throughServer), blocklisted(inProcess));
}

TEST(PluginScanner, AScanOfChosenFilesScansThemAloneAndIsRefusedWhileAScanRuns)
{
    scantest::ScopedHome home;
    testsupport::MessageLoop loop;
    ListedFormat format("Listed", {"one", "two", "three"});
    juce::KnownPluginList known;
    // No services are passed, as the scans below have the flag false and need no server.
    mixer::PluginScanner scanner(known);

    EXPECT_FALSE(scanner.startFiles(format, {}, false, nullptr, nullptr));
    ASSERT_TRUE(scanner.startFiles(format, {"two"}, false, nullptr, nullptr));
    EXPECT_FALSE(scanner.startFiles(format, {"three"}, false, nullptr, nullptr)) << "one scan at a time";
    ASSERT_TRUE(scanToTheEnd(loop, scanner));
    ASSERT_EQ(known.getNumTypes(), 1) << "the format's own list is not scanned";
    EXPECT_EQ(known.getTypes()[0].name, "two");
    EXPECT_TRUE(known.getBlacklistedFiles().isEmpty());
}
