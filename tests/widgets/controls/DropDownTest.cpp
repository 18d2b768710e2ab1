/*
 * Checks a drop-down both as data and on screen. The DropDownItems tests fill the list, build its
 * popup menu without opening it and read the rows back through entriesOf. The DropDownPopup tests
 * put the control in a desktop window, open the real menu and run the message loop until it
 * appears or closes. A ChoiceLog added as a listener records the announced ids in order, which
 * tells a silent selection from a notified one.
 */
#include "GuiFixture.h"

#include "widgets/controls/DropDown.h"

#include <stdexcept>
#include <vector>

namespace
{
struct ChoiceLog : DropDown::Listener
{
    std::vector<int> ids;
    void dropDownChanged(DropDown*, int id) override { ids.push_back(id); }
};

/** Paints only the selected text, so that a test can look at it. */
class PlainDropDown : public DropDown
{
public:
    void paint(juce::Graphics& g) override { drawSelectedText(g, getLocalBounds()); }
};

// The leaves are 10, then 20 and 30 inside the submenu, then 40. A numbering that also counted the
// submenu row or the separator would not give them the result ids 1 to 4.
std::vector<DropDown::Item> nestedItems()
{
    auto sub = DropDown::Item::subMenu("More");
    sub.subItems = {DropDown::Item::item(20, "b"), DropDown::Item::item(30, "c")};
    return {DropDown::Item::item(10, "a", "Ctrl+A"), sub, DropDown::Item::separator(),
            DropDown::Item::item(40, "d")};
}

struct Entry
{
    int resultId;
    juce::String text;
    bool enabled, ticked;
};

// The iterator descends into submenus; separators and rows that open a submenu are left out, so an
// index counts leaves alone. Texts and flags are copied, which lets a caller pass the menu of a
// temporary popup.
std::vector<Entry> entriesOf(const juce::PopupMenu& menu)
{
    std::vector<Entry> entries;

    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
    {
        const auto& item = it.getItem();
        if (!item.isSeparator && item.subMenu == nullptr)
            entries.push_back({item.itemID, item.text, item.isEnabled, item.isTicked});
    }

    return entries;
}

// A popup menu is modal while it is open, and the tests make nothing else modal, so null means
// that the menu has closed.
juce::Component* openMenu()
{
    return juce::Component::getCurrentlyModalComponent();
}
} // namespace

using DropDownItems = GuiFixture;
using DropDownPopup = WindowFixture;

TEST_F(DropDownItems, ANewDropDownShowsNone)
{
    PlainDropDown dropDown;
    EXPECT_EQ(dropDown.getSelectedId(), DropDown::noSelection);
    EXPECT_EQ(dropDown.getSelectedId(), -999999);
    EXPECT_EQ(dropDown.getSelectedText(), "None");
    EXPECT_FALSE(dropDown.hasSelectableItems());
}

TEST_F(DropDownItems, ResultIdsCountFromOneDepthFirstInPopupOrder)
{
    PlainDropDown dropDown;
    dropDown.setItems(nestedItems());
    dropDown.setSelectedId(30, false);

    const auto popup = dropDown.makePopup();
    EXPECT_EQ(popup.itemIds, (std::map<int, int>{{1, 10}, {2, 20}, {3, 30}, {4, 40}}));

    const auto entries = entriesOf(popup.menu);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[2].text, "c");
    EXPECT_TRUE(entries[2].ticked);
    EXPECT_FALSE(entries[0].ticked);
    EXPECT_EQ(dropDown.getSelectedText(), "c");
}

TEST_F(DropDownItems, AnEmptyListOffersOnlyADisabledTickedNone)
{
    PlainDropDown dropDown;
    const auto entries = entriesOf(dropDown.makePopup().menu);

    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].resultId, -999999);
    EXPECT_EQ(entries[0].text, "None");
    EXPECT_FALSE(entries[0].enabled);
    EXPECT_TRUE(entries[0].ticked);
    // The placeholder has a row in the menu but no mapping, so its result id leads to no item.
    EXPECT_TRUE(dropDown.makePopup().itemIds.empty());
}

TEST_F(DropDownItems, SelectingTheFirstWhenInvalidSkipsSubMenusAndSeparatorsButNotDisabledItems)
{
    PlainDropDown dropDown;
    ChoiceLog log;
    dropDown.addListener(&log);

    dropDown.setItems({DropDown::Item::separator(), DropDown::Item::subMenu("empty")});
    dropDown.selectFirstIfInvalid(true);
    EXPECT_EQ(dropDown.getSelectedId(), DropDown::noSelection);

    // Item 7 comes before 8 and wins although it is disabled.
    auto disabled = DropDown::Item::item(7, "off");
    disabled.enabled = false;
    dropDown.setItems({DropDown::Item::separator(), disabled, DropDown::Item::item(8, "on")});
    dropDown.selectFirstIfInvalid(true);
    EXPECT_EQ(dropDown.getSelectedId(), 7);
    EXPECT_EQ(log.ids, std::vector<int>{7});

    // With 7 selected the list is already valid and this call adds nothing to the log; the second
    // 7 comes from setSelectedId.
    dropDown.selectFirstIfInvalid(true);
    dropDown.setSelectedId(7, true);
    EXPECT_EQ(log.ids, (std::vector<int>{7, 7})) << "setting the current id with notify still notifies";
}

