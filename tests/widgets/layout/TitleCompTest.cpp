/*
 * Checks a title bar and the container that puts it above a content component. The title holds a
 * label laid out in a row with any added components, and the label draws title and subtitle as one
 * attributed text. The container gives the title its full height first and the content what is
 * left, detaching the content while the title does not fit. Text is checked both through its
 * attributes and by counting painted pixels.
 */
#include "GuiFixture.h"

#include "widgets/layout/TitleContainerComp.h"

namespace
{
// Paints the label alone into a transparent image, so every pixel that is not fully transparent
// was drawn by the label itself.
int countTextPixels(TitleComp::Label& label)
{
    // A label that has not been laid out may have no size, and an image needs at least one pixel
    // each way. The last argument clears the image, without which the count would mean nothing.
    juce::Image image(juce::Image::ARGB, std::max(1, label.getWidth()), std::max(1, label.getHeight()), true);
    juce::Graphics g(image);
    label.paint(g);
    int count = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += image.getPixelAt(x, y).getAlpha() > 0;

    return count;
}
} // namespace

using TitleBars = GuiFixture;

TEST_F(TitleBars, TheContainerTakesTheContentOutWhileTheTitleDoesNotFit)
{
    auto* content = new juce::Component();
    TitleContainerComp container(content);

    // Exactly the title's height still counts as fitting: the content stays a child with a height
    // of 0.
    container.setSize(200, 30);
    EXPECT_EQ(container.getTitle()->getBounds(), juce::Rectangle<int>(0, 0, 200, 30));
    EXPECT_EQ(content->getParentComponent(), &container);
    EXPECT_EQ(content->getBounds(), juce::Rectangle<int>(0, 30, 200, 0));

    // One pixel less takes the content out, while the title keeps its height of 30 and is cut off
    // by the container.
    container.setSize(200, 29);
    EXPECT_EQ(content->getParentComponent(), nullptr) << "taken out, not deleted";
    EXPECT_EQ(container.getTitle()->getBounds(), juce::Rectangle<int>(0, 0, 200, 30));

    container.setSize(200, 100);
    EXPECT_EQ(content->getParentComponent(), &container);
    EXPECT_TRUE(content->isVisible());
    EXPECT_EQ(content->getBounds(), juce::Rectangle<int>(0, 30, 200, 70));

    // Takes effect at once, without a resize.
    container.setTitleHeight(40);
    EXPECT_EQ(content->getBounds(), juce::Rectangle<int>(0, 40, 200, 60));
}

TEST_F(TitleBars, AnEmptyTitleDrawsNothingEvenWithASubtitle)
{
    TitleComp title;
    title.setSize(200, 30);
    title.setSubtitle("subtitle");
    EXPECT_EQ(countTextPixels(title.getLabel()), 0);

    title.setTitle("Presets");
    EXPECT_GT(countTextPixels(title.getLabel()), 0);
}

TEST_F(TitleBars, TheTitleIsBoldAndTheSubtitleLightAfterASpace)
{
    TitleComp title;
    title.setTitle("Presets");
    title.setSubtitle("factory");
    title.setTitleColour(juce::Colours::yellow);

    const auto text = title.getLabel().makeText();
    ASSERT_EQ(text.getNumAttributes(), 2);
    EXPECT_EQ(text.getText(), "Presets factory");
    EXPECT_TRUE(text.getAttribute(0).font.isBold() || text.getAttribute(0).font.getTypefaceStyle() == "Bold");
    // The space belongs to the subtitle's attribute: "Presets" covers 0 to 7 and " factory" 7 to
    // 15.
    EXPECT_EQ(text.getAttribute(1).range, juce::Range<int>(7, 15));
    EXPECT_EQ(text.getAttribute(1).colour, juce::Colours::yellow);
    EXPECT_EQ(text.getWordWrap(), juce::AttributedString::none);
}

TEST_F(TitleBars, AddedItemsKeepTheirWidthAndTheLabelFillsTheRest)
{
    TitleComp title;
    juce::Component first, second;
    title.addComponent(&first, RowLayout::ItemSpec(24, 24).setFromEnd(true), 1);
    title.addComponent(&second, RowLayout::ItemSpec(20, 20).setFromEnd(true), 2);
    title.setSize(200, 30);

    EXPECT_TRUE(first.isVisible());
    EXPECT_EQ(first.getBounds(), juce::Rectangle<int>(172, 3, 24, 24));
    EXPECT_EQ(second.getBounds(), juce::Rectangle<int>(146, 5, 20, 20));
    // From the right: 200 - 4 - 24 = 172, then 172 - 6 - 20 = 146, and the label ends at 146 - 6 =
    // 140. It is first in the row, yet its width depends on the end items added after it.
    EXPECT_EQ(title.getLabel().getBounds(), juce::Rectangle<int>(4, 0, 136, 30));
    EXPECT_EQ(title.getLayout().getItems().front().first, &title.getLabel()) << "still the first item";
}
