/*
 * Applies initialisers straight to operators built by the fixture's factory, then passes one
 * through the patch's own creation call. The direct tests read apply's boolean result and the
 * attributes it changed, so a failure there points at the initialiser alone. The last test shows
 * what a false result means to the caller: it gets no operator and the id stays free.
 */
#include "PatchFixture.h"

#include "patch/operators/Initialiser.h"
#include "values/attributes/AreaAttribute.h"
#include "values/attributes/AttrEnum.h"
#include "values/attributes/AttrString.h"
#include "values/attributes/PodAttrBase.h"

#include <typeinfo>

using namespace patchtest;

namespace
{

class InitialiserTest : public PatchFixture
{
protected:
    std::unique_ptr<Operator> make(int type) { return factory->createOperator(1, 1, type, nullptr); }
};

// Returns a preset answer and counts its calls. The counter is reached through a pointer because
// apply is const and several instances share one tally; the int must outlive them.
class Fixed : public module::Initialiser
{
public:
    Fixed(bool result, int* applied) : result(result), applied(applied) {}
    bool apply(Operator&) const override
    {
        ++*applied;
        return result;
    }
    bool result;
    int* applied;
};

} // namespace

TEST_F(InitialiserTest, ACompoundStopsAtTheFirstRefusal)
{
    auto op = make(plainType);
    // With nothing added there is nothing to refuse, so an empty compound succeeds.
    EXPECT_TRUE(module::CompoundInitialiser().apply(*op));

    int applied = 0;
    module::CompoundInitialiser compound;
    compound.add(std::make_shared<Fixed>(true, &applied));
    compound.add(std::make_shared<Fixed>(false, &applied));
    compound.add(std::make_shared<Fixed>(true, &applied));
    EXPECT_FALSE(compound.apply(*op));
    // The refusing second entry is still counted, but the third is not reached: 1 + 1 = 2.
    EXPECT_EQ(applied, 2);
}

TEST_F(InitialiserTest, XmlStateRestoresOnlyTheOuterOperator)
{
    auto element = juce::parseXML("<Module Id='1' Type='14'><Name>outer</Name>"
                                  "<Module Id='2' Type='21'><Name>inner</Name></Module></Module>");
    auto op = make(macroType);

    // If the nested Module were applied as well, its name "inner" could replace "outer".
    EXPECT_TRUE(module::makeXmlStateInitialiser(element.get(), false)->apply(*op));
    EXPECT_EQ(op->getName(), "outer");
    // A null element counts as success, not refusal.
    EXPECT_TRUE(module::makeXmlStateInitialiser(nullptr, true)->apply(*op));
}

TEST_F(InitialiserTest, ShowOnPanelNeedsThePanelAttributes)
{
    auto plain = make(plainType);
    // An operator without the panel attributes causes an exception, unlike the sequencer
    // initialiser below, which reports false.
    EXPECT_THROW(module::makeShowOnPanelInitialiser({5, 5})->apply(*plain), std::bad_cast);

    auto panel = make(panelType);
    EXPECT_TRUE(module::makeShowOnPanelInitialiser({5, 6})->apply(*panel));
    EXPECT_TRUE(dynamic_cast<AttrBool*>(panel->findPersistable("ShowUiOnPanel"))->getValue());
    // The argument supplies only the top-left corner (5, 6); the 70 by 70 size does not come from
    // it.
    EXPECT_EQ(dynamic_cast<AreaAttribute*>(panel->findPersistable("PanelBounds"))->getBounds(),
              juce::Rectangle<int>(5, 6, 70, 70));
}

TEST_F(InitialiserTest, SeqConductRefusesOperatorsWithoutIt)
{
    // The temporary operator lives until the end of the full expression, so the reference stays
    // valid throughout apply.
    EXPECT_FALSE(module::makeSeqConductInitialiser(1)->apply(*make(plainType)));

    auto sequencer = make(sequencerType);
    EXPECT_TRUE(module::makeSeqConductInitialiser(2)->apply(*sequencer));
    EXPECT_EQ(dynamic_cast<AttrEnum*>(sequencer->findPersistable("patternConduct"))->getValue(), 2);
}

TEST_F(InitialiserTest, ARefusingInitialiserMakesTheCreationFail)
{
    std::shared_ptr<const module::Initialiser> refuse = module::makeSeqConductInitialiser(0);
    EXPECT_EQ(patch->createOperator(1, 1, plainType, 0, -1, 0, 0, refuse), nullptr);
    EXPECT_FALSE(patch->hasOperator(1));
}
