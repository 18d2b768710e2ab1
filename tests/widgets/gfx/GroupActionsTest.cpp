/*
 * Checks how parts of a drawable are found by id and recoloured, and then how a few small display
 * components size and draw themselves. The recolouring tests use a small hand-built tree in which
 * one id occurs twice, and then run over the packaged icons, which are loaded, painted into an
 * image and sampled pixel by pixel. The display tests compare sizes and sampled pixels for a
 * scaled icon, a wrapped paragraph and badges at two scales.
 */
#include "GuiFixture.h"

#include "foundation/resources/SharedResources.h"
#include "widgets/gfx/GroupActions.h"
#include "widgets/gfx/Icons.h"
#include "widgets/gfx/SvgComp.h"
#include "widgets/gfx/TextBadges.h"

namespace
{
// Adds a black 10 by 10 square with the given id. The returned pointer is for looking at the shape
// only; the tree that holds it frees it in its destructor.
juce::DrawablePath* addShape(juce::DrawableComposite& parent, const char* id)
{
    auto* shape = new juce::DrawablePath();
    shape->setComponentID(id);
    juce::Path square;
    square.addRectangle(0.0f, 0.0f, 10.0f, 10.0f);
    shape->setPath(square);
    shape->setFill(juce::Colours::black);
    parent.addAndMakeVisible(shape);
    return shape;
}

// Adds an empty group that can take shapes or further groups; like the shapes, it is freed by the
// tree.
juce::DrawableComposite* addGroup(juce::DrawableComposite& parent, const char* id)
{
    auto* group = new juce::DrawableComposite();
    group->setComponentID(id);
    parent.addAndMakeVisible(group);
    return group;
}

/** root > icon (> a, inner > b) > icon (> c): the id "icon" occurs twice. */
struct IconTree
{
    // Insertion order matters: the group holding a and b is added first, so a search in pre-order
    // meets it before the "icon" group that holds c.
    IconTree()
    {
        root.setComponentID("root");
        auto* icon = addGroup(root, "icon");
        a = addShape(*icon, "a");
        b = addShape(*addGroup(*icon, "inner"), "b");
        c = addShape(*addGroup(root, "icon"), "c");
    }

    ~IconTree()
    {
        // The composites own nothing: free the tree bottom-up.
        std::function<void(juce::Component&)> free = [&free](juce::Component& parent)
        {
            while (parent.getNumChildComponents() > 0)
            {
                // Takes over the first child, detaches it and empties it before it goes out of
                // scope, so each component is deleted once and has no children left by then. The
                // loop always takes index 0 because the remaining children move up. The root is a
                // member and is not deleted here.
                std::unique_ptr<juce::Component> child(parent.getChildComponent(0));
                parent.removeChildComponent(0);
                free(*child);
            }
        };
        free(root);
    }

    static juce::Colour fillOf(juce::DrawablePath* shape) { return shape->getFill().colour; }

    juce::DrawableComposite root;
    juce::DrawablePath *a, *b, *c;
};

using Recolouring = GuiFixture;
using SmallDisplays = GuiFixture;
} // namespace

TEST_F(Recolouring, TheFirstGroupInPreOrderIsRecolouredAtEveryDepth)
{
    IconTree tree;
    gfx::FillGroupAction fill(juce::Colours::red);

    // The result tells whether something was changed; the search stops at the first match, so c
    // keeps its black fill.
    EXPECT_TRUE(gfx::applyToGroup(&tree.root, "icon", fill));
    EXPECT_EQ(IconTree::fillOf(tree.a), juce::Colours::red);
    EXPECT_EQ(IconTree::fillOf(tree.b), juce::Colours::red) << "nested groups too";
    EXPECT_EQ(IconTree::fillOf(tree.c), juce::Colours::black) << "only the first occurrence";
}

