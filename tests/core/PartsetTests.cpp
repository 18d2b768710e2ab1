/*
 * Checks the road a partset takes from XML to the parameters and back. A kind, made of parameter
 * elements, is registered under a numeric id; loading a <Partset> for it builds one action, which
 * goes to the action handler and can be undone there. The first two tests call the document
 * directly, the last goes through PresetService and so also checks what the user is shown. A
 * registry given a property set also keeps its deleted lists there.
 */
#include "DocumentRig.h"

#include "core/presets/FactoryPresets.h"
#include "core/presets/PartsetRegistry.h"
#include "core/presets/PresetReader.h"
#include "core/presets/PresetService.h"
#include "core/presets/PresetWriter.h"
#include "foundation/files/FileSystemImpl.h"
#include "foundation/undo/AbstractAction.h"
#include "foundation/undo/ActionHandler.h"

#include <gtest/gtest.h>

namespace
{
// Performs each action at once and keeps a shared reference to the last one, so a test can still
// call undo() on it after loadPartset has returned. Nothing goes into a history.
struct RecordingHandler : ActionHandler
{
    void addToHistory(std::shared_ptr<AbstractAction>, bool) override {}
    bool performAction(std::shared_ptr<AbstractAction> action, bool allowMeld) override
    {
        melded = allowMeld;
        performed = action;
        return action->perform();
    }

    std::shared_ptr<AbstractAction> performed;
    // Starts as true so that a later false can only come from a performAction call that refused
    // melding.
    bool melded = true;
};

// Registers a kind under id 7 that covers parameters 1 and 3 only. The reference is taken before
// the move and stays valid after it, because moving a unique_ptr hands over ownership without
// relocating the object; it must not be used once the registry is gone.
PartsetDescriptor& addMixKind(PartsetRegistry& registry, DocumentRig& rig)
{
    auto descriptor = std::make_unique<PartsetDescriptor>("Mix", "Mix partsets");
    descriptor->addElement(partset::makeParameterElement(1, "Level", rig.parameters, rig.parameters));
    descriptor->addElement(partset::makeParameterElement(3, "Pan", rig.parameters, rig.parameters));
    auto& kind = *descriptor;
    registry.add(7, std::move(descriptor));
    return kind;
}
} // namespace

TEST(Partsets, APartsetAppliesAsOneUndoableActionWithDefaultsForMissingValues)
{
    DocumentRig rig;
    PartsetRegistry registry(nullptr);
    auto& kind = addMixKind(registry, rig);
    RecordingHandler handler;
    // Four different values for parameters 0 to 3, so that the values after undo can't be mistaken
    // for defaults.
    rig.parameters.values = {0.0f, 0.1f, 0.2f, 0.3f};

    rig.document.loadPartset(*juce::parseXML(R"(<Partset><Parameters Level="0.9"/></Partset>)"), kind,
                             handler);
    EXPECT_FLOAT_EQ(rig.parameters.values[1], 0.9f);
    // The XML has no Pan, so parameter 3 goes to its default of 0.75 instead of keeping 0.3.
    EXPECT_FLOAT_EQ(rig.parameters.values[3], 0.75f);
    EXPECT_FALSE(handler.melded);

    // One undo brings back both parameters, the loaded one (0.9 to 0.1) and the defaulted one
    // (0.75 to 0.3).
    ASSERT_TRUE(handler.performed->undo());
    EXPECT_FLOAT_EQ(rig.parameters.values[1], 0.1f);
    EXPECT_FLOAT_EQ(rig.parameters.values[3], 0.3f);

    auto written = rig.document.makePartsetElement();
    auto* values = written->createNewChildElement("Parameters");
    for (auto& element : kind.getElements())
        EXPECT_TRUE(element->write(*values));
    EXPECT_FLOAT_EQ((float)values->getDoubleAttribute("Level"), 0.1f);
}

TEST(Partsets, AnythingButAPartsetWithParametersIsInvalidData)
{
    DocumentRig rig;
    PartsetRegistry registry(nullptr);
    auto& kind = addMixKind(registry, rig);
    RecordingHandler handler;

    // The first text has the parameters but the wrong root, the second the right root without
    // parameters. Both must throw before an action reaches the handler, so performed stays null.
    for (auto text : {"<Program><Parameters/></Program>", "<Partset/>"})
        EXPECT_THROW(rig.document.loadPartset(*juce::parseXML(text), kind, handler), std::runtime_error)
            << text;
    EXPECT_EQ(handler.performed, nullptr);
}

