/*
 * Drives the sidebar of a window through its container, mostly by sending mouse events to dividers
 * or changing the UI state, then reading back bounds, parents and stored settings. The fixture
 * holds the settings, the UI state and the source list, while the container under test is made by
 * build() and can be destroyed and made again to play closing and reopening a window. Settings
 * therefore have to be in place before build() when a test is about what is restored. Properties
 * reach the display from a source, whose provider makes the sheet, and the controller follows
 * whichever source it was given. Several tests change the UI state and the buttons in turn, since
 * each has to follow the other.
 */
#include "support/LocalMappingsRig.h"
#include "support/PatchRig.h"
#include "support/PngFile.h"
#include "support/RecordingEditor.h"
#include "support/WindowFixture.h"

#include "core/document/UiState.h"
#include "foundation/settings/Dictionary.h"
#include "patch/operators/OpenModule.h"
#include "ui/sidebar/PropertiesDisplayController.h"
#include "ui/window/Sidebar.h"
#include "ui/window/SidebarChoiceComp.h"
#include "ui/window/SidebarContainer.h"
#include "values/attributes/PropertiesSettings.h"
#include "widgets/buttons/SvgRadioButton.h"
#include "widgets/buttons/SvgToggleButton.h"
#include "widgets/layout/TitleContainerComp.h"
#include "widgets/properties/Properties.h"
#include "widgets/properties/PropertiesDisplay.h"
#include "widgets/properties/PropertiesSource.h"
#include "widgets/properties/PropertiesSourceList.h"

#include <gtest/gtest.h>

namespace
{

/** A page's source whose provider's sheet is one group "Timing" of three rows and one loose row. */
class Source : public PropertiesSource
{
public:
    explicit Source(const juce::String& name) : PropertiesSource(name) {}

    std::shared_ptr<PropertiesProvider> getProvider() override { return provider; }

    // Stores the provider before broadcasting, so a listener that calls getProvider() in response
    // gets the new one and not the one it replaces.
    void point(std::shared_ptr<PropertiesProvider> p)
    {
        provider = std::move(p);
        broadcast();
    }

    // Shared, so a test can keep its own reference and go on comparing addresses after the source
    // has moved to another provider.
    std::shared_ptr<PropertiesProvider> provider;
};

// A fixed sheet of four rows, small enough for the filter test to list by name which of them are
// shown.
class Sheet : public Properties
{
public:
    using Properties::Properties;

    void showProperties() override
    {
        // The group is registered as open before it is added; the filter test expects its three
        // rows to be shown when no filter is set.
        settings.addDefaultOpenGroup("Timing");
        // The loose row goes in first because the filter test reaches it as row 0 of the display.
        getDisplay().addRow(std::make_unique<PropertyEditor>("Name", 1, nullptr, 100, 23));
        auto* group = addGroup("Timing");
        for (auto* name : {"Tempo", "Swing", "Length"})
            group->addProperty(std::make_unique<PropertyEditor>(name, 1, nullptr, 100, 23));
    }

    // The settings belong to this one sheet, so groups opened here do not carry over to the next
    // sheet a provider makes.
    PropertiesSettings& getUiState() override { return settings; }

private:
    PropertiesSettings settings;
};

// Makes a fresh Sheet for each request and keeps no pointer to it; the caller owns the result.
class Provider : public PropertiesProvider
{
public:
    explicit Provider(juce::String t) : title(std::move(t)) {}
    // The notice is sent from this destructor and not left to the base, so the title still exists
    // and virtual calls still reach this class while listeners react.
    ~Provider() override { notifyDisposed(); }

    juce::String getPropertiesTitle() override { return title; }
    std::unique_ptr<Properties> createProperties(PropertiesDisplay& display, EditorBase& editor) override
    {
        return std::make_unique<Sheet>(display, editor);
    }

