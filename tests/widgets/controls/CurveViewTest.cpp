/*
 * Checks the geometry, hit testing, repaint areas and colours of a CurveView whose segments come
 * from a model. A segment holds a level, a bend and a length in ticks; it runs from its own level
 * to the next one's, and the last runs flat to the right edge. The view takes changes from the
 * model when update is called, and that call returns the area to repaint. At 100 ticks per pixel
 * the expected coordinates can be worked out by hand, and a handle or segment is named by a Target
 * of kind and index.
 */
#include "GuiFixture.h"

#include "widgets/controls/CurveView.h"

#include <cmath>
#include <vector>

namespace
{
struct Curve : CurveView::Model
{
    std::vector<CurveView::Segment> segments;

    int getNumSegments() override { return (int)segments.size(); }
    // The index is not checked, so the view has to stay below getNumSegments.
    CurveView::Segment getSegment(int index) override { return segments[(std::size_t)index]; }
};

using Target = CurveView::Target;

/** A 300 x 100 view at zoom 100 ticks per pixel over the fixture's curve. */
struct CurveViewFixture : GuiFixture
{
    // Declared before the view, which is built with a pointer to it, so the model is destroyed
    // last.
    Curve curve;
    CurveView view{&curve};

    // The segments go in before update, which is the step that makes the view read them.
    void show(std::vector<CurveView::Segment> segments, int height = 100)
    {
        curve.segments = std::move(segments);
        view.setSize(300, height);
        view.update();
    }

    // Draws off screen; pixels the view does not paint stay transparent, which is why tests can
    // look at alpha alone.
    juce::Image snapshot() { return view.createComponentSnapshot(view.getLocalBounds()); }
};

double heightAt(double t, double curve, double boxHeight, bool rising)
{
    // The exponent makes the curve pass through (1 - curve, curve): for 0.3 it is about 3.38, and
    // at 0.7 of the width the height is 0.3 of the box. A curve of 0.5 gives exponent 1, a
    // straight line. The value must lie strictly between 0 and 1, or a logarithm fails or the
    // divisor becomes 0.
    const auto k = std::log(curve) / std::log(1.0 - curve);
    return std::pow(rising ? t : 1.0 - t, k) * boxHeight;
}
} // namespace

TEST_F(CurveViewFixture, SegmentsRunFromLevelToNextLevelAndTheLastFlatToTheRightEdge)
{
    // Level 1 at y 1, level 0 at y 99 in a 100-pixel view.
    show({{0.5, 0.5, 5000.0}, {1.0, 0.3, 2000.0}, {0.0, 0.5, 1000.0}});

    // 5000 ticks are 50 pixels, and level 0.5 lies halfway between y 1 and y 99, at 50; hence a
    // box 49 high up to level 1.
    EXPECT_EQ(view.getTargetBounds({Target::segment, 0}), juce::Rectangle<float>(0.0f, 1.0f, 50.0f, 49.0f));
    EXPECT_EQ(view.getTargetBounds({Target::segment, 1}), juce::Rectangle<float>(50.0f, 1.0f, 20.0f, 98.0f));
    // Its own 1000 ticks would end at x 80, but the last segment fills the rest, 300 - 70 = 230
    // pixels.
    EXPECT_EQ(view.getTargetBounds({Target::segment, 2}), juce::Rectangle<float>(70.0f, 99.0f, 230.0f, 0.0f));
    // A handle is a square of 6 pixels around the segment's start, here (50, 1), so it may reach
    // above the view.
    EXPECT_EQ(view.getTargetBounds({Target::handle, 1}), juce::Rectangle<float>(47.0f, -2.0f, 6.0f, 6.0f));
}

