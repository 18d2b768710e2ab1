#include "BlockProcessingRig.h"
#include "core/document/DocumentState.h"
#include "operators/panel/DecorationOperators.h"
#include "patch/cables/CableId.h"
#include "patch/generic/GenericOpDescriptors.h"
#include "patch/generic/NullaryOp.h"
#include "patch/operators/OperatorFactoryImpl.h"
#include "patch/Patch.h"
#include "patch/pins/Pins.h"
#include "support/HeapCounter.h"
#include "values/attributes/AttrString.h"
#include "values/heap/Object.h"

#include <gtest/gtest.h>

namespace
{

const int collectionKindsInDocument[] = {55,  162, 164, 165, 166, 167, 168, 169, 170, 206,
                                         208, 212, 216, 217, 218, 220, 252, 253, 254, 255,
                                         256, 296, 297, 304, 305, 306, 307, 315, 316, 317};

// The routing, state, memory, loop, cast, type check, debug and mapping kinds.
const int flowKindsInDocument[] = {15,  16,  17,  18,  30,  41,  54,  91,  92,  93,  95,  96,  135, 150, 151, 152,
                                   153, 154, 155, 156, 157, 175, 176, 179, 183, 197, 199, 200, 201, 202, 204, 214,
                                   215, 230, 231, 237, 238, 240, 242, 243, 250, 251, 257, 263, 264, 265, 292,
                                   // The mapping endpoints.
                                   51,  221, 228, 229, 286, 287, 288};

// The note shaping, scale, timing, transport, automation and random kinds.
const int noteAndTimeKindsInDocument[] = {35,  61,  89,  97,  102, 149, 227, 236, 309, 56,  59,  163, 310,
                                          311, 22,  29,  43,  178, 244, 293, 294, 299, 300, 301, 302, 40,
                                          57,  88,  114, 137, 138, 180, 181, 205, 291, 308, 312, 313, 60,
                                          42,  129, 130, 131, 132, 245, 246, 247, 248, 249};
// The MIDI message pack, unpack and conversion kinds, CV out, mixer parameter, pool writer and player.
const int midiKindsInDocument[] = {62, 63, 64, 65, 66, 67, 68,  69,  70,  71,  72,  73,  74,  75,  76, 77, 78,
                                   79, 80, 81, 82, 83, 84, 85,  86,  87,  136, 184, 226, 232, 233, 234, 235,
                                   239, 8,  9,  11, 298};

// The panel operators.
const int panelKindsInDocument[] = {19, 52, 53, 147, 158, 160, 161, 198, 203, 207, 38,
                                    58, 105, 133, 182, 185, 186, 103, 90, 99, 50};

// The mono, aux, poly and grid step sequencers and the arpeggiator.
const int sequencerKindsInDocument[] = {1, 2, 3, 4, 5};

/** Stands at the end of the chain and counts the integers that reach it, without allocating. */
class ArrivalCounter final : public Operator
{
public:
    ArrivalCounter(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common)
        : Operator(id, serial, type, parent, common)
    {
        getInlets()->addPin(0, "value", 0, true);
    }

    bool doReceive(int, const vm::Object* value, dataflow::CallState&) override
    {
        if (const auto* integer = vm::objectCast<vm::IntObj>(value))
        {
            ++arrivals;
            last = integer->getValue();
        }
        return true;
    }

    int arrivals = 0;
    std::int64_t last = -1;
};

// Not a kind of the document, so the counter never takes one of the operators' places.
constexpr operators::TypeId counterType = 6;

std::unique_ptr<Operator> createArrivalCounter(int id, int serial, operators::TypeId type, Operator* parent,
                                               const CommonOpObjs& common, const OperatorServices&)
{
    return std::make_unique<ArrivalCounter>(id, serial, type, parent, common);
}

Operator* firstOfType(Patch& patch, int type)
{
    for (auto* op : patch.getAllOperators())
        if (op->getType() == type)
            return op;
    return nullptr;
}

} // namespace

