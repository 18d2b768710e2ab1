#include "GuiFixture.h"

#include "widgets/lookandfeel/ListBox.h"

#include <optional>

namespace
{
/** Remembers whether the list held the focus the last time its selected row was painted. */
class FocusSeeingRows : public juce::ListBoxModel
{
public:
    int getNumRows() override { return 5; }

    void paintListBoxItem(int, juce::Graphics&, int, int, bool selected) override
    {
        if (selected && list != nullptr)
            lastPaintSawFocus = list->hasKeyboardFocus(true);
    }

    juce::ListBox* list = nullptr;
    std::optional<bool> lastPaintSawFocus;
};

struct FocusWindow
{
    explicit FocusWindow(juce::ListBox& listToShow) : list(listToShow)
    {
        window.setBounds(40, 40, 300, 200);
        list.setBounds(0, 0, 300, 150);
        elsewhere.setBounds(0, 160, 300, 30);
        window.addAndMakeVisible(list);
        window.addAndMakeVisible(elsewhere);
        window.addToDesktop(0);
        window.setVisible(true);
        window.toFront(true);
    }

    ~FocusWindow() { window.removeFromDesktop(); }

    juce::ListBox& list;
    juce::Component window;
    juce::TextEditor elsewhere;
};
} // namespace

using ListBoxFocus = WindowFixture;

// Other test programs share the display and can take the window's X focus,
// which takes the keyboard focus out of the window: each step is tried again
// until the focus stays where it was put. What is checked is what the last
// paint of the selected row saw, never a count of paints, so stray repaints
// can only confirm the shade earlier.
TEST_F(ListBoxFocus, TheSelectedRowsShadeFollowsTheFocusInAndOut)
{
    FocusSeeingRows rows;
    ryn::ListBox list("rows", &rows);
    rows.list = &list;
    FocusWindow shown(list);
    list.updateContent();
    list.selectRow(2);

    const auto settle = [&](juce::Component& target, bool listFocused)
    {
        for (int attempt = 0; attempt < 5; ++attempt)
        {
            target.grabKeyboardFocus();

            if (loop.runUntil([&] { return target.hasKeyboardFocus(false) && rows.lastPaintSawFocus == listFocused; },
                              3000) &&
                target.hasKeyboardFocus(false))
                return true;
        }

        return false;
    };

    EXPECT_TRUE(settle(shown.elsewhere, false));
    EXPECT_TRUE(settle(list, true)) << "focus entering the list";
    EXPECT_TRUE(settle(shown.elsewhere, false)) << "focus leaving the list";
}
