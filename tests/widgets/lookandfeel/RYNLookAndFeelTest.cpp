/*
 * Checks that there is one RYNLookAndFeel, that it can be made JUCE's default, and that its
 * palette holds the expected colours. The first test asks for the instance from several threads at
 * once, the second swaps the global default and puts it back, and the third looks colour ids up
 * directly on the instance.
 */
#include "GuiFixture.h"

#include "widgets/lookandfeel/RYNLookAndFeel.h"
#include "widgets/lookandfeel/StyleColours.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <set>
#include <thread>
#include <vector>

using LookAndFeelTest = GuiFixture;

TEST_F(LookAndFeelTest, ThreadsAskingAtOnceAllGetTheOneInstance)
{
    // Sized before the threads start, so each one writes its own element and no lock is needed.
    // They are joined before anything is read.
    std::vector<RYNLookAndFeel*> seen(8, nullptr);
    std::vector<std::thread> threads;

    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = RYNLookAndFeel::getInstance(); });

    for (auto& t : threads)
        t.join();

    const std::set<RYNLookAndFeel*> distinct(seen.begin(), seen.end());
    ASSERT_EQ(distinct.size(), 1u);
    EXPECT_NE(*distinct.begin(), nullptr);
    EXPECT_EQ(*distinct.begin(), RYNLookAndFeel::getInstance());
}

TEST_F(LookAndFeelTest, MakingItTheDefaultInstallsTheInstanceOnceAndKeepsIt)
{
    juce::LookAndFeel_V4 other;
    // Starting from a different default shows that makeDefault() really replaces it. The second
    // call below must leave the instance in place.
    juce::LookAndFeel::setDefaultLookAndFeel(&other);

    RYNLookAndFeel::makeDefault();
    EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), RYNLookAndFeel::getInstance());

    RYNLookAndFeel::makeDefault();
    EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), RYNLookAndFeel::getInstance());

    // A label without a look and feel of its own falls back to the default, as any ordinary widget
    // would.
    juce::Label label;
    EXPECT_EQ(&label.getLookAndFeel(), RYNLookAndFeel::getInstance());

    // The default is global to the program. Passing null returns JUCE to its built-in one, so
    // later tests do not inherit this change.
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

TEST_F(LookAndFeelTest, StandardWidgetsReadTheDarkPalette)
{
    struct Case
    {
        int colourId;
        juce::uint32 argb;
    };

    // Values are ARGB, with alpha in the top byte: 0x00000000 means that the list outline is not
    // visible. The first entry is computed from the style colour, so it follows a change there,
    // while the others are fixed.
    const Case cases[] = {
        {juce::PopupMenu::backgroundColourId, getStyleColour(0).brighter(0.025f).getARGB()},
        {juce::PopupMenu::highlightedBackgroundColourId, 0xfff6ae2d},
        {juce::ListBox::backgroundColourId, 0xff282a36},
        {juce::ListBox::outlineColourId, 0x00000000},
        {juce::TextButton::buttonColourId, 0xff808080},
        {juce::TextButton::buttonOnColourId, 0xff64b5f6},
        {juce::Label::textColourId, 0xffffffff},
        {juce::TextEditor::backgroundColourId, 0xff4a4a4a},
        {juce::TextEditor::highlightColourId, 0xff1976d2},
        {juce::TextEditor::focusedOutlineColourId, 0xff64b5f6},
        {juce::CaretComponent::caretColourId, 0xffffffff},
        {juce::CodeEditorComponent::backgroundColourId, 0xfffafafa},
        {juce::ScrollBar::thumbColourId, 0xffa0a0a0},
        {juce::AlertWindow::backgroundColourId, 0xff22222c},
        {juce::ComboBox::backgroundColourId, 0xff4a4a4a},
        {juce::TreeView::dragAndDropIndicatorColourId, 0xff8099b7},
        {juce::TooltipWindow::backgroundColourId, 0xfff0f0f0},
        {juce::TooltipWindow::textColourId, 0xff101010},
        {juce::DirectoryContentsDisplayComponent::highlightColourId, 0xff44475a},
    };

    auto& lookAndFeel = *RYNLookAndFeel::getInstance();

    // On failure the id is printed in hexadecimal, the way JUCE's headers write it.
    for (const auto& c : cases)
        EXPECT_EQ(lookAndFeel.findColour(c.colourId).getARGB(), c.argb) << std::hex << c.colourId;

    // The outline colours the drawing code relies on stay at the base's values.
    EXPECT_EQ(lookAndFeel.findColour(juce::AlertWindow::outlineColourId).getARGB(), 0xff666666u);
    // Black at an alpha of 0x4c, which is 76 of 255 or about 30 percent.
    EXPECT_EQ(lookAndFeel.findColour(juce::TooltipWindow::outlineColourId).getARGB(), 0x4c000000u);
}
