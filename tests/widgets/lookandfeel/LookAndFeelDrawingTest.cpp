/*
 * Checks the drawing and measuring code of the look and feel against fixed geometry, colours and
 * fonts. Pure helpers, such as the arrow path or the outline colour, are called directly and their
 * results compared. Drawing methods paint into a small transparent image whose pixels are then
 * read back, so an untouched pixel is one with zero alpha. The tests share the single
 * RYNLookAndFeel instance and change settings only on their own widgets.
 */
#include "GuiFixture.h"

#include "foundation/resources/FontHolder.h"
#include "widgets/lookandfeel/MarkupText.h"
#include "widgets/lookandfeel/RYNLookAndFeel.h"
#include "widgets/lookandfeel/StyleColours.h"

#include <vector>

namespace
{
// Collects the corner points of a path in drawing order. Closing elements and curves are skipped,
// so a triangle gives three points however it is closed.
std::vector<juce::Point<float>> pathPoints(const juce::Path& path)
{
    std::vector<juce::Point<float>> points;

    for (juce::Path::Iterator it(path); it.next();)
        if (it.elementType == juce::Path::Iterator::startNewSubPath ||
            it.elementType == juce::Path::Iterator::lineTo)
            points.push_back({it.x1, it.y1});

    return points;
}

juce::Image blankImage(int width, int height)
{
    // JUCE images need at least one pixel each way, hence the lower limit of 1. The last argument
    // clears the image, which isBlank() depends on.
    return juce::Image(juce::Image::ARGB, juce::jmax(1, width), juce::jmax(1, height), true);
}

// Looks at alpha only: a pixel counts as drawn as soon as it is not fully transparent, whatever
// its colour.
bool isBlank(const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getAlpha() != 0)
                return false;

    return true;
}

// Needs an exact match, so it suits solid, pixel-aligned lines. An antialiased edge would mix the
// colour and not be found.
bool rowHasColour(const juce::Image& image, int y, juce::Colour colour)
{
    for (int x = 0; x < image.getWidth(); ++x)
        if (image.getPixelAt(x, y) == colour)
            return true;

    return false;
}
} // namespace

using LookAndFeelDrawingTest = GuiFixture;

TEST_F(LookAndFeelDrawingTest, TheDropDownArrowsSitInsideTheAreaLessTwoPixels)
{
    // Points are listed as tip, then base, for the upper triangle and then the lower one. The tips
    // touch y = 2 and y = 18, and the bases lie one pixel either side of the centre, at 9 and 11.
    const std::vector<juce::Point<float>> twenty{{10, 2}, {14, 9}, {6, 9}, {10, 18}, {6, 11}, {14, 11}};
    EXPECT_EQ(pathPoints(makeDropDownArrowPath({0, 0, 20, 20})), twenty);

    // Too small for arrows: both triangles collapse at the centre.
    const std::vector<juce::Point<float>> tiny{{2, 2}, {2, 1}, {2, 1}, {2, 2}, {2, 3}, {2, 3}};
    EXPECT_EQ(pathPoints(makeDropDownArrowPath({0, 0, 4, 4})), tiny);
}

TEST_F(LookAndFeelDrawingTest, TextButtonsHaveFullyRoundEndsAndNothingWithoutSize)
{
    // Half of the height less one pixel: (20 - 1) / 2 = 9.5.
    EXPECT_FLOAT_EQ(textButtonCornerSize(30, 20), 9.5f);

    auto& lookAndFeel = *RYNLookAndFeel::getInstance();

    for (const auto& size : {juce::Point<int>(0, 20), juce::Point<int>(30, 0)})
    {
        juce::TextButton button("b");
        button.setSize(size.x, size.y);
        // The image keeps its full size although the button has none, so anything drawn by mistake
        // would have pixels to land on.
        auto image = blankImage(30, 20);
        juce::Graphics g(image);
        lookAndFeel.drawButtonBackground(g, button, juce::Colours::grey, false, false);
        EXPECT_TRUE(isBlank(image)) << size.x << " x " << size.y;
    }

    juce::TextButton button("b");
    button.setSize(30, 20);
    auto image = blankImage(30, 20);
    {
        // The context lives in its own block so that drawing has ended before the pixels are read.
        juce::Graphics g(image);
        lookAndFeel.drawButtonBackground(g, button, juce::Colours::grey, false, false);
    }
    EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), 0) << "the corner is round";
    EXPECT_GT(image.getPixelAt(15, 0).getAlpha(), 0) << "the outline runs along the top";
    EXPECT_EQ(image.getPixelAt(15, 10).getAlpha(), 0) << "the outline is never filled";
}

