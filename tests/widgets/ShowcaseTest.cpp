// Every widget of the toolkit in one window, in each of its states, with an
// open popup menu and a tooltip. Set TAV_SHOWCASE_SECONDS to keep the window
// up that long, to take a screenshot of the display.

#include "GuiFixture.h"

#include "widgets/buttons/Block.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/buttons/SvgRadioButton.h"
#include "widgets/buttons/SvgToggleButton.h"
#include "widgets/buttons/TextRadioButton.h"
#include "widgets/buttons/TextToggleButton.h"
#include "widgets/controls/Checkbox.h"
#include "widgets/controls/DropDown.h"
#include "widgets/controls/Spinner.h"
#include "widgets/gfx/Icons.h"
#include "widgets/gfx/SvgComp.h"
#include "widgets/gfx/TextBadges.h"
#include "widgets/lookandfeel/RYNLookAndFeel.h"
#include "widgets/lookandfeel/StyleColours.h"
#include "widgets/text/TextDisplay.h"

#include <functional>

namespace
{
// The position in this array is the state number that addColumn() takes. The constructor's loop
// and the tests for 1, 2, 3 and 4 in addColumn() rely on this order and on there being five names.
constexpr const char* stateNames[] = {"normal", "hovered", "pressed", "focused", "disabled"};

/** Lets the showcase put a button into any visual state. */
template <typename Kind>
class Shown : public Kind
{
public:
    using Kind::Kind;
    // A public way to the button's visual state, so a look such as hovered can be drawn without a
    // mouse. The base class depends on the template parameter, so the call needs "this->" to be
    // found.
    void show(int visualState) { this->setVisualState(visualState); }
};

/** A drop-down drawn as the factories' rounded box does. */
class ShowcaseDropDown : public DropDown
{
public:
    void paint(juce::Graphics& g) override
    {
        g.setColour(juce::Colour(0xff4a4a4a));
        g.fillRoundedRectangle(getLocalBounds().toFloat(), 3.0f);

        if (shouldDrawFocus())
        {
            // The outline is moved in by half a pixel, which keeps nearly all of its 1.2 pixel
            // stroke inside the bounds, where it is not clipped.
            g.setColour(getStyleColour(4));
            g.drawRoundedRectangle(getLocalBounds().toFloat().reduced(0.5f), 3.0f, 1.2f);
        }

        // A square as wide as the control is high is kept free for the arrow. At 150 by 24 the
        // text gets 126 pixels, and the arrow gets a 24 pixel square, reduced to 16.
        drawSelectedText(g, getLocalBounds().withTrimmedRight(getHeight()));
        g.setColour(getColour(0));
        g.fillPath(makeDropDownArrowPath(getLocalBounds().removeFromRight(getHeight()).reduced(4)));
    }
};

// The pill and the badge are not child components here; both are drawn straight into this
// component's paint().
class PillRow : public juce::Component
{
public:
    void paint(juce::Graphics& g) override
    {
        PillLabel pill;
        pill.setText("Pill label");
        pill.setTextColour(juce::Colours::white);
        pill.setBackgroundColour(getStyleColour(2));
        pill.draw(g, 0, 2.0f);
        g.drawImageAt(makeBadgeImage("3 modules", 1.0f), 90, 0);
    }
};

// Five columns, one for each state, stand above two rows of single widgets. The widgets are
// created through own(), which keeps them alive, and have fixed positions. The test reaches in
// through focusTarget, tipped and menuButton.
class Showcase : public juce::Component
{
public:
    Showcase()
    {
        setLookAndFeel(RYNLookAndFeel::getInstance());
        // Added first, so it lies behind the other children, which are added later and paint over
        // it.
        addAndMakeVisible(background);

        for (int state = 0; state < 5; ++state)
            addColumn(state);

        auto* comp = own(new mivo::SvgComp(loadIcon("framework/metronome.svg", getStyleColour(9))));
        comp->setBounds(20, 460, 24, 24);
        own(new SeperatorComp())->setBounds(60, 470, 200, 1);

        auto* paragraph = own(new Paragraph());
        paragraph->setText(
            "Paragraph: a wrapped block of text that sizes itself to its text for a given width.");
        // Only the position and a width are given; the height is left to fitToWidth().
        paragraph->setTopLeftPosition(280, 450);
        paragraph->fitToWidth(260);

        own(new PillRow())->setBounds(560, 455, 300, 40);

        auto* display = own(new TextDisplay());
        display->setMultiLine(true);
        display->setTextColour(juce::Colours::white);
        display->setBackgroundColour(getStyleColour(1));
        display->setText("TextDisplay, multi-line: it wraps its text and offers a scroll bar while the text "
                         "does not fit, as here, where the text goes on over more lines than the display has "
                         "room for.");
        display->setBounds(20, 500, 260, 60);

        auto* single = own(new TextDisplay());
        single->setTextColour(juce::Colours::white);
        single->setText("TextDisplay, one line, cut with an ellipsis when too long");
        single->setBounds(300, 510, 240, 24);

        // Kept as a member because the test needs its screen position and its tip text to show the
        // tooltip.
        tipped = own(new juce::TextButton("Tooltip"));
        tipped->setTooltip("%BOLD%Tooltip markup\nThe regular line of the tip.\n%SMALL%small print");
        tipped->setBounds(560, 510, 100, 24);

        menuButton = own(new juce::TextButton("Popup menu"));
        menuButton->setBounds(680, 510, 120, 24);

        auto* toggle = own(new juce::ToggleButton("JUCE toggle"));
        toggle->setToggleState(true, juce::dontSendNotification);
        toggle->setBounds(820, 510, 140, 24);

        auto* combo = own(new juce::ComboBox());
        // The ids count up from 1, so id 1 below is "Combo box". JUCE reserves id 0 for no
        // selection.
        combo->addItemList({"Combo box", "Second"}, 1);
        combo->setSelectedId(1);
        combo->setBounds(820, 460, 140, 24);

        auto* editor = own(new mivo::StyledTextEditor());
        editor->setText("Styled text editor");
        editor->setBounds(980, 460, 160, 24);

        // Calls resized() at once, which stretches the background over the window. The width
        // matches the last column: it starts at 140 + 4 * 210 = 980, and its label is 200 wide.
        setSize(1180, 580);
    }

