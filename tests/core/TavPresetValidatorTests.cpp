/*
 * Checks which references between the parts of a preset the validator accepts: the open macro
 * level, the lanes and the playlist cells. The patch and the references are simple in-memory
 * tables that answer the validator's questions. Rig fills them with a few operators and patterns,
 * and each test adds the one detail that should pass or fail.
 */
#include "core/presets/TavPresetValidator.h"
#include "patch/settings/RackSettings.h"
#include "values/attributes/PatchLookup.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
struct FakePatch : PatchLookup
{
    std::map<int, int> types; // operator id to type id

    AttributeOwner* findAttributeOwner(int) const override { return nullptr; }
    std::vector<PinEnd> getCableDestinations(int) const override { return {}; }
    bool hasCableInto(int, int) const override { return false; }
    bool hasCableFrom(int, int) const override { return false; }
    std::optional<juce::String> findArgumentName(int, int) const override { return std::nullopt; }
    // Gives 0 for an id that the patch doesn't have, which is how the validator can tell that an
    // operator is missing.
    int getTypeId(int id) const override
    {
        auto it = types.find(id);
        return it == types.end() ? 0 : it->second;
    }
};

struct FakeReferences : preset::TavPresetValidator::References
{
    std::vector<Lane> lanes;
    std::vector<int> curves;
    std::map<int, std::vector<int>> patterns, clips;
    std::vector<int> columns, rows;
    // The second half of the key is the column's position, not its operator id: {9, 1} is row id 9
    // in the second column.
    std::map<std::pair<int, int>, Cell> cells; // (row id, column)

    int getNumLanes() const override { return (int)lanes.size(); }
    Lane getLane(int i) const override { return lanes[(size_t)i]; }
    bool hasAutomationCurve(int id) const override
    {
        return std::find(curves.begin(), curves.end(), id) != curves.end();
    }
    // An id without an entry gives an empty list rather than an error, as does a target whose lane
    // holds no clips.
    std::vector<int> getClipPatterns(int id) const override
    {
        return clips.count(id) ? clips.at(id) : std::vector<int>{};
    }
    bool containsPattern(int id, int pattern) const override
    {
        if (!patterns.count(id))
            return false;
        auto& list = patterns.at(id);
        return std::find(list.begin(), list.end(), pattern) != list.end();
    }
    int getNumColumns() const override { return (int)columns.size(); }
    int getColumnId(int column) const override { return columns[(size_t)column]; }
    std::vector<int> getRowIds() const override { return rows; }
    std::optional<Cell> getCell(int row, int column) const override
    {
        auto it = cells.find({row, column});
        return it == cells.end() ? std::nullopt : std::optional<Cell>(it->second);
    }
};

struct Rig
{
    Rig()
    {
        // Operator 10 is a macro, 20 and 21 are sequencers, and 30 is neither. Sequencer 20 has
        // patterns 0 and 1, while 21 has pattern 0 alone.
        patch.types = {{10, 14}, {20, 1}, {21, 4}, {30, 55}};
        references.patterns = {{20, {0, 1}}, {21, {0}}};
    }

    bool validate()
    {
        // Built anew on each call, so a test can change the tables and validate again.
        preset::TavPresetValidator validator(patch, rack, &references);
        return validator.validate();
    }

    FakePatch patch;
    RackSettings rack;
    FakeReferences references;
};
} // namespace

TEST(TavPresetValidator, AnEmptyDocumentPasses)
{
    FakePatch patch;
    RackSettings rack;
    FakeReferences references;
    EXPECT_TRUE(preset::TavPresetValidator(patch, rack, &references).validate());
    // The references may be left out altogether.
    EXPECT_TRUE(preset::TavPresetValidator(patch, rack).validate());
}

TEST(TavPresetValidator, TheOpenMacroLevelMustBeTheTopOrAMacro)
{
    struct Case
    {
        int layer;
        bool valid;
    };
    // 0 is the top level and 10 a macro. 20 exists but is no macro, and 99 does not exist, so both
    // failures are covered.
    for (auto c : {Case{0, true}, Case{10, true}, Case{20, false}, Case{99, false}})
    {
        Rig rig;
        rig.rack.setLayer(c.layer);
        EXPECT_EQ(rig.validate(), c.valid) << c.layer;
    }
}

TEST(TavPresetValidator, LanesMustTargetSequencersWithTheirClipsPatternsOrExistingCurves)
{
    using Lane = preset::TavPresetValidator::References::Lane;
    struct Case
    {
        const char* what;
        Lane lane;
        std::vector<int> clips;
        bool valid;
    };
    // A lane is its kind followed by its target: kind 0 names a sequencer, kind 1 a curve. In the
    // second case the clips use pattern 2, which sequencer 20 lacks.
    const Case cases[] = {
        {"sequencer lane with known patterns", {0, 20}, {0, 1}, true},
        {"sequencer lane with a missing pattern", {0, 20}, {0, 2}, false},
        {"sequencer lane on a non-sequencer", {0, 30}, {}, false},
        {"sequencer lane on no operator", {0, 77}, {}, false},
        {"automation lane with its curve", {1, 5}, {}, true},
        {"automation lane without its curve", {1, 6}, {}, false},
        {"other lanes are not examined", {7, 12345}, {}, true},
    };
    for (auto& c : cases)
    {
        Rig rig;
        rig.references.curves = {5};
        rig.references.lanes = {c.lane};
        rig.references.clips[c.lane.targetId] = c.clips;
        EXPECT_EQ(rig.validate(), c.valid) << c.what;
    }
}

TEST(TavPresetValidator, PlaylistColumnsMustBeSequencersAndPatternCellsMustExistWhateverTheRowIds)
{
    using Cell = preset::TavPresetValidator::References::Cell;
    Rig rig;
    rig.references.columns = {20, 21};
    // Neither sorted nor contiguous, so a validator that took row positions for row ids would look
    // up the wrong cells.
    rig.references.rows = {4, 0, 9};
    // Pattern 42 does not exist, but a cell of kind 3 is not a pattern cell, so its number is not
    // checked. Turning it into kind 0 below makes the same number fail.
    rig.references.cells = {{{4, 0}, Cell{0, 1}}, {{9, 1}, Cell{3, 42}}};
    EXPECT_TRUE(rig.validate());

    rig.references.cells[{9, 1}] = Cell{0, 42};
    EXPECT_FALSE(rig.validate());

    Rig deleted;
    // No operator has the id 88, so the column alone is enough to fail, without any rows or cells.
    deleted.references.columns = {20, 88};
    EXPECT_FALSE(deleted.validate());
}
