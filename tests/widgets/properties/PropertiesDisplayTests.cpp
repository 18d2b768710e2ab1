/*
 * Tests the display that stacks property rows and collapsible groups: pixel layout, filter, header
 * clicks and keys, listeners, scrolling and focus. The tests build a Sheet and add rows to it, and
 * those about layout call updateLayout before they read bounds, which are in the coordinates of
 * the scrolled content. Rows are handed over to the display or to a group, so a raw pointer kept
 * by a test is good only while its row stays there. Tests that move the keyboard focus put the
 * display on the desktop.
 */
#include "widgets/properties/PropertiesDisplay.h"
#include "widgets/properties/PropertiesDisplayStyle.h"
#include "widgets/buttons/SvgPushButton.h"

#include "support/WindowFixture.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace
{
constexpr int labelBit = PropertyEditor::hasLabel;

/** A row whose focusable widget fills its editor bounds. */
struct PlacedRow : PropertyEditor
{
    // The base class is given a plain component as its widget, so getEditorComponent has something
    // to return in the body below.
    PlacedRow(const juce::String& name, int height, int flags)
        : PropertyEditor(name, flags, std::make_unique<juce::Component>(), 100, height)
    {
        // A JUCE component does not want focus unless told so; without this the Tab tests could
        // not reach the widget.
        getEditorComponent()->setWantsKeyboardFocus(true);
    }
    // The widget takes the editor bounds unchanged, so the scrolling tests can read a row's place
    // from the widget's own getY and getBottom.
    void resized() override { getEditorComponent()->setBounds(getEditorBounds()); }
};

// The default height of 20 is below the row height of 23 set by Sheet, so such a row comes out 23
// high. A larger one, such as 100, is kept.
std::unique_ptr<PropertyEditor> row(const juce::String& name, int height = 20, int flags = labelBit)
{
    return std::make_unique<PlacedRow>(name, height, flags);
}

/** A sidebar-sized display, laid out as the sidebar configures it. */
struct Sheet
{
    Sheet()
    {
        // Half of the 260 pixel width, which leaves the other 130 to the widgets. The 400 pixel
        // height cannot hold 30 rows, which at 23 plus a gap of 1 need about 720; the scrolling
        // tests rely on that.
        display.setLabelWidth(130);
        display.setRowHeight(23);
        display.setSize(260, 400);
    }

    // Keeps the raw pointer before the move, since owned is null afterwards. From then on the
    // group owns the row.
    PropertyEditor* add(PropertiesDisplay::Group* group, const juce::String& name, int height = 20)
    {
        auto owned = row(name, height);
        auto* raw = owned.get();
        group->addProperty(std::move(owned));
        return raw;
    }

    PropertiesDisplay display;
};

struct Recorder : PropertiesDisplay::Listener
{
    void groupOpenChanged(PropertiesDisplay::Group& g, bool open) override
    {
        // Logged before onChange runs, so the entry is there even when the callback changes the
        // listener list.
        changes.push_back(g.getName() + (open ? " open" : " closed"));
        if (onChange)
            onChange();
    }
    void scrollPositionChanged(PropertiesDisplay&, double y) override { scrolls.push_back(y); }

    std::vector<juce::String> changes;
    std::vector<double> scrolls;
    std::function<void()> onChange;
};

// Builds an event whose press point equals its position and whose originator is the component
// itself, as for a click that never moved. The tests pass it straight to the header's handlers, so
// no message loop or mouse is involved.
juce::MouseEvent click(juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods, int clicks = 1)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0, 0, 0, 0, &c,
                            &c, juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), clicks,
                            false);
}

const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);

using Display = testsupport::GuiFixture;
} // namespace

