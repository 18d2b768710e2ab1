/*
 * Checks which type numbers the factory turns into operators, asked directly and through a patch.
 * The numbers fall into three groups here: unassigned ones, which refuse a creator and give null;
 * ones made without further setup; and ones such as 1, which give null until `setCreator` has
 * registered a creator for them.
 */
#include "PatchFixture.h"

#include "patch/operators/OperatorFactoryImpl.h"
#include "patch/pins/Pins.h"

#include <random>

using namespace patchtest;

namespace
{

class OperatorFactoryImplTest : public FactoryFixture
{
protected:
    // Has the signature `setCreator` takes; the services go unused because a plain operator needs
    // just the common objects.
    static std::unique_ptr<Operator> makePlain(int id, int serial, operators::TypeId type, Operator* parent,
                                               const CommonOpObjs& common, const OperatorServices&)
    {
        return std::make_unique<PlainOp>(id, serial, type, parent, common);
    }
};

} // namespace

TEST_F(OperatorFactoryImplTest, NumbersWithoutAnOperatorGiveNull)
{
    OperatorFactoryImpl factoryImpl(services);

    for (int type : {0, 46, 104, 134, 219, 261, 262, 295, 318, 1000, -1})
    {
        EXPECT_FALSE(OperatorFactoryImpl::isAssigned(type)) << type;
        EXPECT_FALSE(factoryImpl.setCreator(type, makePlain)) << type;
        // Asked after the refused `setCreator`, so a creator stored in spite of the false result
        // would show as a non-null operator.
        EXPECT_EQ(factoryImpl.createOperator(1, 1, type, nullptr), nullptr) << type;
    }
}

TEST_F(OperatorFactoryImplTest, GenericValueOperatorsAreMadeWithTheRequestedTypeNumber)
{
    OperatorFactoryImpl factoryImpl(services);

    for (int type : {21, 141, 142, 266, 285})
    {
        auto op = factoryImpl.createOperator(1, 7, type, nullptr);
        ASSERT_NE(op, nullptr) << type;
        EXPECT_EQ(op->getType(), type);
        EXPECT_EQ(op->getSerial(), 7);
    }

    auto add = factoryImpl.createOperator(2, 8, 21, nullptr);
    EXPECT_EQ(add->getInlets()->getPinName(2), "call");
}

TEST_F(OperatorFactoryImplTest, KindsWithoutAClassWaitForTheirCreator)
{
    OperatorFactoryImpl factoryImpl(services);
    EXPECT_EQ(factoryImpl.createOperator(1, 1, 1, nullptr), nullptr);

    ASSERT_TRUE(factoryImpl.setCreator(1, makePlain));
    auto op = factoryImpl.createOperator(1, 1, 1, nullptr);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->getType(), 1);
}

TEST_F(OperatorFactoryImplTest, APatchRefusesATypeTheFactoryDoesNotMake)
{
    OperatorFactoryImpl factoryImpl(services);
    patch->setFactory(&factoryImpl);

    EXPECT_EQ(patch->createOperator(1, 1, 46, 0, -1, 0, 0, nullptr), nullptr);
    EXPECT_NE(patch->createOperator(1, 1, 21, 0, -1, 0, 0, nullptr), nullptr);
    // Empties the patch and drops what it had deleted, so no operator outlives `factoryImpl`,
    // which ends with this body, before the fixture's patch.
    patch->clear();
    patch->takeDeletedOperators();
}