    juce::String title;
};

/** The placeholder of a utility window, named after its item, which it shows. */
std::unique_ptr<juce::Component> placeholder(const juce::String& name)
{
    // The ID is read when painting, so it can be set after construction. Tests compare the same ID
    // to learn which window is on top.
    struct Placeholder : juce::Component
    {
        void paint(juce::Graphics& g) override
        {
            g.fillAll(juce::Colour(0xff3a3f4b));
            g.setColour(juce::Colours::white);
            g.drawText(getComponentID(), getLocalBounds(), juce::Justification::centred);
        }
    };
    auto component = std::make_unique<Placeholder>();
    component->setComponentID(name);
    return component;
}

// Builds one maker per utility window, in the order of the names: makers[1] belongs to the audio
// pool and makers[2] to the scales. The loop is bounded by the makers and not by the names, so a
// larger UtilityMakers needs a longer list here.
Sidebar::UtilityMakers placeholderMakers()
{
    Sidebar::UtilityMakers makers;
    const char* names[] = {"midiPool", "audioPool", "scales", "mappings"};
    // The name is captured by value, so a maker can be called long after this function has
    // returned.
    for (size_t i = 0; i < makers.size(); ++i)
        makers[i] = [name = juce::String(names[i])](PropertiesDisplayController&)
        { return placeholder(name); };
    return makers;
}

/** A left-button event as the pointer at x in the parent's coordinates reaches the component. */
juce::MouseEvent pointerAt(juce::Component& component, juce::Point<int> inParent,
                           juce::Point<int> pressInParent)
{
    // The component's position is read for each event, because a divider moves during its own
    // drag. With the component at x 800, a pointer at 700 that was pressed at 805 becomes -100 and
    // 5. Once the component has moved to 700, the same two points become 0 and 105, so their
    // distance stays the same.
    const auto at = (inParent - component.getPosition()).toFloat();
    const auto press = (pressInParent - component.getPosition()).toFloat();
    const auto now = juce::Time::getCurrentTime();
    // The last argument tells the component whether the mouse has moved since the press: false for
    // the press itself, true as soon as the two points differ.
    return juce::MouseEvent(
        juce::Desktop::getInstance().getMainMouseSource(), at,
        juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), juce::MouseInputSource::defaultPressure,
        juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
        juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &component, &component,
        now, press, now, 1, at != press);
}

// The order of the members matters. The mappings use the editor, and the UI state uses the layout
// and the open module, so those come first. The container is declared last and so is destroyed
// first, while everything it was given by reference still exists.
class SidebarTest : public testsupport::WindowFixture, public testsupport::PatchRig
{
protected:
    static constexpr int bodyWidth = 1200;
    static constexpr int bodyHeight = 700;

    // Makes a container of 1200 by 700 from whatever the layout and UI state hold at that moment.
    // To build a second time, call container.reset() first: the assignment constructs the new
    // container before it destroys the old one, so both would share the settings and the source
    // list for a while.
    void build()
    {
        auto module = std::make_unique<Source>("module");
        // The address is taken before ownership moves into the container. It is good until that
        // container goes, and the next build() replaces it.
        moduleSource = module.get();
        container = std::make_unique<SidebarContainer>(editor, layout, uiState, sources, *mappings.mapper,
                                                       std::move(module), placeholderMakers());
        auto details = std::make_unique<juce::Component>("details");
        content = details.get();
        container->setContent(std::move(details));
        // Sized last, when the content is already in place, so the bounds the tests read cover
        // both sides of the divider.
        container->setSize(bodyWidth, bodyHeight);
    }

    Sidebar& sidebar() { return container->getSidebar(); }

    /** Presses the divider, moves the pointer to each x of the body in turn, and releases it. */
    void dragDivider(std::initializer_list<int> xs)
    {
        auto& bar = container->getSplitterBar();
        // Read afresh on each call, so a second drag starts from where the first one left the
        // divider.
        const auto press = bar.getBounds().getCentre();
        bar.mouseDown(pointerAt(bar, press, press));
        for (int x : xs)
            bar.mouseDrag(pointerAt(bar, {x, press.y}, press));
        // Releases at the last x of the list, or at the press point if the list is empty, so the
        // release adds no movement of its own.
        bar.mouseUp(pointerAt(bar, {xs.size() > 0 ? *(xs.end() - 1) : press.x, press.y}, press));
    }

    testsupport::RecordingEditor editor;
    testsupport::LocalMappingsRig mappings{editor, editor.shortcuts};
    Dictionary layout;
    ui::OpenModule open{*patch, *inspected};
    ui::UiState uiState{layout, open};
    PropertiesSourceList sources;
    Source page{"graph"};
    Source* moduleSource = nullptr;
    juce::Component* content = nullptr;
    std::unique_ptr<SidebarContainer> container;
};

} // namespace