TEST_F(Display, AnEmptyDisplayLaysOutToAContentAsLargeAsItsViewport)
{
    Sheet sheet;
    sheet.display.updateLayout();
    // Compared with the size the viewport reports and not with 400 by 260, so the test makes no
    // assumption about what the viewport keeps for itself.
    EXPECT_EQ(sheet.display.getContent().getHeight(), sheet.display.getViewport().getMaximumVisibleHeight());
    EXPECT_EQ(sheet.display.getContent().getWidth(), sheet.display.getViewport().getMaximumVisibleWidth());
}

TEST_F(Display, RowsOfTheSidebarStandOnePixelApartBesideA130PixelLabel)
{
    Sheet sheet;
    auto* general = sheet.display.addGroup("General", true);
    auto* name = sheet.add(general, "Name");
    auto* tall = sheet.add(general, "Script", 100);
    auto loose = row("Loose");
    auto* looseRow = loose.get();
    sheet.display.addRow(std::move(loose));
    sheet.display.updateLayout();

    // The loose row starts at the very top, and its requested height of 20 is raised to 23.
    EXPECT_EQ(looseRow->getBounds(), juce::Rectangle<int>(0, 0, 260, 23));
    // The loose run ends 3 pixels lower, then one pixel apart: the header starts at 27.
    EXPECT_EQ(general->getBounds().getY(), 27);
    // The header takes 27 to 50, so the first row runs from 50 to 73. One pixel further on, the
    // second starts at 74.
    EXPECT_EQ(name->getBounds(), juce::Rectangle<int>(0, 50, 260, 23));
    EXPECT_EQ(name->getLabelBounds(), juce::Rectangle<int>(0, 50, 130, 23));
    // Label and editor bounds share the row's coordinates: both have y 50, not an offset of 0
    // inside the row.
    EXPECT_EQ(name->getEditorBounds(), juce::Rectangle<int>(130, 50, 130, 23));
    EXPECT_EQ(tall->getBounds(), juce::Rectangle<int>(0, 74, 260, 100));
    ASSERT_EQ(sheet.display.getSeparators().size(), 1u);
    // The last row ends at 174 and the line follows 3 pixels lower, at 177.
    EXPECT_EQ(sheet.display.getSeparators()[0], juce::Rectangle<int>(0, 177, 260, 1));
    EXPECT_EQ(general->getHeaderComponent().getHeight(), 23);
}

TEST_F(Display, ATallRowKeepsItsLabelBesideItsFirstLine)
{
    Sheet sheet;
    sheet.display.setRowHeight(24);
    auto* tall = sheet.add(sheet.display.addGroup("Script", true), "Script", 100);
    sheet.display.updateLayout();

    EXPECT_EQ(tall->getBounds().getHeight(), 100);
    // Feeds the label bounds of the layout into the style's placement, so the two are checked
    // together. The row is 100 high, yet its text must stay within the first 24 pixels.
    const auto text =
        PropertiesDisplayStyle::placeLabel(tall->getFlags(), tall->getLabelBounds(), 24, true).text;
    EXPECT_EQ(text.getY(), tall->getBounds().getY() + 2);
    EXPECT_LE(text.getBottom(), tall->getBounds().getY() + 24);
}

TEST_F(Display, ARowWithoutTheLabelBitSpansTheWholeWidth)
{
    Sheet sheet;
    // Ownership passes to the unique_ptr on the next line; wide only keeps the address for the
    // checks.
    auto* wide = row("Keyboard", 40, 0).release();
    sheet.display.addRow(std::unique_ptr<PropertyEditor>(wide));
    sheet.display.updateLayout();
    EXPECT_TRUE(wide->getLabelBounds().isEmpty());
    EXPECT_EQ(wide->getEditorBounds(), juce::Rectangle<int>(0, 0, 260, 40));
}

