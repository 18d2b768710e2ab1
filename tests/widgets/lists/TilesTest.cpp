/*
 * Checks how component::Tiles lays out, creates and deletes tiles, using a model that counts them.
 * A tile adds one to the model's live count when built and takes it off when destroyed, so the
 * tests can compare what the view reports with what really exists. show() sets the count and the
 * size and then asks for an update. From there the tests read columns, positions and content
 * height, or change the scroll position, the count or the gap.
 */
#include "GuiFixture.h"

#include "widgets/lists/Tiles.h"

#include <set>

namespace
{
class CountedTile : public juce::Component
{
public:
    explicit CountedTile(int& liveCount) : live(liveCount) { ++live; }
    ~CountedTile() override { --live; }

private:
    int& live;
};

struct TileSource : component::Tiles::Model
{
    int count = 0;
    int live = 0;
    int created = 0;
    std::set<int> refused;

    int getNumTiles() override { return count; }
    std::unique_ptr<juce::Component> createTile(int index) override
    {
        if (refused.count(index) > 0)
            return nullptr;

        // Counted only when a tile is really handed out, and not taken back when that tile is
        // deleted, so a rise means new tiles were built.
        ++created;
        return std::make_unique<CountedTile>(live);
    }
};

/** Tiles of at least 80 x 80 with a gap of 1, as the exposed-parameters panel uses them. */
struct TilesFixture : GuiFixture
{
    // Declared before tiles and so destroyed after it: the tiles still count themselves off
    // source.live on their way out.
    TileSource source;
    component::Tiles tiles{source};

    void SetUp() override
    {
        tiles.setMinimumTileWidth(80);
        tiles.setTileHeight(80);
        tiles.setGap(1);
    }

    void show(int count, int width, int height = 300)
    {
        // The count comes first because a resize already reads it. The explicit update is still
        // needed when the size stays the same, as JUCE then reports no resize.
        source.count = count;
        tiles.setSize(width, height);
        tiles.update();
    }

    int contentHeight() { return tiles.getViewport().getViewedComponent()->getHeight(); }
};
} // namespace

TEST_F(TilesFixture, ColumnsFitTheWidthWithTheirGaps)
{
    struct Case
    {
        int width, columns, tileWidth;
    };
    // The values fit one gap per tile: 405 / (80 + 1) gives 5 columns, each 405 / 5 - 1 = 80 wide.
    // So 161 still gets one column, and a single column takes the full width without a gap.
    const Case cases[] = {
        {400, 4, 99},                 // 5 x 80 + 4 gaps = 404 does not fit in 400
        {405, 5, 80},  {159, 1, 159}, // below twice the minimum: one column as wide as the view
        {160, 1, 160},                // 2 x 80 + 1 gap does not fit either
        {161, 1, 161}, {162, 2, 80},
    };

    for (const auto& c : cases)
    {
        show(2, c.width);
        EXPECT_EQ(tiles.getNumColumns(), c.columns) << c.width;
        EXPECT_EQ(tiles.getTileWidth(), c.tileWidth) << c.width;
    }
}

TEST_F(TilesFixture, TilesSitOneGapApartAndTheLastColumnReachesTheRightEdge)
{
    show(8, 400);

    const int xs[] = {1, 101, 201, 301};
    for (int column = 0; column < 4; ++column)
    {
        ASSERT_NE(tiles.getTile(column), nullptr);
        EXPECT_EQ(tiles.getTile(column)->getX(), xs[column]);
        EXPECT_EQ(tiles.getTile(column)->getY(), 1);
    }

    EXPECT_EQ(tiles.getTile(0)->getWidth(), 99);
    EXPECT_EQ(tiles.getTile(3)->getWidth(), 99);
    EXPECT_EQ(tiles.getTile(3)->getRight(), 400);
    // Tile 5 is column 1 of row 1: x = 1 + 100 and y = 1 + 81.
    EXPECT_EQ(tiles.getTile(5)->getBounds(), juce::Rectangle<int>(101, 82, 99, 80));
}

TEST_F(TilesFixture, WithNoTilesTheContentIsAsHighAsTheView)
{
    show(0, 400);
    EXPECT_EQ(contentHeight(), 300);
    EXPECT_EQ(tiles.getNumExistingTiles(), 0);

    // Three rows and their gaps are shorter than the view as well.
    show(12, 400);
    EXPECT_EQ(contentHeight(), 300);
    show(16, 400);
    EXPECT_EQ(contentHeight(), 4 * 81 + 1);
}

TEST_F(TilesFixture, OnlyTilesInViewExistAndScrollingReplacesThem)
{
    show(1000, 400);
    const auto columns = tiles.getNumColumns();
    // Rows 0 to 3 reach into the 300 pixels of the view.
    EXPECT_EQ(tiles.getNumExistingTiles(), 4 * columns);
    EXPECT_EQ(source.live, 4 * columns);

    tiles.getViewport().setViewPosition(0, 10 * 81);
    EXPECT_EQ(tiles.getTile(0), nullptr);
    EXPECT_NE(tiles.getTile(10 * columns), nullptr);
    EXPECT_EQ(tiles.getNumExistingTiles(), source.live);
    // Rows 10 to 13 cover the view from 810 to 1110, as row 14 starts at 1135. A fifth row is
    // tolerated.
    EXPECT_LE(source.live, 5 * columns);

    const auto createdBefore = source.created;
    tiles.getViewport().setViewPosition(0, 0);
    EXPECT_NE(tiles.getTile(0), nullptr);
    EXPECT_GT(source.created, createdBefore); // the first ones anew, through the model
    EXPECT_EQ(source.live, 4 * columns);
}

TEST_F(TilesFixture, ANullTileLeavesItsPlaceEmptyUntilTheModelGivesOne)
{
    source.refused = {2};
    show(8, 400);

    EXPECT_EQ(tiles.getTile(2), nullptr);
    EXPECT_NE(tiles.getTile(3), nullptr);
    EXPECT_EQ(tiles.getNumExistingTiles(), 7);

    source.refused.clear();
    tiles.update();
    ASSERT_NE(tiles.getTile(2), nullptr);
    EXPECT_EQ(tiles.getTile(2)->getX(), 201);
}

TEST_F(TilesFixture, TilesAtOrAboveAShrunkenCountGoAtTheNextUpdate)
{
    show(8, 400);
    EXPECT_EQ(source.live, 8);

    source.count = 3;
    tiles.update();
    EXPECT_EQ(source.live, 3);
    EXPECT_EQ(tiles.getTile(3), nullptr);
    EXPECT_NE(tiles.getTile(2), nullptr);

    // A resize is an update too.
    source.count = 1;
    // The width has to differ from 400, or JUCE would report no resize and the surplus tiles would
    // stay.
    tiles.setSize(405, 300);
    EXPECT_EQ(source.live, 1);
}

TEST_F(TilesFixture, AChangedGapMovesTheTilesAtOnce)
{
    show(8, 400);
    tiles.setGap(4);
    EXPECT_EQ(tiles.getGap(), 4);
    ASSERT_NE(tiles.getTile(1), nullptr);
    EXPECT_EQ(tiles.getTile(1)->getPosition(), juce::Point<int>(4 + tiles.getTileWidth() + 4, 4));
}

TEST_F(TilesFixture, DestroyingTheViewDeletesEveryTile)
{
    // Has to outlive the view below, whose tiles write to own.live when they are deleted.
    TileSource own;
    own.count = 6;
    {
        component::Tiles view(own);
        view.setSize(400, 300);
        EXPECT_EQ(own.live, 6);
    }
    EXPECT_EQ(own.live, 0);
}
