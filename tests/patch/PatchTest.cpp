/*
 * Checks how a live patch hands out ids and serials, orders its levels, tells its listeners of
 * changes and judges cables. A cable that crosses a macro's border has two forms: macro form names
 * the macro and uses the pin module's id as the pin, module form names the pin module and its pin
 * 0. The patch stores module form and accepts either. Tests that record events attach a
 * CollectionLog after their setup, so it holds only the step under test, and detach it before it
 * goes out of scope.
 */
#include "PatchFixture.h"

#include "patch/descriptors/ModuleTypeInfo.h"
#include "patch/operators/UniqueName.h"
#include "values/attributes/AreaAttribute.h"
#include "values/attributes/AttrString.h"

using namespace patchtest;
using patch::CableId;

namespace
{

// Adds nothing to the fixture; it gives these tests their own suite name.
class PatchTest : public PatchFixture
{
};

/** Removes itself from the patch while it is being told of an addition. */
class SelfRemovingListener : public Patch::OpCollectionListener
{
public:
    explicit SelfRemovingListener(Patch& patch) : patch(patch) {}

    void operatorAdded(Operator*) override
    {
        // Counts before it leaves, so a further call would show as 2.
        ++calls;
        patch.removeOpCollectionListener(this);
    }

    Patch& patch;
    int calls = 0;
};

} // namespace

TEST_F(PatchTest, NextFreeIdSkipsIdsInUseAndNeverGoesBack)
{
    // Leaves 3 as the only gap below 4.
    for (int id : {1, 2, 4})
        ASSERT_NE(patch->createOperator(id, patch->nextSerial(), plainType, 0, -1, 0, 0, nullptr), nullptr);

    EXPECT_EQ(patch->nextFreeId(), 3);
    // 3 was handed out just now, though no operator uses it, and 4 is taken, so 5 follows. Each
    // call uses up the id it returns.
    EXPECT_EQ(patch->nextFreeId(), 5);

    patch->deleteOperator(2);
    // The freed id 2 is not reused while the count goes on.
    EXPECT_EQ(patch->nextFreeId(), 6);

    patch->setDefault();
    // setDefault starts the search from the bottom again: 1 is still in use, and 2 has been free
    // since the deletion.
    EXPECT_EQ(patch->nextFreeId(), 2);
}

TEST_F(PatchTest, ANewOperatorHasTheCommonAttributesOfItsType)
{
    auto* op = add(plainType);
    auto size = operators::getDefaultGraphSize(plainType);

    // The name starts as the type's short name, which the unique name test below depends on.
    EXPECT_EQ(op->getNameAttribute()->getValue(), operators::getShortName(plainType));
    EXPECT_TRUE(op->getInfoAttribute()->getValue().isEmpty());
    EXPECT_EQ(op->getGraphBounds()->getBounds(), juce::Rectangle<int>(0, 0, size.width, size.height));
    // The plain type adds no attributes of its own, so the list shows just the common ones, in the
    // order in which they are saved.
    EXPECT_EQ(op->getPersistableNames(),
              (std::vector<juce::String>{"name", "info", "graphBounds", "openProperties"}));
}

TEST_F(PatchTest, CreationIsRefusedWithoutAnyAnnouncement)
{
    CollectionLog log;
    // Created before the log is attached, so its own announcement is not recorded. It also serves
    // as the taken id and as the parent that is no macro.
    add(plainType); // id 1
    patch->addOpCollectionListener(&log);

    struct Case
    {
        const char* name;
        int id;
        int type;
        int parent;
    };

    // Operator 99 does not exist, and the factory makes nothing for type 46.
    for (auto& c : {Case{"id taken", 1, plainType, 0}, Case{"missing parent", 7, plainType, 99},
                    Case{"parent is no macro", 8, plainType, 1}, Case{"unknown type", 9, 46, 0},
                    Case{"id zero", 0, plainType, 0}, Case{"negative id", -3, plainType, 0}})
        EXPECT_EQ(patch->createOperator(c.id, patch->nextSerial(), c.type, c.parent, -1, 0, 0, nullptr),
                  nullptr)
            << c.name;

    // A listener must not hear of an operator that was refused, or it would hold on to something
    // the patch does not have.
    EXPECT_TRUE(log.events.empty());
    patch->removeOpCollectionListener(&log);
}