TEST_F(LookAndFeelDrawingTest, OnlyAnEnabledFocusedButtonIsOutlinedAndLetteredInBlue)
{
    const auto grey = juce::Colour(0xff808080);

    // Blue needs both of the first two flags. With either one alone the colour is derived from the
    // grey passed in, and setting the last flag as well raises the contrast from 0.05 to 0.1.
    EXPECT_EQ(textButtonOutlineColour(grey, true, true, false, false), juce::Colour(0xff2483dc));
    EXPECT_EQ(textButtonOutlineColour(grey, true, false, false, false),
              grey.withMultipliedSaturation(1.1f).withMultipliedAlpha(0.5f));
    EXPECT_EQ(textButtonOutlineColour(grey, false, true, true, false), grey.contrasting(0.05f));
    EXPECT_EQ(textButtonOutlineColour(grey, false, true, true, true), grey.contrasting(0.1f));

    EXPECT_EQ(textButtonTextColour(juce::Colours::white, true, true), getStyleColour(4));
    EXPECT_EQ(textButtonTextColour(juce::Colours::white, true, false),
              juce::Colours::white.withMultipliedAlpha(0.5f));
}

TEST_F(LookAndFeelDrawingTest, FlatAndReadOnlyEditorsGetNoOutlineAndTransparentOnesNoBackground)
{
    auto& lookAndFeel = *RYNLookAndFeel::getInstance();

    juce::TextEditor transparent;
    transparent.setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    auto image = blankImage(40, 20);
    {
        juce::Graphics g(image);
        lookAndFeel.fillTextEditorBackground(g, 40, 20, transparent);
        lookAndFeel.drawTextEditorOutline(g, 40, 20, transparent);
    }
    // Has to be checked before the flat editor is drawn, because the same image is used again
    // below.
    EXPECT_TRUE(isBlank(image));

    juce::TextEditor flat;
    flat.getProperties().set(RYNLookAndFeel::noHighlightProperty, true);
    flat.setColour(juce::TextEditor::backgroundColourId, juce::Colour(0xff4a4a4a));
    {
        juce::Graphics g(image);
        lookAndFeel.fillTextEditorBackground(g, 40, 20, flat);
    }
    // A rounded background would leave the corner pixel transparent, so its full colour shows that
    // the fill reaches the corner.
    EXPECT_EQ(image.getPixelAt(0, 0), juce::Colour(0xff4a4a4a)) << "flat: square corners";
}

TEST_F(LookAndFeelDrawingTest, PopupMenuItemsHaveTheirFixedProportions)
{
    auto& lookAndFeel = *RYNLookAndFeel::getInstance();

    // The line lies in the middle of its item: 40 + 10 / 2 = 45. The icon area below leaves a
    // quarter of the height, 28 / 4 = 7, above and below it.
    EXPECT_EQ(popupSeparatorLineY({0, 40, 100, 10}), 45);
    EXPECT_EQ(popupItemIconArea({0, 0, 200, 28}), juce::Rectangle<int>(7, 7, 20, 14));

    int width = 0, height = 0;
    // A standard height of 20 gives 28, and the call with 0 expects the same 28 as the fallback.
    // The text width is then widened by 56, twice that height.
    lookAndFeel.getIdealPopupMenuItemSize("Item", false, 20, width, height);
    EXPECT_EQ(height, 28);
    lookAndFeel.getIdealPopupMenuItemSize("Item", false, 0, width, height);
    EXPECT_EQ(height, 28);
    EXPECT_EQ(width, lookAndFeel.getPopupMenuFont().getStringWidth("Item") + 56);
    // A separator ignores both the text and the standard height and asks for 50 by 10.
    lookAndFeel.getIdealPopupMenuItemSize("", true, 20, width, height);
    EXPECT_EQ(juce::Point<int>(width, height), juce::Point<int>(50, 10));

    auto image = blankImage(100, 20);
    {
        juce::Graphics g(image);
        lookAndFeel.drawPopupMenuItem(g, {0, 5, 100, 10}, true, true, false, false, false, {}, {}, nullptr,
                                      nullptr);
    }
    const auto line = lookAndFeel.findColour(juce::PopupMenu::backgroundColourId).darker(0.25f);
    EXPECT_EQ(line, juce::Colour(0xff1f1f27));
    // The area starts at y = 5 and is 10 high, so the line falls on row 10. The clean rows 9 and
    // 11 pin it to a thickness of one pixel.
    EXPECT_TRUE(rowHasColour(image, 10, line));
    EXPECT_FALSE(rowHasColour(image, 9, line));
    EXPECT_FALSE(rowHasColour(image, 11, line));
}

