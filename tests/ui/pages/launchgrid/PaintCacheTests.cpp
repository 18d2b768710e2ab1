#include "LaunchGridRig.h"

#include <gtest/gtest.h>

#include <functional>

namespace launchgridtest
{

namespace
{

/** A change to what the grid shows: made to the document and to the grid under test. */
struct PaintChange
{
    const char* name;
    std::function<void(std::vector<Pattern*>& patterns, FakeModel& model)> toDocument;
    std::function<void(pattern::LaunchGrid& grid)> toGrid;
};

void PrintTo(const PaintChange& change, std::ostream* os)
{
    *os << change.name;
}

/** A grid of light and dark patterns, a stop cell, a playing and a queued column, painted into images. */
class PaintedGridTest : public LaunchGridTest
{
protected:
    PaintedGridTest()
    {
        // Two cells of one pattern, so that a kept text or icon is shared, and cells of every other column.
        patterns = {addPatternCell(1, 11), addPatternCell(2, 12), addPatternCell(3, 13),
                    addPatternCell(1, 14)};
        model.cells[{2, 11}] = PlaylistCell{PlaylistCell::pattern, 0};
        setCell(3, 11, PlaylistCell::stop);
        patterns[0]->colour()->setColour(juce::Colour(0xffe8e070)); // light: dark text
        patterns[1]->colour()->setColour(juce::Colour(0xff3050a0)); // dark: light text
        sequencers[2]->playing = 0;
        sequencers[3]->next = 0;
        model.broadcast();
        prepare(*grid);
    }

    void prepare(pattern::LaunchGrid& g)
    {
        g.getImpl().contents->setClock([] { return (std::int64_t)300; });
        perFrame.callListeners();
    }

    std::unique_ptr<pattern::LaunchGrid> newGrid()
    {
        auto fresh = std::make_unique<pattern::LaunchGrid>(
            model, [this](Pattern* p) { return cache->getThumbnail(p, subscriptions, butler); },
            cache->getDisposer(), perFrame, "playCells", *mappings.local, true, true, 0, mappings.shortcuts);
        fresh->setBounds(grid->getBounds());
        prepare(*fresh);
        return fresh;
    }

    /** A paint of the grid's cells at scale 1, where kept pictures are used. */
    static juce::Image paintOf(pattern::LaunchGrid& g, juce::Image::PixelFormat format = juce::Image::ARGB,
                               const std::function<void(juce::Graphics&)>& prepareContext = {})
    {
        auto& c = *g.getImpl().contents;
        juce::Image image(format, c.getWidth(), c.getHeight(), true);
        juce::Graphics graphics(image);

        if (prepareContext)
            prepareContext(graphics);

        c.paint(graphics);
        return image;
    }

    static int differingPixels(const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return -1;

        int count = 0;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                count += a.getPixelAt(x, y) != b.getPixelAt(x, y) ? 1 : 0;

        return count;
    }