TEST_F(PatchTest, TheIndexPlacesTheOperatorInItsLevel)
{
    auto* a = add(plainType);
    // Parent 0 is the root level. The index 0 puts b ahead of a, while -1 below appends c, giving
    // ids 2, 1, 3.
    auto* b = patch->createOperator(patch->nextFreeId(), patch->nextSerial(), plainType, 0, 0, 0, 0, nullptr);
    auto* c =
        patch->createOperator(patch->nextFreeId(), patch->nextSerial(), plainType, 0, -1, 5, 7, nullptr);

    EXPECT_EQ(idsIn(0), (std::vector<int>{b->getId(), a->getId(), c->getId()}));
    EXPECT_EQ(c->getGraphBounds()->getBounds().getPosition(), juce::Point<int>(5, 7));
}

TEST_F(PatchTest, AMacroHearsLaterAdditionsButNotItsOwn)
{
    auto* macro = dynamic_cast<MacroOp*>(add(macroType));
    auto* inlet = add(dataInletModule, macro->getId());

    // The test never registers the macro as a listener, yet the pin is there under the module's
    // id, so the macro was told of the addition.
    EXPECT_TRUE(macro->getInlets()->contains(inlet->getId()));
    EXPECT_EQ(macro->getInlets()->size(), 1);
    EXPECT_EQ(patch->getAllOperators(), (std::vector<Operator*>{macro, inlet}));
}

TEST_F(PatchTest, AListenerRemovingItselfIsNotCalledAgain)
{
    SelfRemovingListener first(*patch), second(*patch);
    patch->addOpCollectionListener(&first);
    // Registered twice on purpose: it must still be called only once.
    patch->addOpCollectionListener(&first);
    // Stands behind a listener that leaves during the call, so it would be missed if that removal
    // upset the walk over the listeners.
    patch->addOpCollectionListener(&second);

    add(plainType);
    add(plainType);

    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1);
}

TEST_F(PatchTest, ADeletedOperatorIsFindableOnlyWhileItsRemovalIsAnnounced)
{
    struct Probe : Patch::OpCollectionListener
    {
        Patch* patch;
        bool found = false;
        // Looks the operator up from inside the callback, where listeners may still need to find
        // it by id.
        void operatorRemoved(Operator* op) override { found = patch->findOperator(op->getId()) == op; }
    } probe;
    probe.patch = patch.get();

    auto* op = add(plainType);
    // Copied before the deletion, so the checks afterwards need not read the operator.
    const int id = op->getId(), serial = op->getSerial();
    patch->addOpCollectionListener(&probe);
    patch->deleteOperator(id);
    patch->removeOpCollectionListener(&probe);

    EXPECT_TRUE(probe.found);
    EXPECT_EQ(patch->findOperator(id), nullptr);
    EXPECT_EQ(patch->findOperatorBySerial(serial), nullptr);
    // The patch keeps the deleted operator until it is taken.
    EXPECT_EQ(patch->takeDeletedOperators().size(), 1u);
}

TEST_F(PatchTest, CableValidationTable)
{
    auto* a = add(plainType);
    auto* b = add(plainType);
    auto* macro = add(macroType);
    auto* inner = add(plainType, macro->getId());
    const int A = a->getId(), B = b->getId(), I = inner->getId();

    struct Case
    {
        const char* name;
        CableId cable;
        bool valid;
    };

    for (auto& c :
         {Case{"data to data", {A, 0, B, 1, 0}, true}, Case{"MIDI to MIDI", {A, 5, B, 5, 1}, true},
          Case{"data into a MIDI inlet", {A, 0, B, 5, 0}, false},
          Case{"kind differs from the pins", {A, 0, B, 1, 1}, false},
          Case{"missing outlet", {A, 3, B, 1, 0}, false}, Case{"missing inlet", {A, 0, B, 9, 0}, false},
          Case{"missing operator", {A, 0, 77, 0, 0}, false}, Case{"across levels", {A, 0, I, 0, 0}, false}})
        EXPECT_EQ(patch->isCableValid(c.cable), c.valid) << c.name;
}

