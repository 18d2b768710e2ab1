/*
 * Saves patches to XML, loads them back and checks that structure, cables and routes survive, and
 * that malformed documents are refused with a reason. The round trips share one sequence: build
 * the sample patch, save it, clear the patch, then load the saved element into the same patch. The
 * expected values are literal ids, which hold because a fresh patch numbers its operators from 1
 * in the order they are added. The last tests read single cable elements without a patch load.
 */
#include "PatchFixture.h"

#include "values/attributes/AreaAttribute.h"
#include "values/attributes/AttrString.h"

#include <stdexcept>

using namespace patchtest;
using patch::CableId;

namespace
{

// The helpers use gtest assertions, and that shapes their signatures: ASSERT macros work only in
// functions returning void, so the builder returns nothing, while save returns a value and has to
// use EXPECT.
class PatchPersistenceTest : public PatchFixture
{
protected:
    /** A macro (1) with a data inlet (2), an inner operator (3) and a data outlet (4); outside, a source (5)
        and a destination (6); cables into and out of the macro, one with a manual route. */
    void buildPatchWithMacro()
    {
        // The order of these calls fixes the ids 1 to 6 that the tests rely on; a new operator has
        // to go last, or the literals below and in the tests shift.
        auto* macro = add(macroType);
        add(dataInletModule, 1);
        add(plainType, 1);
        add(dataOutletModule, 1);
        add(plainType);
        add(plainType);
        macro->getNameAttribute()->setValue("my macro");

        // Written in macro form, as inlet 2 of macro 1, and turned into 5:0 to 2:0, the pin 0 of
        // the inlet module itself.
        ASSERT_TRUE(patch->addCable(patch->toModuleForm({5, 0, 1, 2, 0})));
        ASSERT_TRUE(patch->addCable({2, 0, 3, 1, 0}));
        ASSERT_TRUE(patch->addCable({3, 0, 4, 0, 0}));
        patch::CableConfig manual;
        manual.setAutomatic(false);
        manual.setPoints({{10, 20}, {30, 40}});
        // Outlet 4 of macro 1 becomes outlet 0 of module 4, so the tests find this route under {4,
        // 0, 6, 0, 0}.
        ASSERT_TRUE(patch->addCable(patch->toModuleForm({1, 4, 6, 0, 0}), manual));
        patch::CableConfig manualWithoutPoints;
        manualWithoutPoints.setAutomatic(false);
        // A MIDI cable that is manual yet has no points, to show that the manual flag is kept
        // apart from the list of points.
        ASSERT_TRUE(patch->addCable({5, 5, 6, 5, 1}, manualWithoutPoints));
    }

    juce::XmlElement save()
    {
        juce::XmlElement element("Patch");
        EXPECT_TRUE(patch->save(element));
        return element;
    }

    static std::unique_ptr<juce::XmlElement> parse(const char* text)
    {
        // The result is null when the text is not well-formed XML.
        return juce::parseXML(juce::String(text));
    }
};

} // namespace

TEST_F(PatchPersistenceTest, AnEmptyPatchSavesAnEmptyElementAndLoadsBack)
{
    auto element = save();
    EXPECT_EQ(element.getNumChildElements(), 0);
    // A document without modules is a valid patch, not a failed load.
    EXPECT_TRUE(patch->load(element));
    EXPECT_TRUE(patch->getAllOperators().empty());
}