TEST_F(SidebarTest, TheSidebarOpensAtItsStoredWidthButNeverNarrowerThan354)
{
    // Covers a missing width, a negative one, text that is no number, both sides of the minimum,
    // and a huge value that is cut to 16384.
    const struct
    {
        juce::String stored;
        int wanted;
    } cases[] = {{"", 354},    {"-5", 354},  {"x", 354},   {"100", 354},
                 {"353", 354}, {"354", 354}, {"500", 500}, {"1000000000", 16384}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        // The first case leaves the entry unset, as in a layout that has never stored a width.
        if (c.stored.isNotEmpty())
            layout.getGroup("properties").setText("width", c.stored);
        build();

        EXPECT_EQ(container->getWantedWidth(), c.wanted);
        // The wanted width may exceed what fits. For the last case 16384 is wanted, but the
        // sidebar is shown at the body width less the content margin. The content gets what
        // remains, less one pixel for the divider.
        const int shown = juce::jmin(c.wanted, bodyWidth - SidebarContainer::contentMargin);
        EXPECT_EQ(sidebar().getBounds(), juce::Rectangle<int>(bodyWidth - shown, 0, shown, bodyHeight));
        EXPECT_EQ(content->getBounds(), juce::Rectangle<int>(0, 0, bodyWidth - shown - 1, bodyHeight));

        // The width is checked after the container has gone, by which time it must have been
        // written. For the huge value the wanted 16384 is stored and not the narrower width on
        // screen, so a wider window could use more of it.
        container.reset();
        EXPECT_EQ(layout.getGroup("properties").getInt("width", 0), c.wanted) << "the wanted width is stored";
        layout.getGroup("properties").setText("width", {});
    }
}

TEST_F(SidebarTest, WithNothingToShowTheSidebarLeavesTheWholeBodyToTheContent)
{
    // With 420 stored, the sidebar starts at x 780 once shown and the content is 779 wide, one
    // pixel going to the divider. The stored width has to survive being hidden from the start.
    layout.getGroup("properties").setInt("width", 420);
    uiState.setPropertiesVisible(false);
    build();

    EXPECT_FALSE(container->isSidebarShown());
    EXPECT_FALSE(container->getSplitterBar().isVisible());
    EXPECT_EQ(content->getBounds(), juce::Rectangle<int>(0, 0, bodyWidth, bodyHeight));

    for (int item : {ui::midiPoolUtility, ui::mappingsUtility})
    {
        // A utility window is enough to bring the sidebar back while the properties stay hidden,
        // and removing it hides the sidebar again.
        uiState.setUtilityItem(item);
        ASSERT_TRUE(container->isSidebarShown());
        EXPECT_EQ(sidebar().getBounds(), juce::Rectangle<int>(bodyWidth - 420, 0, 420, bodyHeight));
        EXPECT_EQ(content->getWidth(), bodyWidth - 421);
        uiState.setUtilityItem(ui::noUtility);
        EXPECT_FALSE(container->isSidebarShown());
    }

    uiState.setPropertiesVisible(true);
    EXPECT_TRUE(container->isSidebarShown());
}

