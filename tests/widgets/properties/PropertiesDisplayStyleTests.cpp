/*
 * Checks how property labels are placed, numbered and painted. A table of cases feeds placeLabel
 * directly, without a display. RecordingStyle takes the place of the drawing style and logs the
 * rows and separators that a snapshot of a display asks for. The last two tests paint with the
 * style from makePropertiesDisplayStyle into images and read the pixels back. A display is handed
 * its style as a raw pointer, so the style is declared first and outlives it.
 */
#include "widgets/properties/PropertiesDisplayStyle.h"

#include "support/WindowFixture.h"

#include <gmock/gmock.h>

namespace
{
// One line of the placement table: flags, bounds and inGroup go into placeLabel, text and
// rightAligned are the expected answer, and what becomes part of the test's name.
struct LabelCase
{
    const char* what;
    int flags;
    juce::Rectangle<int> bounds;
    bool inGroup;
    juce::Rectangle<int> text;
    bool rightAligned;
};

class LabelPlacement : public ::testing::TestWithParam<LabelCase>
{
};

// Handed to placeLabel as the height of one line. A box much taller than this, such as 60, gets a
// label of 24 - 4 = 20, while one of 30 keeps its own 26.
constexpr int rowHeight = 24;
constexpr int label = PropertyEditor::hasLabel;

/** Records what the display asks of its style. */
class RecordingStyle : public PropertiesDisplay::Style
{
public:
    void drawPropertyLabel(juce::Graphics&, PropertiesDisplay&, PropertyEditor& row, int rowIndex,
                           bool inGroup) override
    {
        // Packs name, number and group state into one string, such as "c 3 grouped", so a single
        // list comparison checks all three and their order.
        labels.push_back(row.getName() + " " + juce::String(rowIndex) + (inGroup ? " grouped" : ""));
    }

    void drawGroupSeparator(juce::Graphics&, const juce::Rectangle<int>& area) override
    {
        separators.push_back(area);
    }

    std::vector<juce::String> labels;
    std::vector<juce::Rectangle<int>> separators;
};

std::unique_ptr<PropertyEditor> labelledRow(const char* name, int flags = label)
{
    return std::make_unique<PropertyEditor>(name, flags, std::make_unique<juce::Component>(), 100, 20);
}

using StyledDisplay = testsupport::GuiFixture;
} // namespace

TEST_P(LabelPlacement, PutsTheTextWhereTheFlagsSay)
{
    const auto& c = GetParam();
    // Sizes stop at 0 instead of going negative: a right-aligned box 8 wide would leave 8 - 10 =
    // -2, and a box 2 high would leave 2 - 4 = -2.
    const auto placement = PropertiesDisplayStyle::placeLabel(c.flags, c.bounds, rowHeight, c.inGroup);
    EXPECT_EQ(placement.text, c.text);
    EXPECT_EQ(placement.justification,
              c.rightAligned ? juce::Justification::centredRight : juce::Justification::centredLeft);
}

// A plain label loses 6 pixels on the left and 2 on each other side, so 100 by 24 at (0, 10) gives
// 92 by 20 at (6, 12). The indented flag adds 8 on the left and a group adds 12, while the right
// edge stays at 98: 18 + 80 when grouped, 26 + 72 with both. Right alignment ignores both indents
// and takes 2 on the left and 8 on the right: 5 + 2 = 7 and 100 - 10 = 90.
INSTANTIATE_TEST_SUITE_P(
    Rows, LabelPlacement,
    ::testing::Values(LabelCase{"loose", label, {0, 10, 100, 24}, false, {6, 12, 92, 20}, false},
                      LabelCase{"loose, indented",
                                label | PropertyEditor::indented,
                                {0, 10, 100, 24},
                                false,
                                {14, 12, 84, 20},
                                false},
                      LabelCase{"grouped", label, {0, 10, 100, 24}, true, {18, 12, 80, 20}, false},
                      LabelCase{"grouped, indented",
                                label | PropertyEditor::indented,
                                {0, 10, 100, 24},
                                true,
                                {26, 12, 72, 20},
                                false},
                      LabelCase{"a tall row keeps its label beside its first line",
                                label,
                                {0, 0, 100, 60},
                                false,
                                {6, 2, 92, 20},
                                false},
                      LabelCase{"30 high is not tall", label, {0, 0, 100, 30}, false, {6, 2, 92, 26}, false},
                      LabelCase{"right-aligned, never indented",
                                label | PropertyEditor::rightAligned,
                                {5, 0, 100, 24},
                                true,
                                {7, 2, 90, 20},
                                true},
                      LabelCase{"right-aligned and 4 wide",
                                label | PropertyEditor::rightAligned,
                                {0, 0, 4, 24},
                                false,
                                {2, 2, 0, 20},
                                true},
                      LabelCase{"right-aligned and 8 wide",
                                label | PropertyEditor::rightAligned,
                                {0, 0, 8, 24},
                                false,
                                {2, 2, 0, 20},
                                true},
                      LabelCase{"the indent never passes the width",
                                label | PropertyEditor::indented,
                                {0, 0, 10, 24},
                                true,
                                {12, 2, 0, 20},
                                false},
                      LabelCase{"a flat box", label, {0, 0, 100, 2}, false, {6, 2, 92, 0}, false}),
    [](const auto& info)
    {
        // GoogleTest accepts only letters, digits and underscores in these names, and they must
        // differ within the suite. "loose, indented" loses its comma and becomes "loose_indented";
        // a new case must stay distinct after that.
        auto name = juce::String(info.param.what).retainCharacters("abcdefghijklmnopqrstuvwxyz0123456789 ");
        return name.replaceCharacter(' ', '_').toStdString();
    });