TEST_F(CurveViewFixture, OneSegmentIsDrawnFromItsHandleFlatToTheRightEdge)
{
    show({{0.25, 0.3, 100.0}});

    // Level 0.25 is at 99 - 0.25 x 98 = 74.5, so the line crosses pixel row 74.
    EXPECT_EQ(view.getTargetBounds({Target::segment, 0}), juce::Rectangle<float>(0.0f, 74.5f, 300.0f, 0.0f));

    const auto image = snapshot();
    EXPECT_GT(image.getPixelAt(150, 74).getAlpha(), 0);
    EXPECT_GT(image.getPixelAt(298, 74).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(150, 60).getAlpha(), 0);
}

TEST_F(CurveViewFixture, TheViewStartsAtTheOffsetTruncatedToWholePixels)
{
    show({{0.5, 0.5, 30000.0}, {0.5, 0.5, 1000.0}});
    // 250.7 becomes 250; the second handle, 300 pixels from the start of the curve, therefore
    // appears at x 50.
    view.setVisibleRange(250.7, 100.0);

    EXPECT_EQ(view.getTargetBounds({Target::handle, 0}).getCentreX(), -250.0f);
    EXPECT_EQ(view.getTargetBounds({Target::handle, 1}).getCentreX(), 50.0f);
}

TEST(CurveViewSampling, AStraightSegmentHasExactlyTwoPoints)
{
    const auto points = CurveView::sampleCurve(200.0f, 80.0f, 0.5, true);
    ASSERT_EQ(points.size(), 2u);
    // y grows downwards, so a rising curve starts at the box's height and ends at 0.
    EXPECT_EQ(points[0], juce::Point<float>(0.0f, 80.0f));
    EXPECT_EQ(points[1], juce::Point<float>(200.0f, 0.0f));

    const auto falling = CurveView::sampleCurve(200.0f, 80.0f, 0.5, false);
    ASSERT_EQ(falling.size(), 2u);
    EXPECT_EQ(falling[0], juce::Point<float>(0.0f, 0.0f));
    EXPECT_EQ(falling[1], juce::Point<float>(200.0f, 80.0f));
}

TEST(CurveViewSampling, ABentSegmentIsSampledToHalfAPixelButNeverBelowOnePixel)
{
    // Bends on both sides of 0.5 put the steep part at either end, so the sampling has to refine
    // in both places.
    for (const auto curve : {0.1, 0.3, 0.8, 0.97})
        for (const auto rising : {true, false})
        {
            const float width = 120.0f, height = 90.0f;
            const auto points = CurveView::sampleCurve(width, height, curve, rising);
            ASSERT_GT(points.size(), 2u);
            EXPECT_EQ(points.front().x, 0.0f);
            EXPECT_EQ(points.back(), juce::Point<float>(width, rising ? 0.0f : height));

            for (std::size_t i = 0; i + 1 < points.size(); ++i)
            {
                const auto a = points[i].x / width, b = points[i + 1].x / width;
                // Strictly increasing x values keep the chord below from having no width.
                ASSERT_LT(a, b);
                // Every point lies on the curve y = H - H t^k (or (1 - t)^k falling).
                EXPECT_NEAR(points[i].y, height - heightAt(a, curve, height, rising), 1e-3);

                // A chord wider than a pixel strays less than half a pixel at its middle.
                const auto chordMiddle =
                    (heightAt(a, curve, height, rising) + heightAt(b, curve, height, rising)) / 2;
                if (points[i + 1].x - points[i].x > 1.0f)
                    EXPECT_LT(std::abs(chordMiddle - heightAt((a + b) / 2, curve, height, rising)), 0.5)
                        << "curve " << curve << " at x " << points[i].x;
                else
                    EXPECT_GT(points[i + 1].x - points[i].x, 0.25f);
            }
        }
}