// Sends the events one by one instead of through dragDivider(), which would release the button
// before the states between the moves could be checked.
TEST_F(SidebarTest, DraggingBelow80HidesTheSidebarAndDraggingBackInTheSameDragRestoresIt)
{
    uiState.setUtilityItem(ui::mappingsUtility);
    // Mapping mode is on from the start, so the test can tell whether hiding switches it off and
    // coming back restores it along with the utility item.
    mappings.mapper->setMappingMode(true);
    build();
    // The left edge of a sidebar at its minimum width: 1200 - 354 = 846. The offsets below count
    // from here to the right, towards a narrower sidebar.
    const int divider = bodyWidth - SidebarContainer::minimumWidth;

    auto& bar = container->getSplitterBar();
    const auto press = bar.getBounds().getCentre();
    bar.mouseDown(pointerAt(bar, press, press));

    bar.mouseDrag(pointerAt(bar, {divider + 200, press.y}, press));
    EXPECT_TRUE(container->isSidebarShown()) << "a wanted width of 154 still shows 354";
    EXPECT_EQ(sidebar().getWidth(), SidebarContainer::minimumWidth);

    // The pointer is now at 846 + 275 = 1121, which leaves at most 79 pixels, just under the limit
    // of 80. Between 80 and 354 the sidebar stays at its minimum instead of shrinking.
    bar.mouseDrag(pointerAt(bar, {divider + 275, press.y}, press));
    EXPECT_FALSE(container->isSidebarShown());
    EXPECT_FALSE(uiState.isPropertiesVisible());
    EXPECT_EQ(uiState.getUtilityItem(), ui::noUtility);
    EXPECT_FALSE(mappings.mapper->isMappingMode());
    EXPECT_EQ(content->getWidth(), bodyWidth);

    // At 846 + 250 = 1096 there are over 100 pixels left, so the sidebar returns. The button was
    // never released, which is why the earlier utility item and mapping mode can come back with
    // it.
    bar.mouseDrag(pointerAt(bar, {divider + 250, press.y}, press));
    EXPECT_TRUE(container->isSidebarShown());
    EXPECT_TRUE(uiState.isPropertiesVisible());
    EXPECT_EQ(uiState.getUtilityItem(), ui::mappingsUtility);
    EXPECT_TRUE(mappings.mapper->isMappingMode());
    EXPECT_EQ(sidebar().getWidth(), SidebarContainer::minimumWidth);

    bar.mouseUp(pointerAt(bar, {divider + 250, press.y}, press));
}

TEST_F(SidebarTest, DraggingTheDividerLeftWidensTheSidebarUpToTheBodyLess40)
{
    build();
    // The pointer ends at 499, so the content keeps 499 pixels, the divider takes one and the
    // sidebar gets 1200 - 499 - 1 = 700.
    dragDivider({700, 499});
    EXPECT_EQ(sidebar().getBounds(), juce::Rectangle<int>(500, 0, 700, bodyHeight));
    EXPECT_EQ(content->getWidth(), 499);

    // Pointing at x 10 asks for nearly the whole body; the content margin caps the width.
    dragDivider({10});
    EXPECT_EQ(sidebar().getWidth(), bodyWidth - SidebarContainer::contentMargin);

    // After a drag the capped width is what gets stored, unlike a huge width read from the
    // settings, which is kept although it does not fit.
    container.reset();
    EXPECT_EQ(layout.getGroup("properties").getInt("width", 0), bodyWidth - SidebarContainer::contentMargin);
}

TEST_F(SidebarTest, TheSidebarShowsTheUtilityWindowAboveThePropertiesWithADividerOnlyWhenBothAreShown)
{
    build();
    auto* panel = &sidebar().getPropertiesPanel();

    const struct
    {
        int item;
        bool properties;
        const char* top;
        bool both;
    } cases[] = {
        {ui::noUtility, true, nullptr, false},           {ui::midiPoolUtility, true, "midiPool", true},
        {ui::audioPoolUtility, true, "audioPool", true}, {ui::scalesUtility, false, "scales", false},
        {ui::mappingsUtility, true, "mappings", true},   {ui::mappingsUtility, false, "mappings", false}};

    // All cases run on one sidebar, so each also checks that the previous window was taken out.
    // The divider counts as absent when it has no parent, not merely when it is invisible.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.item);
        uiState.setUtilityItem(c.item);
        uiState.setPropertiesVisible(c.properties);
        const auto& shown = sidebar().getShownComponents();

        ASSERT_EQ(shown.size(), size_t(c.both ? 2 : 1));
        EXPECT_EQ(sidebar().getSplitterBar().getParentComponent() == &sidebar(), c.both);
        EXPECT_EQ(panel->getParentComponent() == &sidebar(), c.properties);
        // Utility windows are numbered from 1 to 4. With no utility chosen, none of them may be a
        // child of the sidebar.
        for (int item = 1; item <= 4; ++item)
            EXPECT_EQ(sidebar().getUtilityWindow(item)->getParentComponent() == &sidebar(), item == c.item);

        if (c.top != nullptr)
        {
            EXPECT_EQ(shown.front()->getComponentID(), c.top);
        }

        if (c.both)
        {
            // With no stored height the utility window gets 300 pixels and the divider one, so the
            // properties start at 301 and fill the remaining 399.
            EXPECT_EQ(shown[0]->getBounds(), juce::Rectangle<int>(0, 0, 354, 300));
            EXPECT_EQ(panel->getBounds(), juce::Rectangle<int>(0, 301, 354, bodyHeight - 301));
        }
        else
        {
            EXPECT_EQ(shown.front()->getBounds(), sidebar().getLocalBounds());
        }
    }
}

