/*
 * Fixes what DocumentState writes, how it loads and what it leaves behind when a load fails, using
 * the light document rig. Most programs are short XML literals, and the outcome is read from
 * section texts, parameter values, preset attributes and, where order matters, a journal shared by
 * the sections. Invalid data makes a load throw a runtime_error, and loadXmlOrReset also brings
 * back the default document. The later tests cover validators, the author taken from the settings,
 * the partset root and snapshots.
 */
#include "DocumentRig.h"

#include "core/presets/PresetValidator.h"

#include <gtest/gtest.h>

namespace
{
// Counts its calls, so a test can tell a validator that was not asked from one that agreed. The
// document is given only its address, so it must stay alive while documents are loaded.
struct Validator : presets::PresetValidator
{
    bool answer = true;
    int calls = 0;
    bool validate() override
    {
        ++calls;
        return answer;
    }
};

// The text must be well-formed XML, because parseXML returns null otherwise and callers
// dereference the result directly.
std::unique_ptr<juce::XmlElement> program(const juce::String& text)
{
    return juce::parseXML(text);
}

// Describes the state after a reset: standard name, no location or notes, unmodified, parameters
// at 0, 0.25, 0.5 and 0.75, and "default" in each section. It uses EXPECT throughout, so one call
// reports all the differences.
void expectDefault(DocumentRig& rig)
{
    auto& attributes = rig.document.getPresetAttributes();
    EXPECT_EQ(attributes.getName(), "untitled preset");
    EXPECT_TRUE(attributes.getLocation().isEmpty());
    EXPECT_TRUE(attributes.getNotes().isEmpty());
    EXPECT_FALSE(rig.document.isModified());
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(rig.parameters.values[(size_t)i], 0.25f * (float)i);
    for (auto& section : rig.textSections)
        EXPECT_EQ(section->text, "default") << section->name;
}
} // namespace