// Matching ignores case. "vel" finds the group Velocity by its name, so Amount and Curve show
// although neither contains it. Notes does not match, so it shows only Velocity range. Timing has
// no match at all and disappears with its header.
TEST_F(Display, TheFilterShowsMatchingGroupsWholeAndOtherwiseOnlyMatchingRows)
{
    Sheet sheet;
    auto* velocity = sheet.display.addGroup("Velocity", true);
    auto* amount = sheet.add(velocity, "Amount");
    auto* curve = sheet.add(velocity, "Curve");
    auto* notes = sheet.display.addGroup("Notes", true);
    auto* range = sheet.add(notes, "Velocity range");
    auto* pitch = sheet.add(notes, "Pitch");
    auto* timing = sheet.display.addGroup("Timing", true);
    auto* swing = sheet.add(timing, "Swing");
    auto& d = sheet.display;

    d.setFilterEnabled(true);
    EXPECT_TRUE(d.isRowShown(pitch) && d.isRowShown(swing)) << "an empty filter shows everything";

    d.setFilterText("vel");
    EXPECT_TRUE(d.isRowShown(amount) && d.isRowShown(curve));
    EXPECT_TRUE(d.isRowShown(range));
    EXPECT_FALSE(d.isRowShown(pitch));
    EXPECT_FALSE(d.isGroupShown(timing));
    EXPECT_FALSE(d.isRowShown(swing));
    // A hidden header or widget has no parent, rather than being parented and invisible.
    EXPECT_EQ(timing->getHeaderComponent().getParentComponent(), nullptr);
    EXPECT_EQ(pitch->getComponent(0)->getParentComponent(), nullptr);
    // One line each for Velocity and Notes. The test never calls updateLayout, so the separators
    // have to be current after setFilterText alone.
    EXPECT_EQ(d.getSeparators().size(), 2u);

    // The text "vel" is still set; turning the filter off is enough to show everything again.
    d.setFilterEnabled(false);
    EXPECT_TRUE(d.isRowShown(pitch) && d.isGroupShown(timing));
}

// The closed state wins over the filter: the name matches, so the header shows, but the row stays
// hidden and its widget has no parent.
TEST_F(Display, AClosedGroupShowsItsHeaderButNoneOfItsRowsWhateverTheFilterSays)
{
    Sheet sheet;
    auto* closed = sheet.display.addGroup("Velocity", false);
    auto* amount = sheet.add(closed, "Amount");
    sheet.display.setFilterEnabled(true);
    sheet.display.setFilterText("vel");

    EXPECT_TRUE(sheet.display.isGroupShown(closed));
    EXPECT_FALSE(sheet.display.isRowShown(amount));
    EXPECT_EQ(amount->getComponent(0)->getParentComponent(), nullptr);
}

TEST_F(Display, AltClickingTheIconOfAnOpenGroupClosesEveryGroupAndReportsEach)
{
    Sheet sheet;
    Recorder recorder;
    auto* first = sheet.display.addGroup("First", true);
    sheet.display.addGroup("Second", true);
    sheet.display.addGroup("Third", false);
    sheet.display.addListener(&recorder);
    sheet.display.updateLayout();

    auto& header = first->getHeaderComponent();
    // An x of 8 falls on the icon. Alt extends the click from this group to the others.
    header.mouseUp(click(header, {8.0f, 10.0f}, left.withFlags(juce::ModifierKeys::altModifier)));

    // Third was closed already, so it reports nothing: listeners hear of changes only.
    EXPECT_THAT(recorder.changes, ElementsAre("First closed", "Second closed"));
    for (int i = 0; i < sheet.display.getNumGroups(); ++i)
        EXPECT_FALSE(sheet.display.getGroup(i)->isOpen());

    header.mouseUp(click(header, {60.0f, 10.0f}, left)); // outside the icon's box
    EXPECT_FALSE(first->isOpen());
    // At this same spot one click left the group closed, while a double-click opens it.
    header.mouseDoubleClick(click(header, {60.0f, 10.0f}, left, 2));
    EXPECT_TRUE(first->isOpen());
    // The recorder is declared after sheet and so destroyed before it; it has to leave the
    // listener list first, or the display would keep a dangling pointer.
    sheet.display.removeListener(&recorder);
}