TEST_F(SidebarTest, AUtilityItemWithoutAWindowShowsOnlyTheProperties)
{
    // A window can be absent in two ways: there is no maker at all, or the maker returns null. In
    // both cases choosing the item must leave the properties as the one shown component. The
    // sidebar is built without a container, since no outer layout is needed.
    Sidebar::UtilityMakers makers = placeholderMakers();
    makers[1] = nullptr;
    makers[2] = [](PropertiesDisplayController&) { return std::unique_ptr<juce::Component>(); };
    Sidebar bare(editor, layout, uiState, makers);

    for (int item : {ui::audioPoolUtility, ui::scalesUtility})
    {
        uiState.setUtilityItem(item);
        ASSERT_EQ(bare.getShownComponents().size(), 1u);
        EXPECT_EQ(bare.getShownComponents().front(), &bare.getPropertiesPanel());
    }
}

TEST_F(SidebarTest, TheUtilityHeightStaysAbove80AndAbove80FromTheBottomAndIsStored)
{
    // A stored height of 20 is too small and has to be raised to the minimum when the sidebar is
    // built.
    layout.getGroup("sidebar").setInt("height", 20);
    uiState.setUtilityItem(ui::scalesUtility);
    build();
    EXPECT_EQ(sidebar().getSplitterLayout().getPosition(), Sidebar::minimumUtilityHeight);

    auto& bar = sidebar().getSplitterBar();
    const auto press = bar.getBounds().getCentre();
    bar.mouseDown(pointerAt(bar, press, press));
    // Drags to the very bottom, y 700, where the window stops so that the minimum height is left
    // below it.
    bar.mouseDrag(pointerAt(bar, {press.x, bodyHeight}, press));
    EXPECT_EQ(sidebar().getUtilityWindow(ui::scalesUtility)->getHeight(),
              bodyHeight - Sidebar::minimumUtilityHeight);
    bar.mouseDrag(pointerAt(bar, {press.x, 250}, press));
    bar.mouseUp(pointerAt(bar, {press.x, 250}, press));

    // The height is read back from the layout and not taken to be 250; what matters is that the
    // layout, the window and the stored value agree.
    const int wanted = sidebar().getSplitterLayout().getPosition();
    EXPECT_EQ(sidebar().getUtilityWindow(ui::scalesUtility)->getHeight(), wanted);
    container.reset();
    EXPECT_EQ(layout.getGroup("sidebar").getInt("height", 0), wanted);
}

