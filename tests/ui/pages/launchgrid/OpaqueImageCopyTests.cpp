/*
 * Compares a fast image copy with ordinary JUCE drawing, pixel by pixel. Each case prepares two
 * graphics contexts in the same way on identical noisy targets, draws the picture once with draw()
 * and once with drawImageAt(), and expects equal results. It also checks whether the direct copy
 * was chosen, because equal pixels alone would not show which route was taken.
 */
#include "ui/pages/launchgrid/OpaqueImageCopy.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

using pattern::opaqueimage::copiesDirectly;
using pattern::opaqueimage::draw;

/** Pixels that differ from each neighbour, so that a row or column out of place shows. */
juce::Image noise(juce::Image::PixelFormat format, int w, int h, juce::uint32 seed)
{
    // The image is not cleared, as the loop below writes each pixel. The fixed seed makes the
    // noise the same on every run, and the alpha of 0xff keeps it opaque.
    juce::Image image(format, w, h, false);
    juce::Random random((juce::int64)seed);

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelAt(x, y, juce::Colour(0xff000000 | (juce::uint32)random.nextInt(0xffffff)));

    return image;
}

// Goes by the size of a, so both images should have the same size, as a target and its copy do.
bool samePixels(const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;

    return true;
}

// One state of the graphics context. The position counts from the origin that prepare leaves
// behind, and direct tells whether a plain pixel copy is possible in that state.
struct ContextCase
{
    const char* name;
    std::function<void(juce::Graphics&)> prepare;
    juce::Point<int> position;
    bool direct;
};

/** Whatever the context, the picture lands where drawing it at full opacity puts it. */
TEST(OpaqueImageCopy, PutsThePixelsThatDrawingTheImageAtFullOpacityPuts)
{
    const ContextCase cases[] = {
        {"whole target", [](juce::Graphics&) {}, {5, 7}, true},
        {"partly off every edge", [](juce::Graphics&) {}, {-9, 30}, true},
        {"translated origin", [](juce::Graphics& g) { g.setOrigin(11, -4); }, {3, 3}, true},
        {"clip of two rectangles",
         [](juce::Graphics& g)
         {
             // The picture covers x 4 to 26, so the clip shows its columns 4 to 19, hides 20 to 25
             // and shows 26 again in rows 8 to 16. A copy of the clip's bounding box would fill
             // the gap and fail.
             juce::RectangleList<int> area({0, 0, 20, 50});
             area.add({26, 8, 10, 9});
             g.reduceClipRegion(area);
         },
         {4, 4},
         true},
        {"clip that excludes the picture",
         [](juce::Graphics& g) { g.reduceClipRegion(40, 40, 5, 5); },
         {2, 2},
         true},
        {"translucent colour set",
         [](juce::Graphics& g) { g.setColour(juce::Colours::red.withAlpha(0.3f)); },
         {6, 1},
         true},
        {"scaled",
         [](juce::Graphics& g) { g.addTransform(juce::AffineTransform::scale(2.0f)); },
         {3, 2},
         false},
        {"clip with soft edges",
         [](juce::Graphics& g)
         {
             // An ellipse has partly covered pixels along its edge that must be blended, so
             // copying whole pixels would be wrong there.
             juce::Path round;
             round.addEllipse(2.5f, 2.5f, 30.0f, 25.0f);
             g.reduceClipRegion(round);
         },
         {1, 1},
         false},
    };

    for (auto format : {juce::Image::ARGB, juce::Image::RGB})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(juce::String(c.name) + (format == juce::Image::ARGB ? ", ARGB" : ", RGB"));
            const auto picture = noise(format, 23, 17, 7);
            auto copied = noise(format, 48, 40, 1);
            // Assigning a juce::Image shares its pixels, so a real copy is needed to draw on two
            // separate but equal targets.
            auto drawn = copied.createCopy();

            {
                juce::Graphics g(copied);
                c.prepare(g);
                EXPECT_EQ(copiesDirectly(g, picture), c.direct);
                // For a direct copy the picture has to match the target's format, so that is the
                // answer; in the other contexts it is RGB whatever the target is.
                EXPECT_EQ(pattern::opaqueimage::formatFor(g), c.direct ? format : juce::Image::RGB);
                draw(g, picture, c.position);
            }
            {
                juce::Graphics g(drawn);
                c.prepare(g);
                // Images are drawn with the opacity of the current colour. Without this the
                // translucent red case would draw the picture at 30 percent, while draw() ignores
                // that colour.
                g.setOpacity(1.0f);
                g.drawImageAt(picture, c.position.x, c.position.y);
            }

            EXPECT_TRUE(samePixels(copied, drawn));
        }
}

TEST(OpaqueImageCopy, APictureOfAnotherFormatIsDrawnThrough)
{
    const auto picture = noise(juce::Image::RGB, 10, 10, 3);
    auto copied = noise(juce::Image::ARGB, 30, 30, 4);
    auto drawn = copied.createCopy();

    {
        juce::Graphics g(copied);
        // The context is as simple as can be; the RGB picture on an ARGB target alone rules out
        // the direct copy.
        EXPECT_FALSE(copiesDirectly(g, picture));
        draw(g, picture, {4, 5});
    }
    {
        juce::Graphics g(drawn);
        // Needs no setOpacity(), since a new Graphics starts with an opaque colour.
        g.drawImageAt(picture, 4, 5);
    }

    EXPECT_TRUE(samePixels(copied, drawn));
}

} // namespace
