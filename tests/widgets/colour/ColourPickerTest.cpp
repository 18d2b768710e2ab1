/*
 * Tests the colour picker's layout, its colour model and the controls that edit it. Pointer
 * positions on the hue strip, colour field, opacity strip and swatch grid become values in the
 * picker's model, and the model's broadcasts reach the picker's listeners as colour changes.
 * Return and double-click choose a colour, while destroying the picker reports that it is closing.
 * The last test counts how often the field's cached image is built.
 */
#include "GuiFixture.h"

#include "foundation/settings/ColourPalette.h"
#include "widgets/colour/ColourPicker.h"

#include <vector>

namespace
{
constexpr int pickerMouse = 0;
constexpr int pickerTouch = 1;

std::vector<juce::Colour> paletteColours()
{
    std::vector<juce::Colour> colours;
    for (int i = 0; i < colourPalette::size(); ++i)
        colours.push_back(colourPalette::get(i));
    return colours;
}

// The picker reports its closing when it is destroyed, so a log still registered then has to
// outlive it. The tests declare the log before the picker for that reason.
struct PickerLog : ColourPicker::Listener
{
    std::vector<juce::Colour> changed, chosen;
    int closing = 0;
    void pickerColourChanged(ColourPicker&, juce::Colour c) override { changed.push_back(c); }
    void pickerColourChosen(ColourPicker&, juce::Colour c) override { chosen.push_back(c); }
    void pickerClosing(ColourPicker&) override { ++closing; }
};

// Listens to the model directly, which allows its broadcasts to be compared with the picker's own
// notifications.
struct BroadcastCount : Broadcaster::Listener
{
    int count = 0;
    void broadcasterChanged(Broadcaster&) override { ++count; }
};

// Paints at once into a cleared image, with no window or message loop. Some callers drop the
// result and want just the side effect of a paint, such as filling a cache.
juce::Image paintOf(juce::Component& c)
{
    juce::Image image(juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g(image);
    c.paintEntireComponent(g, false);
    return image;
}
} // namespace

using ColourPickers = GuiFixture;

TEST_F(ColourPickers, SizeFollowsTheStripsAndSwatches)
{
    struct Case
    {
        bool alpha, swatches;
        int height;
        juce::Rectangle<int> space;
    };

    // Leaving out the opacity strip adds 36 to the height (185 to 221, 242 to 278), and showing
    // the swatches adds 57 (185 to 242, 221 to 278). The field grows by the same 36, from 169 to
    // 205. The width stays at 241 throughout.
    for (auto c : {Case{true, true, 242, {8, 8, 169, 169}}, Case{false, true, 278, {8, 8, 197, 205}},
                   Case{true, false, 185, {}}, Case{false, false, 221, {}}})
    {
        ColourPicker picker(c.alpha, c.swatches, paletteColours());
        EXPECT_EQ(picker.getWidth(), 241);
        EXPECT_EQ(picker.getHeight(), c.height) << c.alpha << c.swatches;
        EXPECT_EQ(picker.getOpacityStrip() != nullptr, c.alpha);
        EXPECT_EQ(picker.getSwatchGrid() != nullptr, c.swatches);
        // An empty rectangle marks a case whose field bounds are not checked.
        if (!c.space.isEmpty())
        {
            EXPECT_EQ(picker.getColourSpace().getBounds(), c.space) << c.alpha;
        }
    }
}

TEST_F(ColourPickers, APickerWithoutAlphaDropsIt)
{
    ColourPicker picker(false, false, {});
    picker.setColour(juce::Colour(0x80ff0000));
    EXPECT_EQ(picker.getColour(), juce::Colour(0xffff0000));
}

TEST_F(ColourPickers, SettingTheShownColourTellsNothingAndAnotherAlphaTellsTwice)
{
    PickerLog log;
    ColourPicker picker(true, false, {});
    BroadcastCount broadcasts;
    picker.addListener(&log);
    picker.getModel().addListener(&broadcasts);

    picker.setColour(juce::Colour(0xff336699));
    const auto changes = log.changed.size();
    // Feeds back what the picker itself reports, so the count must stay where the first call left
    // it.
    picker.setColour(picker.getColour());
    EXPECT_EQ(log.changed.size(), changes);

    // Drops what the first setColour caused, leaving the counts below to the alpha change alone.
    broadcasts.count = 0;
    log.changed.clear();
    // Hue, saturation and brightness stay the same and alpha goes from 0xff to 0x40. The model
    // broadcasts twice for this, and the listener hears the same colour both times.
    picker.setColour(picker.getColour().withAlpha((juce::uint8)0x40));
    EXPECT_EQ(broadcasts.count, 2);
    ASSERT_EQ(log.changed.size(), 2u);
    EXPECT_EQ(log.changed[0], log.changed[1]);
    // Declared after the picker, the counter is destroyed first, so it has to leave the model
    // while both still exist.
    picker.getModel().removeListener(&broadcasts);
}

TEST_F(ColourPickers, StripsAndFieldSetTheirValueFromThePressPosition)
{
    ColourPicker picker(true, false, {});
    auto& hue = picker.getHueStrip();
    auto& space = picker.getColourSpace();
    const float h = (float)hue.getHeight();

    hue.pointerDown(pickerMouse, {5, 0}, true);
    EXPECT_EQ(picker.getModel().getHue(), 0.0f);
    // The hue is y divided by the height, so the last row gives (h - 1) / h, just short of 1.
    // Reaching exactly 1 takes a drag past the end, which is clamped.
    hue.pointerDrag(pickerMouse, {5, hue.getHeight() - 1}, true);
    EXPECT_FLOAT_EQ(picker.getModel().getHue(), (h - 1.0f) / h);
    hue.pointerDrag(pickerMouse, {5, hue.getHeight() + 40}, true);
    EXPECT_EQ(picker.getModel().getHue(), 1.0f);
    hue.pointerUp(pickerMouse);

    // Saturation grows from left to right and brightness falls from top to bottom: the top left
    // corner is 0 and 1, and a drag beyond the bottom right is clamped to 1 and 0.
    space.pointerDown(pickerMouse, {0, 0}, true);
    EXPECT_EQ(picker.getModel().getSaturation(), 0.0f);
    EXPECT_EQ(picker.getModel().getBrightness(), 1.0f);
    space.pointerDrag(pickerMouse, {space.getWidth() + 50, space.getHeight() + 50}, true);
    EXPECT_EQ(picker.getModel().getSaturation(), 1.0f);
    EXPECT_EQ(picker.getModel().getBrightness(), 0.0f);

    // The mouse is still down here. If the touch at x = 10 counted, saturation would drop close to
    // 0 instead of staying at 1.
    space.pointerDown(pickerTouch, {10, 10}, true);
    space.pointerDrag(pickerTouch, {10, 10}, true);
    EXPECT_EQ(picker.getModel().getSaturation(), 1.0f) << "a second pointer is ignored";
    space.pointerUp(pickerTouch);
    space.pointerDrag(pickerMouse, {0, 0}, true);
    EXPECT_EQ(picker.getModel().getSaturation(), 0.0f) << "its release ended nothing";

    auto& opacity = *picker.getOpacityStrip();
    // Half the height is an integer division, hence a tolerance instead of an exact 0.5.
    opacity.pointerDown(pickerMouse, {5, opacity.getHeight() / 2}, true);
    EXPECT_NEAR(picker.getModel().getAlpha(), 0.5f, 0.01f);
}

TEST_F(ColourPickers, TheDotMarksTheFirstEqualSwatchAndNoneWithoutAMatch)
{
    const std::vector<juce::Colour> colours{juce::Colours::red, juce::Colours::blue, juce::Colours::red};
    ColourPicker picker(false, true, colours);
    auto& grid = *picker.getSwatchGrid();

    picker.setColour(juce::Colours::red);
    EXPECT_EQ(grid.getSelectedIndex(), std::optional<int>(0));

    picker.setColour(juce::Colours::green);
    EXPECT_EQ(grid.getSelectedIndex(), std::nullopt);

    // Cells are numbered along the rows, 14 to a row: x = 17 is already in the second column, and
    // y = 17 starts the second row at index 14.
    EXPECT_EQ(ColourPicker::SwatchComp::indexAt({0, 0}), 0);
    EXPECT_EQ(ColourPicker::SwatchComp::indexAt({17, 1}), 1);
    EXPECT_EQ(ColourPicker::SwatchComp::indexAt({1, 17}), 14);
    // x = 17 falls on index 1, blue. One press both sets the picker's colour and moves the dot.
    grid.mouseDown(mouseEventAt(grid, {17, 5}));
    EXPECT_EQ(picker.getColour(), juce::Colours::blue);
    EXPECT_EQ(grid.getSelectedIndex(), std::optional<int>(1));

    grid.mouseMove(mouseEventAt(grid, {5, 5}, {}));
    // x = 100 lies beyond the three swatches, so the highlight stays on index 0 from the move
    // before.
    grid.mouseMove(mouseEventAt(grid, {100, 5}, {}));
    EXPECT_EQ(grid.getHoveredIndex(), std::optional<int>(0)) << "empty cells keep the previous highlight";
}

TEST_F(ColourPickers, ReturnWithAnyModifiersChoosesAndEscapeIsLeftAlone)
{
    PickerLog log;
    ColourPicker picker(true, true, paletteColours());
    picker.addListener(&log);
    picker.setColour(juce::Colours::orange);

    EXPECT_TRUE(
        picker.keyPressed(juce::KeyPress(juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE(picker.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    // Of the two double-clicks the plain one chooses and the right-button one does not. Together
    // with Shift+Return that makes two entries.
    picker.getHueStrip().mouseDoubleClick(mouseEventAt(picker.getHueStrip(), {3, 3}));
    picker.getHueStrip().mouseDoubleClick(
        mouseEventAt(picker.getHueStrip(), {3, 3}, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ(log.chosen, (std::vector<juce::Colour>{juce::Colours::orange, juce::Colours::orange}));

    {
        // Destroyed at the end of this block, which sends the one closing event. The outer picker
        // shares the log but is still alive when the count is checked.
        ColourPicker closing(false, false, {});
        closing.addListener(&log);
    }
    EXPECT_EQ(log.closing, 1);
}

TEST_F(ColourPickers, ThePlaneIsBuiltAtHalfSizeOnceUntilTheHueChanges)
{
    ColourPicker picker(true, true, paletteColours());
    auto& space = picker.getColourSpace();
    picker.setColour(juce::Colour(0xff3080c0));

    // The first paint builds the plane and caches it at half size, 169 / 2 = 84 pixels wide. Its
    // top left pixel is white because saturation is 0 and brightness 1 there.
    paintOf(space);
    ASSERT_EQ(space.getImageBuilds(), 1);
    EXPECT_EQ(space.getCachedImage().getWidth(), 169 / 2);
    EXPECT_EQ(space.getCachedImage().getPixelAt(0, 0), juce::Colours::white);

    // First drags without a press, then a press with drags down the other diagonal. Neither may
    // cause another build, as the plane depends on the hue alone.
    for (int x = 0; x < 160; x += 10)
        space.pointerDrag(pickerMouse, {x, x}, true);
    space.pointerDown(pickerMouse, {20, 20}, true);
    for (int x = 0; x < 160; x += 10)
        space.pointerDrag(pickerMouse, {x, 160 - x}, true);
    paintOf(space);
    EXPECT_EQ(space.getImageBuilds(), 1) << "saturation and brightness only move the marker";

    // The colour set above has a hue of about 0.57, so 0.5 is a real change. It drops the cached
    // image at once, but the new one is not built until the next paint.
    picker.getModel().setHue(0.5f);
    EXPECT_TRUE(space.getCachedImage().isNull());
    paintOf(space);
    EXPECT_EQ(space.getImageBuilds(), 2);
}