    // The body runs before the members are destroyed, so the look-and-feel is taken off while the
    // children still exist.
    ~Showcase() override { setLookAndFeel(nullptr); }

    void resized() override { background.setBounds(getLocalBounds()); }

    // Stays empty until addColumn() places the first widget of the focused column. It holds a
    // plain pointer to that widget, so it must not be called after the showcase is gone.
    std::function<void()> focusTarget;
    juce::TextButton* tipped = nullptr;
    juce::TextButton* menuButton = nullptr;

private:
    // Takes ownership of a newly created component, shows it on top of the earlier ones and
    // returns it with its own type, so the caller can go on setting it up. The pointer stays valid
    // as long as the showcase, since nothing is removed from the list before then.
    template <typename T>
    T* own(T* component)
    {
        owned.emplace_back(component);
        addAndMakeVisible(component);
        return component;
    }

    // Builds one column from top to bottom, with y as the running position that place() moves on.
    // The order of the calls is therefore the order on screen.
    void addColumn(int state)
    {
        const int x = 140 + state * 210;
        const bool disabled = state == 4;
        // Only hovered and pressed are forced as visual states. Focused and disabled stay at 0,
        // because they come from real keyboard focus and from setEnabled().
        const int visual = state == 1 ? 1 : state == 2 ? 2 : 0;
        int y = 10;

        auto* label = own(new juce::Label({}, stateNames[state]));
        label->setBounds(x, y, 200, 20);
        y += 26;

        // Sets bounds and enablement, then moves y below the widget with a gap of 8. After the
        // label y is 36, so the first button, 28 high, moves it to 72.
        auto place = [&](juce::Component* c, int w, int h)
        {
            c->setBounds(x, y, w, h);
            c->setEnabled(!disabled);
            y += h + 8;

            // Only the first widget placed in the focused column is taken, which is the push
            // button. The pointer is captured by value, as the function is called long after this
            // one has returned.
            if (state == 3 && !focusTarget)
                focusTarget = [c] { c->grabKeyboardFocus(); };
        };

        auto* push = own(new Shown<mivo::SvgPushButton>());
        // The three images go with the visual states 0 to 2 that show() is given; hovered and
        // pressed share one colour.
        for (int s = 0; s < 3; ++s)
            push->setImage(s, loadIcon("plugin/add.svg", getStyleColour(s == 0 ? 9 : 10)));
        push->show(visual);
        place(push, 28, 28);

        auto* svgToggle = own(new Shown<mivo::SvgToggleButton>());
        for (int s = 0; s < 3; ++s)
            for (bool on : {false, true})
                svgToggle->setImage(
                    on, s, loadIcon("framework/metronome.svg", getStyleColour(on ? 4 : 11 + (s > 0))));
        svgToggle->setToggleState(true, false);
        svgToggle->show(visual);
        place(svgToggle, 28, 28);

        // The first number differs by column, 10 to 14 here and 20 to 24 for the text radio
        // buttons, so no two radio buttons in the window share one.
        auto* svgRadio = own(new Shown<mivo::SvgRadioButton>(10 + state, 1));
        for (int s = 0; s < 3; ++s)
            svgRadio->setImage(true, s, loadIcon("framework/grid.svg", juce::Colours::white),
                               getStyleColour(2));
        svgRadio->setSelected(false);
        svgRadio->show(visual);
        place(svgRadio, 28, 28);

        auto* textToggle = own(new Shown<mivo::TextToggleButton>("Toggle on", "Toggle off"));
        for (int s = 0; s < 3; ++s)
        {
            // The steps grow with the state: darker by 0, 0.3 and 0.6 when on, brighter by 0, 0.2
            // and 0.4 when off.
            textToggle->setColours(true, s, juce::Colours::white, getStyleColour(4).darker(0.3f * (float)s));
            textToggle->setColours(false, s, getStyleColour(7), getStyleColour(2).brighter(0.2f * (float)s));
        }
        // On in the even columns (normal, pressed, disabled) and off in the other two, so both
        // texts are seen. The check box below follows the same pattern.
        textToggle->setToggleState(state % 2 == 0, false);
        textToggle->show(visual);
        place(textToggle, 120, 24);

        auto* radio = own(new Shown<mivo::TextRadioButton>("Text radio", 20 + state, 1));
        radio->setSelected(false);
        radio->show(visual);
        place(radio, 120, 22);

        // From here on the widgets are not wrapped in Shown, so the hovered and pressed columns
        // show them in their ordinary look; only the disabled column changes them.
        auto* check = own(new Checkbox("Check box"));
        check->setTextColour(juce::Colours::white);
        check->setChecked(state % 2 == 0, false);
        place(check, 140, 22);

        auto* spinner = own(new StandardSpinner());
        spinner->setValue(42 + state, false);
        place(spinner, 80, 20);

        auto* dropDown = own(new ShowcaseDropDown());
        dropDown->setItems({DropDown::Item::item(1, "Drop-down"), DropDown::Item::item(2, "Other")});
        dropDown->setSelectedId(1, false);
        place(dropDown, 150, 24);

        auto* text = own(new juce::TextButton("Text button"));
        place(text, 110, 24);

        // Placed directly at the final y, 328, and not through place(), so it stays enabled in the
        // disabled column too.
        own(new components::Block(getStyleColour(2)))->setBounds(x, y, 60, 20);
    }