TEST_F(DropDownItems, AShortTextShowsInTheBoxAndAVanishedIdShowsNone)
{
    PlainDropDown dropDown;
    auto item = DropDown::Item::item(3, "Long description");
    item.shortText = "Short";
    dropDown.setItems({item});
    dropDown.setSelectedId(3, false);
    EXPECT_EQ(dropDown.getSelectedText(), "Short");
    EXPECT_EQ(entriesOf(dropDown.makePopup().menu)[0].text, "Long description");

    // Replacing the items does not reset the selection: id 3 stays although no item has it, and
    // only the text falls back.
    dropDown.setItems({DropDown::Item::item(4, "other")});
    EXPECT_EQ(dropDown.getSelectedId(), 3);
    EXPECT_EQ(dropDown.getSelectedText(), "None");
}

TEST_F(DropDownItems, OnlyColourZeroExists)
{
    PlainDropDown dropDown;
    EXPECT_EQ(dropDown.getColour(0), juce::Colour(0xffe0e0e0));

    try
    {
        dropDown.setColour(1, juce::Colours::red);
        FAIL() << "index 1 must throw";
    }
    catch (const std::out_of_range& error)
    {
        EXPECT_STREQ(error.what(), "array<>: index out of range");
    }

    EXPECT_THROW(dropDown.getColour(-1), std::out_of_range);
    EXPECT_EQ(dropDown.getColour(0), juce::Colour(0xffe0e0e0)) << "nothing changed";
}

TEST_F(DropDownItems, MarginsWiderThanTheBoxLeaveTheTextNoRoom)
{
    PlainDropDown dropDown;
    dropDown.setSize(40, 20);
    // The margins add up to 60 on a box 40 wide. PlainDropDown draws nothing but the text, so any
    // visible pixel would be text outside its area.
    dropDown.setLeftMargin(30);
    dropDown.setRightMargin(30);

    const auto image = dropDown.createComponentSnapshot(dropDown.getLocalBounds());
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ASSERT_EQ(image.getPixelAt(x, y).getAlpha(), 0);
}

TEST_F(DropDownPopup, ChoosingAnotherEntryNotifiesOnceAndTheTickedOneNotAtAll)
{
    juce::Component window;
    PlainDropDown dropDown;
    window.setBounds(100, 100, 300, 200);
    dropDown.setBounds(10, 10, 150, 24);
    window.addAndMakeVisible(dropDown);
    window.addToDesktop(0);
    window.setVisible(true);

    ChoiceLog log;
    dropDown.addListener(&log);
    dropDown.setItems({DropDown::Item::item(10, "a"), DropDown::Item::item(40, "d")});
    dropDown.setSelectedId(10, false);

    // Opens the menu with the down key, moves the highlight by the given number of steps and
    // confirms. One step lands on the first row, two on the second.
    auto choose = [&](int downs)
    {
        EXPECT_TRUE(dropDown.keyPressed(juce::KeyPress(juce::KeyPress::downKey)));
        EXPECT_TRUE(loop.runUntil([] { return openMenu() != nullptr; }));
        for (int i = 0; i < downs; ++i)
            openMenu()->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
        openMenu()->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        EXPECT_TRUE(loop.runUntil([] { return openMenu() == nullptr; }));
        // The condition never holds, so the loop runs for the whole timeout. A late or doubled
        // notification then arrives before the caller looks at the log.
        loop.runUntil([] { return false; }, 50);
    };

    choose(1); // the ticked "a"
    EXPECT_TRUE(log.ids.empty());

    choose(2);
    EXPECT_EQ(log.ids, std::vector<int>{40});
    EXPECT_EQ(dropDown.getSelectedId(), 40);

    window.removeFromDesktop();
}

TEST_F(DropDownPopup, ADropDownDeletedWhileItsPopupIsOpenIsLeftAlone)
{
    juce::Component window;
    auto dropDown = std::make_unique<PlainDropDown>();
    window.setBounds(100, 100, 300, 200);
    dropDown->setBounds(10, 10, 150, 24);
    window.addAndMakeVisible(*dropDown);
    window.addToDesktop(0);
    window.setVisible(true);

    dropDown->setItems(nestedItems());
    dropDown->showPopup();
    ASSERT_TRUE(loop.runUntil([] { return openMenu() != nullptr; }));

    // The order matters: the menu is still open when its owner goes, and it is dismissed only
    // afterwards, with no drop-down left to receive a result.
    dropDown.reset();
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE(loop.runUntil([] { return openMenu() == nullptr; }));
    window.removeFromDesktop();
}