TEST_F(SidebarTest, TheFilterNarrowsTheSheetAndKeepsItsTextWhileClosed)
{
    build();
    // The list holds a plain pointer to the page, so the page is taken out again at the end of the
    // test, before the fixture destroys it.
    sources.add(&page);
    container->getController().setSource(&page);
    // The provider arrives after the source was chosen, so the sheet is made through the
    // broadcast. The group can be looked up only from here on, and its pointer is good as long as
    // this sheet is shown.
    page.point(std::make_shared<Provider>("Clock"));
    auto& display = sidebar().getDisplay();
    auto& search = sidebar().getFilterPanel().getSearch();
    auto* timing = display.findGroup("Timing");
    ASSERT_NE(timing, nullptr);
    // Joins the names of the rows the display reports as shown, the loose row first and then the
    // group's rows in order, so one string describes the whole filtered sheet.
    auto shownNames = [&]
    {
        juce::StringArray names;
        if (display.isRowShown(display.getRow(0)))
            names.add(display.getRow(0)->getName());
        for (int i = 0; i < timing->getNumProperties(); ++i)
            if (display.isRowShown(timing->getProperty(i)))
                names.add(timing->getProperty(i)->getName());
        return names.joinIntoString(",");
    };

    sidebar().getFilterButton().setToggleState(true, true);
    EXPECT_TRUE(uiState.isShowSearch());
    EXPECT_EQ(sidebar().getFilterPanel().getParentComponent(), &sidebar().getFilterContainer());

    // Text is trimmed and case is ignored, so "  sw " finds Swing, and blanks alone filter
    // nothing. "TIMING" matches the group's title and keeps its three rows but not the loose one.
    // "e" occurs in Name, Tempo and Length, but not in Swing.
    const struct
    {
        const char* text;
        const char* shown;
    } cases[] = {{"  sw ", "Swing"},
                 {"   ", "Name,Tempo,Swing,Length"},
                 {"TIMING", "Tempo,Swing,Length"},
                 {"e", "Name,Tempo,Length"},
                 {"zz", ""}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        search.setText(c.text);
        // The filter text reaches the display later, through the message loop, so the rows must
        // not be read before it has arrived.
        ASSERT_TRUE(loop.runUntil([&] { return display.getFilterText() == juce::String(c.text).trim(); }));
        EXPECT_EQ(shownNames(), c.shown);
    }

    search.setText("temp");
    loop.runUntil([&] { return display.getFilterText() == "temp"; });
    EXPECT_EQ(shownNames(), "Tempo");

    // Closing the filter takes its panel out of the container and gives that space to the display.
    // All rows return although the field still says "temp", so reopening can apply the same text
    // at once.
    sidebar().getFilterButton().setToggleState(false, true);
    EXPECT_FALSE(uiState.isShowSearch());
    EXPECT_EQ(sidebar().getFilterPanel().getParentComponent(), nullptr);
    EXPECT_EQ(display.getBounds(), sidebar().getFilterContainer().getLocalBounds());
    EXPECT_EQ(shownNames(), "Name,Tempo,Swing,Length");
    EXPECT_EQ(search.getText(), "temp");

    uiState.setShowSearch(true);
    EXPECT_TRUE(sidebar().getFilterButton().getToggleState()) << "the button follows the UI state";
    EXPECT_EQ(shownNames(), "Tempo");
    EXPECT_EQ(display.getY(), Sidebar::FilterContainer::filterHeight);

    // Switched off first, since the focus is moved by the change from off to on.
    uiState.setShowSearch(false);
    // JUCE gives keyboard focus only to components that are showing on screen, so the container
    // needs a desktop window of its own for this check.
    container->addToDesktop(0);
    container->setVisible(true);
    sidebar().getFilterButton().setToggleState(true, true);
    EXPECT_TRUE(search.getEditor().hasKeyboardFocus(false)) << "switching the filter on focuses the field";
    container->removeFromDesktop();
    sources.remove(&page);
}

TEST_F(SidebarTest, PinningKeepsTheSheetAndUnpinningJumpsToTheCurrentProvider)
{
    build();
    // Both providers are held by the test as well, so the first one stays alive after the source
    // drops it and its address can still be compared.
    auto first = std::make_shared<Provider>("First");
    auto second = std::make_shared<Provider>("Second");
    container->getController().setSource(moduleSource);
    moduleSource->point(first);

    sidebar().getPinButton().setToggleState(true, true);
    EXPECT_TRUE(uiState.isPropertiesPinned());
    EXPECT_TRUE(container->getController().isLocked());
    // The source moves on while pinned, and the controller has to keep the first provider.
    moduleSource->point(second);
    EXPECT_EQ(container->getController().getProvider(), first.get());

    // Unpins through the UI state and not the button, which checks that the button follows. The
    // second provider must appear without another broadcast from the source.
    uiState.setPropertiesPinned(false);
    EXPECT_FALSE(sidebar().getPinButton().getToggleState());
    EXPECT_EQ(container->getController().getProvider(), second.get());
}

TEST_F(SidebarTest, TheModuleSourceIsListedForTheContainersLifeAndTheShownSourceComesBack)
{
    // A local source, listed by plain pointer, so it has to be removed from the list before the
    // test returns.
    Source timeline("timeline");
    sources.add(&timeline);
    build();
    ASSERT_EQ(sources.findByName("module"), moduleSource);
    EXPECT_EQ(container->getController().getSource(), nullptr) << "no name remembered yet";

    // The container is closed with this source shown; its name is what the next container uses to
    // find the source in the list.
    container->getController().setSource(&timeline);
    container.reset();
    EXPECT_EQ(sources.findByName("module"), nullptr);
    EXPECT_EQ(uiState.getPropertiesSourceName(), "timeline");

    build();
    EXPECT_EQ(container->getController().getSource(), &timeline);

    // The module source is a new object in each container, so its address cannot be remembered.
    // The name finds the new one, and moduleSource already points to it after build().
    container->getController().setSource(moduleSource);
    container.reset();
    sources.remove(&timeline);
    build();
    EXPECT_EQ(container->getController().getSource(), moduleSource);
    container.reset();

    uiState.setPropertiesSourceName("mixer");
    build();
    EXPECT_EQ(container->getController().getSource(), nullptr) << "a name without a source is ignored";
}