    components::Block background{getStyleColour(0)};
    std::vector<std::unique_ptr<juce::Component>> owned;
};
} // namespace

using ShowcaseTest = WindowFixture;

TEST_F(ShowcaseTest, EveryWidgetPaintsInEachStateWithAMenuAndATooltipOpen)
{
    juce::DocumentWindow window("Widget showcase", getStyleColour(0), 0);
    window.setUsingNativeTitleBar(true);
    auto* showcase = new Showcase();
    // The window now owns the showcase and deletes it, so the plain pointer is good only while the
    // window exists. The second argument fits the window to the size set by the content.
    window.setContentOwned(showcase, true);
    window.setTopLeftPosition(20, 20);
    window.setVisible(true);
    // Asks for keyboard focus as well, which the push button needs before it can become the
    // focused component.
    window.toFront(true);
    loop.runUntil([] { return false; }, 300);

    // Focus by Tab, as the keyboard would bring it.
    if (showcase->focusTarget)
        showcase->focusTarget();
    // grabKeyboardFocus() reports a direct focus change, so the event is repeated here with Tab as
    // its cause. It is skipped if the desktop gave the window no focus.
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
        focused->focusGained(juce::Component::focusChangedByTabKey);

    // Without a parent the tip gets a desktop window of its own. It is shown by an explicit call,
    // so no mouse has to rest on the button.
    juce::TooltipWindow tooltip(nullptr, 0);
    tooltip.setLookAndFeel(RYNLookAndFeel::getInstance());
    tooltip.displayTip(showcase->tipped->getScreenBounds().getBottomLeft(), showcase->tipped->getTooltip());

    juce::PopupMenu menu;
    menu.setLookAndFeel(RYNLookAndFeel::getInstance());
    menu.addSectionHeader("Section");
    menu.addItem(1, "Ticked item", true, true);
    // An Item is filled in by hand because the short form of addItem() has no place for a shortcut
    // text. The text is only displayed and binds no key.
    juce::PopupMenu::Item withShortcut("With shortcut");
    withShortcut.itemID = 2;
    withShortcut.shortcutKeyDescription = "Ctrl+S";
    menu.addItem(withShortcut);
    menu.addSeparator();
    menu.addItem(3, "Disabled item", false);
    juce::PopupMenu sub;
    sub.addItem(4, "Inner");
    menu.addSubMenu("Sub-menu", sub);
    // Returns at once and leaves the menu open, so the test goes on while it shows. The open menu
    // is modal, which is what the next wait looks for.
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(showcase->menuButton));

    EXPECT_TRUE(loop.runUntil([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }));

    // Covers the showcase alone; the menu and the tooltip are separate windows and are not in the
    // image.
    const auto snapshot = showcase->createComponentSnapshot(showcase->getLocalBounds());
    EXPECT_EQ(snapshot.getWidth(), showcase->getWidth());

    const auto seconds = juce::SystemStats::getEnvironmentVariable("TAV_SHOWCASE_SECONDS", "0").getIntValue();
    loop.runUntil([] { return false; }, juce::jmax(200, seconds * 1000));

    juce::PopupMenu::dismissAllActiveMenus();
    // Lets the menu finish closing before the window, which owns the menu's target button, is
    // destroyed at the end of the test.
    loop.runUntil([] { return juce::Component::getCurrentlyModalComponent() == nullptr; });
    tooltip.setLookAndFeel(nullptr);
}