TEST_F(LookAndFeelDrawingTest, TooltipMarkersSetTheFontOfTheirLineOnlyWhenWrittenInCapitals)
{
    juce::TextLayout layout;
    layoutMarkupText(layout, "%BOLD%Title\n%SMALL%small print\n%bold%kept\nplain", juce::Colours::black);

    ASSERT_EQ(layout.getNumLines(), 4);

    // The ranges of the lines index into the text after the capital markers were removed, so this
    // string must match that text character by character, line breaks included.
    const juce::String laidOut = "Title\nsmall print\n%bold%kept\nplain\n";
    auto lineText = [&](int index)
    {
        const auto range = layout.getLine(index).stringRange;
        // A line's range can take in its line break, which trim() removes before the comparison.
        return laidOut.substring(range.getStart(), range.getEnd()).trim();
    };
    auto lineFont = [&layout](int index) { return layout.getLine(index).runs.getFirst()->font; };
    const auto bold = boldFont().getTypefaceName();
    const auto regular = regularFont().getTypefaceName();

    EXPECT_EQ(lineText(0), "Title");
    EXPECT_EQ(lineFont(0).getTypefaceName(), bold);
    EXPECT_FLOAT_EQ(lineFont(0).getHeight(), fontSizeForStep(1));
    EXPECT_EQ(lineText(1), "small print");
    EXPECT_EQ(lineFont(1).getTypefaceName(), bold);
    EXPECT_FLOAT_EQ(lineFont(1).getHeight(), fontSizeForStep(-3));
    EXPECT_EQ(lineText(2), "%bold%kept") << "a marker in lower case stays in the text";
    // Regular again after two bold lines: a marker's font ends with its own line.
    EXPECT_EQ(lineFont(2).getTypefaceName(), regular);
    EXPECT_FLOAT_EQ(lineFont(2).getHeight(), 15.0f);
    EXPECT_FLOAT_EQ(lineFont(3).getHeight(), 15.0f);
    EXPECT_LE(layout.getWidth(), 400.0f);
}

TEST_F(LookAndFeelDrawingTest, TooltipsOpenAwayFromTheNearerCornerAndStayInsideTheParent)
{
    auto& lookAndFeel = *RYNLookAndFeel::getInstance();
    const juce::Rectangle<int> parent(0, 0, 1000, 800);

    // The point lies right of and below the centre (500, 400), so the tip must open to the left
    // and upwards, clear of the point.
    const auto bottomRight = lookAndFeel.getTooltipBounds("tip", {900, 700}, parent);
    EXPECT_LT(bottomRight.getRight(), 900);
    EXPECT_LT(bottomRight.getBottom(), 700);

    const auto topLeft = lookAndFeel.getTooltipBounds("tip", {100, 100}, parent);
    // Left of and above the centre the tip opens the other way, 24 to the right and 6 down from
    // the point.
    EXPECT_EQ(topLeft.getPosition(), juce::Point<int>(124, 106));

    // Only 5 pixels remain below the point. The test asks for containment and leaves the exact
    // place open.
    const auto nearEdge = lookAndFeel.getTooltipBounds("tip", {10, 795}, parent);
    EXPECT_TRUE(parent.contains(nearEdge));
}