TEST_F(Display, HeaderKeysOpenCloseAndToggleAndRightOnAnOpenGroupIsConsumed)
{
    Sheet sheet;
    auto* group = sheet.display.addGroup("Group", true);
    auto* other = sheet.display.addGroup("Other", true);
    auto& header = group->getHeaderComponent();

    // Nothing changes, but the result must still be true: JUCE passes a key that a component does
    // not consume on to its parent.
    EXPECT_TRUE(header.keyPressed(juce::KeyPress(juce::KeyPress::rightKey)));
    EXPECT_TRUE(group->isOpen());
    EXPECT_TRUE(header.keyPressed(juce::KeyPress(juce::KeyPress::leftKey)));
    EXPECT_FALSE(group->isOpen());
    // Without Alt, a key affects only the group whose header received it; the Alt case further
    // down closes this one too.
    EXPECT_TRUE(other->isOpen());
    EXPECT_TRUE(header.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_TRUE(group->isOpen());
    EXPECT_TRUE(
        header.keyPressed(juce::KeyPress(juce::KeyPress::leftKey, juce::ModifierKeys::altModifier, 0)));
    EXPECT_FALSE(other->isOpen());
    EXPECT_FALSE(header.keyPressed(juce::KeyPress('a')));
}

// The first listener removes the second while it is being told of a change. The second must then
// hear nothing, which also requires that the first is told before it, and the third must hear each
// change exactly once.
TEST_F(Display, RemovingAListenerInsideGroupOpenChangedSkipsAndRepeatsNobody)
{
    Sheet sheet;
    Recorder first, second, third;
    first.onChange = [&] { sheet.display.removeListener(&second); };
    sheet.display.addListener(&first);
    sheet.display.addListener(&second);
    sheet.display.addListener(&third);
    auto* group = sheet.display.addGroup("Group", true);

    group->setOpen(false, true);
    // Runs the callback again, so removeListener also meets a listener that has already been
    // removed.
    group->setOpen(true, true);
    EXPECT_THAT(first.changes, ElementsAre("Group closed", "Group open"));
    EXPECT_TRUE(second.changes.empty());
    EXPECT_THAT(third.changes, ElementsAre("Group closed", "Group open"));
    sheet.display.removeListener(&first);
    sheet.display.removeListener(&third);
}

TEST_F(Display, WhenTheContentOutgrowsTheViewportTheLayoutRunsTwiceAndRowsEndBeforeTheScrollBar)
{
    Sheet sheet;
    auto* group = sheet.display.addGroup("Long", true);
    // Lays out the empty group first, so the display starts from a width that no scroll bar has
    // narrowed.
    sheet.display.updateLayout();
    PropertyEditor* last = nullptr;

    for (int i = 0; i < 30; ++i)
        last = sheet.add(group, "Row " + juce::String(i));

    // Read after the rows are added, so the difference counts only the passes of the next
    // updateLayout.
    const auto before = sheet.display.getLayoutPassCount();
    sheet.display.updateLayout();
    // The first pass finds 30 rows, about 720 pixels, too tall for the view. The scroll bar that
    // appears takes some of the width, so a second pass fits the rows into what is left.
    EXPECT_EQ(sheet.display.getLayoutPassCount() - before, 2);
    const auto visibleWidth = sheet.display.getViewport().getMaximumVisibleWidth();
    EXPECT_LT(visibleWidth, 260);
    EXPECT_EQ(last->getBounds().getRight(), visibleWidth);

    const auto again = sheet.display.getLayoutPassCount();
    sheet.display.updateLayout();
    EXPECT_EQ(sheet.display.getLayoutPassCount() - again, 1) << "no change of width, one pass";
}

TEST_F(Display, SheetsAreToldOfScrollingAndHeaderButtonsArePlacedOnTheHeader)
{
    Sheet sheet;
    Recorder recorder;
    sheet.display.addListener(&recorder);
    auto* group = sheet.display.addGroup("Script", true);
    auto* button = new mivo::SvgPushButton();
    group->addHeaderButton(std::unique_ptr<mivo::SvgPushButton>(button),
                           [](mivo::SvgPushButton& b, juce::Rectangle<int> header)
                           {
                               // A square at the right end of the header: with a header 23 high,
                               // the button starts 23 pixels before the right edge.
                               b.setBounds(header.getRight() - header.getHeight(), header.getY(),
                                           header.getHeight(), header.getHeight());
                           });
    for (int i = 0; i < 30; ++i)
        sheet.add(group, "Row " + juce::String(i));
    sheet.display.updateLayout();

    EXPECT_EQ(button->getParentComponent(), &sheet.display.getContent());
    EXPECT_EQ(button->getBounds().getY(), group->getHeaderComponent().getY());
    // The button is a sibling of the header, not its child. In JUCE a higher child index lies in
    // front, so without this order the header would cover the button and take its clicks.
    EXPECT_GT(sheet.display.getContent().getIndexOfChildComponent(button),
              sheet.display.getContent().getIndexOfChildComponent(&group->getHeaderComponent()));

    sheet.display.setScrollPosition(120);
    ASSERT_FALSE(recorder.scrolls.empty());
    // Earlier scroll reports are allowed; only the latest has to be the requested position.
    EXPECT_EQ(recorder.scrolls.back(), 120.0);
    sheet.display.removeListener(&recorder);
}

TEST_F(Display, RowListsRefuseNullAndReplaceInPlace)
{
    Sheet sheet;
    auto* group = sheet.display.addGroup("Group", true);
    auto* a = sheet.add(group, "a");
    sheet.add(group, "b");

    EXPECT_THROW(group->addProperty(nullptr), std::invalid_argument);
    EXPECT_THROW(group->insertProperty(nullptr, 0), std::invalid_argument);
    EXPECT_THROW(group->replaceProperty(a, nullptr), std::invalid_argument);
    EXPECT_THROW(sheet.display.addRow(nullptr), std::invalid_argument);
    // Caught by hand, because EXPECT_THROW compares only the type and here the message counts as
    // well.
    try
    {
        sheet.display.insertRow(nullptr, 0);
    }
    catch (const std::invalid_argument& e)
    {
        EXPECT_STREQ(e.what(), "Null pointer in 'insert()'");
    }

    auto replacement = row("c");
    auto* c = replacement.get();
    group->replaceProperty(a, std::move(replacement));
    // c takes slot 0 and b stays in slot 1, so there are still two rows. An absent row therefore
    // reports 2, one past the last valid index; a caller has to compare the result with
    // getNumProperties before using it.
    EXPECT_EQ(group->indexOf(c), 0);
    EXPECT_EQ(group->indexOf(a), 2) << "absent rows report the count";
    group->removeProperty(c);
    EXPECT_EQ(group->getNumProperties(), 1);
}

TEST_F(Display, ClearingForAGoneModelTellsEveryRowToDropItsInput)
{
    struct DroppingRow : PropertyEditor
    {
        explicit DroppingRow(int& d) : PropertyEditor("r", 1, nullptr, 10, 10), drops(d) {}
        void dropPendingInput() override { ++drops; }
        int& drops;
    };
    // Declared before sheet, because the rows in it hold a reference to this counter.
    int drops = 0;
    Sheet sheet;
    sheet.display.addRow(std::make_unique<DroppingRow>(drops));
    // A row in a closed group is hidden but still has to be told, so the loose row and this one
    // make 2.
    sheet.display.addGroup("g", false)->addProperty(std::make_unique<DroppingRow>(drops));
    sheet.display.clear(PropertiesDisplay::PendingInput::drop);
    EXPECT_EQ(drops, 2);
    EXPECT_EQ(sheet.display.getNumGroups(), 0);
}

// JUCE gives keyboard focus only to components that are showing, so these tests need a display
// that is on the desktop.
class DisplayOnScreen : public testsupport::WindowFixture
{
};

TEST_F(DisplayOnScreen, TabbingToAWidgetBelowTheViewScrollsItTo8PixelsAboveTheBottom)
{
    Sheet sheet;
    auto* group = sheet.display.addGroup("Long", true);
    std::vector<PropertyEditor*> rows;
    for (int i = 0; i < 30; ++i)
        rows.push_back(sheet.add(group, "Row " + juce::String(i)));
    sheet.display.addToDesktop(0);
    sheet.display.setVisible(true);
    sheet.display.updateLayout();

    // The last row still in full view, then one Tab to the row below it.
    auto& view = sheet.display.getViewport();
    // Ends at the last row that lies fully inside the view. The 30 rows do not fit, so a row after
    // it exists and k + 1 is a valid index below.
    size_t k = 0;
    while (k + 1 < rows.size() && rows[k + 1]->getBounds().getBottom() <= view.getViewArea().getBottom())
        ++k;
    auto* below = rows[k + 1]->getComponent(0);
    rows[k]->getComponent(0)->grabKeyboardFocus();
    ASSERT_TRUE(rows[k]->getComponent(0)->hasKeyboardFocus(false));
    rows[k]->getComponent(0)->moveKeyboardFocusToSibling(true);

    ASSERT_TRUE(below->hasKeyboardFocus(false));
    // Both sides are in content coordinates, since the widgets are placed with the row's own
    // bounds. The 8 pixels are the margin left under the newly focused widget.
    EXPECT_EQ(view.getViewArea().getBottom(), below->getBottom() + 8);

    // And back up past the top.
    sheet.display.setScrollPosition(sheet.display.getContent().getHeight());
    auto* top = rows[0]->getComponent(0);
    // Focus starts on row 1, so that one step back lands on row 0. Taking focus may scroll too, so
    // the position is checked only after that step.
    rows[1]->getComponent(0)->grabKeyboardFocus();
    rows[1]->getComponent(0)->moveKeyboardFocusToSibling(false);
    ASSERT_TRUE(top->hasKeyboardFocus(false));
    // The view cannot start above 0, hence the jmax: a widget at y 5 would give 0 and not -3.
    EXPECT_EQ(view.getViewPositionY(), juce::jmax(0, top->getY() - 8));
    sheet.display.removeFromDesktop();
}

TEST_F(DisplayOnScreen, AFocusKeeperGivesTheFocusBackToTheRebuiltWidgetWithTheSameId)
{
    Sheet sheet;
    auto* group = sheet.display.addGroup("Group", true);
    auto* first = sheet.add(group, "a");
    // The rebuilt widget is a different object, so this ID is what links it to the old one.
    first->getComponent(0)->setComponentID("count");
    sheet.display.addToDesktop(0);
    sheet.display.setVisible(true);
    sheet.display.updateLayout();
    first->getComponent(0)->grabKeyboardFocus();
    ASSERT_TRUE(first->getComponent(0)->hasKeyboardFocus(false));

    juce::Component* rebuilt = nullptr;
    {
        // Has to be created while the old widget still has the focus, and to end after the new one
        // is laid out, because a component without a showing parent cannot take focus. Nothing
        // else in the test asks for the focus again, so the keeper hands it back, at the latest
        // when this block ends.
        PropertiesFocusKeeper keeper(sheet.display);
        group->clear();
        rebuilt = sheet.add(group, "a")->getComponent(0);
        rebuilt->setComponentID("count");
        sheet.display.updateLayout();
    }
    EXPECT_TRUE(rebuilt->hasKeyboardFocus(false));
    sheet.display.removeFromDesktop();
}
