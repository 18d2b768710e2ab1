#include "HostStateText.h"
#include "PresetServiceRig.h"
#include "foundation/resources/SvgResourceHolder.h"
#include "foundation/settings/PropertiesXml.h"
#include "foundation/settings/SettingsFile.h"
#include "library/FolderPresets.h"
#include "operators/MacroOperator.h"
#include "support/DeepDocuments.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
/** The asset packages' decoder of drawings. */
struct SvgDecoder : SvgResourceHolder
{
    using SvgResourceHolder::create;
};

/** A document from outside that the program must refuse without parsing it. */
struct HostileDocument
{
    std::string name;
    std::string text;
};

std::vector<HostileDocument> hostileDocuments()
{
    std::vector<HostileDocument> documents{
        {"empty processing instructions", "<?\?><m n=\"\"><?\?>e"},
        {"invalid UTF-8", std::string("<0>\xff", 4)},
    };

    for (const int depth : {1000, 30000, 1000000})
    {
        documents.push_back({"elements " + std::to_string(depth) + " deep", testsupport::deepProgram(depth)});
        documents.push_back({"macros " + std::to_string(depth) + " deep",
                             testsupport::deepMacroProgram(depth, MacroOperator::typeId)});
    }

    return documents;
}

juce::MemoryBlock bigEndian(juce::uint32 value)
{
    const auto stored = juce::ByteOrder::swapIfLittleEndian(value);
    return juce::MemoryBlock(&stored, sizeof(stored));
}

/** An ".fxp" (chunk size at 56) or ".fxb" (at 156) file holding the text as its chunk. */
juce::MemoryBlock programFileWithChunk(const std::string& text, size_t chunkSizeOffset)
{
    juce::MemoryBlock chunk("VC2!", 4);
    const auto length = juce::ByteOrder::swapIfBigEndian((juce::uint32)text.size());
    chunk.append(&length, sizeof(length));
    chunk.append(text.data(), text.size());

    juce::MemoryBlock file("CcnK", 4);
    file.ensureSize(chunkSizeOffset, true);
    file.append(bigEndian((juce::uint32)chunk.getSize()).getData(), 4);
    file.append(chunk.getData(), chunk.getSize());
    return file;
}

/** One road by which a document from outside reaches the preset service. */
struct DocumentRoad
{
    const char* name;
    std::function<void(ServiceRig&, const std::string&)> take;
    const char* expectedAlert;
};

const std::vector<DocumentRoad> documentRoads{
    {"host state",
     [](ServiceRig& rig, const std::string& text)
     {
         juce::MemoryBlock state("VC2!", 4);
         const auto length = juce::ByteOrder::swapIfBigEndian((juce::uint32)text.size());
         state.append(&length, sizeof(length));
         state.append(text.data(), text.size() + 1);
         rig.service.setState(state.getData(), (int)state.getSize());
         rig.service.applyPendingState();
     },
     PresetReader::badStateMessage},
    {"preset file",
     [](ServiceRig& rig, const std::string& text)
     {
         rig.presets.getChildFile("Deep.xml").replaceWithData(text.data(), text.size());
         rig.service.loadPreset("[User]/Deep.xml");
     },
     PresetService::couldNotLoadMessage},
    {"bank file",
     [](ServiceRig& rig, const std::string& text)
     {
         rig.presets.getChildFile("Deep.xml").replaceWithData(text.data(), text.size());
         rig.service.loadPreset("[UsBk]/Deep.xml/1");
     },
     PresetService::couldNotLoadMessage},
    {".fxp file",
     [](ServiceRig& rig, const std::string& text)
     {
         const auto file = programFileWithChunk(text, 56);
         rig.presets.getChildFile("Deep.fxp").replaceWithData(file.getData(), file.getSize());
         rig.service.loadPreset("[UsFp]/Deep.fxp");
     },
     PresetService::couldNotLoadMessage},
    {".fxb file",
     [](ServiceRig& rig, const std::string& text)
     {
         const auto file = programFileWithChunk(text, 156);
         rig.presets.getChildFile("Deep.fxb").replaceWithData(file.getData(), file.getSize());
         rig.service.loadPreset("[UsFb]/Deep.fxb/1");
     },
     PresetService::couldNotLoadMessage},
};

TEST(OutsideDocuments, everyRoadIntoTheDocumentRefusesThemWithItsMessageAndKeepsTheDocument)
{
    for (const auto& document : hostileDocuments())
        for (const auto& road : documentRoads)
        {
            SCOPED_TRACE(document.name + " through the " + road.name);
            ServiceRig rig;
            rig.document.getPresetAttributes().setName("Mine");
            rig.section("Lanes").text = "kept";

            road.take(rig, document.text);

            EXPECT_EQ(rig.core.alerts, juce::StringArray(road.expectedAlert));
            EXPECT_EQ(rig.document.getPresetAttributes().getName(), "Mine");
            EXPECT_EQ(rig.section("Lanes").text, "kept");
        }
}

TEST(OutsideDocuments, theLibraryListingTheSettingsAndTheAssetsRefuseThemToo)
{
    ServiceRig rig;
    rig.presets.getChildFile("Good.xml")
        .replaceWithText("<Program Application=\"Tavrelion\" Name=\"Good\"><Parameters/></Program>");
    const auto settingsFile = rig.root.getChildFile("settings.xml");

    for (const auto& document : hostileDocuments())
    {
        SCOPED_TRACE(document.name);

        rig.presets.getChildFile("Deep.xml").replaceWithData(document.text.data(), document.text.size());
        std::vector<presetfinder::PresetEntry> listed;
        presetfinder::addFolderPresets("[User]", rig.files, listed);
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(listed[0].name, "Good");

        settingsFile.replaceWithData(document.text.data(), document.text.size());
        {
            settings::SettingsFile settings(settingsFile, {});
            EXPECT_TRUE(settings.getAllProperties().getAllKeys().isEmpty());

            // A value is text in the program: it is refused as XML, kept as text and saved.
            const auto* text = document.text.data();
            if (document.text.size() < 1000000 &&
                juce::CharPointer_UTF8::isValidString(text, (int)document.text.size()))
            {
                settings.setValue("Layout", juce::String::fromUTF8(text, (int)document.text.size()));
                EXPECT_EQ(settings::getXmlValue(settings, "Layout"), nullptr);
                EXPECT_TRUE(settings.saveMerged());
                EXPECT_EQ(settings::SettingsFile(settingsFile, {}).getValue("Layout"),
                          settings.getValue("Layout"));
            }
        }

        const auto* bytes = reinterpret_cast<const unsigned char*>(document.text.data());
        EXPECT_EQ(SvgDecoder().create(bytes, document.text.size()), nullptr);
    }
}

} // namespace
