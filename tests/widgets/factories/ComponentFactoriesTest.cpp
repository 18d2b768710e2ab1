/*
 * Checks the helpers that build ready-made widgets and the drawing code they rely on: button
 * images and their hover colours, icon loading, drop-downs, scaled rectangles and a dashed frame.
 * Colours are checked in two ways, by reading the fill out of a loaded drawable or by painting
 * into an off-screen image and sampling pixels. These are plain tests without a fixture, so those
 * that create widgets or load icons first make a message loop of their own, which is then
 * destroyed last.
 */
#include "GuiFixture.h"

#include "widgets/buttons/SvgPushButton.h"
#include "widgets/buttons/SvgToggleButton.h"
#include "widgets/controls/FlatSlider.h"
#include "widgets/controls/RoundedDropDown.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/gfx/Icons.h"
#include "widgets/gfx/ScaledDrawing.h"
#include "widgets/lookandfeel/StyleColours.h"

#include <limits>

namespace
{
// Paints the component without a window. It must already have a size, and the image starts fully
// transparent, so a pixel with alpha 0 was not painted.
juce::Image render(juce::Component& component)
{
    juce::Image image(juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g(image);
    component.paintEntireComponent(g, false);
    return image;
}

/** The colour the single "icon" shape of a drawable was filled with. */
juce::Colour iconFill(juce::Drawable* drawable)
{
    // Looks only at direct children for the "icon" group and returns the fill of its first shape.
    // The drawable must not be null.
    for (auto* child : drawable->getChildren())
        if (child->getComponentID() == "icon")
            for (auto* shape : child->getChildren())
                if (auto* s = dynamic_cast<juce::DrawableShape*>(shape))
                    return s->getFill().colour;
    // Without such a group or shape the result is the default, transparent colour, which differs
    // from the opaque colours compared below.
    return {};
}
} // namespace

TEST(ButtonImageColours, OverColoursShiftEachChannelBy32WithinRangeAndKeepAlpha)
{
    // Channels stop at the ends of the range instead of wrapping: 16 - 32 becomes 0 and 64 - 32 is
    // 32, while 240 + 32 and 224 + 32 both become 255 and 208 + 32 is 240.
    EXPECT_EQ(component::darkerOverColour(juce::Colour(16, 16, 64)), juce::Colour(0, 0, 32));
    EXPECT_EQ(component::lighterOverColour(juce::Colour(240, 224, 208)), juce::Colour(255, 255, 240));
    EXPECT_EQ(component::darkerOverColour(juce::Colour::fromRGBA(100, 100, 100, 0x40)).getAlpha(), 0x40);
    EXPECT_EQ(component::lighterOverColour(juce::Colour::fromRGBA(100, 100, 100, 0x80)).getAlpha(), 0x80);
}

TEST(ButtonImageColours, PushButtonsGetTheirOverColourForOverAndPressed)
{
    const testsupport::MessageLoop loop;
    mivo::SvgPushButton button;

    component::setSvgButtonImages(button, "framework/undo.svg", juce::Colour(0xff102040));
    EXPECT_EQ(iconFill(button.getImage(0)), juce::Colour(0xff102040));
    // With no over colour given, the darker one is derived: 0x10 and 0x20 drop to 0, and 0x40 -
    // 0x20 leaves 0x20. Images 1 and 2, for over and pressed, share it.
    EXPECT_EQ(iconFill(button.getImage(1)), juce::Colour(0xff000020));
    EXPECT_EQ(iconFill(button.getImage(2)), juce::Colour(0xff000020));

    // An explicit over colour replaces the derived one for both states.
    component::setSvgButtonImages(button, "framework/undo.svg", juce::Colour(0xff102040),
                                  juce::Colour(0xffabcdef));
    EXPECT_EQ(iconFill(button.getImage(1)), juce::Colour(0xffabcdef));
    EXPECT_EQ(iconFill(button.getImage(2)), juce::Colour(0xffabcdef));

    component::setSvgButtonImages(button, "framework/undo.svg");
    // With no colour at all, the icon falls back to style colour 9.
    EXPECT_EQ(iconFill(button.getImage(0)), getStyleColour(9));
}

TEST(Icons, APathThatNamesNoDrawableGivesNullAndAMissingGroupChangesNothing)
{
    const testsupport::MessageLoop loop;
    EXPECT_EQ(loadIcon("framework/no-such-icon.svg", juce::Colours::red), nullptr);
    EXPECT_EQ(loadRecolouredSvg("framework/no-such-icon.svg", {{"icon", juce::Colours::red}}), nullptr);

    // A group id that does not occur is no error: the drawable is still returned, with its own
    // colours.
    auto icon = loadRecolouredSvg("framework/undo.svg", {{"no-such-group", juce::Colours::red}});
    ASSERT_NE(icon, nullptr);
    EXPECT_NE(iconFill(icon.get()), juce::Colours::red);

    mivo::SvgPushButton button;
    component::setSvgButtonImages(button, "framework/no-such-icon.svg");
    EXPECT_EQ(button.getImage(0), nullptr) << "the button simply has no image";
}

TEST(Factories, MakeTheirWidgetsWithTheTableSettings)
{
    const testsupport::MessageLoop loop;

    EXPECT_EQ(component::makeCloseButton()->getBounds(), juce::Rectangle<int>(0, 0, 16, 16));
    // A negative width asks for the default box of 58 px, while 30 is taken as it is.
    EXPECT_EQ(component::makeFlatSlider(nullptr, -1)->getValueBoxWidth(), 58);
    EXPECT_EQ(component::makeFlatSlider(nullptr, 30)->getValueBoxWidth(), 30);

    auto rounded = component::makeRoundedDropDown();
    EXPECT_EQ(rounded->getFrameColour(), juce::Colour(0xff4a4a4a));
    EXPECT_TRUE(rounded->getBorderColour().isTransparent());
    EXPECT_EQ(rounded->getLeftMargin(), 5);
    EXPECT_EQ(rounded->getColour(0), getStyleColour(5));

    auto label = makeLabel("Name");
    EXPECT_EQ(label->getText(), "Name");
    // The label's name is set from the same string as its text.
    EXPECT_EQ(label->getName(), "Name");
    // A minimum scale of 1 means long text is not squeezed horizontally to fit.
    EXPECT_EQ(label->getMinimumHorizontalScale(), 1.0f);
    EXPECT_EQ(label->getBorderSize(), juce::BorderSize<int>(0));

    EXPECT_FALSE(component::makeSearchIcon() == nullptr);
}

TEST(RoundedDropDown, TheFlatKindDrawsOnlyItsOutline)
{
    const testsupport::MessageLoop loop;
    auto flat = component::makeFlatDropDown();
    flat->setBounds(0, 0, 80, 22);
    const auto image = render(*flat);

    // Samples the middle of the height, where a filled box would have left colour.
    EXPECT_TRUE(image.getPixelAt(20, 11).isTransparent()) << "no fill inside";
    // The tolerance of 3 leaves room for rounding when the outline is blended.
    EXPECT_NEAR(image.getPixelAt(20, 0).getRed(), 0x58, 3) << "the outline along the top";
}

TEST(RoundedDropDown, UnderSixteenPixelsThereIsNoRoomForTextButTheArrowStays)
{
    // The arrow side takes 16 px: 80 - 16 leaves 64 for text, and 15 - 16 is held at 0 instead of
    // going negative.
    EXPECT_EQ(RoundedDropDown::textArea(15, 22).getWidth(), 0);
    EXPECT_EQ(RoundedDropDown::textArea(80, 22), juce::Rectangle<int>(0, 0, 64, 22));
    // The 14 px arrow square starts at 15 - 16 = -1, slightly outside the component, and is
    // centred vertically at (22 - 14) / 2 = 4.
    EXPECT_EQ(RoundedDropDown::arrowArea(15, 22), juce::Rectangle<int>(-1, 4, 14, 14));

    const testsupport::MessageLoop loop;
    auto dropDown = component::makeRoundedDropDown();
    // Hides the frame, so that a painted pixel found by the scan can be taken for the arrow.
    dropDown->setFrameColour(juce::Colours::transparentBlack);
    dropDown->setBounds(0, 0, 15, 22);
    const auto image = render(*dropDown);
    bool arrow = false;
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 15; ++x)
            arrow = arrow || !image.getPixelAt(x, y).isTransparent();
    EXPECT_TRUE(arrow);
}

