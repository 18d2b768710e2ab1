/*
 * Puts a document, a preset reader, a writer and a preset service together over a temporary
 * folder, so that preset code can be tested without a real host. The stubs stand in for the
 * interfaces around them: they store values, collect alerts or count actions, and otherwise do
 * nothing. Tests write preset files with addPreset and reach the parts as public members. Those
 * members are built from one another, so the order of their declarations matters.
 */
#pragma once

#include "support/TempFolder.h"

#include "core/document/DocumentSections.h"
#include "core/document/DocumentState.h"
#include "core/document/ModifiedFlag.h"
#include "core/presets/FactoryPresets.h"
#include "core/presets/PartsetRegistry.h"
#include "core/presets/PresetReader.h"
#include "core/presets/PresetService.h"
#include "core/presets/PresetWriter.h"
#include "foundation/files/FileSystemImpl.h"
#include "foundation/parameters/ParameterChanger.h"
#include "foundation/undo/AbstractAction.h"
#include "foundation/undo/ActionHandler.h"

#include <mutex>
#include <vector>

/** Two host parameters the partsets of the rig carry. */
struct RigParameters : DocumentState::Parameters, ParameterChanger
{
    /* Holds one value for each index below getNumParameters; the accessors index it directly, so
       both must change together. */
    std::vector<float> values{0.0f, 0.0f};

    int getNumParameters() const override { return 2; }
    juce::String getParameterName(int i) const override { return "P" + juce::String(i); }
    juce::String getSecondName(int) const override { return {}; }
    float getDefaultValue(int) const override { return 0.0f; }
    float getValue(int i) const override { return values[(size_t)i]; }
    int getRestorePass(int) const override { return 0; }

    void setParameterNotifyingHost(int i, float v) override { values[(size_t)i] = v; }
    void beginParameterChangeGesture(int) override {}
    void endParameterChangeGesture(int) override {}
    void changeParameter(int i, int, float v) override { values[(size_t)i] = v; }
};

/* Answers the preset service without a user interface: alerts are collected for the test to read,
   and acceptSaves is the answer given for a saved file. */
struct RigServiceCore : PresetService::Core
{
    void suspendProcessing(bool) override {}
    void prepareForNewDocument() override {}
    void clearUndoHistory() override {}
    void updateHostDisplay() override {}
    void showAlert(const juce::String& text) override { alerts.add(text); }
    void log(const juce::String&) override {}
    bool presetSaved(const juce::File&) override { return acceptSaves; }

    juce::StringArray alerts;
    bool acceptSaves = true;
};

/* Performs an action at once on the caller's thread and keeps no history, so nothing can be undone
   through it. */
struct RigActions : ActionHandler
{
    void addToHistory(std::shared_ptr<AbstractAction>, bool) override {}
    bool performAction(std::shared_ptr<AbstractAction> action, bool) override
    {
        /* Counted before it runs, so an action that returns false is counted too. */
        ++performed;
        return action->perform();
    }
    int performed = 0;
};

/** A document and the preset service over a library of its own in a temporary folder. */
struct BrowserRig
{
    /* The body runs after the members are built, so files can already resolve the folder. */
    BrowserRig() { presets = juce::File(files.getFolder("Presets")); }

    /** A user preset file of that name and author, at a path below "Presets". */
    void addPreset(const juce::String& relativePath, const juce::String& name,
                   const juce::String& author = {}, const juce::String& tags = {})
    {
        auto file = presets.getChildFile(relativePath);
        /* A path such as "Drums/Deep/Tom.xml" needs its folders on disk before the file can be
           written. */
        file.getParentDirectory().createDirectory();
        juce::XmlElement program("Program");
        program.setAttribute("Version", 1);
        program.setAttribute("Application", "Tavrelion");
        program.setAttribute("Name", name);
        program.setAttribute("Author", author);
        program.setAttribute("Tags", tags);
        /* Left empty, so the preset carries no parameter values. */
        program.createNewChildElement("Parameters");
        file.replaceWithText(program.toString());
    }

    /* Declared first because files takes its paths from it; being destroyed last, it also outlives
       the members that work in the folder. */
    testsupport::TempFolder root{"tav-browsers"};
    filesystem::FileSystemImpl files{root.get().getFullPathName(),
                                     BaseFolders{root.get(), root.get(), root.get()}};
    juce::File presets;

    ModifiedFlag modified{nullptr};
    RigParameters parameters;
    DocumentSections sections;
    /* The one parameters object is passed twice, once for each of the two interfaces it
       implements. */
    DocumentState document{nullptr, modified, parameters, parameters, nullptr, sections};

    /** Three factory presets: "[Fact]/1" to "[Fact]/3". */
    FactoryPresets factory{"<Bank><Program Name=\"Fact Bass\" Author=\"Sorvix\" Tags=\"bass\"/>"
                           "<Program Name=\"Fact Lead\" Author=\"Sorvix\"/>"
                           "<Program Name=\"Fact Pad\" Author=\"Sorvix\" Tags=\"pads\"/></Bank>"};
    PresetReader reader{files, factory};
    PresetWriter writer;
    /* Recursive, so a thread that already holds it can lock it again. */
    std::recursive_mutex documentMutex;
    RigServiceCore core;
    PresetService service{core, document, reader, writer, files, documentMutex};
    RigActions actions;
};
