/*
 * Checks an accessor that finds an operator by id and casts it to an interface unrelated to the
 * lookup's return type. The lookup is repeated on each get, so a replaced operator is followed,
 * and a failed cast or an unknown id throws.
 */
#include "patch/operators/AccessOpAsType.h"

#include <gtest/gtest.h>

#include <map>

namespace
{

struct Receiver
{
    virtual ~Receiver() = default;
    int received = 0;
};

struct PlainOperator : AttributeOwner
{
    PersistableAttribute* findPersistable(const juce::String&) const override { return nullptr; }
};

// Receiver is a second base beside AttributeOwner, so reaching it from an AttributeOwner pointer
// takes a cast that checks the object's dynamic type and adjusts the address.
struct ReceivingOperator : PlainOperator, Receiver
{
};

// Only the lookup by id matters here, and it gives null for an unknown id; the other answers are
// neutral stubs.
struct Operators : PatchLookup
{
    std::map<int, AttributeOwner*> byId;

    AttributeOwner* findAttributeOwner(int id) const override
    {
        auto found = byId.find(id);
        return found == byId.end() ? nullptr : found->second;
    }
    std::vector<PinEnd> getCableDestinations(int) const override { return {}; }
    bool hasCableInto(int, int) const override { return false; }
    bool hasCableFrom(int, int) const override { return false; }
    std::optional<juce::String> findArgumentName(int, int) const override { return std::nullopt; }
    int getTypeId(int) const override { return 0; }
};

} // namespace

TEST(AccessOpAsTypeTest, ReachesAnOperatorThroughItsOtherBaseAndFollowsAReCreatedOperator)
{
    Operators patch;
    ReceivingOperator first, second;
    PlainOperator plain;
    patch.byId[4] = &first;
    patch.byId[5] = &plain;

    auto accessor = std::make_shared<patch::AccessOpAsType<Receiver>>(patch, 4);
    EXPECT_EQ(accessor->get(), static_cast<Receiver*>(&first));

    // The same accessor must now yield the second object, so it may not keep the pointer from its
    // first get.
    patch.byId[4] = &second;
    EXPECT_EQ(accessor->get(), static_cast<Receiver*>(&second));

    EXPECT_THROW(patch::AccessOpAsType<Receiver>(patch, 5).get(), std::bad_cast);
    EXPECT_THROW(patch::AccessOpAsType<Receiver>(patch, 6).get(), std::bad_cast);
}
