/*
 * Runs array and bit-grid actions against attributes that are looked up by operator id and
 * attribute name. The accessor and actions are built once and then meet whatever object has that
 * id at the time, even one created later. A lookup that finds no operator, or an attribute of
 * another type, ends in std::bad_cast.
 */
#include "support/FakePatch.h"

#include "values/actions/ArrayAttributeActions.h"
#include "values/actions/BitgridActions.h"
#include "values/attributes/OperatorAttributeAccessorFactory.h"

#include <gtest/gtest.h>

#include <typeinfo>

// Array and bit-grid edits made through accessors that name the operator by id,
// as the editors and mappings make them.
TEST(DataAttributeAccessors, arrayEditsReachTheArrayOfARecreatedOperatorById)
{
    FakePatch patch;
    patch.create(3).add<attr::ArrayAttribute>("values");

    auto accessor = std::shared_ptr<Accessor<attr::ArrayAttribute>>(
        OperatorAttributeAccessorFactory(patch, 3).create<attr::ArrayAttribute>("values"));
    auto resize = attr::makeSetArraySizeAction(accessor, 4);
    auto write = attr::makeSetArrayValueAction(accessor, {{2, 0.5}});
    ASSERT_TRUE(resize->perform());
    ASSERT_TRUE(write->perform());

    // The operator is deleted and re-created by undo of its deletion: same id, new object.
    patch.remove(3);
    // No operator has id 3 at this moment, so undo throws instead of writing to the deleted array.
    EXPECT_THROW(write->undo(), std::bad_cast);
    auto& recreated = patch.create(3).add<attr::ArrayAttribute>("values");
    ASSERT_TRUE(recreated.getSize() > 2);
    // The resize is not repeated on the new array, so its default size must already include index
    // 2, as asserted above.
    ASSERT_TRUE(write->perform());

    recreated.lock();
    EXPECT_EQ(recreated.getValue(2), 0.5);
    recreated.unlock();
}

TEST(DataAttributeAccessors, bitGridEditsResolveTheGridByOperatorIdAndName)
{
    FakePatch patch;
    auto& grid = patch.create(5).add<attr::Bitgrid>("cells");
    // A second grid of the same name, so the name alone doesn't identify the target.
    patch.create(6).add<attr::Bitgrid>("cells");

    auto accessor = std::shared_ptr<Accessor<attr::Bitgrid>>(
        OperatorAttributeAccessorFactory(patch, 5).create<attr::Bitgrid>("cells"));
    ASSERT_TRUE(attr::makeSetDimensionsAction(accessor, 4, 4)->perform());
    auto set = attr::makeSetBitsAction(accessor, {{1, 2, true}});
    ASSERT_TRUE(set->perform());
    EXPECT_TRUE(grid.getBit(1, 2));

    ASSERT_TRUE(set->undo());
    EXPECT_FALSE(grid.getBit(1, 2));

    EXPECT_THROW(OperatorAttributeAccessorFactory(patch, 5).create<attr::ArrayAttribute>("cells")->get(),
                 std::bad_cast);
}