TEST_F(SidebarTest, ClosingTheWindowLetsGoOfAPagesSourceBeforeThePageGoes)
{
    /** A page in the details container with its own source; notes whether the sidebar still follows it. */
    struct Page : juce::Component
    {
        Page(PropertiesDisplayController& c, bool& followed) : controller(c), followedWhenGone(followed) {}
        // Runs while the container is being destroyed, with the page's own source still alive. It
        // asks the controller, so the controller has to outlive the content.
        ~Page() override { followedWhenGone = controller.getSource() == &source; }

        PropertiesDisplayController& controller;
        // Refers to a variable of the test, because the page no longer exists when the answer is
        // checked.
        bool& followedWhenGone;
        Source source{"panel"};
    };

    build();
    // Starts as true, so the test also fails if the page's destructor never runs.
    bool followedWhenGone = true;
    auto page = std::make_unique<Page>(container->getController(), followedWhenGone);
    // Taken before the page is moved into the container; it is valid until the container goes.
    auto* pageSource = &page->source;
    container->setContent(std::move(page));
    container->getController().setSource(pageSource);
    pageSource->point(std::make_shared<Provider>("Panel"));

    container.reset();
    EXPECT_FALSE(followedWhenGone);
    EXPECT_EQ(uiState.getPropertiesSourceName(), "panel") << "the name is kept for the next window";
}

TEST_F(SidebarTest, TheTitleBarCarriesTheFilterAndPinButtonsAtTheRightEnd)
{
    build();
    auto& title = *sidebar().getPropertiesPanel().getTitle();
    EXPECT_EQ(title.getLabel().getSubtitle(), "Properties");
    EXPECT_EQ(sidebar().getPropertiesPanel().getTitleHeight(), 30);
    EXPECT_EQ(sidebar().getDisplay().getLabelWidth(), 130);
    EXPECT_EQ(sidebar().getDisplay().getRowHeight(), 23);

    for (auto* button : {&sidebar().getFilterButton(), &sidebar().getPinButton()})
    {
        EXPECT_EQ(button->getParentComponent(), &title);
        EXPECT_EQ(button->getBounds().withPosition(0, 0), juce::Rectangle<int>(22, 22));
        // The sidebar is 354 wide here, so both buttons start beyond x 294, in the last 60 pixels.
        EXPECT_GT(button->getX(), sidebar().getWidth() - 60);
    }
}

TEST_F(SidebarTest, TooltipsShowTheKeysOfTheirCommandsAndFollowARebinding)
{
    // The commands are registered before the buttons are made. All three get the same key, so one
    // expected suffix serves every tooltip that shows a key.
    const int group = editor.shortcuts.addGroup("Windows");
    for (auto* id : {"properties--toggle-pin", "windows--toggle-mappings", "windows--toggle-scales"})
        editor.shortcuts.addCommand(id, id, {juce::KeyPress('p', juce::ModifierKeys::ctrlModifier, 0)}, group,
                                    keyboard::Shortcuts::freeKeys);
    build();
    SidebarChoiceComp choice(uiState, *mappings.mapper, editor.shortcuts);
    const juce::String key = "\n\n%SMALL%CTRL + P";

    // A null command marks a button whose tooltip never carries a key.
    const struct
    {
        juce::SettableTooltipClient* button;
        juce::String text;
        const char* command;
    } cases[] = {
        {&sidebar().getPinButton(), "Pin or unpin the currently selected properties",
         "properties--toggle-pin"},
        {&sidebar().getFilterButton(), "Show or hide the property filter", nullptr},
        {choice.getButton(ui::mappingsUtility),
         "Show the mappings. The indicator (on the bottom right) will flash when any event from a mapped "
         "controller source is received.",
         "windows--toggle-mappings"},
        {choice.getButton(ui::scalesUtility), "Show the scales", "windows--toggle-scales"},
        {choice.getButton(ui::noUtility), "Hide the utility window", nullptr},
    };

    for (const auto& c : cases)
        EXPECT_EQ(c.button->getTooltip(), c.text + (c.command != nullptr ? key : juce::String()));

    for (const auto& c : cases)
        if (c.command != nullptr)
            editor.shortcuts.clearKeys(c.command);
    // Listeners are told after all keys have been cleared; the tooltips must then be back to their
    // plain text.
    editor.shortcuts.broadcast();

    for (const auto& c : cases)
        EXPECT_EQ(c.button->getTooltip(), c.text);
}