TEST(DocumentState, WritesTheProgramRootWithItsAttributesParametersAndSectionsInOrder)
{
    DocumentRig rig;
    rig.document.getPresetAttributes().setName("Lead");
    rig.document.getPresetAttributes().setTags("a,b");
    // Fractions such as 0.125 are exact in binary, so their text in the XML has no rounding
    // digits.
    rig.parameters.values = {0.5f, 0.125f, 1.0f, 0.0f};

    auto xml = rig.document.toXml();
    ASSERT_TRUE(xml->hasTagName("Program"));

    const juce::StringArray expected{"Version", "Application", "Name",      "Author",
                                     "Notes",   "Tags",        "AppVersion"};
    // Stops here when the count is off, since the loop reads attributes by position. The order of
    // the attributes is checked along with their names.
    ASSERT_EQ(xml->getNumAttributes(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(xml->getAttributeName(i), expected[i]);
    EXPECT_EQ(xml->getStringAttribute("Version"), "1");
    EXPECT_EQ(xml->getStringAttribute("Application"), "Tavrelion");
    EXPECT_EQ(xml->getStringAttribute("AppVersion"), "0.10.5");

    auto* parameters = xml->getChildElement(0);
    ASSERT_TRUE(parameters->hasTagName("Parameters"));
    EXPECT_EQ(parameters->getStringAttribute("Param000"), "0.5");
    EXPECT_EQ(parameters->getStringAttribute("Param001"), "0.125");

    // The Parameters element comes first, so section i is child i + 1 and the root has 1 + 16 = 17
    // children.
    ASSERT_EQ(xml->getNumChildElements(), 1 + DocumentRig::sectionNames.size());
    for (int i = 0; i < DocumentRig::sectionNames.size(); ++i)
        EXPECT_EQ(xml->getChildElement(i + 1)->getTagName(), DocumentRig::sectionNames[i]);
}

// Loads into a second rig, so nothing can appear to survive merely because it was there already.
TEST(DocumentState, ASavedDocumentLoadsBackToTheSameContent)
{
    DocumentRig first;
    first.document.getPresetAttributes().setName("Pad");
    first.document.getPresetAttributes().setAuthor("Ana");
    first.document.getPresetAttributes().setNotes("slow attack");
    first.parameters.values = {0.5f, 0.125f, 1.0f, 0.75f};
    for (auto& section : first.textSections)
        section->text = "saved " + section->name;

    DocumentRig second;
    // The location comes from this argument and is not part of the XML.
    second.document.loadXml(*first.document.toXml(), "[User]/Pad.xml");

    EXPECT_EQ(second.document.getPresetAttributes().getName(), "Pad");
    EXPECT_EQ(second.document.getPresetAttributes().getAuthor(), "Ana");
    EXPECT_EQ(second.document.getPresetAttributes().getNotes(), "slow attack");
    EXPECT_EQ(second.document.getPresetAttributes().getLocation(), "[User]/Pad.xml");
    EXPECT_EQ(second.parameters.values, first.parameters.values);
    for (auto& section : second.textSections)
        EXPECT_EQ(section->text, "saved " + section->name);
    // Passing false makes the order of attributes count in the comparison.
    EXPECT_TRUE(second.document.toXml()->isEquivalentTo(first.document.toXml().get(), false));
}

TEST(DocumentState, ParametersComeFromTheirNameThenTheirSecondNameThenTheirDefaultFirstPassFirst)
{
    DocumentRig rig;
    // Drops whatever was recorded when the rig's constructor reset the document.
    rig.parameters.applied.clear();
    rig.document.loadXml(*program(R"(<Program><Parameters Param001="0.9" Old2="0.4"/></Program>)"), {});

    // Param001 is found by name and parameter 2 by its second name, Old2. Parameters 0 and 3 are
    // missing and fall back to their defaults of 0 and 0.75.
    EXPECT_FLOAT_EQ(rig.parameters.values[0], 0.0f);
    EXPECT_FLOAT_EQ(rig.parameters.values[1], 0.9f);
    EXPECT_FLOAT_EQ(rig.parameters.values[2], 0.4f);
    EXPECT_FLOAT_EQ(rig.parameters.values[3], 0.75f);
    // Parameters 1, 2 and 3 belong to pass 0 and parameter 0 to pass 1, hence its place at the
    // end.
    EXPECT_EQ(rig.parameters.applied, (std::vector<int>{1, 2, 3, 0}));
}

TEST(DocumentState, AProgramWithOnlyParametersGivesEverySectionItsDefault)
{
    DocumentRig rig;
    for (auto& section : rig.textSections)
        section->text = "edited";

    // The lower case tags must match "Program" and "Metre", so tag names are compared without
    // regard to case.
    rig.document.loadXml(*program(R"(<program><Parameters/><metre Text="lower case tag"/></program>)"), {});

    for (auto& section : rig.textSections)
        EXPECT_EQ(section->text, section->name == "Metre" ? "lower case tag" : "default") << section->name;
}

// Clearing runs from the last section to the first and is complete before anything is loaded. The
// sections are then filled in their registered order.
TEST(DocumentState, LoadingClearsEveryTouchedSectionLastFirstThenLoadsInOrder)
{
    DocumentRig rig;
    std::vector<juce::String> journal;
    for (auto& section : rig.textSections)
        section->journal = &journal;

    rig.document.loadXml(*program(R"(<Program><Parameters/><Mixer Text="m"/></Program>)"), {});

    // 16 sections are cleared and 16 are then loaded or set to default, which makes 32 entries.
    // Entries 0 to 15 are the clears, and Mixer, the first section, is the last of them.
    ASSERT_EQ(journal.size(), 32u);
    EXPECT_EQ(journal.front(), "clear RemoteMappings");
    EXPECT_EQ(journal[15], "clear Mixer");
    EXPECT_EQ(journal[16], "load Mixer");
    // A section without an element in the program is given its default instead of being loaded.
    EXPECT_EQ(journal[17], "default MidiPool");
    EXPECT_EQ(journal.back(), "default RemoteMappings");
}

// Five different faults must end in the same state with the same message, wherever the load broke
// off.
TEST(DocumentState, EveryRefusalLeavesTheDefaultDocumentAndTheInvalidDataText)
{
    enum class Fault
    {
        wrongRoot,
        noParameters,
        sectionRefuses,
        sectionThrows,
        validatorFails
    };

    for (auto fault : {Fault::wrongRoot, Fault::noParameters, Fault::sectionRefuses, Fault::sectionThrows,
                       Fault::validatorFails})
    {
        SCOPED_TRACE((int)fault);
        DocumentRig rig;
        Validator validator;
        rig.document.addValidator(&validator);
        // The name, the values and the modified flag all start away from the default, so
        // expectDefault can pass only if a reset took place.
        rig.document.getPresetAttributes().setName("Before");
        rig.parameters.values = {1.0f, 1.0f, 1.0f, 1.0f};
        rig.modified.set(true);

        // This program is valid as it stands. Two faults replace it, and the other three make a
        // section or the validator fail on it.
        juce::String text =
            R"(<Program Name="Broken"><Parameters Param000="0.7"/><Patch Text="p"/><Lanes Text="l"/></Program>)";
        if (fault == Fault::wrongRoot)
            text = R"(<Bank><Parameters/></Bank>)";
        if (fault == Fault::noParameters)
            text = R"(<Program Name="Broken"><Patch Text="p"/></Program>)";
        // Patch comes after other sections and before Lanes, so the load fails partway through and
        // leaves work to undo.
        if (fault == Fault::sectionRefuses)
            rig.section("Patch").onLoad = TextSection::OnLoad::refuse;
        if (fault == Fault::sectionThrows)
            rig.section("Patch").onLoad = TextSection::OnLoad::raise;
        if (fault == Fault::validatorFails)
            validator.answer = false;

        try
        {
            rig.document.loadXmlOrReset(*program(text), "[User]/Broken.xml");
            ADD_FAILURE() << "the load was accepted";
        }
        catch (const std::runtime_error& e)
        {
            // The same text is expected for the logic_error of a throwing section, so the original
            // error does not reach the caller.
            EXPECT_STREQ(e.what(), "Tavrelion preset could not be loaded because the specified file does not "
                                   "appear to contain valid preset data.");
        }
        expectDefault(rig);
    }
}

// A validator judges the finished content, so it is asked only once the sections have loaded, and
// the first refusal ends the round.
TEST(DocumentState, ValidatorsRunInOrderOnlyAfterASuccessfulSectionLoad)
{
    DocumentRig rig;
    Validator first, second;
    rig.document.addValidator(&first);
    rig.document.addValidator(&second);

    first.answer = false;
    EXPECT_THROW(rig.document.loadXml(*program("<Program><Parameters/></Program>"), {}), std::runtime_error);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 0);

    rig.section("Scales").onLoad = TextSection::OnLoad::refuse;
    EXPECT_THROW(rig.document.loadXml(*program(R"(<Program><Parameters/><Scales/></Program>)"), {}),
                 std::runtime_error);
    // Still 1 from the load before: Scales refused, so no validator was asked this time.
    EXPECT_EQ(first.calls, 1);
}

TEST(DocumentState, ResetGivesTheSettingsAuthorAndClearsTheModifiedFlag)
{
    DocumentRig rig;
    juce::PropertySet settings;
    settings.setValue("Author", "Ana");
    // A second document over the rig's own parts, needed because the rig builds its document
    // without settings and so has no author to offer.
    DocumentState document{&settings, rig.modified, rig.parameters, rig.parameters, nullptr, rig.sections};

    rig.modified.set(true);
    document.resetToDefault();
    EXPECT_EQ(document.getPresetAttributes().getAuthor(), "Ana");
    EXPECT_FALSE(document.isModified());
}

TEST(DocumentState, APartsetRootCarriesOnlyVersionAndApplication)
{
    DocumentRig rig;
    auto root = rig.document.makePartsetElement();
    // Comparing the whole text also proves that there are no other attributes and no children.
    EXPECT_EQ(root->toString(juce::XmlElement::TextFormat().withoutHeader().singleLine()),
              R"(<Partset Version="1" Application="Tavrelion"/>)");
}

TEST(DocumentState, ARestoredSnapshotBringsBackTheDocumentItsLocationAndModifiedFlag)
{
    DocumentRig rig;
    rig.document.loadXml(*program(R"(<Program Name="Kept"><Parameters/><Lanes Text="kept"/></Program>)"),
                         "[User]/Kept.xml");
    // Set after the load and before the snapshot, so the snapshot holds a modified document and
    // the reset below has a flag to clear.
    rig.modified.set(true);
    rig.document.saveSnapshot();

    rig.document.resetToDefault();
    rig.document.restoreSnapshot();

    EXPECT_EQ(rig.document.getPresetAttributes().getName(), "Kept");
    EXPECT_EQ(rig.document.getPresetAttributes().getLocation(), "[User]/Kept.xml");
    EXPECT_EQ(rig.section("Lanes").text, "kept");
    EXPECT_TRUE(rig.document.isModified());
    // Restoring uses the snapshot up, so it cannot be restored a second time.
    EXPECT_FALSE(rig.document.hasSnapshot());
}
