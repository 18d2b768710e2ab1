/*
 * Checks that a document is loaded only when the references between its sections hold: lanes to
 * operators and curves, playlist columns to sequencers, cells and clips to patterns. The tests
 * build content in a live core, take it as XML, reset the core and load the XML again, so whatever
 * is found afterwards came from the load. Broken references are either added to the XML or built
 * into the content before it is saved. After a refusal the sections must be back at their empty
 * default.
 */
#include "arrangement/AutomationCurves.h"
#include "arrangement/Lanes.h"
#include "root/PluginProcess.h"
#include "root/DocumentParts.h"
#include "patch/operators/Operator.h"
#include "patch/Patch.h"
#include "patterns/PLRow.h"
#include "patterns/Patterns.h"
#include "patterns/RtPlaylist.h"
#include "patterns/Playlist.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// The name must belong to a section of exactly this kind, because the result of the cast is
// dereferenced at once.
template <typename SectionType>
SectionType& sectionOf(PluginProcess& core, const char* name)
{
    return *dynamic_cast<SectionType*>(core.getDocumentSections().find(name));
}

class DocumentReferencesTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;

    void SetUp() override
    {
        // The wrapper type is a setting for the next processor to be constructed. It is put back
        // to undefined afterwards, so that it does not carry over to another one.
        juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_VST);
        core.reset(static_cast<PluginProcess*>(createPluginFilter()));
        juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    }

    // Destroys the core while the JUCE initialiser, a member of the fixture, is still alive.
    void TearDown() override { core.reset(); }

    arrange::Lanes& lanes() { return sectionOf<arrange::Lanes>(*core, "Lanes"); }
    arrange::AutomationCurves& curves()
    {
        return sectionOf<arrange::AutomationCurves>(*core, "AutomationCurves");
    }
    pattern::Playlist& playlist() { return sectionOf<pattern::Playlist>(*core, "Playlist"); }

    /** An automation lane on its curve, a lane of a kind nobody examines and two scenes. */
    std::shared_ptr<juce::XmlElement> makeValidDocument()
    {
        // The curve and the first lane share the id 5, which is how an automation lane names its
        // curve.
        curves().createCurve(5, "curve")->insertSegment(0, 0.5, 0.5, 0);
        lanes().insertLane(std::make_unique<arrange::Lane>(arrange::Lane::automationLane, 5), -1);
        // Nothing has the id 12345, yet the document stays valid because lanes of type 7 are not
        // checked.
        lanes().insertLane(std::make_unique<arrange::Lane>(7, 12345), -1);
        playlist().insertRow(std::make_unique<pattern::PLRow>(3), -1);
        playlist().insertRow(std::make_unique<pattern::PLRow>(0), -1);
        auto document = core->getDocumentState().toXml();
        // From here the returned XML is the only copy of the content, and a load starts from the
        // default document.
        core->getDocumentState().resetToDefault();
        return document;
    }

    std::unique_ptr<PluginProcess> core;
};

// The document must already have a Lanes element. The cases below pass type 0 for a lane on an
// operator and type 1 for one on a curve.
void addLane(juce::XmlElement& document, int type, int id)
{
    auto* lane = document.getChildByName("Lanes")->createNewChildElement("Lane");
    lane->setAttribute("Type", type);
    lane->setAttribute("Id", id);
}
} // namespace

TEST_F(DocumentReferencesTest, AValidDocumentWithLanesCurvesAndScenesLoads)
{
    auto document = makeValidDocument();
    // Proves that the reset emptied the lanes, as the counts below could otherwise be leftovers.
    ASSERT_EQ(lanes().size(), 0);

    core->getDocumentState().loadXmlOrReset(*document, {});

    EXPECT_EQ(lanes().size(), 2);
    EXPECT_NE(curves().find(5), nullptr);
    EXPECT_EQ(playlist().getNumRows(), 2);
}

TEST_F(DocumentReferencesTest, ADocumentWhoseReferencesAreBrokenIsRefusedAndLeavesTheDefaultDocument)
{
    struct Case
    {
        const char* what;
        std::function<void(juce::XmlElement&)> breakIt;
    };
    // Each case adds one broken reference to a document that is otherwise valid, so a refusal has
    // a single cause. For example, lane 6 asks for a curve while only curve 5 was made.
    const Case cases[] = {
        {"a sequencer lane on no operator", [](juce::XmlElement& d) { addLane(d, 0, 99); }},
        {"an automation lane without its curve", [](juce::XmlElement& d) { addLane(d, 1, 6); }},
        {"a playlist column for a deleted sequencer",
         [](juce::XmlElement& d)
         {
             auto* columns = d.getChildByName("Playlist")->getChildByName("Columns");
             columns->createNewChildElement("Column")->setAttribute("Id", 99);
         }},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto document = makeValidDocument();
        c.breakIt(*document);

        try
        {
            core->getDocumentState().loadXmlOrReset(*document, {});
            // Records a failure without throwing, so the checks after the catch still run.
            ADD_FAILURE() << "loaded";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_STREQ(e.what(), DocumentState::invalidDataMessage);
        }

        // The document carried lanes, a curve and two rows of its own besides the broken part.
        // Zero everywhere shows that nothing of a half-finished load stays behind.
        EXPECT_EQ(lanes().size(), 0);
        EXPECT_EQ(curves().getNumCurves(), 0);
        EXPECT_EQ(playlist().getNumRows(), 0);
    }
}

TEST_F(DocumentReferencesTest, CellsAndClipsOfASequencerMustNameItsPatterns)
{
    struct Case
    {
        const char* what;
        int cellPattern;
        int clipPattern;
        bool loads;
    };
    // Pattern 1 is added below, while pattern 0 is there without being added, as the first case
    // shows by loading. Pattern 5 exists in no case.
    const Case cases[] = {
        {"cell and clip name present patterns", 1, 0, true},
        {"a cell names a missing pattern", 5, 0, false},
        {"a clip names a missing pattern", 1, 5, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto& patch = core->getDocumentParts().getPatch();
        auto* op = patch.createAndActivateOperator(patch.nextFreeId(), patch.nextSerial(), 1, 0, -1, 0, 0, nullptr);
        ASSERT_NE(op, nullptr);
        auto* patterns = dynamic_cast<pattern::RtPlaylist::Sequencer*>(op)->getPatterns();
        patterns->addPattern(1);
        patterns->getArrangement().addClip({c.clipPattern, 0, 960});
        // Ties the lane to the sequencer by its id, which was taken fresh from the patch and so
        // cannot be a constant in the table.
        lanes().insertLane(std::make_unique<arrange::Lane>(0, op->getId()), -1);
        playlist().insertRow(std::make_unique<pattern::PLRow>(3), -1);
        playlist().addColumn(op->getId());
        PlaylistCell cell;
        cell.type = PlaylistCell::pattern;
        cell.patternIndex = c.cellPattern;
        // The row and the column are made first, so the cell has a place to go.
        playlist().setCell(3, op->getId(), cell);

        auto document = core->getDocumentState().toXml();
        core->getDocumentState().resetToDefault();

        bool loaded = true;
        try
        {
            core->getDocumentState().loadXmlOrReset(*document, {});
        }
        catch (const std::runtime_error&)
        {
            loaded = false;
        }
        EXPECT_EQ(loaded, c.loads);
        // A refused load must leave no column, although the saved document had one.
        EXPECT_EQ(playlist().getNumColumns(), c.loads ? 1 : 0);
        // The same core serves all the cases, so the content of a successful load must go before
        // the next one builds its own.
        core->getDocumentState().resetToDefault();
    }
}
