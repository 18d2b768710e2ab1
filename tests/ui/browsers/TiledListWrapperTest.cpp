/*
 * Tests the grid view of the presets: its columns, the arrival of further batches, delayed
 * scrolling and keyboard control. Most tests use a grid on its own, fed through a shared Presets
 * object that is filled and then broadcasts. The last one runs the grid inside the whole manager,
 * where the selection also drives the details and the accept button.
 */
#include "ManagerFixture.h"

#include "ui/browsers/TiledListWrapper.h"

namespace
{
// The index counts from zero and the path from one: preset(0) is "P0" at "[Fact]/1".
presetfinder::PresetEntry preset(int i)
{
    presetfinder::PresetEntry e;
    e.name = "P" + juce::String(i);
    e.path = "[Fact]/" + juce::String(i + 1);
    e.place = "[Fact]";
    e.kind = presetfinder::PresetEntry::factoryProgram;
    return e;
}

std::vector<presetfinder::PresetEntry> presetsFrom(int first, int count)
{
    std::vector<presetfinder::PresetEntry> batch;
    for (int i = first; i < first + count; ++i)
        batch.push_back(preset(i));
    return batch;
}

class GridViewTest : public testsupport::WindowFixture
{
protected:
    void arrive(std::vector<presetfinder::PresetEntry> batch)
    {
        presets.append(std::move(batch));
        // Comes after the append, so that listeners find the new presets in place.
        presets.broadcast();
    }

    presetfinder::Presets presets;
    URLs favourites;
    keyboard::Shortcuts shortcuts;
    // Declared after the three members it is constructed from, because members are initialised in
    // order of declaration.
    TiledListWrapper grid{presets, favourites, shortcuts};
};

class GridInManagerTest : public ManagerFixture
{
};
} // namespace

TEST_F(GridViewTest, TilesShareTheWidthInColumnsOfAtLeast150Pixels)
{
    arrive(presetsFrom(0, 3));
    struct Case
    {
        int width, columns, tileWidth;
    };
    // The column count is the width divided by 150, rounded down but at least one. A width of 449
    // gives 2 columns of 224, 450 gives 3 of 150, and 100 gives a single narrower tile.
    for (const auto& c : {Case{449, 2, 224}, Case{450, 3, 150}, Case{100, 1, 100}})
    {
        grid.setSize(c.width, 300);
        EXPECT_EQ(grid.getTiles().getNumColumns(), c.columns) << c.width;
        EXPECT_EQ(grid.getTiles().getTileWidth(), c.tileWidth) << c.width;
        EXPECT_EQ(grid.getTiles().getTileHeight(), 22);
    }
}

TEST_F(GridViewTest, ABatchAppendsTilesWithoutMovingTheOthersOrTheSelection)
{
    grid.setSize(450, 300);
    arrive(presetsFrom(0, 10));
    grid.selectPresets({"[Fact]/2", "[Fact]/5"});
    std::vector<juce::Rectangle<int>> before;
    for (int i = 0; i < 10; ++i)
        before.push_back(grid.getTiles().getTileBounds(i));

    arrive(presetsFrom(10, 10));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(grid.getTiles().getTileBounds(i), before[(size_t)i]) << i;
    EXPECT_EQ(grid.getNumSelected(), 2);
    EXPECT_EQ(grid.getSelectedPreset(0).path, "[Fact]/2");
    EXPECT_EQ(grid.getSelectedPreset(1).path, "[Fact]/5");
}

TEST_F(GridViewTest, AScrollAskedForBeforeTheGridHasASizeWaitsForItsLayout)
{
    arrive(presetsFrom(0, 300));
    // The grid has no size yet, so the request can only be remembered. setSize() then carries it
    // out: with three columns, tile 290 lies in row 96, far below the 200 pixels in view.
    grid.scrollToPreset(290);
    EXPECT_TRUE(grid.hasPendingScroll());

    grid.setSize(450, 200);
    EXPECT_FALSE(grid.hasPendingScroll());
    const auto tile = grid.getTiles().getTileBounds(290);
    const auto visible = grid.getTiles().getViewport().getViewArea();
    EXPECT_TRUE(visible.contains(tile)) << visible.toString() << " " << tile.toString();
}

TEST_F(GridInManagerTest, KeysSelectAndShowTheDetailsAndTheDeleteBindingAsksToDelete)
{
    host.bind("edit--delete", juce::KeyPress('d', juce::ModifierKeys::ctrlModifier, 0));
    settings.setValue("PresetBrowserMode", 0);
    open(PresetManagerComponent::openMode);
    selectFolder("[User]/Drums");
    auto& tiles = child<TiledList>("tiles");

    // With nothing selected, the first press of the right key takes the first preset, and the
    // second moves on to the next.
    tiles.keyPressed(juce::KeyPress(juce::KeyPress::rightKey));
    EXPECT_EQ(row("name").getText(), "Kick");
    tiles.keyPressed(juce::KeyPress(juce::KeyPress::rightKey));
    EXPECT_EQ(row("name").getText(), "Snare");
    EXPECT_TRUE(child<juce::Button>("accept").isEnabled());

    tiles.keyPressed(juce::KeyPress('d', juce::ModifierKeys::ctrlModifier, 0));
    ASSERT_NE(currentAlert(), nullptr);
    EXPECT_EQ(messageOf(*currentAlert()), "Are you sure you want to remove the selected preset?");
    answerAlert("No");
    writeSnapshot("-grid");
}
