/*
 * Sets up a preset service with its own temporary library, a two-program factory bank and a core
 * that records instead of acting. A test drives the service, which calls back into the core; the
 * core appends the name of each engine, undo and display step to one list in call order and keeps
 * alerts, log lines and console lines in lists of their own. The service and the core share one
 * document mutex, which lets the core find out from inside a reset whether another thread could
 * take it.
 */
#pragma once

#include "DocumentRig.h"

#include "core/presets/FactoryPresets.h"
#include "core/presets/PresetReader.h"
#include "core/presets/PresetService.h"
#include "core/presets/PresetWriter.h"
#include "foundation/files/FileSystemImpl.h"

#include <mutex>
#include <thread>
#include <vector>

/** Records what the roads ask of the core, and whether a host thread could
    have read the document while the engine was being reset.
*/
struct RecordingServiceCore : PresetService::Core
{
    explicit RecordingServiceCore(std::recursive_mutex& m) : documentMutex(m) {}

    void suspendProcessing(bool suspend) override
    {
        suspended = suspend;
        calls.push_back(suspend ? "suspend" : "resume");
    }
    void prepareForNewDocument() override
    {
        /* The wording follows the last suspendProcessing call, so the list itself shows whether
           the reset ran between suspend and resume. */
        calls.push_back(suspended ? "prepare while suspended" : "prepare while running");
        /* The attempt needs a thread of its own: a recursive mutex lets its owner lock it again,
           so try_lock on the calling thread would succeed even with the lock held. Joining at once
           makes the flag readable as soon as this method returns. */
        std::thread host(
            [this]
            {
                hostCouldReadDuringReset = documentMutex.try_lock();
                if (hostCouldReadDuringReset)
                    documentMutex.unlock();
            });
        host.join();
    }
    void clearUndoHistory() override { calls.push_back("clear undo"); }
    void updateHostDisplay() override { calls.push_back("update host"); }
    void showAlert(const juce::String& text) override { alerts.add(text); }
    void log(const juce::String& text) override { logLines.add(text); }
    void printToConsole(const juce::String& text) override { consoleLines.add(text); }
    bool addToRecentPresets(const juce::String& location) override
    {
        recent.add(location);
        return true;
    }

    std::recursive_mutex& documentMutex;
    bool suspended = false;
    bool hostCouldReadDuringReset = false;
    std::vector<juce::String> calls;
    juce::StringArray alerts, logLines, consoleLines, recent;
};

/** A preset service over a document of text sections, with a library of
    its own in a temporary folder and a small factory bank.
*/
struct ServiceRig : DocumentRig
{
    explicit ServiceRig(PresetWriter::StreamOpener opener = {}) : writer(std::move(opener))
    {
        root.createDirectory();
        presets = juce::File(files.getFolder("Presets"));
    }
    ~ServiceRig() { root.deleteRecursively(); }

    /* Declared ahead of the other members because they are built in this order: files takes this
       path, and the reader, core and service are in turn given members above them. The random
       number keeps two rigs alive in one test in separate folders. */
    juce::File root = juce::File::getSpecialLocation(juce::File::tempDirectory)
                          .getChildFile("tav-document-service-" + juce::String(juce::Random().nextInt64()));
    filesystem::FileSystemImpl files{root.getFullPathName(), BaseFolders{root, root, root}};
    juce::File presets;
    FactoryPresets factory{R"(<Bank><Program Application="Tavrelion" Name="F1"><Parameters/></Program>
        <Program Application="Tavrelion" Name="F2"><Parameters/><Lanes Text="factory"/></Program></Bank>)"};
    PresetReader reader{files, factory};
    PresetWriter writer;
    std::recursive_mutex documentMutex;
    RecordingServiceCore core{documentMutex};
    PresetService service{core, document, reader, writer, files, documentMutex};
};