TEST(ValueOperatorDocument, OneOperatorOfEveryValueKindSavesLoadsBackEqualAndRunsWithoutAllocating)
{
    BlockRig rig;
    auto& patch = rig.core->getDocumentParts().getPatch();

    std::vector<int> kinds(std::begin(collectionKindsInDocument), std::end(collectionKindsInDocument));
    for (int type = 1; type <= OperatorFactoryImpl::maxType; ++type)
        if (module::getGenericClass(type) != module::GenericClass::none)
            kinds.push_back(type);
    ASSERT_EQ(kinds.size(), 134u);
    kinds.insert(kinds.end(), std::begin(flowKindsInDocument), std::end(flowKindsInDocument));
    kinds.insert(kinds.end(), std::begin(noteAndTimeKindsInDocument), std::end(noteAndTimeKindsInDocument));
    kinds.insert(kinds.end(), std::begin(midiKindsInDocument), std::end(midiKindsInDocument));
    kinds.insert(kinds.end(), std::begin(panelKindsInDocument), std::end(panelKindsInDocument));
    kinds.insert(kinds.end(), std::begin(sequencerKindsInDocument), std::end(sequencerKindsInDocument));

    for (size_t n = 0; n < kinds.size(); ++n)
        ASSERT_NE(patch.createAndActivateOperator(patch.nextFreeId(), patch.nextSerial(), kinds[n], 0, -1,
                                                  (int)(n % 12) * 120, (int)(n / 12) * 80, nullptr),
                  nullptr)
            << kinds[n];

    // "1" -> "increment" -> "to string (vector)" -> "string length": a value flows on every Send Value.
    const int chain[] = {142, 139, 209, 307};
    for (int k = 0; k + 1 < 4; ++k)
    {
        const patch::CableId cable(firstOfType(patch, chain[k])->getId(), 0,
                                   firstOfType(patch, chain[k + 1])->getId(), 0, 0);
        ASSERT_TRUE(patch.isCableValid(cable) && patch.addCable(cable)) << chain[k];
    }
    // The string also goes to a panel text, which posts it to the UI message queue.
    const patch::CableId toText(firstOfType(patch, 209)->getId(), 0, firstOfType(patch, 185)->getId(), 0, 0);
    ASSERT_TRUE(patch.isCableValid(toText) && patch.addCable(toText));

    auto& document = rig.core->getDocumentState();
    const auto saved = document.toXml();
    document.loadXml(*saved, {});
    EXPECT_TRUE(document.toXml()->isEquivalentTo(saved.get(), false));
    EXPECT_EQ(patch.getAllOperators().size(), kinds.size());

    // Added after the round trip so that the document holds exactly the value kinds.
    ASSERT_TRUE(
        rig.core->getDocumentParts().getOperatorFactory().setCreator(counterType, createArrivalCounter));
    auto* counter = dynamic_cast<ArrivalCounter*>(patch.createAndActivateOperator(
        patch.nextFreeId(), patch.nextSerial(), counterType, 0, -1, 0, 1000, nullptr));
    ASSERT_NE(counter, nullptr);
    const patch::CableId toCounter(firstOfType(patch, 307)->getId(), 0, counter->getId(), 0, 0);
    ASSERT_TRUE(patch.isCableValid(toCounter) && patch.addCable(toCounter));

    rig.core->getDocumentParts().rebuildRuntimeSnapshot();
    rig.prepare(512);
    auto& constant = dynamic_cast<module::NullaryOp&>(*firstOfType(patch, 142));
    auto* end = firstOfType(patch, 307);

    for (int block = 0; block < 4; ++block)
        rig.process(512);
    ASSERT_TRUE(end->isActive()) << "the start of the run sends the constant down the chain";
    ASSERT_EQ(counter->arrivals, 1);
    counter->arrivals = 0;

    HeapCounter heap;
    for (int block = 0; block < 1000; ++block)
    {
        constant.requestSend();
        rig.core->processBlock(rig.buffer, rig.midi);
    }
    if (HeapCounter::isAvailable())
    {
        EXPECT_EQ(heap.allocations(), 0);
        EXPECT_EQ(heap.locks(), 0);
    }
    EXPECT_FALSE(end->hasError());
    // Every Send Value travels the whole chain: "2" has one byte.
    EXPECT_EQ(counter->arrivals, 1000);
    EXPECT_EQ(counter->last, 1);

    auto* text = dynamic_cast<PanelSingleLineText*>(firstOfType(patch, 185));
    ASSERT_NE(text, nullptr);
    rig.core->getRuntime().getMessageQueue().dispatch();
    EXPECT_EQ(text->getText().getValue(), "2");
}