TEST_F(CurveViewFixture, AHandleIsHitOnlyWithinSixPixelsOfItsCentreAndTheLowerIndexWinsATie)
{
    // Handles at (0, 50) and (10, 50), the curve flat between.
    show({{0.5, 0.5, 1000.0}, {0.5, 0.5, 1000.0}, {0.5, 0.5, 1000.0}});

    struct Case
    {
        juce::Point<float> point;
        Target expected;
    };
    // Handles win over the curve, and their radius of 6 pixels is exclusive: 5.9 hits and 6 does
    // not. Handle 2 is at (20, 50), so y 58 and y 61 there test the reach of the flat line, 8 and
    // 11 pixels away.
    const Case cases[] = {
        {{0.0f, 55.9f}, {Target::handle, 0}},
        {{5.0f, 50.0f}, {Target::handle, 0}},   // equally near handles 0 and 1
        {{10.0f, 44.1f}, {Target::handle, 1}},  // 5.9 pixels
        {{26.0f, 50.0f}, {Target::segment, 2}}, // exactly 6 pixels from handle 2: the curve
        {{26.0f, 58.0f}, {Target::segment, 2}},
        {{26.0f, 61.0f}, {Target::nothing, -1}}, // beyond the 10-pixel reach of a flat segment
    };

    for (const auto& c : cases)
        EXPECT_EQ(view.findTarget(c.point), c.expected) << c.point.toString();
}

TEST_F(CurveViewFixture, ACurveIsHitNearItsPathNotAnywhereInItsBox)
{
    // A steep bend: it stays near the bottom for most of its width, then shoots up.
    show({{0.0, 0.05, 10000.0}, {1.0, 0.5, 1000.0}});

    // With a bend of 0.05 the curve is still at about y 99 here, 4 pixels from this point. The
    // next point is inside the segment's box but some 79 pixels from the curve.
    EXPECT_EQ(view.findTarget({40.0f, 95.0f}), Target({Target::segment, 0}));
    EXPECT_EQ(view.findTarget({40.0f, 20.0f}), Target());
}

TEST_F(CurveViewFixture, TheLassoTakesHandlesAndSegmentsItTouches)
{
    show({{0.0, 0.5, 5000.0}, {1.0, 0.5, 5000.0}, {0.0, 0.5, 5000.0}});

    // The peak at (50, 1) is where segment 0 ends and segment 1 begins, so a small lasso there
    // takes both and the handle.
    EXPECT_EQ(view.getTargetsIn({45.0f, 0.0f, 10.0f, 10.0f}),
              (std::set<Target>{{Target::segment, 0}, {Target::handle, 1}, {Target::segment, 1}}));
    // At this x only the flat last segment exists, at y 99, far below the lasso.
    EXPECT_EQ(view.getTargetsIn({200.0f, 0.0f, 10.0f, 10.0f}), std::set<Target>());
    EXPECT_EQ(view.getAllTargets().size(), 6u);
}

TEST_F(CurveViewFixture, TargetBoundsAreEmptyForNothingAndBeyondTheLastSegment)
{
    show({{0.5, 0.5, 1000.0}, {0.2, 0.5, 1000.0}});

    EXPECT_TRUE(view.getTargetBounds({Target::handle, 2}).isEmpty());
    EXPECT_TRUE(view.getTargetBounds({Target::segment, -1}).isEmpty());
    EXPECT_TRUE(view.getTargetBounds({}).isEmpty());
    // A handle is used for the positive case because the last segment is flat: its bounds have no
    // height and would count as empty too.
    EXPECT_FALSE(view.getTargetBounds({Target::handle, 1}).isEmpty());
}

TEST_F(CurveViewFixture, ASecondUpdateRepaintsNothingAndAMovedHandleOnlyItsNeighbourhood)
{
    std::vector<CurveView::Segment> segments;
    for (int i = 0; i < 30; ++i)
        segments.push_back({(i % 3) / 2.0, 0.3, 1000.0});
    show(segments);

    // show has already updated the view, and nothing in the model has changed since.
    EXPECT_TRUE(view.update().isEmpty());

    // Changing the model alone does nothing to the view; the update below finds the difference.
    curve.segments[10].level = 0.9;
    const auto dirty = view.update();
    // Segment 9 (x 90 to 100, its handle from 87) ends there and segment 10 (to 110) starts there,
    // each area grown by 2 pixels.
    EXPECT_EQ(dirty.getX(), 85);
    EXPECT_EQ(dirty.getRight(), 112);

    // Segment 19, which starts at x 190, becomes the last one and now runs flat to the right edge,
    // so everything from there on must be repainted.
    curve.segments.resize(20);
    const auto shrunk = view.update();
    EXPECT_LE(shrunk.getX(), 190);
    EXPECT_GE(shrunk.getRight(), 300);
    EXPECT_TRUE(view.getTargetBounds({Target::handle, 20}).isEmpty());
}

