/*
 * Checks how a Breadcrumbs bar turns a path of names and ids into a row of child components, and
 * how it reports clicks on them. Each element after the first adds two components, a separator and
 * then its name, so the second element's name is at index 2. A new path is matched to the old one
 * by id, and components are kept where possible, which the tests prove by comparing raw pointers.
 * Most tests call the handlers directly; the one about scrolling to the focused crumb needs a real
 * window.
 */
#include "GuiFixture.h"

#include "widgets/controls/Breadcrumbs.h"

#include <vector>

namespace
{
struct ClickLog : Breadcrumbs::Listener
{
    std::vector<int> ids;
    void crumbClicked(Breadcrumbs*, int id) override { ids.push_back(id); }
};

struct ShownCrumb
{
    int kind;
    juce::String text;
    int id;
    bool current;

    bool operator==(const ShownCrumb& other) const
    {
        // Compares copied values and not components, so identity has to be checked separately
        // through pointers.
        return kind == other.kind && text == other.text && id == other.id && current == other.current;
    }
};

// GoogleTest uses this to print the crumbs when a comparison fails; it must stay in the namespace
// of ShownCrumb to be found.
std::ostream& operator<<(std::ostream& out, const ShownCrumb& s)
{
    return out << "{" << s.kind << " '" << s.text << "' " << s.id << (s.current ? " current}" : "}");
}

std::vector<ShownCrumb> shownIn(const Breadcrumbs& bar)
{
    std::vector<ShownCrumb> shown;
    for (const auto& c : bar.getComponents())
        shown.push_back({c->getKind(), c->getText(), c->getId(), c->isCurrent()});
    return shown;
}

// The escapes are UTF-8 bytes outside ASCII, which is why fromUTF8 is needed here.
const juce::String crumbSeparator = juce::String::fromUTF8(" \xc2\xbb ");
} // namespace

using BreadcrumbsTest = GuiFixture;
using BreadcrumbsFocus = WindowFixture;

TEST_F(BreadcrumbsTest, CrumbsFollowThePathAndKeepTheirComponents)
{
    Breadcrumbs bar;
    bar.setSize(400, 30);

    bar.setPath({{"root", 0}});
    EXPECT_EQ(shownIn(bar), (std::vector<ShownCrumb>{{0, "root", 0, true}}));
    // Kept across the path changes below; the same address later shows that the component was
    // reused and not built again.
    auto* root = bar.getComponents()[0].get();

    bar.setPath({{"root", 0}, {"macro", 7}});
    // A separator has kind 1 and carries the id of the element behind it, here 7. Only the last
    // name is marked as current, so root loses the mark.
    EXPECT_EQ(shownIn(bar), (std::vector<ShownCrumb>{{0, "root", 0, false}, {1, crumbSeparator, 7, false},
                                                {0, "macro", 7, true}}));
    EXPECT_EQ(bar.getComponents()[0].get(), root);
    EXPECT_EQ(bar.getNumChildComponents(), 3);

    bar.setPath({{"root", 0}});
    EXPECT_EQ(shownIn(bar), (std::vector<ShownCrumb>{{0, "root", 0, true}}));
    EXPECT_EQ(bar.getComponents()[0].get(), root);
    // The separator leaves together with its name, so the bar does not gather leftover children.
    EXPECT_EQ(bar.getNumChildComponents(), 1);
}

TEST_F(BreadcrumbsTest, AnEmptyNameShowsADashAndRenamesKeepTheCrumb)
{
    Breadcrumbs bar;
    bar.setPath({{"root", 0}, {"", 3}});
    EXPECT_EQ(bar.getComponents()[2]->getText(), " - ");
    auto* crumb = bar.getComponents()[2].get();

    // The id 3 is unchanged, so this is a rename of the same element and not a new one.
    bar.setPath({{"root", 0}, {"named", 3}});
    EXPECT_EQ(bar.getComponents()[2].get(), crumb);
    EXPECT_EQ(crumb->getText(), "named");
}

TEST_F(BreadcrumbsTest, ReorderedElementsSortTheirCrumbsWithSeparatorsInFront)
{
    Breadcrumbs bar;
    bar.setPath({{"root", 0}, {"a", 1}, {"b", 2}});
    // Each separator moves along with its element: the one with id 2 now comes first, still in
    // front of b, and a becomes the current crumb.
    bar.setPath({{"root", 0}, {"b", 2}, {"a", 1}});

    EXPECT_EQ(shownIn(bar), (std::vector<ShownCrumb>{{0, "root", 0, false}, {1, crumbSeparator, 2, false},
                                                {0, "b", 2, false}, {1, crumbSeparator, 1, false},
                                                {0, "a", 1, true}}));
}

