/*
 * Checks the macro operator, whose pins are made from the special modules placed directly inside
 * it. Each such module gives one inlet or outlet that has the module's id as its key and its name
 * as its name, ordered by the module's place in the graph. The tests change the inner level
 * through a real patch by adding, moving, renaming, deleting and loading modules, then read the
 * macro's pins at once. The fixture builds the services, the factory and the patch in that order,
 * and each relies on the one before.
 */
#include "OperatorRig.h"

#include "operators/BuiltInOperators.h"
#include "operators/MacroOperator.h"
#include "patch/operators/OperatorFactoryImpl.h"
#include "patch/Patch.h"
#include "patch/pins/Pins.h"
#include "values/attributes/AreaAttribute.h"
#include "values/attributes/AttrString.h"
#include "values/attributes/CnPodAttrBase.h"
#include "values/attributes/ColourProperty.h"
#include "values/attributes/PodAttrBase.h"

#include <gtest/gtest.h>

namespace
{

/** A plain operator with one data inlet and one data outlet. */
class PlainOp : public Operator
{
public:
    // Both pins have the key 0, which the cables in the save test name.
    PlainOp(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common)
        : Operator(id, serial, type, parent, common)
    {
        getInlets()->addPin(0, {}, Pins::data, false);
        getOutlets()->addPin(0, {}, Pins::data, false);
    }
};

std::unique_ptr<Operator> createPlain(int id, int serial, operators::TypeId type, Operator* parent,
                                      const CommonOpObjs& common, const OperatorServices&)
{
    return std::make_unique<PlainOp>(id, serial, type, parent, common);
}

// The fixture ties this type to PlainOp, so the tests have an operator that is no pin module and
// no macro.
constexpr operators::TypeId plainType = 96;

class MacroOperatorTest : public ::testing::Test
{
protected:
    MacroOperatorTest()
    {
        services.realTime.pool = &engine.pool;
        services.realTime.values = &engine.factory;
        services.realTime.console = &engine.console;
        services.realTime.argumentsPending = &engine.argumentsPending;
        factory = std::make_unique<OperatorFactoryImpl>(services);
        operators::registerBuiltInOperators(*factory);

        factory->setCreator(plainType, createPlain);
        patch = makePatch();
    }

    // The patch gets a plain pointer to the fixture's factory, so every patch made here must be
    // destroyed before it.
    std::unique_ptr<Patch> makePatch()
    {
        auto result = std::make_unique<Patch>(nullptr, nullptr);
        result->setFactory(factory.get());
        return result;
    }

    // A parent id of 0 places the operator at the top level. The patch keeps ownership; the
    // returned pointer is only for looking at and changing the operator.
    Operator* add(operators::TypeId type, int parentId = 0, juce::Point<int> position = {})
    {
        auto* op = patch->createAndActivateOperator(patch->nextFreeId(), patch->nextSerial(), type, parentId,
                                                    -1, position.x, position.y, nullptr);
        // An ASSERT cannot be used in a function that returns a value, so a failure is recorded
        // here and null is returned.
        EXPECT_NE(op, nullptr);
        return op;
    }

    MacroOperator& addMacro(int parentId = 0)
    {
        // Casting to a reference throws if the factory made another kind for this type, so a wrong
        // kind fails the test.
        return dynamic_cast<MacroOperator&>(*add(MacroOperator::typeId, parentId));
    }

    static void moveTo(Operator& op, juce::Point<int> position)
    {
        // Only the position changes, the size is kept. Setting the bounds is what makes the parent
        // macro sort its pins again.
        op.getGraphBounds()->setBounds(op.getGraphBounds()->getBounds().withPosition(position));
    }

    // A copy of what one pin shows, so that whole pin lists can be compared with ==. For a macro,
    // the key is the id of the inner module.
    struct PinText
    {
        int key;
        juce::String name;
        int type;
        bool trigger;
        bool operator==(const PinText& o) const
        {
            return key == o.key && name == o.name && type == o.type && trigger == o.trigger;
        }
    };

    // Keeps the order of the pins, so comparing two results also checks their positions.
    static std::vector<PinText> pinsOf(const Pins& pins)
    {
        std::vector<PinText> result;
        for (int i = 0; i < pins.size(); ++i)
            result.push_back({pins.getKey(i), pins.getName(i), pins.getType(i), pins.isTrigger(i)});
        return result;
    }

    static std::vector<int> keysOf(const Pins& pins)
    {
        std::vector<int> keys;
        for (int i = 0; i < pins.size(); ++i)
            keys.push_back(pins.getKey(i));
        return keys;
    }