TEST_F(Recolouring, TheRootItselfCanBeTheGroupAndAMissingIdChangesNothing)
{
    IconTree tree;
    gfx::StrokeGroupAction stroke(juce::Colours::blue);
    const auto before = tree.a->getStrokeFill().colour;

    EXPECT_FALSE(gfx::applyToGroup(&tree.root, "absent", stroke));
    // A null root is allowed and answers false, the same as an id that is not found.
    EXPECT_FALSE(gfx::applyToGroup(nullptr, "root", stroke));
    EXPECT_EQ(tree.a->getStrokeFill().colour, before);

    EXPECT_TRUE(gfx::applyToGroup(&tree.root, "root", stroke));
    // Starting at the root, the action reaches c through the second "icon" group, since no search
    // for that id is involved.
    EXPECT_EQ(tree.c->getStrokeFill().colour, juce::Colours::blue);
    EXPECT_EQ(IconTree::fillOf(tree.c), juce::Colours::black) << "the stroke action leaves fills alone";
}

TEST_F(Recolouring, LookupsByKindDescendThroughOtherKinds)
{
    IconTree tree;
    EXPECT_EQ(gfx::findShapeById(&tree.root, "b"), tree.b);
    // The id exists but belongs to a shape, so a lookup for composites answers null.
    EXPECT_EQ(gfx::findCompositeById(&tree.root, "b"), nullptr);
    EXPECT_NE(gfx::findCompositeById(&tree.root, "inner"), nullptr);
    EXPECT_EQ(gfx::findDrawableById(&tree.root, "a"), tree.a);

    juce::DrawableComposite empty;
    gfx::FillGroupAction fill(juce::Colours::red);
    EXPECT_FALSE(fill.apply(&empty)) << "a group without shapes answers false";
}

// Loads each packaged icon in one colour and requires its opaque pixels to have that colour,
// within 2 steps per channel. An assertion that fails ends the whole test, so icons after the
// failing one are not checked.
TEST_F(Recolouring, EveryPackagedIconTakesTheColourItIsLoadedWith)
{
    // An icon without an "icon" group would stay black on the dark panels.
    const juce::Colour colour(0xff20c040);
    int icons = 0;

    for (const juce::String package : {"framework", "plugin"})
    {
        for (const auto& name : SharedResources::getInstance()->listFiles(package))
        {
            // The logo is a picture in its own colours, drawn as it is, not an icon.
            if (!name.endsWithIgnoreCase(".svg") || name.endsWith("logo.svg"))
                continue;

            // Keeps only the part after the last slash and puts the package in front, which gives
            // the form that loadIcon takes.
            const auto path = package + "/" + name.fromLastOccurrenceOf("/", false, false);
            // Adds the icon's path to failure messages, which would otherwise not say which file
            // was being checked.
            SCOPED_TRACE(path.toStdString());
            auto icon = loadIcon(path, colour);
            ASSERT_NE(icon, nullptr);
            ASSERT_NE(gfx::findDrawableById(icon.get(), "icon"), nullptr);

            juce::Image image(juce::Image::ARGB, 48, 48, true);
            {
                // The inner scope ends the drawing context before the pixels are read.
                juce::Graphics g(image);
                icon->drawWithin(g, {0.0f, 0.0f, 48.0f, 48.0f}, juce::RectanglePlacement::centred, 1.0f);
            }

            int solid = 0;
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 48; ++x)
                    if (const auto pixel = image.getPixelAt(x, y); pixel.getAlpha() == 0xff)
                    {
                        // Only fully opaque pixels are judged, because soft edges are partly
                        // transparent and carry less exact colour values. The count proves that
                        // there was something to judge.
                        ++solid;
                        // The checkbox's tick and the error icon's mark are groups of their own and
                        // keep their own colour; overlapping antialiased edges may round a channel by a
                        // step.
                        if (name != "checked.svg" && name != "error.svg")
                        {
                            ASSERT_NEAR(pixel.getRed(), colour.getRed(), 2) << "at " << x << ", " << y;
                            ASSERT_NEAR(pixel.getGreen(), colour.getGreen(), 2) << "at " << x << ", " << y;
                            ASSERT_NEAR(pixel.getBlue(), colour.getBlue(), 2) << "at " << x << ", " << y;
                        }
                    }
            EXPECT_GT(solid, 0) << "the icon draws something";
            ++icons;
        }
    }

    // If the listing came back empty, the loops would check nothing and still pass; this count
    // prevents that.
    EXPECT_GT(icons, 100) << "both packages were listed";
}