TEST(PartsetRegistry, UnknownIdsAreRefusedAndDeletedListsReachTheSettings)
{
    DocumentRig rig;
    juce::PropertySet settings;
    // The adjacent literals join into one key, "DeletedFactoryPartsetsMix": a prefix followed by
    // the name of the kind.
    settings.setValue("DeletedFactoryPartsets"
                      "Mix",
                      "Old");
    {
        // The registry works on the settings through a pointer, so they are declared outside this
        // block and outlive it.
        PartsetRegistry registry(&settings);
        EXPECT_THROW(registry.getDescriptor(7), std::runtime_error);
        EXPECT_THROW(registry.getDescriptorAt(0), std::runtime_error);

        addMixKind(registry, rig);
        EXPECT_EQ(registry.getDescriptor(7).getName(), "Mix");
        EXPECT_EQ(registry.getDescriptorAt(0).getTitle(), "Mix partsets");
        EXPECT_EQ(registry.getDeletedList("Mix"), juce::StringArray("Old"));
        EXPECT_TRUE(registry.getDeletedList("Other").isEmpty());
        // addMixKind passes no bank to add(), so the kind is known but has none.
        EXPECT_EQ(registry.findBank("Mix"), nullptr);

        registry.setDeletedList("Mix", juce::StringArray({"A", "B"}));
    }
    EXPECT_EQ(settings.getValue("DeletedFactoryPartsetsMix"), "A,B");

    try
    {
        PartsetRegistry(nullptr).getDescriptor(1);
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "Invalid partsetId");
    }
}

TEST(Partsets, ThePartsetRoadShowsItsFailuresAndAppliesAFactoryPartset)
{
    DocumentRig rig;
    PartsetRegistry registry(nullptr);
    // Built by hand instead of through addMixKind, because this kind needs a bank as well: one
    // factory partset that sets Level to 0.6.
    auto descriptor = std::make_unique<PartsetDescriptor>("Mix", "Mix partsets");
    descriptor->addElement(partset::makeParameterElement(1, "Level", rig.parameters, rig.parameters));
    registry.add(
        7, std::move(descriptor),
        std::shared_ptr<juce::XmlElement>(juce::parseXML(
            R"(<Partsets><Partset Application="Tavrelion"><Parameters Level="0.6"/></Partset></Partsets>)")));

    struct Core : PresetService::Core
    {
        void suspendProcessing(bool) override { ++calls; }
        void prepareForNewDocument() override { ++calls; }
        void clearUndoHistory() override { ++calls; }
        void updateHostDisplay() override {}
        void showAlert(const juce::String& text) override { alerts.add(text); }
        void log(const juce::String& text) override { logLines.add(text); }
        void printToConsole(const juce::String& text) override { consoleLines.add(text); }
        juce::StringArray alerts, logLines, consoleLines;
        // Counts suspensions, preparations for a new document and clearings of the undo history.
        // It must still be 0 at the end, since a partset changes parameters inside the current
        // document.
        int calls = 0;
    } core;

    juce::File root = juce::File::getSpecialLocation(juce::File::tempDirectory)
                          .getChildFile("tav-document-partset-" + juce::String(juce::Random().nextInt64()));
    filesystem::FileSystemImpl files{root.getFullPathName(), BaseFolders{root, root, root}};
    FactoryPresets factory{{}};
    PresetReader reader{files, factory};
    PresetWriter writer;
    std::recursive_mutex mutex;
    PresetService service{core, rig.document, reader, writer, files, mutex};
    RecordingHandler handler;

    // A refused load still returns true. Id 3 was never registered; id 7 is, but its bank holds
    // one partset, so "[FPrt]/2" points past the end.
    EXPECT_TRUE(service.loadPartset(registry, handler, 3, "[FPrt]/1"));
    EXPECT_TRUE(service.loadPartset(registry, handler, 7, "[FPrt]/2"));
    EXPECT_EQ(core.alerts, juce::StringArray({"Invalid partsetId", "Preset could not be loaded."}));
    // The alert shows the bare reason, while the log and the console also name the partset that
    // was asked for.
    const juce::StringArray refusals{"Partset \"[FPrt]/1\" refused: Invalid partsetId",
                                     "Partset \"[FPrt]/2\" refused: Preset could not be loaded."};
    EXPECT_EQ(core.logLines, refusals);
    EXPECT_EQ(core.consoleLines, refusals);

    EXPECT_TRUE(service.loadPartset(registry, handler, 7, "[FPrt]/1"));
    EXPECT_FLOAT_EQ(rig.parameters.values[1], 0.6f);
    EXPECT_EQ(core.calls, 0);
    root.deleteRecursively();
}