TEST_F(BreadcrumbsTest, TheRowIsLaidOutWithoutGapsAndCentredInHeight)
{
    Breadcrumbs bar;
    bar.setSize(400, 40);
    bar.setFont(juce::Font(16.0f));
    bar.setPath({{"root", 0}, {"macro", 7}});

    auto x = 0;
    for (const auto& c : bar.getComponents())
    {
        EXPECT_EQ(c->getX(), x);
        // The cast cuts off the fraction, so the expected width has to be computed in the same
        // way, 8 pixels of padding included.
        EXPECT_EQ(c->getWidth(), (int)(8.0f + c->getTextWidth()));
        // The height is the font's 16 plus 8; centred in 40 pixels that leaves (40 - 24) / 2 = 8
        // above.
        EXPECT_EQ(c->getHeight(), 24);
        EXPECT_EQ(c->getY(), 8);
        x = c->getRight();
    }
}

TEST_F(BreadcrumbsTest, AReleaseOverACrumbReportsItWhateverTheButton)
{
    Breadcrumbs bar;
    bar.setSize(400, 30);
    bar.setPath({{"root", 0}, {"macro", 7}});
    ClickLog log;
    bar.addListener(&log);
    auto& crumb = *bar.getComponents()[2];

    crumb.mouseUp(mouseEventAt(crumb, {2, 2}, juce::ModifierKeys::rightButtonModifier));
    crumb.mouseUp(mouseEventAt(crumb, {2, 2}));
    // Three pixels past the right edge, so this release adds nothing. The three ids below come
    // from the right button, the left button and Return.
    crumb.mouseUp(mouseEventAt(crumb, {crumb.getWidth() + 3, 2}));
    EXPECT_TRUE(crumb.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_FALSE(crumb.keyPressed(juce::KeyPress('a')));

    EXPECT_EQ(log.ids, (std::vector<int>{7, 7, 7}));
}

TEST_F(BreadcrumbsFocus, AWideRowShowsItsEndUntilAnEarlyCrumbGetsTheFocusByTab)
{
    Breadcrumbs bar;
    bar.setBounds(20, 20, 120, 30);
    // A component can take the keyboard focus only while it is showing, so the bar becomes a
    // window of its own.
    bar.addToDesktop(0);
    bar.setVisible(true);

    bar.setPath({{"a long first name", 0}, {"a second long name", 1}, {"the last one", 2}});
    const auto& components = bar.getComponents();
    // The row is wider than 120 pixels, so it is shifted left until its end meets the right edge
    // and the first crumb starts outside.
    EXPECT_EQ(components.back()->getRight(), 120);
    EXPECT_LT(components.front()->getX(), 0);

    auto& first = *components.front();
    first.grabKeyboardFocus();
    ASSERT_TRUE(loop.runUntil([&] { return first.hasKeyboardFocus(false); }, 2000));
    // grabKeyboardFocus does not report Tab as the cause, so the handler is called once more with
    // the cause that makes the bar scroll and draw the focus.
    first.focusGained(juce::Component::focusChangedByTabKey);
    EXPECT_EQ(first.getX(), 0);
    EXPECT_TRUE(first.shouldDrawFocus());

    // Optional picture for people to look at: nothing is checked here, and without the variable
    // the block is skipped.
    const auto png = juce::SystemStats::getEnvironmentVariable("TAV_SHOWCASE_PNG", {});
    if (png.isNotEmpty())
    {
        bar.setSize(360, 30);
        juce::Image image(juce::Image::ARGB, 360, 30, true);
        juce::Graphics g(image);
        g.fillAll(juce::Colour(0xff303030));
        g.drawImageAt(bar.createComponentSnapshot(bar.getLocalBounds()), 0, 0);
        juce::File file(png);
        // FileOutputStream appends to an existing file, so an old picture has to go first.
        file.deleteFile();
        juce::FileOutputStream out(file);
        juce::PNGImageFormat().writeImageToStream(image, out);
    }

    bar.removeFromDesktop();
}

TEST_F(BreadcrumbsTest, AFontChangeResizesTheRowButNotTheMeasuredTexts)
{
    Breadcrumbs bar;
    bar.setSize(400, 40);
    bar.setPath({{"root", 0}});
    const auto width = bar.getComponents()[0]->getWidth();

    bar.setFont(juce::Font(30.0f));
    // The height follows the new font at once, 30 + 8 = 38, while the width still comes from the
    // text as measured before.
    EXPECT_EQ(bar.getComponents()[0]->getHeight(), 38);
    EXPECT_EQ(bar.getComponents()[0]->getWidth(), width);
}