    std::vector<Pattern*> patterns;
};

/**
    The grid keeps icons, texts and layouts between paints. After a change, the
    next paint must be the paint a new grid, with nothing kept, makes of the
    same document and state.
*/
class PaintCacheTest : public PaintedGridTest, public ::testing::WithParamInterface<PaintChange>
{
};

TEST_F(PaintedGridTest, KeptTilesCopiedIntoThePixelsGiveWhatTheRendererDraws)
{
    grid->setSelectedCells({{1, 11}, {2, 12}});
    grid->setFocussedCell(3, 13);
    perFrame.callListeners();

    // A clip with soft edges can only be drawn through, so the tiles are drawn by the renderer there.
    const auto throughTheRenderer = [](juce::Graphics& g)
    {
        juce::Path everything;
        everything.addRectangle(g.getClipBounds().toFloat());
        g.reduceClipRegion(everything);
    };

    for (auto format : {juce::Image::ARGB, juce::Image::RGB})
    {
        SCOPED_TRACE(format == juce::Image::ARGB ? "ARGB" : "RGB");
        const auto copied = paintOf(*grid, format);
        EXPECT_EQ(differingPixels(copied, paintOf(*grid, format, throughTheRenderer)), 0);
        EXPECT_EQ(differingPixels(copied, paintOf(*grid, format)), 0) << "kept tiles paint as new ones";
    }
}

TEST_F(PaintedGridTest, AFullPaintEqualsPaintsOfNarrowStrips)
{
    auto& c = contents();
    ASSERT_GT(c.getHeight(), 100) << "tall enough to be painted in bands";
    const auto whole = paintOf(*grid);

    juce::Image strips(juce::Image::ARGB, c.getWidth(), c.getHeight(), true);

    for (int y = 0; y < c.getHeight(); y += 7)
    {
        juce::Graphics g(strips);
        g.reduceClipRegion(0, y, c.getWidth(), 7);
        c.paint(g);
    }

    EXPECT_EQ(differingPixels(whole, strips), 0);
}

TEST_P(PaintCacheTest, TheNextPaintShowsTheChangeAsANewGridWould)
{
    const auto& change = GetParam();
    const auto before = paintOf(*grid);
    paintOf(*grid); // everything kept is in use

    change.toDocument(patterns, model);
    // What the message loop does between the edit and the next paint: the watched attributes tell.
    subscriptions.dispatch();
    butler.dispatchChanges();
    change.toGrid(*grid);
    perFrame.callListeners();
    const auto after = paintOf(*grid);

    auto fresh = newGrid();
    change.toGrid(*fresh);
    perFrame.callListeners();

    EXPECT_NE(differingPixels(before, after), 0) << "the change shows";
    EXPECT_EQ(differingPixels(after, paintOf(*fresh)), 0) << "nothing stale is drawn";
}

const auto noDocumentChange = [](std::vector<Pattern*>&, FakeModel&) {};
const auto noGridChange = [](pattern::LaunchGrid&) {};

INSTANTIATE_TEST_SUITE_P(
    Changes, PaintCacheTest,
    ::testing::Values(
        PaintChange{"rename", [](auto& p, auto&) { p[0]->name()->setValue("Bassline"); }, noGridChange},
        PaintChange{"recolour, light to dark",
                    [](auto& p, auto&) { p[0]->colour()->setColour(juce::Colour(0xff206080)); },
                    noGridChange},
        PaintChange{"recolour, same lightness",
                    [](auto& p, auto&) { p[1]->colour()->setColour(juce::Colour(0xff903050)); },
                    noGridChange},
        PaintChange{"column disabled",
                    [](auto&, auto& m)
                    {
                        m.disabled.insert(11);
                        m.broadcast();
                    },
                    noGridChange},
        PaintChange{"selected", noDocumentChange,
                    [](pattern::LaunchGrid& g) {
                        g.setSelectedCells({{1, 11}, {3, 13}});
                    }},
        PaintChange{"focussed", noDocumentChange, [](pattern::LaunchGrid& g) { g.setFocussedCell(2, 12); }},
        PaintChange{"row numbers shown", noDocumentChange,
                    [](pattern::LaunchGrid& g) { g.setShowRowNumbers(1); }},
        PaintChange{"steps edited",
                    [](auto& p, auto&)
                    {
                        if (auto* mono = dynamic_cast<MonoStepSequencerPattern*>(p[0]))
                            mono->triggerRow()->setValue(3, 1);
                        p[0]->auxTriggerRow(0)->setValue(3, 1);
                    },
                    noGridChange},
        PaintChange{"starts playing",
                    [](auto&, auto& m)
                    {
                        for (auto* column : m.columns)
                            if (column->getId() == 11)
                                dynamic_cast<testsupport::StubSequencer&>(*column).playing = 0;
                    },
                    noGridChange},
        PaintChange{"scene resized",
                    [](auto&, auto& m)
                    {
                        m.rows[0]->setSize(140);
                        m.broadcast();
                    },
                    noGridChange}),
    [](const auto& info)
    {
        auto name = juce::String(info.param.name).retainCharacters("abcdefghijklmnopqrstuvwxyz ");
        return name.replaceCharacter(' ', '_').toStdString();
    });

TEST_F(LaunchGridTest, ALookAndFeelChangeDropsTheKeptIcons)
{
    addPatternCell(1, 11);
    model.broadcast();
    juce::Image image(juce::Image::ARGB, 200, 200, true);
    {
        juce::Graphics g(image);
        contents().paint(g);
    }

    auto& icons = grid->getImpl().icons;
    ASSERT_GT(icons.getCacheSizes().second, 0u);

    juce::LookAndFeel_V4 other;
    grid->setLookAndFeel(&other);
    EXPECT_EQ(icons.getCacheSizes(), std::make_pair(size_t{0}, size_t{0}));
    grid->setLookAndFeel(nullptr);
}

} // namespace

} // namespace launchgridtest