TEST_F(Recolouring, TheCheckedBoxCarriesATickGroupOfItsOwn)
{
    // The two groups get opposite colours, so a tick that was recoloured along with the box would
    // vanish and fail the pixel check.
    auto box = loadRecolouredSvg("framework/checked.svg",
                                 {{"icon", juce::Colours::black}, {"tick", juce::Colours::white}});
    ASSERT_NE(box, nullptr);
    EXPECT_NE(gfx::findDrawableById(box.get(), "tick"), nullptr);

    juce::Image image(juce::Image::ARGB, 48, 48, true);
    {
        juce::Graphics g(image);
        // Drawn at double size, so the samples at (24, 4) and (20, 30) correspond to (12, 2) and
        // (10, 15) in the drawing's own units.
        box->draw(g, 1.0f, juce::AffineTransform::scale(2.0f));
    }
    EXPECT_EQ(image.getPixelAt(24, 4), juce::Colours::black) << "the box is solid";
    EXPECT_EQ(image.getPixelAt(20, 30), juce::Colours::white) << "the tick sits on it";
}

TEST_F(SmallDisplays, AWideIconFillsTheWidthOfATallComponentCentred)
{
    auto wide = std::make_unique<juce::DrawablePath>();
    juce::Path bar;
    bar.addRectangle(0.0f, 0.0f, 40.0f, 10.0f);
    wide->setPath(bar);
    wide->setFill(juce::Colours::white);

    mivo::SvgComp comp(std::move(wide));
    // The ratio is height over width: 10 / 40 = 0.25.
    EXPECT_FLOAT_EQ(comp.getAspectRatio(), 0.25f);
    // Width is the limit here: 40 px shrink to 20, so the bar becomes 5 px high and covers about y
    // 17.5 to 22.5. Row 20 is therefore solid, while rows 10 and 29 stay empty.
    comp.setSize(20, 40);

    const auto image = comp.createComponentSnapshot(comp.getLocalBounds());
    EXPECT_EQ(image.getPixelAt(0, 20).getAlpha(), 255);
    EXPECT_EQ(image.getPixelAt(18, 20).getAlpha(), 255);
    EXPECT_EQ(image.getPixelAt(10, 10).getAlpha(), 0) << "5 px high, vertically centred";
    EXPECT_EQ(image.getPixelAt(10, 29).getAlpha(), 0);
}

TEST_F(SmallDisplays, AParagraphTakesTheExtentOfItsWrappedLines)
{
    Paragraph paragraph;
    paragraph.setText("one two three four five six seven eight nine ten eleven twelve");
    // The wrapping is computed here, so after a change of text this has to be called again before
    // the size is right.
    paragraph.fitToWidth(80);

    const auto wrappedHeight = paragraph.getHeight();
    EXPECT_LE(paragraph.getWidth(), 80);
    EXPECT_GT(wrappedHeight, 30) << "wrapped over several lines";

    paragraph.setText("short");
    EXPECT_EQ(paragraph.getHeight(), wrappedHeight) << "setting the text alone keeps the old layout";
}

TEST_F(SmallDisplays, BadgesGrowWithTheirScale)
{
    PillLabel pill;
    // Even with no text the pill does not collapse to zero width; it becomes a circle.
    EXPECT_FLOAT_EQ(pill.getWidth(), pill.getHeight()) << "an empty pill is as wide as high";

    const auto one = makeBadgeImage("Drag", 1.0f);
    const auto two = makeBadgeImage("Drag", 2.0f);
    // Both heights are whole pixels, so doubling may be off by a little.
    EXPECT_NEAR(two.getHeight(), 2 * one.getHeight(), 2);
    EXPECT_EQ(one.getPixelAt(5, 5).getAlpha(), 0) << "the badge trails the pointer";
    // Takes the badge to start 12 px in and 8 px down. For an image 28 px high this would sample
    // (26, 18), halfway down the 20 rows below the gap.
    EXPECT_EQ(one.getPixelAt(12 + one.getHeight() / 2, 8 + (one.getHeight() - 8) / 2).getAlpha(), 255);
}