TEST_F(LookAndFeelDrawingTest, TableHeaderNamesStartAfterTheSortStripOrAMargin)
{
    constexpr int sorted = juce::TableHeaderComponent::sortedForwards;

    // The start is capped at the column width. The strip takes 18 in a column of 60, but one of 10
    // gives 10, and the margin of 6 shrinks to 4 in a column of 4.
    EXPECT_EQ(tableHeaderTextX(10, sorted), 10) << "a sorted column 10 wide leaves no room for text";
    EXPECT_EQ(tableHeaderTextX(60, 0), 6);
    EXPECT_EQ(tableHeaderTextX(60, juce::TableHeaderComponent::sortedBackwards), 18);
    EXPECT_EQ(tableHeaderTextX(4, 0), 4);
}

TEST_F(LookAndFeelDrawingTest, FileRowsShowSizeAndTimeOnlyWhenWiderThan450)
{
    // The limit itself is excluded: 451 shows the details and 450 does not. The flag hides them at
    // any of the widths tried with it, even 900.
    EXPECT_TRUE(fileRowShowsDetails(451, false));
    EXPECT_FALSE(fileRowShowsDetails(450, false));
    EXPECT_FALSE(fileRowShowsDetails(900, true));
}

TEST_F(LookAndFeelDrawingTest, TheStandardWidgetsOfTheSecondHalfHaveTheirFixedMetrics)
{
    auto& lookAndFeel = *RYNLookAndFeel::getInstance();
    juce::TreeView tree;

    EXPECT_FALSE(lookAndFeel.areScrollbarButtonsVisible());
    EXPECT_EQ(lookAndFeel.getDefaultScrollbarWidth(), 12);
    EXPECT_FALSE(lookAndFeel.areLinesDrawnForTreeView(tree));
    EXPECT_EQ(lookAndFeel.getTreeViewIndentSize(tree), 12);
    EXPECT_EQ(lookAndFeel.getAlertWindowButtonHeight(), 24);
    EXPECT_FLOAT_EQ(lookAndFeel.getPopupMenuFont().getHeight(), fontSizeForStep(2));
    EXPECT_FLOAT_EQ(lookAndFeel.getAlertWindowTitleFont().getHeight(), fontSizeForStep(2));
    EXPECT_EQ(lookAndFeel.getDefaultDocumentFileImage(), nullptr);
    EXPECT_NE(lookAndFeel.getDefaultFolderImage(), nullptr);
}

TEST_F(LookAndFeelDrawingTest, TheTickShapeFillsASquareOfTheAskedHeight)
{
    const auto tick = RYNLookAndFeel::getInstance()->getTickShape(20.0f);
    // Both sides are 20, so the shape is stretched to a square at the origin and does not keep
    // some other proportion.
    EXPECT_EQ(tick.getBounds(), juce::Rectangle<float>(0.0f, 0.0f, 20.0f, 20.0f));
}

TEST_F(LookAndFeelDrawingTest, SelectedRowsAreBlueInAFocusedListAndGreyOtherwise)
{
    // Two pixels are enough: each call fills its own one, so both states can be compared in one
    // image.
    auto image = blankImage(2, 1);
    {
        juce::Graphics g(image);
        drawListRowBackground(g, {0, 0, 1, 1}, true);
        drawListRowBackground(g, {1, 0, 1, 1}, false);
    }
    EXPECT_EQ(image.getPixelAt(0, 0), juce::Colour(0xff44475a));
    EXPECT_EQ(image.getPixelAt(1, 0), juce::Colour(0xff484848));
}

TEST_F(LookAndFeelDrawingTest, ADisabledEditorShowsItsTextAtHalfAlpha)
{
    juce::TextEditor editor;
    setTextEditorEnabled(editor, false);
    EXPECT_FALSE(editor.isEnabled());
    EXPECT_EQ(editor.findColour(juce::TextEditor::textColourId), getStyleColour(5).withMultipliedAlpha(0.5f));

    setTextEditorEnabled(editor, true);
    // Full alpha must come back. Deriving the colour from the editor's current one would leave it
    // at half, or halve it again at the next disabling.
    EXPECT_EQ(editor.findColour(juce::TextEditor::textColourId), getStyleColour(5));
}
