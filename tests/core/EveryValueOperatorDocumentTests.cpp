#include "BlockProcessingRig.h"
#include "core/DocumentState.h"
#include "patch/CableId.h"
#include "patch/GenericOpDescriptors.h"
#include "patch/NullaryOp.h"
#include "patch/OperatorFactoryImpl.h"
#include "patch/Patch.h"
#include "support/HeapCounter.h"

#include <gtest/gtest.h>

namespace
{

const int collectionKindsInDocument[] = {55,  162, 164, 165, 166, 167, 168, 169, 170, 206,
                                         208, 212, 216, 217, 218, 220, 252, 253, 254, 255,
                                         256, 296, 297, 304, 305, 306, 307, 315, 316, 317};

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

    auto& document = rig.core->getDocumentState();
    const auto saved = document.toXml();
    document.loadXml(*saved, {});
    EXPECT_TRUE(document.toXml()->isEquivalentTo(saved.get(), false));
    EXPECT_EQ((int)patch.getAllOperators().size(), 134);

    rig.core->getDocumentParts().rebuildRuntimeSnapshot();
    rig.prepare(512);
    auto& constant = dynamic_cast<module::NullaryOp&>(*firstOfType(patch, 142));
    auto* end = firstOfType(patch, 307);

    for (int block = 0; block < 4; ++block)
        rig.process(512);
    ASSERT_TRUE(end->isActive()) << "the start of the run sends the constant down the chain";

    HeapCounter counter;
    for (int block = 0; block < 1000; ++block)
    {
        constant.requestSend();
        rig.core->processBlock(rig.buffer, rig.midi);
    }
    if (HeapCounter::isAvailable())
    {
        EXPECT_EQ(counter.allocations(), 0);
        EXPECT_EQ(counter.locks(), 0);
    }
    EXPECT_FALSE(end->hasError());
}
