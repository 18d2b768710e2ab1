/*
 * Checks the records that a connection set keeps for the cables of a patch. Each update compares
 * the given cables with the live records, reuses those that match, refreshes their operator
 * pointers and returns the ones whose cables are gone. Retired records stay allocated until they
 * are marked finished and then freed, so a user of the old pointer can complete its work. The last
 * test covers implicit cables, which link send and receive modules by label instead of by drawn
 * cable.
 */
#include "PatchFixture.h"

#include "patch/cables/CableId.h"
#include "patch/cables/Connection.h"
#include "patch/cables/ConnectionSet.h"
#include "values/attributes/AttrString.h"

#include <algorithm>

using namespace patchtest;

namespace
{

/** Send and receive modules with a "label" attribute; every other type is the fixture's. */
class SendReceiveFactory : public OperatorFactory
{
public:
    SendReceiveFactory(const CommonOpObjs& common, OperatorFactory& fallback)
        : common(common), fallback(fallback)
    {
    }

    // Every module made here starts with the label "x", so senders and receivers match unless a
    // test relabels one. Other types go to the fallback factory, which is held by reference and
    // must outlive this one.
    std::unique_ptr<Operator> createOperator(int id, int serial, operators::TypeId type,
                                             Operator* parent) override
    {
        if (type != 197 && type != 200 && type != 175)
            return fallback.createOperator(id, serial, type, parent);

        auto op = std::make_unique<TestOp>(id, serial, type, parent, common);
        op->addPersistable("label", std::make_unique<AttrString>("x"));
        return op;
    }

private:
    CommonOpObjs common;
    OperatorFactory& fallback;
};

struct ConnectionSetTest : PatchFixture
{
    std::vector<patch::CableId> cables() { return {patch->getCables().begin(), patch->getCables().end()}; }

    ConnectionSet connections;
};

void setLabel(Operator* op, const juce::String& text)
{
    // The cast result is used unchecked, so pass only operators that this file's factory gave a
    // label.
    dynamic_cast<AttrString*>(op->findPersistable("label"))->setValue(text);
}

} // namespace

TEST_F(ConnectionSetTest, UnchangedCablesKeepTheirRecordsAndRemovedOnesAreRetiredUntilFinished)
{
    auto* a = add(plainType);
    auto* b = add(plainType);
    // The last number is the kind of cable, 0 for data and 1 for MIDI. Only the MIDI record gets a
    // store for held notes.
    const patch::CableId data(a->getId(), 0, b->getId(), 0, 0);
    const patch::CableId midi(a->getId(), 5, b->getId(), 5, 1);
    ASSERT_TRUE(patch->addCable(data));
    ASSERT_TRUE(patch->addCable(midi));

    EXPECT_TRUE(connections.update(cables(), *patch).empty());
    auto* dataRecord = connections.find(data);
    auto* midiRecord = connections.find(midi);
    ASSERT_NE(dataRecord, nullptr);
    ASSERT_NE(midiRecord, nullptr);
    EXPECT_EQ(dataRecord->getHeldNotes(), nullptr);
    EXPECT_NE(midiRecord->getHeldNotes(), nullptr);
    EXPECT_EQ(dataRecord->getSource(), a);
    EXPECT_EQ(dataRecord->getDestination(), b);

    // The held note shows that the update kept the same record with its state: a rebuilt one would
    // have lost the count, and with it the knowledge that a note still needs ending.
    midiRecord->getHeldNotes()->noteOn(60, 1);
    EXPECT_TRUE(connections.update(cables(), *patch).empty());
    EXPECT_EQ(connections.find(midi), midiRecord);
    EXPECT_EQ(midiRecord->getHeldNotes()->count(60, 1), 1);

    patch->removeCable(midi);
    const auto retired = connections.update(cables(), *patch);
    EXPECT_EQ(retired, std::vector<Connection*>{midiRecord});
    EXPECT_EQ(connections.find(midi), nullptr);
    EXPECT_EQ(connections.getNumRetired(), 1);

    // Freeing before the record is marked finished must do nothing, as it may still be in use.
    connections.freeFinished();
    EXPECT_EQ(connections.getNumRetired(), 1);

    // The retired record is still valid here, but the next call frees it, so midiRecord must not
    // be used after that.
    midiRecord->markFinished();
    connections.freeFinished();
    EXPECT_EQ(connections.getNumRetired(), 0);
    EXPECT_EQ(connections.getLive().size(), 1u);
}

TEST_F(ConnectionSetTest, AnOperatorRecreatedByUndoGivesItsRecordTheNewAddress)
{
    auto* a = add(plainType);
    auto* b = add(plainType);
    const patch::CableId data(a->getId(), 0, b->getId(), 0, 0);
    connections.update({data}, *patch);
    auto* record = connections.find(data);

    const int id = b->getId();
    patch->deleteOperator(id);
    // The id is reused with a new serial, so the cable id stays equal while the operator's address
    // may differ. The update has to look the operator up again even for an unchanged cable.
    auto* recreated = patch->createOperator(id, patch->nextSerial(), plainType, 0, -1, 0, 0, nullptr);
    connections.update({data}, *patch);

    EXPECT_EQ(connections.find(data), record);
    EXPECT_EQ(record->getDestination(), recreated);
}

TEST_F(ConnectionSetTest, ASenderReachesEveryReceiverOfItsKindAndLabelOnItsOwnLevelOnly)
{
    SendReceiveFactory sendReceive(common, *factory);
    // The patch now points to a factory local to this test, so the original one is put back at the
    // end, before the local is destroyed.
    patch->setFactory(&sendReceive);

    auto* send = add(197);
    auto* first = add(200);
    auto* second = add(200);
    auto* midiReceive = add(175);
    auto* otherLabel = add(200);
    setLabel(otherLabel, "y");
    auto* macro = add(macroType);
    // This receiver has the matching type and label but sits inside the macro, so it must not
    // appear in the result.
    add(200, macro->getId());

    const auto implicit = connections.findImplicitCables(*patch);

    // The expected cables follow the order in which the receivers were created. The MIDI receiver
    // is left out by its kind and the relabelled one by its label.
    const std::vector<patch::CableId> expected{{send->getId(), 0, first->getId(), 0, 0},
                                               {send->getId(), 0, second->getId(), 0, 0}};
    EXPECT_EQ(implicit, expected);
    EXPECT_TRUE(std::none_of(implicit.begin(), implicit.end(),
                             [&](const patch::CableId& c)
                             { return c.getDestinationId() == midiReceive->getId(); }));

    patch->setFactory(factory.get());
}