    optest::Engine engine;
    OperatorServices services;
    std::unique_ptr<OperatorFactoryImpl> factory;
    // Declared after the factory it points to, so it is destroyed first.
    std::unique_ptr<Patch> patch;
};

TEST_F(MacroOperatorTest, ANewMacroHasNoPinsItsAttributesAndPanelDefaults)
{
    auto& macro = addMacro();

    EXPECT_EQ(macro.getInlets()->size(), 0);
    EXPECT_EQ(macro.getOutlets()->size(), 0);
    ASSERT_NE(macro.getChildren(), nullptr);
    EXPECT_EQ(macro.getChildren()->size(), 0);
    EXPECT_EQ(macro.getIconNumber(), 1);
    EXPECT_EQ(macro.asUiOperator(), &macro);
    EXPECT_FALSE(macro.isShownOnPanel());
    EXPECT_EQ(macro.getPanelBounds()->getBounds(), juce::Rectangle<int>(0, 0, 200, 100));
    EXPECT_EQ(macro.getViewPosition(), juce::Point<int>());

    EXPECT_TRUE(macro.getIsFilled().getValue());
    EXPECT_FALSE(macro.getIsStroked().getValue());
    EXPECT_EQ(macro.getFillColour().getColour(), juce::Colour(0xffd3d3d3));
    EXPECT_EQ(macro.getStrokeColour().getColour(), juce::Colour(0xff555555));
    EXPECT_EQ(macro.getStrokeThickness().getValue(), 1);
    EXPECT_EQ(macro.getStrokeThickness().getMaximum(), 32);

    // Compared as a list, so the order of the names counts as well as their presence.
    const std::vector<juce::String> expected{
        "name",     "info",      "graphBounds", "openProperties", "ShowUiOnPanel",  "PanelBounds",
        "isFilled", "isStroked", "fillColour",  "strokeColour",   "strokeThickness"};
    EXPECT_EQ(macro.getPersistableNames(), expected);
}

TEST_F(MacroOperatorTest, EachInnerPinModuleKindMakesItsPin)
{
    auto& macro = addMacro();
    const int id = macro.getId();

    struct Case
    {
        operators::TypeId type;
        bool inlet;
        int kind;
        bool trigger;
    };

    // Types 15, 91, 17 and 153 make inlets, 16, 18 and 154 make outlets; 91 differs from 15 only
    // in giving a trigger pin.
    const Case cases[] = {
        {15, true, Pins::data, false},     {91, true, Pins::data, true},   {17, true, Pins::midi, false},
        {153, true, Pins::memory, false},  {16, false, Pins::data, false}, {18, false, Pins::midi, false},
        {154, false, Pins::memory, false},
    };

    for (auto& c : cases)
    {
        auto* inner = add(c.type, id);
        auto& pins = c.inlet ? *macro.getInlets() : *macro.getOutlets();
        // The new pin is looked up by the inner module's id, its key. This has to be an ASSERT, as
        // the position is used as an index below.
        const int position = pins.indexOf(inner->getId());
        ASSERT_GE(position, 0) << c.type;
        EXPECT_EQ(pins.getName(position), inner->getName()) << c.type;
        EXPECT_EQ(pins.getType(position), c.kind) << c.type;
        EXPECT_EQ(pins.isTrigger(position), c.trigger) << c.type;
    }

    EXPECT_EQ(macro.getInlets()->size(), 4);
    EXPECT_EQ(macro.getOutlets()->size(), 3);

    // Other inner operators make no pins.
    add(plainType, id);
    EXPECT_EQ(macro.getInlets()->size(), 4);
    EXPECT_EQ(macro.getOutlets()->size(), 3);
}

TEST_F(MacroOperatorTest, PinsFollowTheInnerModulesGraphPositionAndAMoveReordersThemAtOnce)
{
    // Created in an order that differs from the expected one. Sorting goes by height first and
    // then from left to right: (0, 5), (40, 5), (0, 10).
    auto& macro = addMacro();
    auto* lower = add(15, macro.getId(), {0, 10});
    auto* upper = add(15, macro.getId(), {0, 5});
    auto* upperRight = add(15, macro.getId(), {40, 5});

    EXPECT_EQ(keysOf(*macro.getInlets()),
              (std::vector<int>{upper->getId(), upperRight->getId(), lower->getId()}));

    // At height 20 the module falls below both others and its pin goes from first to last, with no
    // further call needed.
    moveTo(*upper, {0, 20});
    EXPECT_EQ(keysOf(*macro.getInlets()),
              (std::vector<int>{upperRight->getId(), lower->getId(), upper->getId()}));

    // The list of inner data inlets has to follow the same new order as the pins.
    const std::vector<Operator*> expected{upperRight, lower, upper};
    EXPECT_EQ(macro.getDataInlets(), expected);
}

TEST_F(MacroOperatorTest, RenamingAnInnerInletRenamesThePinAndTheChangeIsBroadcast)
{
    auto& macro = addMacro();
    auto* inlet = add(15, macro.getId());

    struct Watcher : Broadcaster::Listener
    {
        void broadcasterChanged(Broadcaster&) override { ++count; }
        int count = 0;
    } watcher;
    macro.getInlets()->addListener(&watcher);

    inlet->getNameAttribute()->setValue("pitch");
    EXPECT_EQ(pinsOf(*macro.getInlets()),
              (std::vector<PinText>{{inlet->getId(), "pitch", Pins::data, false}}));
    // One rename must be told to listeners exactly once.
    EXPECT_EQ(watcher.count, 1);

    // The watcher is a local, while the macro lives on in the fixture's patch, so it has to be
    // removed before the test ends.
    macro.getInlets()->removeListener(&watcher);
}

TEST_F(MacroOperatorTest, DeletingAnInnerMidiOutletRemovesTheOutletPin)
{
    auto& macro = addMacro();
    auto* kept = add(16, macro.getId(), {0, 0});
    auto* midiOut = add(18, macro.getId(), {0, 50});
    ASSERT_EQ(macro.getOutlets()->size(), 2);

    patch->deleteOperator(midiOut->getId());
    // Only the deleted module's pin goes; the data outlet keeps its key.
    EXPECT_EQ(keysOf(*macro.getOutlets()), std::vector<int>{kept->getId()});
    patch->takeDeletedOperators();
}

TEST_F(MacroOperatorTest, OperatorsInsideANestedMacroDoNotChangeTheOuterMacrosPins)
{
    auto& outer = addMacro();
    auto& inner = addMacro(outer.getId());
    // Both modules belong to the nested macro and make pins there. The outer macro looks at its
    // direct children only, and a macro among them gives no pin.
    add(15, inner.getId());
    add(18, inner.getId());

    EXPECT_EQ(outer.getInlets()->size(), 0);
    EXPECT_EQ(outer.getOutlets()->size(), 0);
    EXPECT_EQ(inner.getInlets()->size(), 1);
    EXPECT_EQ(inner.getOutlets()->size(), 1);
}

TEST_F(MacroOperatorTest, AnInnerModuleLeavingWithItsMacroIsNoLongerWatched)
{
    auto& macro = addMacro();
    auto* inlet = add(15, macro.getId());
    // The id is noted before the deletion, for the checks after it.
    const int innerId = inlet->getId();
    ASSERT_EQ(keysOf(*macro.getInlets()), std::vector<int>{innerId});

    // The macro's deletion takes its inner level out first, while the macro still hears it.
    patch->deleteOperator(macro.getId());
    EXPECT_FALSE(patch->hasOperator(innerId));
    // Deleted operators stay alive until they are taken from the patch, which is why the macro and
    // its inlet can still be used here.
    EXPECT_EQ(macro.getInlets()->size(), 0);

    // The module, no longer in the patch, changes nothing of the macro's pins.
    inlet->getNameAttribute()->setValue("gone");
    EXPECT_EQ(macro.getInlets()->size(), 0);
}

TEST_F(MacroOperatorTest, TheViewPositionIsKeptForTheGraphEditorThroughThePatch)
{
    auto& macro = addMacro();
    // Set through the patch and read both ways, so the patch and the macro have to agree on one
    // position.
    patch->setViewPosition(macro.getId(), {120, -40});
    EXPECT_EQ(macro.getViewPosition(), juce::Point<int>(120, -40));
    EXPECT_EQ(patch->getViewPosition(macro.getId()), juce::Point<int>(120, -40));
}

TEST_F(MacroOperatorTest, APatchWithAMacroSavesAndLoadsWithTheSameStructure)
{
    auto& macro = addMacro();
    macro.getNameAttribute()->setValue("chords");
    macro.getFillColour().setColour(juce::Colour(0xff102030));
    macro.getStrokeThickness().setValue(4);
    macro.getShowUiOnPanel().setValue(true);
    // Made before the data inlet but placed lower, at 30 against 10, so the pins must come out as
    // data first and MIDI second, also after loading.
    auto* midiIn = add(17, macro.getId(), {0, 30});
    auto* dataIn = add(15, macro.getId(), {0, 10});
    auto* body = add(plainType, macro.getId(), {50, 10});
    auto* dataOut = add(16, macro.getId(), {100, 10});
    auto& nested = addMacro(macro.getId());
    // Inside the nested macro, so it counts as that macro's outlet and not among the five children
    // checked below.
    add(18, nested.getId());
    dataIn->getNameAttribute()->setValue("amount");
    auto* before = add(plainType);
    auto* after = add(plainType);

    // Cables at a macro pin are kept in module form: at the inner module, key 0.
    ASSERT_TRUE(
        patch->addCable(patch->toModuleForm({before->getId(), 0, macro.getId(), dataIn->getId(), 0})));
    // The cables form one chain: before, data inlet, body, data outlet, after. The first and the
    // last of them cross the macro's border.
    ASSERT_TRUE(patch->addCable({dataIn->getId(), 0, body->getId(), 0, 0}));
    ASSERT_TRUE(patch->addCable({body->getId(), 0, dataOut->getId(), 0, 0}));
    ASSERT_TRUE(
        patch->addCable(patch->toModuleForm({macro.getId(), dataOut->getId(), after->getId(), 0, 0})));

    juce::XmlElement saved("Patch");
    ASSERT_TRUE(patch->save(saved));
    // A copy, to be compared with the cables of the loaded patch.
    const auto cables = patch->getCables();

    auto loaded = makePatch();
    ASSERT_TRUE(loaded->load(saved));

    // Loading keeps the ids, so the original operators' ids find their counterparts in the new
    // patch.
    auto* loadedMacro = dynamic_cast<MacroOperator*>(loaded->findOperator(macro.getId()));
    ASSERT_NE(loadedMacro, nullptr);
    EXPECT_EQ(loadedMacro->getName(), "chords");
    EXPECT_EQ(loadedMacro->getFillColour().getColour(), juce::Colour(0xff102030));
    EXPECT_EQ(loadedMacro->getStrokeThickness().getValue(), 4);
    EXPECT_TRUE(loadedMacro->isShownOnPanel());
    // The two inlets, the body, the data outlet and the nested macro.
    EXPECT_EQ(loadedMacro->getChildren()->size(), 5);
    EXPECT_EQ(pinsOf(*loadedMacro->getInlets()),
              (std::vector<PinText>{{dataIn->getId(), "amount", Pins::data, false},
                                    {midiIn->getId(), midiIn->getName(), Pins::midi, false}}));
    EXPECT_EQ(pinsOf(*loadedMacro->getOutlets()),
              (std::vector<PinText>{{dataOut->getId(), dataOut->getName(), Pins::data, false}}));
    EXPECT_EQ(dynamic_cast<MacroOperator&>(*loaded->findOperator(nested.getId())).getOutlets()->size(), 1);
    EXPECT_EQ(loaded->getCables(), cables);

    juce::XmlElement again("Patch");
    ASSERT_TRUE(loaded->save(again));
    // Saving the loaded patch must give the same XML; false makes the order of the attributes
    // count too.
    EXPECT_TRUE(again.isEquivalentTo(&saved, false));
}

TEST_F(MacroOperatorTest, UndoingTheDeletionOfAnInnerInletBringsItsPinBack)
{
    auto& macro = addMacro();
    auto* inlet = add(15, macro.getId());
    const int id = inlet->getId();
    const int serial = inlet->getSerial();

    patch->deleteOperator(id);
    EXPECT_EQ(macro.getInlets()->size(), 0);

    // Made again under its old id and serial, as an undo would do, so the pin returns with the
    // same key.
    ASSERT_NE(patch->createAndActivateOperator(id, serial, 15, macro.getId(), -1, 0, 0, nullptr), nullptr);
    EXPECT_EQ(keysOf(*macro.getInlets()), std::vector<int>{id});

    // The re-made module is watched again: a rename reaches the pin.
    patch->findOperator(id)->getNameAttribute()->setValue("back");
    EXPECT_EQ(macro.getInlets()->getName(0), "back");
    patch->takeDeletedOperators();
}

TEST_F(MacroOperatorTest, TheFactoryMakesTheBuiltInKindsAndRefusesTheMidiOnesWithoutTheirRegistries)
{
    EXPECT_NE(dynamic_cast<MacroOperator*>(factory->createOperator(1, 1, 14, nullptr).get()), nullptr);
    EXPECT_NE(factory->createOperator(2, 2, 10, nullptr), nullptr);
    EXPECT_NE(factory->createOperator(3, 3, 303, nullptr), nullptr);
    EXPECT_NE(factory->createOperator(4, 4, 260, nullptr), nullptr);
    // Types 6 and 7 come back as null: the fixture fills in the pool, values, console and pending
    // arguments, but no MIDI registries.
    EXPECT_EQ(factory->createOperator(5, 5, 6, nullptr), nullptr);
    EXPECT_EQ(factory->createOperator(6, 6, 7, nullptr), nullptr);
}

} // namespace