//==============================================================================
TEST_F(SidebarTest, TheChoiceButtonsSitAt4_29_54_79_104AndChooseTheUtilityItemAndMappingMode)
{
    SidebarChoiceComp choice(uiState, *mappings.mapper, editor.shortcuts);
    EXPECT_EQ(choice.getBounds(), juce::Rectangle<int>(0, 0, 131, 28));

    // The buttons are 22 wide and 25 apart: 4, 29, 54 and so on. The mappings come up twice, so
    // that mapping mode is switched on again and then left for a different window each time.
    const struct
    {
        int x;
        int item;
        bool mapping;
    } cases[] = {{4, ui::mappingsUtility, true}, {29, ui::midiPoolUtility, false},
                 {4, ui::mappingsUtility, true}, {54, ui::audioPoolUtility, false},
                 {79, ui::scalesUtility, false}, {104, ui::noUtility, false}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.x);
        auto* button = choice.getButton(c.item);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getBounds(), juce::Rectangle<int>(c.x, 3, 22, 22));
        EXPECT_EQ(button->getGroupId(), 1);
        EXPECT_FALSE(button->getTooltip().isEmpty());

        button->selectInGroup(true);
        EXPECT_EQ(uiState.getUtilityItem(), c.item);
        EXPECT_EQ(mappings.mapper->isMappingMode(), c.mapping);
    }

    uiState.setUtilityItem(ui::scalesUtility);
    EXPECT_TRUE(choice.getButton(ui::scalesUtility)->isSelected()) << "the buttons follow the UI state";
    EXPECT_FALSE(choice.getButton(ui::noUtility)->isSelected());

    // The mappings button covers x 4 to 26 and y 3 to 25, so an indicator at 22, 18 lies over its
    // bottom right corner.
    juce::Component indicator;
    choice.setIndicator(&indicator);
    EXPECT_EQ(indicator.getBounds(), juce::Rectangle<int>(22, 18, 5, 5));
    // Passing null detaches the indicator, which still belongs to the test.
    choice.setIndicator(nullptr);
    EXPECT_EQ(indicator.getParentComponent(), nullptr);
}

TEST_F(SidebarTest, APictureOfTheBodyWithTheMappingsAboveAFilteredSheet)
{
    uiState.setUtilityItem(ui::mappingsUtility);
    uiState.setShowSearch(true);
    build();
    container->getController().setSource(&page);
    page.point(std::make_shared<Provider>("Clock"));
    sidebar().getFilterPanel().getSearch().setText("t");
    // The picture is taken after the filter has been applied. "t" also matches the group's title,
    // so of the four rows just the loose one is hidden.
    loop.runUntil([&] { return sidebar().getDisplay().getFilterText() == "t"; });
    SidebarChoiceComp choice(uiState, *mappings.mapper, editor.shortcuts);

    // The extra 40 pixels hold the choice buttons, 28 high and drawn from y 6, above the body.
    juce::Image picture(juce::Image::ARGB, bodyWidth, bodyHeight + 40, true);
    {
        juce::Graphics g(picture);
        g.fillAll(juce::Colours::darkgrey);
        g.drawImageAt(choice.createComponentSnapshot(choice.getLocalBounds()), 4, 6);
        g.drawImageAt(container->createComponentSnapshot(container->getLocalBounds()), 0, 40);
    }
    testsupport::writePng(
        picture, juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("sidebar-body.png"));

    const auto panel = sidebar().getPropertiesPanel().getBounds();
    EXPECT_EQ(panel.getY(), 301);
    EXPECT_GT(picture.getPixelAt(bodyWidth - 10, 40 + 301 + 15).getBrightness(), 0.0f)
        << "the title bar paints";
}