TEST(CurveViewColours, EachStateHasItsColour)
{
    struct Case
    {
        bool editable, selected, hovered;
        juce::uint32 argb;
    };
    const Case cases[] = {
        {true, false, false, 0xff1399cc}, {true, false, true, 0xff01b0f2},   {true, true, false, 0xffcc6d33},
        {true, true, true, 0xfffa6810},   {false, false, false, 0xff797979}, {false, false, true, 0xff696969},
        {false, true, false, 0xffcc7979}, {false, true, true, 0xfffa6969},
    };

    // All eight combinations are listed, so the table fixes the colour of each one.
    for (const auto& c : cases)
        EXPECT_EQ(CurveView::colourFor(c.editable, c.selected, c.hovered), juce::Colour(c.argb));
}

TEST_F(CurveViewFixture, SelectionAndHighlightPickTheColoursOfHandlesAndSegments)
{
    // 101 pixels high: the line at y 50.5 covers row 50 whole.
    show({{0.5, 0.5, 10000.0}, {0.5, 0.5, 10000.0}}, 101);
    view.setSelection({{Target::handle, 1}, {Target::segment, 0}});
    view.setHighlight({Target::segment, 1});

    EXPECT_TRUE(view.isSelected({Target::handle, 1}));
    EXPECT_FALSE(view.isSelected({Target::segment, 1}));

    const auto image = snapshot();
    EXPECT_EQ(image.getPixelAt(50, 50), CurveView::colourFor(true, true, false));  // selected segment 0
    // Row 48 is above the line at 50.5 but inside the handle, which starts at 47.5, so the pixel
    // shows the handle's colour alone.
    EXPECT_EQ(image.getPixelAt(100, 48), CurveView::colourFor(true, true, false)); // handle 1
    EXPECT_EQ(image.getPixelAt(200, 50), CurveView::colourFor(true, false, true)); // hovered segment 1

    view.setEditable(false);
    EXPECT_EQ(snapshot().getPixelAt(100, 48), CurveView::colourFor(false, true, false));
}

TEST_F(CurveViewFixture, LanesOfFortyPixelsOrLessShowOnlyHoveredOrSelectedHandles)
{
    // Flat at mid height: a handle's pixel 2 above its centre is clear of the line.
    const std::vector<CurveView::Segment> flat{{0.5, 0.5, 5000.0}, {0.5, 0.5, 5000.0}};

    show(flat, 40);
    const auto centre40 = view.getTargetBounds({Target::handle, 1}).getCentre().toInt();
    // The centre is at y 20, and y 18 is inside the handle but clear of the line, so a transparent
    // pixel means the handle is not drawn.
    EXPECT_EQ(snapshot().getPixelAt(centre40.x, centre40.y - 2).getAlpha(), 0);

    view.setHighlight({Target::handle, 1});
    EXPECT_GT(snapshot().getPixelAt(centre40.x, centre40.y - 2).getAlpha(), 0);
    // Cleared again, so that the handle seen at 41 pixels is there because of the height and not
    // the highlight.
    view.setHighlight({});

    show(flat, 41);
    const auto centre41 = view.getTargetBounds({Target::handle, 1}).getCentre().toInt();
    EXPECT_GT(snapshot().getPixelAt(centre41.x, centre41.y - 2).getAlpha(), 0);
}