// One count runs over loose rows, headers and the rows of open groups: a 0, b 1, header 2, c 3, d
// 4, headers 5 and 6, e 7. A header uses up a number but asks for no label.
TEST_F(StyledDisplay, LabelsAreNumberedOverShownRowsAndGroupHeaders)
{
    RecordingStyle style;
    PropertiesDisplay display(&style);
    display.addRow(labelledRow("a"));
    display.addRow(labelledRow("b"));
    auto* open = display.addGroup("open", true);
    open->addProperty(labelledRow("c"));
    open->addProperty(labelledRow("d"));
    // Closed, so its row is neither painted nor counted; only the header takes a number.
    display.addGroup("closed", false)->addProperty(labelledRow("hidden"));
    display.addGroup("last", true)->addProperty(labelledRow("e"));
    display.setSize(300, 600);
    display.updateLayout();

    // Taking the snapshot paints the display right here, which is what makes it call the style.
    auto image = display.createComponentSnapshot(display.getLocalBounds());

    EXPECT_THAT(style.labels,
                ::testing::ElementsAre("a 0", "b 1", "c 3 grouped", "d 4 grouped", "e 7 grouped"));
    // An ASSERT, because the lines below index into the list.
    ASSERT_EQ(style.separators.size(), 3u) << "one line under each group, closed or open";
    EXPECT_EQ(style.separators[0].getHeight(), 1);
    EXPECT_EQ(style.separators[0].getWidth(), display.getWidth());
}

TEST_F(StyledDisplay, TheLookAndFeelStyleLeavesUnlabelledRowsBlankAndDrawsTheLineUnderAGroup)
{
    PropertiesDisplay display(nullptr);
    auto row = std::make_unique<PropertyEditor>("no label", 0, nullptr, 100, 20);
    // The row has room for a label but lacks the hasLabel flag, so the blank pixels are due to the
    // flag and not to empty bounds.
    row->setLabelBounds({0, 0, 100, 24});

    auto style = makePropertiesDisplayStyle();
    juce::Image image(juce::Image::ARGB, 100, 24, true);
    {
        // The drawing context ends with this block, before the pixels are read.
        juce::Graphics g(image);
        style->drawPropertyLabel(g, display, *row, 0, false);
        style->drawGroupSeparator(g, {0, 23, 100, 1});
    }

    for (int x = 0; x < 100; x += 7)
    {
        EXPECT_EQ(image.getPixelAt(x, 10).getAlpha(), 0) << "at x " << x;
        EXPECT_EQ(image.getPixelAt(x, 23), juce::Colour(0xff242424)) << "at x " << x;
    }
}

TEST_F(StyledDisplay, HeadingLabelsAreBrightAndLargerAndDimLabelsGreyAndSmaller)
{
    PropertiesDisplay display(nullptr);
    auto style = makePropertiesDisplayStyle();

    struct Drawn
    {
        int brightest = 0;
        int inkColumns = 0; ///< how wide the text is
    };
    // Draws one label into a fresh transparent image, so a pixel with some alpha can only come
    // from the text.
    const auto draw = [&](int flags)
    {
        auto row = std::make_unique<PropertyEditor>("Mamma", flags, nullptr, 100, 20);
        row->setLabelBounds({0, 0, 130, 24});
        juce::Image image(juce::Image::ARGB, 130, 24, true);
        {
            juce::Graphics g(image);
            style->drawPropertyLabel(g, display, *row, 0, false);
        }
        Drawn drawn;
        for (int x = 0; x < 130; ++x)
        {
            bool ink = false;
            for (int y = 0; y < 24; ++y)
            {
                const auto pixel = image.getPixelAt(x, y);
                // Glyph edges are antialiased and their partial alpha can round the colour, so
                // only fully opaque pixels count for brightness. Red alone serves as the measure.
                if (pixel.getAlpha() == 255)
                    drawn.brightest = juce::jmax(drawn.brightest, (int)pixel.getRed());
                ink |= pixel.getAlpha() > 0;
            }
            drawn.inkColumns += ink ? 1 : 0;
        }
        return drawn;
    };

    const auto plain = draw(label);
    const auto heading = draw(label | PropertyEditor::heading);
    const auto dim = draw(label | PropertyEditor::dim);
    // With both bits set the width has to equal the heading's, which shows that dim does not
    // shrink a heading.
    const auto both = draw(label | PropertyEditor::heading | PropertyEditor::dim);

    EXPECT_EQ(plain.brightest, 255);
    EXPECT_EQ(heading.brightest, 255);
    EXPECT_EQ(dim.brightest, 0xe0);
    EXPECT_GT(heading.inkColumns, plain.inkColumns);
    EXPECT_LT(dim.inkColumns, plain.inkColumns);
    EXPECT_EQ(both.inkColumns, heading.inkColumns) << "the heading bit wins";
}