TEST_F(PatchTest, CablesThroughAMacroAreStoredInModuleForm)
{
    auto* outside = add(plainType);
    auto* macro = add(macroType);
    auto* inner = add(plainType, macro->getId());
    auto* outletModule = add(dataOutletModule, macro->getId());
    const int M = macro->getId(), O = outletModule->getId();

    // Both ends are inside the macro, so there is no macro form to convert and the id comes back
    // unchanged.
    const CableId insideCable(inner->getId(), 0, O, 0, 0);
    EXPECT_TRUE(patch->addCable(insideCable));
    EXPECT_EQ(patch->toModuleForm(insideCable), insideCable);

    // The ids here are outside 1, macro 2, inner 3 and outlet module 4, so 2:4 to 1:0 in macro
    // form is 4:0 to 1:0 in module form.
    const CableId macroForm(M, O, outside->getId(), 0, 0);
    EXPECT_EQ(patch->toModuleForm(macroForm), CableId(O, 0, outside->getId(), 0, 0));
    EXPECT_EQ(patch->toMacroForm(CableId(O, 0, outside->getId(), 0, 0)), macroForm);
    EXPECT_TRUE(patch->addCable(patch->toModuleForm(macroForm)));
    // The source is the outlet module, whose parent is the macro, even though the destination is
    // on the root level.
    EXPECT_EQ(patch->getSourceParentId(CableId(O, 0, outside->getId(), 0, 0)), M);
}

TEST_F(PatchTest, ACableIsOneCableInEitherFormAndKeepsItsRoute)
{
    auto* outside = add(plainType);
    auto* macro = add(macroType);
    auto* outletModule = add(dataOutletModule, macro->getId());
    const int M = macro->getId(), O = outletModule->getId(), D = outside->getId();
    const CableId macroForm(M, O, D, 0, 0);
    const CableId moduleForm(O, 0, D, 0, 0);
    patch::CableConfig manual;
    manual.setAutomatic(false);
    manual.setPoints({{3, 4}});
    CollectionLog log;
    patch->addOpCollectionListener(&log);

    // Added in macro form, stored in module form. Either form is then a repeat, and the refused
    // call without a config must not replace the route.
    ASSERT_TRUE(patch->addCable(macroForm, manual));
    EXPECT_FALSE(patch->addCable(moduleForm));
    EXPECT_FALSE(patch->addCable(macroForm));

    EXPECT_EQ(patch->getCables(), (std::set<CableId>{moduleForm}));
    // Both forms lead to the same config.
    EXPECT_FALSE(patch->getCableConfig(macroForm).isAutomatic());
    EXPECT_EQ(patch->getCableConfig(moduleForm).getPoints(), (patch::CableConfig::Points{{3, 4}}));

    patch->removeCable(macroForm);
    EXPECT_TRUE(patch->getCables().empty());
    // Two events for five calls that touch the cable: the refused additions are silent, and
    // listeners are told the module form even when the caller used the other.
    EXPECT_EQ(log.events, (std::vector<std::string>{"+cable " + CollectionLog::text(moduleForm),
                                                    "-cable " + CollectionLog::text(moduleForm)}));
    patch->removeOpCollectionListener(&log);
}

TEST_F(PatchTest, ADuplicateCableIsRefusedSilently)
{
    auto* a = add(plainType);
    auto* b = add(plainType);
    CollectionLog log;
    patch->addOpCollectionListener(&log);

    const CableId cable(a->getId(), 0, b->getId(), 0, 0);
    EXPECT_TRUE(patch->addCable(cable));
    EXPECT_FALSE(patch->addCable(cable));
    // A fresh patch gives a and b the ids 1 and 2, so the text can be written out.
    EXPECT_EQ(log.events, (std::vector<std::string>{"+cable 1:0>2:0/0"}));
    patch->removeOpCollectionListener(&log);
}