TEST_F(PatchPersistenceTest, APatchWithAMacroCablesAndRoutesSavesTheSpecifiedElements)
{
    buildPatchWithMacro();
    auto element = save();

    // Root children are modules 1, 5 and 6 at indexes 0 to 2, then the five cables at 3 to 7, by
    // source id and then outlet: from 2, from 3, from 4, from 5 outlet 0 and from 5 outlet 5.
    auto* macro = element.getChildElement(0);
    ASSERT_NE(macro, nullptr);
    EXPECT_EQ(macro->getTagName(), "Module");
    EXPECT_EQ(macro->getIntAttribute("Id"), 1);
    EXPECT_EQ(macro->getIntAttribute("Type"), macroType);
    EXPECT_EQ(macro->getChildElement(0)->getTagName(), "Name");
    EXPECT_EQ(macro->getChildElement(0)->getAllSubText(), "my macro");

    juce::StringArray tags;
    for (auto* child : macro->getChildIterator())
        tags.add(child->getTagName());
    // The macro's own attributes come first, then its inner modules in level order.
    EXPECT_EQ(tags.joinIntoString(","), "Name,Info,GraphBounds,OpenProperties,Module,Module,Module");

    juce::StringArray root;
    for (auto* child : element.getChildIterator())
        root.add(child->getTagName());
    // Cables all sit at the root, even the two that join operators inside the macro.
    EXPECT_EQ(root.joinIntoString(","), "Module,Module,Module,Cable,Cable,Cable,Cable,Cable");

    // The cable into the macro is saved on the inner inlet module with key 0.
    auto* into = element.getChildElement(6);
    EXPECT_EQ(into->getChildByName("FromId")->getAllSubText(), "5");
    EXPECT_EQ(into->getChildByName("ToId")->getAllSubText(), "2");
    EXPECT_EQ(into->getChildByName("ToParamId")->getAllSubText(), "0");
    // An automatic cable has no Nodes element at all; a manual one has it even when it holds no
    // points, as child 7 shows below. The element's presence carries the flag.
    EXPECT_EQ(into->getChildByName("Nodes"), nullptr);

    auto* routed = element.getChildElement(5);
    EXPECT_EQ(routed->getChildByName("FromId")->getAllSubText(), "4");
    auto* nodes = routed->getChildByName("Nodes");
    ASSERT_NE(nodes, nullptr);
    EXPECT_EQ(nodes->getNumChildElements(), 2);
    EXPECT_EQ(nodes->getChildElement(1)->getIntAttribute("X"), 30);
    EXPECT_EQ(nodes->getChildElement(1)->getIntAttribute("Y"), 40);

    auto* empty = element.getChildElement(7);
    EXPECT_EQ(empty->getChildByName("Type")->getAllSubText(), "1");
    ASSERT_NE(empty->getChildByName("Nodes"), nullptr);
    EXPECT_EQ(empty->getChildByName("Nodes")->getNumChildElements(), 0);
}