TEST(FillScaledRectangles, RoundsToWholePixelsAndNeverLetsARectangleVanish)
{
    struct Case
    {
        juce::Rectangle<float> in;
        float sx, sy;
        juce::Rectangle<int> out;
    };
    // All cases are offset by (10, 20). A width of 0.3 rounds to 0 and is raised to 1, and 2.5
    // rounds up to 3. In the last case x is 10 + 1.5 * 2 = 13, y is 20 + 2.5 rounded up = 23, the
    // width is 4 * 2 = 8, and the height of 0.1 is raised to 1.
    const Case cases[] = {
        {{0.0f, 0.0f, 0.3f, 1.0f}, 1.0f, 1.0f, {10, 20, 1, 1}},
        {{0.0f, 0.0f, 2.5f, 1.0f}, 1.0f, 1.0f, {10, 20, 3, 1}},
        {{1.5f, 2.5f, 4.0f, 0.1f}, 2.0f, 1.0f, {13, 23, 8, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scaledPixelRectangle(c.in, {10, 20}, c.sx, c.sy), c.out) << c.in.toString();
}

TEST(FillScaledRectangles, ARectangleThatIsNotFiniteIsSkippedWithoutFault)
{
    const auto inf = std::numeric_limits<float>::infinity();
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(scaledPixelRectangle({0.0f, 0.0f, inf, 1.0f}, {}, 1.0f, 1.0f).isEmpty());
    EXPECT_TRUE(scaledPixelRectangle({nan, 0.0f, 1.0f, 1.0f}, {}, 1.0f, 1.0f).isEmpty());
    // The rectangle is finite here, but the scale makes it infinite, so the check has to cover the
    // scaled values as well.
    EXPECT_TRUE(scaledPixelRectangle({1.0f, 0.0f, 1.0f, 1.0f}, {}, inf, 1.0f).isEmpty());

    juce::Image image(juce::Image::ARGB, 8, 8, true);
    juce::Graphics g(image);
    g.setColour(juce::Colours::white);
    juce::Array<juce::Rectangle<float>> rectangles;
    // The bad rectangle comes first, which shows that it is skipped and does not end the loop.
    rectangles.add({0.0f, 0.0f, nan, 1.0f});
    // Only 0.3 px wide and high, yet it must fill one whole pixel at (2, 2).
    rectangles.add({2.0f, 2.0f, 0.3f, 0.3f});
    fillScaledRectangles(g, rectangles, {}, 1.0f, 1.0f);
    EXPECT_TRUE(image.getPixelAt(0, 0).isTransparent());
    EXPECT_EQ(image.getPixelAt(2, 2), juce::Colours::white) << "the finite one is still drawn";
}

TEST(DrawDashedFrame, DrawsLightDashesOverADarkFrame)
{
    juce::Image image(juce::Image::ARGB, 40, 20, true);
    juce::Graphics g(image);
    drawDashedFrame(g, {0, 0, 40, 20});
    int light = 0, dark = 0;
    for (int x = 0; x < 40; ++x)
    {
        const auto p = image.getPixelAt(x, 0);
        // Pixels between the two thresholds, such as blended dash ends, count as neither.
        if (p.getRed() > 0x60)
            ++light;
        else if (p.getAlpha() > 0 && p.getRed() < 0x40)
            ++dark;
    }
    EXPECT_GT(light, 0);
    EXPECT_GT(dark, 0);
}