TEST_F(PatchTest, ClearAnnouncesEveryCableBeforeAnyOperator)
{
    auto* macro = add(macroType);
    auto* a = add(plainType, macro->getId());
    auto* b = add(plainType, macro->getId());
    patch->addCable(CableId(a->getId(), 0, b->getId(), 0, 0));
    CollectionLog log;
    patch->addOpCollectionListener(&log);

    patch->clear();

    // Cables go first, while both of their ends still exist. Operators follow in reverse order, so
    // the macro 1 goes after the operators inside it.
    EXPECT_EQ(log.events, (std::vector<std::string>{"-cable 2:0>3:0/0", "-op 3", "-op 2", "-op 1"}));
    EXPECT_TRUE(patch->getAllOperators().empty());
    EXPECT_EQ(patch->takeDeletedOperators().size(), 3u);
    patch->removeOpCollectionListener(&log);
}

TEST_F(PatchTest, MacroPinModulesArePlacedOnlyInsideAMacro)
{
    auto* macro = add(macroType);

    struct Case
    {
        operators::TypeId type;
        bool atRoot;
    };

    // A null parent means the root level. The check works on type numbers alone and creates
    // nothing, so it also covers types the test factory does not make, and type 0, which passes
    // because placing says nothing about whether a type exists.
    for (auto& c : {Case{15, false}, Case{16, false}, Case{17, false}, Case{18, false}, Case{91, false},
                    Case{153, false}, Case{154, false}, Case{14, true}, Case{19, true}, Case{21, true},
                    Case{90, true}, Case{92, true}, Case{152, true}, Case{155, true}, Case{0, true}})
    {
        EXPECT_EQ(operators::canPlaceAtLevel(c.type, nullptr), c.atRoot) << c.type;
        EXPECT_TRUE(operators::canPlaceAtLevel(c.type, macro)) << c.type;
    }
}

TEST_F(PatchTest, OnlyOperatorsOfTheTypeAreWalked)
{
    auto* macro = add(macroType);
    add(plainType, macro->getId());
    auto* rootPlain = add(plainType);

    // The plain operator inside the macro is missing from the result: the walk covers the root
    // level and does not enter macros.
    EXPECT_EQ(patch->getAllOperatorsOfType(plainType), (std::vector<Operator*>{rootPlain}));
    EXPECT_EQ(patch->getAllOperatorsOfType(macroType), (std::vector<Operator*>{macro}));
}

TEST_F(PatchTest, ViewPositionsLiveInTheRootAndInMacros)
{
    auto* macro = add(macroType);
    auto* plain = add(plainType);

    patch->setViewPosition(0, {3, 4});
    patch->setViewPosition(macro->getId(), {5, 6});
    // A plain operator has no inner level and keeps no view position, so this is dropped and
    // reading it back gives the origin.
    patch->setViewPosition(plain->getId(), {7, 8});

    EXPECT_EQ(patch->getViewPosition(0), juce::Point<int>(3, 4));
    EXPECT_EQ(patch->getViewPosition(macro->getId()), juce::Point<int>(5, 6));
    EXPECT_EQ(patch->getViewPosition(plain->getId()), juce::Point<int>());
}

TEST_F(PatchTest, SerialsKeepGrowingAcrossALoad)
{
    const int before = add(plainType)->getSerial();
    juce::XmlElement saved("Patch");
    patch->save(saved);
    patch->clear();
    ASSERT_TRUE(patch->load(saved));

    // The loaded operator gets id 1 again but a higher serial, so code that remembers a serial
    // cannot mistake it for the operator that was cleared.
    EXPECT_GT(patch->findOperator(1)->getSerial(), before);
}

TEST_F(PatchTest, UniqueNamesCountAcrossEveryMacroLevel)
{
    auto* macro = add(macroType);
    add(plainType, macro->getId());
    const auto label = operators::getShortName(plainType);

    // The operator inside the macro already has the plain label, so a new one gets the next
    // number, whatever level it goes to.
    EXPECT_EQ(operators::makeUniqueName(plainType, *patch), label + " (2)");
    // Id 2 is the inner operator. Renaming it frees the plain label, and the next name is that
    // label again, not one with a higher number.
    patch->findOperator(2)->getNameAttribute()->setValue(label + " (2)");
    EXPECT_EQ(operators::makeUniqueName(plainType, *patch), label);
}