TEST_F(PatchPersistenceTest, SavingAndLoadingKeepsIdsOrdersCablesAndRoutesWithNewSerials)
{
    buildPatchWithMacro();
    auto element = save();
    std::map<int, int> serials;
    // Noted before the clear, since the operators are looked up by id again only after the load
    // has made new ones.
    for (auto* op : patch->getAllOperators())
        serials[op->getId()] = op->getSerial();
    // A copy, so that the clear below does not empty the expected set.
    const auto cables = patch->getCables();

    patch->clear();
    // Cleared operators wait in the patch until they are taken; this empties that list before the
    // load.
    patch->takeDeletedOperators();
    ASSERT_TRUE(patch->load(element));

    // Compares the order within each level as well as the ids.
    EXPECT_EQ(idsIn(0), (std::vector<int>{1, 5, 6}));
    EXPECT_EQ(idsIn(1), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(patch->getCables(), cables);
    EXPECT_EQ(patch->findOperator(1)->getName(), "my macro");
    EXPECT_EQ(patch->findOperator(3)->getParent(), patch->findOperator(1));

    // An id comes back after a load but a serial does not, so a serial tells the new operator from
    // the old one with the same id.
    for (auto* op : patch->getAllOperators())
        EXPECT_NE(op->getSerial(), serials[op->getId()]);

    auto& routed = patch->getCableConfig({4, 0, 6, 0, 0});
    EXPECT_FALSE(routed.isAutomatic());
    EXPECT_EQ(routed.getPoints(), (patch::CableConfig::Points{{10, 20}, {30, 40}}));
    EXPECT_FALSE(patch->getCableConfig({5, 5, 6, 5, 1}).isAutomatic());
    EXPECT_TRUE(patch->getCableConfig({5, 5, 6, 5, 1}).getPoints().empty());
    // This cable was added without a config, and automatic is the default.
    EXPECT_TRUE(patch->getCableConfig({2, 0, 3, 1, 0}).isAutomatic());

    auto again = save();
    // The false makes the order of attributes count too, so a second save has to match the first
    // closely.
    EXPECT_TRUE(again.isEquivalentTo(&element, false));
}

TEST_F(PatchPersistenceTest, ACableAddedInBothFormsIsSavedOnceAndLoadsBack)
{
    buildPatchWithMacro();
    const auto cables = patch->getCables();
    // Both cables are already stored in module form, as 4:0 to 6:0 and 5:0 to 2:0, so adding the
    // macro form is a repeat and is refused.
    EXPECT_FALSE(patch->addCable({1, 4, 6, 0, 0}));
    EXPECT_FALSE(patch->addCable({5, 0, 1, 2, 0}));
    auto element = save();

    int cableElements = 0;
    // Only the routed cable starts at module 4, so counting by that source counts its copies.
    for (auto* cable : element.getChildWithTagNameIterator("Cable"))
        cableElements += cable->getChildByName("FromId")->getAllSubText() == "4" ? 1 : 0;
    EXPECT_EQ(cableElements, 1);

    patch->clear();
    patch->takeDeletedOperators();
    ASSERT_TRUE(patch->load(element));
    EXPECT_EQ(patch->getCables(), cables);
    // The lookup takes the macro form as well and finds the same route.
    EXPECT_EQ(patch->getCableConfig({1, 4, 6, 0, 0}).getPoints(),
              (patch::CableConfig::Points{{10, 20}, {30, 40}}));
}

TEST_F(PatchPersistenceTest, ALoadRunsAMacrosPostCreateAfterItsInnerOnesAndBroadcastsOnce)
{
    buildPatchWithMacro();
    auto element = save();
    patch->clear();

    struct Probe : public Broadcaster::Listener
    {
        void broadcasterChanged(Broadcaster&) override { ++broadcasts; }
        int broadcasts = 0;
    } probe;
    // Added after the clear and removed after the load, so the count covers the load alone: six
    // operators and five cables, one broadcast.
    patch->addListener(&probe);
    ASSERT_TRUE(patch->load(element));
    patch->removeListener(&probe);
    EXPECT_EQ(probe.broadcasts, 1);
    // The cast to a reference throws if the operator is not a TestOp, so a wrong type cannot pass
    // as order 0.
    auto order = [this](int id) { return dynamic_cast<TestOp&>(*patch->findOperator(id)).postCreateOrder; };
    EXPECT_GT(order(1), order(3));
    // The macro runs after its inner operator 3 but before its next sibling 5, so each level is
    // finished before the walk moves on.
    EXPECT_LT(order(1), order(5));
}

TEST_F(PatchPersistenceTest, HostilePatchesAreRefusedAndLeaveThePatchAsItWas)
{
    juce::String deep;
    // Two levels past the bound. Both loops run equally often so that the text stays well-formed
    // and the refusal comes from the patch, not from the XML parser.
    for (int i = 1; i <= Patch::maxNestingDepth + 2; ++i)
        deep << "<Module Id=\"" << i << "\" Type=\"14\">";
    for (int i = 1; i <= Patch::maxNestingDepth + 2; ++i)
        deep << "</Module>";

    struct Case
    {
        const char* name;
        juce::String xml;
        // What the patch tells the document (and so the log) about the refusal.
        juce::String reason;
    };
    // Shared by two rows: a missing type reads as 0, and the factory makes neither type 0 nor type
    // 46.
    const juce::String notMade = " could not be made: the type is unknown or its state was refused";

    // Type 14 is a macro, 16 a data outlet module and 21 a plain operator with inlets 0, 1 and 5,
    // so inlet 9 is missing and inlet 5 is MIDI. In the row with both forms, 1:2 to 3:0 means 2:0
    // to 3:0, which the first cable already took; the reason quotes the form the document used.
    const Case cases[] = {
        {"module nested under a non-macro",
         "<Patch><Module Id='1' Type='21'><Module Id='2' Type='21'/></Module></Patch>",
         "module 1 holds modules but is not a macro"},
        {"duplicate ids", "<Patch><Module Id='1' Type='21'/><Module Id='1' Type='21'/></Patch>",
         "module id 1 is repeated or not positive"},
        {"missing type", "<Patch><Module Id='1'/></Patch>", "module 1 of type 0" + notMade},
        {"unassigned type", "<Patch><Module Id='1' Type='46'/></Patch>", "module 1 of type 46" + notMade},
        {"id zero", "<Patch><Module Id='0' Type='21'/></Patch>", "module id 0 is repeated or not positive"},
        {"very deep nesting", "<Patch>" + deep + "</Patch>",
         "modules are nested more than " + juce::String(Patch::maxNestingDepth) + " levels deep"},
        {"cable to a missing pin",
         "<Patch><Module Id='1' Type='21'/><Module Id='2' Type='21'/>"
         "<Cable><FromId>1</FromId><FromParamId>0</FromParamId><ToId>2</ToId><ToParamId>9</ToParamId>"
         "<Type>0</Type></Cable></Patch>",
         "the cable from module 1 outlet 0 to module 2 inlet 9 is invalid or repeated"},
        {"cable to a missing operator",
         "<Patch><Module Id='1' Type='21'/>"
         "<Cable><FromId>1</FromId><FromParamId>0</FromParamId><ToId>7</ToId><ToParamId>0</ToParamId>"
         "<Type>0</Type></Cable></Patch>",
         "the cable from module 1 outlet 0 to module 7 inlet 0 is invalid or repeated"},
        {"cable between pins of different types",
         "<Patch><Module Id='1' Type='21'/><Module Id='2' Type='21'/>"
         "<Cable><FromId>1</FromId><FromParamId>0</FromParamId><ToId>2</ToId><ToParamId>5</ToParamId>"
         "<Type>0</Type></Cable></Patch>",
         "the cable from module 1 outlet 0 to module 2 inlet 5 is invalid or repeated"},
        {"one cable in module and in macro form",
         "<Patch><Module Id='1' Type='14'><Module Id='2' Type='16'/></Module><Module Id='3' Type='21'/>"
         "<Cable><FromId>2</FromId><FromParamId>0</FromParamId><ToId>3</ToId><ToParamId>0</ToParamId>"
         "<Type>0</Type></Cable>"
         "<Cable><FromId>1</FromId><FromParamId>2</FromParamId><ToId>3</ToId><ToParamId>0</ToParamId>"
         "<Type>0</Type></Cable></Patch>",
         "the cable from module 1 outlet 2 to module 3 inlet 0 is invalid or repeated"},
        {"repeated cable",
         "<Patch><Module Id='1' Type='21'/><Module Id='2' Type='21'/>"
         "<Cable><FromId>1</FromId><FromParamId>0</FromParamId><ToId>2</ToId><ToParamId>0</ToParamId>"
         "<Type>0</Type></Cable>"
         "<Cable><FromId>1</FromId><FromParamId>0</FromParamId><ToId>2</ToId><ToParamId>0</ToParamId>"
         "<Type>0</Type></Cable></Patch>",
         "the cable from module 1 outlet 0 to module 2 inlet 0 is invalid or repeated"},
    };

    for (auto& c : cases)
    {
        auto element = juce::parseXML(c.xml);
        // Guards the dereference below: a typing error in a row would give null.
        ASSERT_NE(element, nullptr) << c.name;
        CollectionLog log;
        patch->addOpCollectionListener(&log);

        EXPECT_FALSE(patch->load(*element)) << c.name;
        EXPECT_EQ(patch->getRefusalReason(), c.reason) << c.name;

        // The log dies at the end of this pass, so the patch must let go of it first.
        patch->removeOpCollectionListener(&log);
        EXPECT_TRUE(patch->getAllOperators().empty()) << c.name;
        EXPECT_TRUE(patch->getCables().empty()) << c.name;
        EXPECT_EQ(patch->findOperator(1), nullptr) << c.name;
        // A refused load uses up no ids. Asking does use one up, so the next row would see 2
        // without the setDefault below.
        EXPECT_EQ(patch->nextFreeId(), 1) << c.name;
        patch->setDefault();
        patch->takeDeletedOperators();
    }
}

TEST_F(PatchPersistenceTest, NestingUpToTheBoundLoads)
{
    juce::String xml = "<Patch>";
    // The bound itself is allowed. Each module needs just Id and Type here, so the other saved
    // elements may be absent.
    for (int i = 1; i <= Patch::maxNestingDepth; ++i)
        xml << "<Module Id=\"" << i << "\" Type=\"14\">";
    for (int i = 1; i <= Patch::maxNestingDepth; ++i)
        xml << "</Module>";
    xml << "</Patch>";

    EXPECT_TRUE(patch->load(*juce::parseXML(xml)));
    // Ids equal depths, so the deepest module's parent shows that the chain was built to its end.
    EXPECT_EQ(patch->findOperator(Patch::maxNestingDepth)->getParentId(), Patch::maxNestingDepth - 1);
}

TEST_F(PatchPersistenceTest, ReadingACableOfAnotherTagThrows)
{
    juce::XmlElement notACable("Module");
    // EXPECT_THROW looks at the exception's type only, so the inner block checks the message and
    // then rethrows for the macro to see.
    EXPECT_THROW(
        {
            try
            {
                patch::readCable(notACable);
            }
            catch (const std::runtime_error& e)
            {
                EXPECT_STREQ(e.what(), "Cable description is not correct.");
                throw;
            }
        },
        std::runtime_error);
}

TEST_F(PatchPersistenceTest, ACableWithMissingChildrenReadsZeros)
{
    auto element = parse("<Cable><FromId>3</FromId><Nodes><At X='1' Y='2'/></Nodes></Cable>");
    auto [cable, config] = patch::readCable(*element);

    // Only the source id was given; the outlet, destination, inlet and kind fall back to 0. The
    // Nodes element makes the cable manual.
    EXPECT_EQ(cable, CableId(3, 0, 0, 0, 0));
    EXPECT_FALSE(config.isAutomatic());
    EXPECT_EQ(config.getPoints(), (patch::CableConfig::Points{{1, 2}}));
}
